#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// A backup folder may hold several generations: each backup goes into a sub-folder named after
// its date and time ("Backup 2026-12-13 05.40.12"), so yesterday's copy survives today's.
class BackupGenerations {
public:
    static QString GenerationName(const QDateTime& when);
    static bool IsGenerationName(const QString& name);

    // The generations in a folder, newest first (full paths).
    static QStringList List(const QString& folder);

    // Where a backup to `destination` writes its files: a new generation sub-folder (not yet
    // made), unless the destination is a plain folder: one that already holds files of its own
    // and no generations. The program folder is never plain, so a backup never copies the
    // databases onto themselves.
    static QString BackupTarget(const QString& destination, const QString& programFolder,
                                const QDateTime& now);

    // The folder a restore from `destination` reads: its newest generation, or the folder itself
    // when it holds none.
    static QString NewestSource(const QString& destination);
};
