#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class ProgressSink;

// The backup manager's copying: a backup copies each file of an expanded list into the backup
// folder, a restore copies each listed name from the backup folder into the restore folder.
// Nothing here asks the user: a failed copy is handed to `onError`, whose decision (Abort,
// Retry, Ignore) the copier follows.
class BackupCopier {
public:
    enum class Decision { Abort, Retry, Ignore };

    struct Callbacks {
        // Advances one stage per line; its stop request ends the operation as Abort does.
        ProgressSink* progress = nullptr;
        // The first status text ("Backing up file 1 of 3.").
        std::function<void(const QString& text)> status;
        // Gets the message for the user ("Error copying file '...") and decides.
        std::function<Decision(const QString& message)> onError;
    };

    // True when every line was dealt with (copied or ignored).
    static bool BackupFiles(const QStringList& files, const QString& destination,
                            const Callbacks& callbacks);
    // Each line's file name (wildcards allowed) is looked for in `archiveFolder`; the matching
    // files replace their namesakes in `restoreFolder` all together or not at all: each is first
    // copied beside its target, every target is then checked (a database in use refuses), and
    // only then are they all swapped in (FileSetReplacement, with its journal at `journal`, which
    // the next start finishes when the program is stopped). A line that matches nothing is an
    // error; a file skipped with Ignore is left out of the set.
    static bool RestoreFiles(const QString& archiveFolder, const QString& restoreFolder,
                             const QStringList& lines, const QString& journal,
                             const Callbacks& callbacks);

    // Copies a file to a temporary name in the target's folder, writes it through to the disk
    // and renames it over the target, so the target is never a half file. The copy is its
    // owner's alone. A database file
    // (".MDB") is settled first (its journal folded in); one this program has open is copied
    // through the engine instead, as the program sees it. Throws RuntimeError.
    static void CopyWhole(const QString& source, const QString& target);
};
