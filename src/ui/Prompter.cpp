/*
 * Keeps one process-wide prompter pointer in a function-local static and routes MsgBox through it;
 * asking for the prompter while none is installed ends the program through qFatal.
 */
#include "ui/Prompter.h"

#include <QtGlobal>

namespace {
Prompter*& installed() {
    static Prompter* value = nullptr;
    return value;
}
} // namespace

Prompter& Prompter::instance() {
    if (!installed())
        qFatal("A prompt was asked for before a prompter was installed");
    return *installed();
}

void Prompter::install(Prompter* prompter) {
    installed() = prompter;
}

MsgAnswer MsgBox(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& caption,
                 int defaultButton) {
    return Prompter::instance().message({text, caption, icon, buttons, defaultButton});
}
