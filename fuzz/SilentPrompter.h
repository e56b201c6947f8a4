/*
 * Installs itself as the prompter on construction, so each dialog request from the code under test
 * returns at once with a refusal or an empty answer.
 */
#pragma once

#include "core/Prompter.h"

// Answers every prompt as a user who cancels would, without showing anything.
class SilentPrompter : public Prompter {
public:
    SilentPrompter() { Prompter::install(this); }
    MsgAnswer message(const MessageRequest& request) override {
        // A message offering only OK is answered OK; every other set of buttons gets Cancel.
        return request.buttons == MsgButtons::OK ? MsgAnswer::OK : MsgAnswer::Cancel;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString folderName(const QString&, const QString&) override { return {}; }
    bool openDocument(const QString&) override { return false; }
};
