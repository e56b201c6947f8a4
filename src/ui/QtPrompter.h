#pragma once

#include "ui/Prompter.h"

// The production prompter: Qt message boxes and dialogs, parented to the active window.
class QtPrompter : public Prompter {
public:
    MsgAnswer message(const MessageRequest& request) override;
    std::optional<QString> input(const QString& prompt, const QString& caption,
                                 const QString& defaultText) override;
    QString openFileName(const QString& caption, const QString& folder,
                         const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& folder,
                         const QString& filter) override;
    QString folderName(const QString& caption, const QString& folder) override;
    // False, with nothing started, for a file whose type no program of the desktop opens.
    bool openDocument(const QString& pathOrUrl) override;
};
