/*
 * The answer methods each queue one answer of one kind and return the prompter, so calls chain.
 * Each Prompter override builds a Record and hands it to take, which logs the record and then pops
 * the queue's head only if its kind matches. Otherwise take fails the running test, and the
 * override falls back to a cancel-like value. The destructor also fails the test when answers were
 * never used, so a script must match the prompts exactly, in order and in count.
 */
#include "ScriptedPrompter.h"

#include <gtest/gtest.h>

namespace {
// Names a kind for failure messages. The trailing return covers a value outside the enum.
const char* kindName(ScriptedPrompter::Kind kind) {
    switch (kind) {
    case ScriptedPrompter::Kind::Message:
        return "message";
    case ScriptedPrompter::Kind::Input:
        return "input";
    case ScriptedPrompter::Kind::OpenFile:
        return "open file";
    case ScriptedPrompter::Kind::SaveFile:
        return "save file";
    case ScriptedPrompter::Kind::Folder:
        return "folder";
    case ScriptedPrompter::Kind::Document:
        return "document";
    }
    return "?";
}
} // namespace

ScriptedPrompter::ScriptedPrompter() {
    Prompter::install(this);
}

ScriptedPrompter::~ScriptedPrompter() {
    Prompter::install(nullptr);
    // Any answer left here means the code under test asked for fewer prompts than the test
    // scripted.
    EXPECT_TRUE(m_queue.isEmpty()) << m_queue.size() << " scripted answer(s) were never asked for";
}

ScriptedPrompter& ScriptedPrompter::answer(MsgAnswer answer) {
    m_queue.append({Kind::Message, int(answer)});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::answerInput(std::optional<QString> text) {
    // An empty optional is stored as an invalid QVariant, which input turns back into nullopt, the
    // same as a cancelled box.
    m_queue.append({Kind::Input, text ? QVariant(*text) : QVariant()});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::answerOpenFile(const QString& path) {
    m_queue.append({Kind::OpenFile, path});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::answerSaveFile(const QString& path) {
    m_queue.append({Kind::SaveFile, path});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::answerFolder(const QString& path) {
    m_queue.append({Kind::Folder, path});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::answerDocument(bool opened) {
    m_queue.append({Kind::Document, opened});
    return *this;
}

const ScriptedPrompter::Record& ScriptedPrompter::last() const {
    // With no prompt recorded yet, this returns a fixed empty message record instead of failing,
    // so callers can read fields without checking prompts() first.
    static const Record none{Kind::Message, {}, {}, MsgIcon::None, MsgButtons::OK, 1};
    return m_prompts.isEmpty() ? none : m_prompts.last();
}

void ScriptedPrompter::clear() {
    m_prompts.clear();
    m_queue.clear();
}

std::optional<QVariant> ScriptedPrompter::take(Kind kind, const Record& record) {
    m_prompts.append(record);
    // The record is logged even for an unexpected prompt, and a mismatched head stays queued, so
    // one wrong prompt also makes the destructor report leftovers.
    if (m_queue.isEmpty() || m_queue.first().kind != kind) {
        ADD_FAILURE() << "Unexpected " << kindName(kind) << " prompt: \""
                      << record.text.toStdString() << "\" (caption \""
                      << record.caption.toStdString() << "\")";
        return std::nullopt;
    }
    return m_queue.takeFirst().value;
}

MsgAnswer ScriptedPrompter::message(const MessageRequest& request) {
    const auto value = take(Kind::Message, {Kind::Message, request.text, request.caption,
                                            request.icon, request.buttons, request.defaultButton});
    // With no matching answer, the message reads as Cancel.
    return value ? MsgAnswer(value->toInt()) : MsgAnswer::Cancel;
}

std::optional<QString> ScriptedPrompter::input(const QString& prompt, const QString& caption,
                                               const QString&) {
    const auto value = take(Kind::Input, {Kind::Input, prompt, caption});
    if (!value || !value->isValid())
        return std::nullopt;
    return value->toString();
}

QString ScriptedPrompter::openFileName(const QString& caption, const QString&, const QString&) {
    // File and folder dialogs store the caption as both text and caption. A missing answer gives
    // an empty path.
    return take(Kind::OpenFile, {Kind::OpenFile, caption, caption}).value_or(QVariant()).toString();
}

QString ScriptedPrompter::saveFileName(const QString& caption, const QString& folder,
                                       const QString&) {
    Record record{Kind::SaveFile, caption, caption};
    record.folder = folder;
    return take(Kind::SaveFile, record).value_or(QVariant()).toString();
}

QString ScriptedPrompter::folderName(const QString& caption, const QString&) {
    return take(Kind::Folder, {Kind::Folder, caption, caption}).value_or(QVariant()).toString();
}

bool ScriptedPrompter::openDocument(const QString& pathOrUrl) {
    return take(Kind::Document, {Kind::Document, pathOrUrl, {}}).value_or(false).toBool();
}
