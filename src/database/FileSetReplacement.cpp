/*
 * Replaces a set of files together through a journal file, so a stop partway through can be
 * finished or undone at the next start. Stage records a target and returns a temporary path beside
 * it for the caller to fill. Each Stage and Unstage rewrites the journal in the "staged" state.
 * Commit marks the journal "committed" before renaming anything, then renames each staged file
 * over its target and deletes the journal once every rename succeeds. FinishInterrupted reads a
 * left-over journal: a committed one has its renames completed, and a staged one has its temporary
 * files deleted.
 */
#include "database/FileSetReplacement.h"

#include "core/FileHelpers.h"
#include "core/RuntimeError.h"
#include "database/Maintenance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace {
const QString kSource = QStringLiteral("FileSetReplacement");
const QString kStaged = QStringLiteral("staged");
const QString kCommitted = QStringLiteral("committed");

RuntimeError journalError(const QString& what, const QString& path) {
    return RuntimeError(75, QStringLiteral("%1 '%2'").arg(what, QDir::toNativeSeparators(path)),
                        kSource);
}

void syncFolder(const QString& path) {
    // The folder is synced so that renames and deletions in it reach the disk. If the folder
    // cannot be opened, nothing is synced and no error is raised.
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void removeFile(const QString& path) {
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw journalError(QStringLiteral("Permission denied: cannot delete"), path);
}

// Writes `contents` to `path` in one step: a temporary file beside it, written through to the
// disk, renamed over it.
void writeWhole(const QString& path, const QByteArray& contents) {
    const QString partial = GetTempFileName(GetFolderPart(path));
    const QByteArray name = QFile::encodeName(partial);
    // O_EXCL makes the open fail rather than reuse a file that already has the temporary name.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw journalError(QStringLiteral("Permission denied: cannot write"), partial);
    const bool written =
        ::write(fd, contents.constData(), size_t(contents.size())) == ssize_t(contents.size()) &&
        ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    // The rename happens only after the data is synced, so the target holds either its old
    // contents or the complete new ones. On any failure the partial file is removed.
    if (!written || !closed ||
        std::rename(name.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(name.constData());
        throw journalError(QStringLiteral("Permission denied: cannot write"), path);
    }
    syncFolder(path);
}

struct Journal {
    bool committed = false;
    QList<std::pair<QString, QString>> files; // staged, target
};

Journal readJournal(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw journalError(QStringLiteral("Permission denied: cannot read"), path);
    // Text that is not JSON gives an empty object, whose missing state is reported as a damaged
    // journal.
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    const QString state = root.value(QStringLiteral("state")).toString();
    if (state != kStaged && state != kCommitted)
        throw journalError(QStringLiteral("The list of files being replaced is damaged:"), path);
    Journal journal;
    journal.committed = state == kCommitted;
    for (const QJsonValue& value : root.value(QStringLiteral("files")).toArray()) {
        const QJsonObject entry = value.toObject();
        const QString staged = entry.value(kStaged).toString();
        const QString target = entry.value(QStringLiteral("target")).toString();
        if (staged.isEmpty() || target.isEmpty())
            throw journalError(QStringLiteral("The list of files being replaced is damaged:"),
                               path);
        journal.files.append({staged, target});
    }
    return journal;
}

QByteArray journalText(bool committed, const QList<std::pair<QString, QString>>& files) {
    QJsonArray list;
    for (const auto& [staged, target] : files)
        list.append(QJsonObject{{kStaged, staged}, {QStringLiteral("target"), target}});
    // The journal is an object with "state" set to "staged" or "committed", and a "files" array of
    // {"staged", "target"} pairs.
    return QJsonDocument(QJsonObject{{QStringLiteral("state"), committed ? kCommitted : kStaged},
                                     {QStringLiteral("files"), list}})
        .toJson();
}

// Renames every staged file that is still there over its target. What fails stays in the
// journal; the first failure is thrown once the others have been tried.
void completeSet(const QString& journalPath, const QList<std::pair<QString, QString>>& files) {
    QList<std::pair<QString, QString>> left;
    std::optional<RuntimeError> first;
    for (const auto& pair : files) {
        // A missing staged file counts as already renamed, so running the same journal again skips
        // it.
        if (!QFileInfo::exists(pair.first))
            continue; // replaced before the stop
        try {
            ReplaceDatabaseFile(pair.first, pair.second);
        } catch (const RuntimeError& err) {
            left.append(pair);
            if (!first)
                first = err;
        }
    }
    if (first) {
        // The journal is rewritten, still committed, with only the pairs that failed, so the next
        // FinishInterrupted retries just those.
        writeWhole(journalPath, journalText(true, left));
        throw *first;
    }
    removeFile(journalPath);
    syncFolder(journalPath);
}
} // namespace

FileSetReplacement::FileSetReplacement(const QString& journalPath) : m_journal(journalPath) {}

FileSetReplacement::~FileSetReplacement() {
    // After a commit the journal must stay for recovery, and after Discard there is nothing left
    // to remove.
    if (m_committed || m_done)
        return;
    try {
        Discard();
    } catch (const RuntimeError&) {
        // The journal stays: the next start deletes what is left.
    }
}

QString FileSetReplacement::Stage(const QString& target) {
    // Targets are kept as absolute native paths, so different spellings of one file match in
    // Unstage.
    const QString absolute = QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath());
    // Staging a target again first deletes its earlier temporary file, so each target has at most
    // one entry.
    Unstage(absolute);
    QString staged;
    // The name is drawn again until it differs from every staged path already held.
    do {
        staged = GetTempFileName(GetFolderPart(absolute));
    } while (std::any_of(m_entries.begin(), m_entries.end(),
                         [&staged](const Entry& e) { return e.staged == staged; }));
    m_entries.append({staged, absolute});
    // After a Discard, a new Stage makes the destructor clean up again.
    m_done = false;
    // The journal is written before the path is handed out, so a stop from here on still finds the
    // temporary file listed.
    writeJournal(false);
    return staged;
}

