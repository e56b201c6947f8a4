#include "ui/Prompter.h"

#include "ui/QtPrompter.h"

namespace {
Prompter*& installed() {
    static Prompter* value = nullptr;
    return value;
}
} // namespace

Prompter& Prompter::instance() {
    static QtPrompter qtPrompter;
    return installed() ? *installed() : qtPrompter;
}

void Prompter::install(Prompter* prompter) {
    installed() = prompter;
}

MsgAnswer MsgBox(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& caption,
                 int defaultButton) {
    return Prompter::instance().message({text, caption, icon, buttons, defaultButton});
}
