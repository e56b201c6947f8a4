#pragma once

#include "shell/StartUp.h"
#include "utilities/frmBackup.h"

#include <QString>
#include <functional>

class QSettings;
class frmQMain;

// What the backup and restore commands need of the running program.
struct BackupCommandContext {
    frmBackup::Context Manager;
    QString PasswordDBName;
    QString ConfigDBName;
    // The last quote database opened (the last-database item's caption); may be empty. A server
    // database is backed up as its dump (ServerDumpFileName in the program folder) and a restore
    // brings it back from there into the server.
    std::function<QString()> LastDatabase;
    // Close and reopen the configuration and password databases; each throws RuntimeError.
    std::function<void()> CloseConfig;
    std::function<void()> ClosePassword;
    std::function<void()> OpenConfig;
    std::function<void()> OpenPassword;
    // After a backup: records the time when one was done (CheckAndUpdateLastBackupDateTime).
    std::function<void(bool backupDone)> BackupFinished;
};

// Prepares the backup manager, shows it and returns when the user has closed it; true when a
// backup or restore completed (BackupDone).
bool RunBackupManager(const frmBackup::Context& context, const QString& targetDir,
                      const QString& fileList, bool backupFlag, QWidget* parent);

// Restores one database file of that name from a backup into the program folder; true when
// the restore completed.
bool RestoreDatabaseFromBackup(const frmBackup::Context& context, const QString& fileName,
                               QWidget* parent);

// The commands' context on the session of the main window: the backup manager `manager`, the
// session's configuration and password databases closed and reopened around a restore, the
// backup's time recorded in its configuration.
BackupCommandContext SessionBackupContext(frmQMain& main, const frmBackup::Context& manager);

// Attaches Tools | Database Utilities | Backup and Restore (the exit question's Yes runs Backup)
// and the recovery wizard's restore from a backup. `context` is asked each time a command runs.
void AttachBackupManager(frmQMain& main, std::function<BackupCommandContext()> context);

// The backup manager's context on the main window's session as it is when asked: the program
// folder, the session's temporary folder and the user's settings `settings`.
frmBackup::Context BackupManagerContext(frmQMain& main, QSettings& settings);

// The same commands on the main window's session: SessionBackupContext over
// BackupManagerContext, asked each time a command runs.
void AttachBackupManager(frmQMain& main, QSettings& settings);

// The start-up's backup steps: restoring a missing database file with the backup manager, and
// removing what a stopped backup left in the program folder and in the last backup folder.
StartUpOptions BackupStartUpOptions(frmQMain& main, QSettings& settings);