void FileSetReplacement::Unstage(const QString& target) {
    const QString absolute = QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath());
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        // Only the first entry for the target is removed. With no match, the journal is left as it
        // is.
        if (m_entries[i].target != absolute)
            continue;
        removeFile(m_entries[i].staged);
        m_entries.removeAt(i);
        writeJournal(false);
        return;
    }
}

QStringList FileSetReplacement::Targets() const {
    QStringList targets;
    for (const Entry& entry : m_entries)
        targets.append(entry.target);
    return targets;
}

void FileSetReplacement::Commit() {
    for (const Entry& entry : m_entries)
        if (!m_committed && !QFileInfo(entry.staged).isFile())
            throw RuntimeError(
                53,
                QStringLiteral("File not found: '%1'").arg(QDir::toNativeSeparators(entry.staged)),
                kSource);
    // Once the journal says committed, recovery completes the set instead of deleting it. This
    // must happen before the first rename.
    writeJournal(true);
    // This is set before the renames, so if completeSet throws, the destructor leaves the journal
    // for recovery.
    m_committed = true;
    QList<std::pair<QString, QString>> files;
    for (const Entry& entry : m_entries)
        files.append({entry.staged, entry.target});
    completeSet(m_journal, files);
    m_done = true;
}

void FileSetReplacement::Discard() {
    // If a deletion throws, the entries and the journal remain, and m_done stays false.
    for (const Entry& entry : m_entries)
        removeFile(entry.staged);
    m_entries.clear();
    removeFile(m_journal);
    m_done = true;
}

void FileSetReplacement::FinishInterrupted(const QString& journalPath) {
    // With no journal, the last run finished or never staged anything.
    if (!QFileInfo::exists(journalPath))
        return;
    const Journal journal = readJournal(journalPath);
    if (journal.committed) {
        completeSet(journalPath, journal.files);
        return;
    }
    // A journal that was only staged means no rename had begun, so the targets are untouched and
    // only the temporary files go.
    for (const auto& pair : journal.files)
        removeFile(pair.first);
    removeFile(journalPath);
    syncFolder(journalPath);
}

void FileSetReplacement::writeJournal(bool committed) const {
    QList<std::pair<QString, QString>> files;
    for (const Entry& entry : m_entries)
        files.append({entry.staged, entry.target});
    // The whole journal is written again from the current entries each time, never appended to.
    writeWhole(m_journal, journalText(committed, files));
}
