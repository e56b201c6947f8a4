#pragma once

#include "ui/Prompter.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

// A prompter for tests: records every prompt and answers from a queue. A prompt with no queued
// answer (or of another kind than the queued one) fails the running test.
class ScriptedPrompter : public Prompter {
public:
    enum class Kind { Message, Input, OpenFile, SaveFile, Folder, Document };

    struct Record {
        Kind kind;
        QString text; // message or input prompt, dialog caption for file dialogs, document path
        QString caption;
        MsgIcon icon = MsgIcon::None;
        MsgButtons buttons = MsgButtons::OK;
        int defaultButton = 1;
        QString folder = {}; // the folder or file a save-file dialog starts at
    };

    ScriptedPrompter();  // installs itself
    ~ScriptedPrompter(); // uninstalls; fails the test if answers were left unused

    ScriptedPrompter& answer(MsgAnswer answer);
    ScriptedPrompter& answerInput(std::optional<QString> text);
    ScriptedPrompter& answerOpenFile(const QString& path);
    ScriptedPrompter& answerSaveFile(const QString& path);
    ScriptedPrompter& answerFolder(const QString& path);
    ScriptedPrompter& answerDocument(bool opened);

    const QList<Record>& prompts() const { return m_prompts; }
    const Record& last() const;
    int pending() const { return int(m_queue.size()); }
    void clear();

    MsgAnswer message(const MessageRequest& request) override;
    std::optional<QString> input(const QString& prompt, const QString& caption,
                                 const QString& defaultText) override;
    QString openFileName(const QString& caption, const QString& folder,
                         const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& folder,
                         const QString& filter) override;
    QString folderName(const QString& caption, const QString& folder) override;
    bool openDocument(const QString& pathOrUrl) override;

private:
    struct Answer {
        Kind kind;
        QVariant value; // MsgAnswer as int, text, path or bool; invalid for a cancelled input
    };
    std::optional<QVariant> take(Kind kind, const Record& record);

    QList<Record> m_prompts;
    QList<Answer> m_queue;
};
