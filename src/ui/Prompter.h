#pragma once

#include "core/MessageRequest.h"

#include <QString>
#include <optional>

// Every message box, input box, file or folder dialog and "open this document" of the program
// goes through the installed Prompter. The program installs the Qt one (ui/QtPrompter) at start;
// tests install a scripted one.

class Prompter {
public:
    virtual ~Prompter() = default;

    virtual MsgAnswer message(const MessageRequest& request) = 0;
    // The text typed, or nothing when cancelled.
    virtual std::optional<QString> input(const QString& prompt, const QString& caption,
                                         const QString& defaultText) = 0;
    // A chosen path, or an empty string when cancelled.
    virtual QString openFileName(const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
    virtual QString saveFileName(const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
    virtual QString folderName(const QString& caption, const QString& folder) = 0;
    // Opens a file or URL with the desktop's handler; false when nothing could open it.
    virtual bool openDocument(const QString& pathOrUrl) = 0;

    static Prompter& instance();
    // Installs a prompter (not owned); nullptr removes it.
    static void install(Prompter* prompter);
};

// The common case: a message box through the installed prompter.
MsgAnswer MsgBox(const QString& text, MsgButtons buttons = MsgButtons::OK,
                 MsgIcon icon = MsgIcon::None, const QString& caption = kProgramCaption,
                 int defaultButton = 1);
