#pragma once

#include "utilities/BackupCopier.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// A backup folder holds generations: each backup goes into a sub-folder named after its date and
// time ("Backup 2026-12-13 05.40.12"), so yesterday's copy survives today's. A generation is
// written under its name with ".tmp" added and renamed when every file is in it, and one is
// deleted by renaming it back to that name first: a folder with a generation's name is always
// a whole backup.
class BackupGenerations {
public:
    static constexpr int kDefaultKeep = 10;

    static QString GenerationName(const QDateTime& when);
    static bool IsGenerationName(const QString& name);

    // The complete generations in a folder, newest first (full paths).
    static QStringList List(const QString& folder);

    // The folder a restore from `destination` reads: its newest generation, or the folder itself
    // when it holds none.
    static QString NewestSource(const QString& destination);

    // Backs up `files` into a new generation of `destination`, which is made when missing.
    // Returns the generation's path; empty when the copying was stopped or aborted, its
    // unfinished folder then deleted. Throws RuntimeError (75) when a folder cannot be made or
    // renamed. New folders are their owner's alone.
    static QString Write(const QStringList& files, const QString& destination, const QDateTime& now,
                         const BackupCopier::Callbacks& callbacks);

    // Deletes every generation of `destination` but the newest `keep` (at least one is kept) and
    // `spare` (the one just written, should the clock have gone back since an older one).
    // Returns the paths deleted; each failure is added to `errors` as "'path': reason".
    static QStringList DeleteOldest(const QString& destination, int keep, QStringList* errors,
                                    const QString& spare = QString());

    // Deletes what a stopped backup or deletion left in `destination`.
    static void RemoveIncomplete(const QString& destination);
};
