#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Replaces several files as one: every file or none. Each replacement is first written beside
// its target under a temporary name (Stage); Commit then renames them all over their targets
// (ReplaceDatabaseFile, so a database never meets the journal of its old file).
//
// A journal file records the set while it is worked on, so that FinishInterrupted, run when the
// program next starts, puts right a run that stopped at any moment: before the commit point the
// staged copies are deleted and every target stays as it was; from the commit point on the
// swap is completed. One set at a time per journal. Throws RuntimeError.
class FileSetReplacement {
public:
    explicit FileSetReplacement(const QString& journalPath);
    // Discards what was staged unless the commit point was passed.
    ~FileSetReplacement();
    FileSetReplacement(const FileSetReplacement&) = delete;
    FileSetReplacement& operator=(const FileSetReplacement&) = delete;

    // A fresh temporary name in the target's folder, recorded in the journal before it is
    // returned; the caller writes the replacement there (a new file). A target staged before gets
    // a new name and its earlier copy is deleted.
    QString Stage(const QString& target);
    // Takes a target out of the set, deleting its staged copy.
    void Unstage(const QString& target);
    QStringList Targets() const;

    // Passes the commit point and renames every staged file over its target. Each target should
    // have been settled (SettleDatabaseFile) beforehand, so that what can refuse refuses before
    // anything is replaced. A failure after the commit point leaves the journal behind:
    // FinishInterrupted (or Commit again) completes the set.
    void Commit();
    // Deletes the staged copies and the journal; the targets stay as they were.
    void Discard();

    // Completes or undoes the set a stopped run left in the journal; nothing when there is none.
    static void FinishInterrupted(const QString& journalPath);

private:
    struct Entry {
        QString staged;
        QString target;
    };
    void writeJournal(bool committed) const;

    QString m_journal;
    QList<Entry> m_entries;
    bool m_committed = false;
    bool m_done = false;
};
