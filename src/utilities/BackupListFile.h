#pragma once

#include <QList>
#include <QString>
#include <functional>

// One entry of the backup manager's list: a file path or a path whose last part has wildcards,
// with its flag (backup: 1 also searches the sub-folders, 0 only the folder; restore: 2).
struct BackupListEntry {
    QString path;
    int flag = 0;
    bool operator==(const BackupListEntry&) const = default;
};

// The backup manager's list files: one line per entry, "entry; flag " and CR LF.
class BackupListFile {
public:
    struct ReadResult {
        QList<BackupListEntry> entries;
        int errors = 0;
        // The file could not be opened or read: the message for the user.
        QString OpenError;
    };

    // Decides after a bad line whether reading goes on: gets the message for the user ("Error
    // processing entry ... Continue processing despite error(s)?"); true to go on.
    using ContinueAfterError = std::function<bool(const QString& message)>;

    static QString Line(const BackupListEntry& entry);

    // Writes the entries under a temporary name and renames it over `path`. Empty on success,
    // else the message for the user.
    static QString Write(const QString& path, const QList<BackupListEntry>& entries);

    // Reads the entries: a line is split at its first ";", the part before is the entry (a "\"
    // read as the separator, so lists written on other systems load) and the part after, blanks
    // around it allowed, must be a whole number: the flag. A line without ";" takes
    // `defaultFlag`; empty lines are skipped. A bad flag counts as an error and asks
    // `continueAfterError`; stopping keeps the entries read so far.
    static ReadResult Read(const QString& path, int defaultFlag,
                           const ContinueAfterError& continueAfterError);

    // The message after a read with errors, empty when there were none; `information` tells
    // whether it is shown as information (some entries loaded) or as a warning.
    static QString Summary(const QString& path, const ReadResult& result, bool* information);
};
