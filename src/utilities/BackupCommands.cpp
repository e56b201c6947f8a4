/*
 * Wires the main window's backup and restore commands to the backup manager dialog. Backup closes
 * the configuration and password databases and turns the last opened database into a file path,
 * dumping a server database first. It then passes the three files to the manager, reopens both
 * databases and reports whether the backup was done. Restore asks first, closes both databases and
 * lets the manager restore *.MDB files plus any server dump. It then reloads the server database
 * from that dump and shows a restart notice. Every step's failure is reported as non-critical
 * under its handler name, and each command builds a fresh context when invoked.
 */
#include "utilities/BackupCommands.h"

#include "core/ProgramFolder.h"
#include "core/RuntimeError.h"
#include "database/Database.h"
#include "database/ServerAddress.h"
#include "database/ServerConnection.h"
#include "database/ServerMaintenance.h"
#include "shell/AppState.h"
#include "shell/ConfigDatabase.h"
#include "shell/DatabaseMaintenance.h"
#include "shell/ServerPassword.h"
#include "shell/StartUp.h"
#include "shell/frmQMain.h"
#include "ui/ErrorReporter.h"
#include "ui/Prompter.h"
#include "utilities/BackupGenerations.h"
#include "utilities/BackupMgrConfig.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

namespace {
// Reports from every step here are filed under the main window's module name.
const QString kModule = QStringLiteral("frmQMain");

// Runs one step, reporting its failure under the handler's name; false when it failed.
bool step(const std::function<void()>& action, const QString& handler) {
    // An unset callback counts as success, so contexts without some hooks still run.
    try {
        if (action)
            action();
        return true;
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, handler);
        return false;
    }
}

void mnuBackupDBQMain_Click(frmQMain& main, const BackupCommandContext& context) {
    const QString name = QStringLiteral("mnuBackupDBQMain_Click:");
    // A failed close stops the command before anything is backed up or reopened.
    if (!step(context.CloseConfig, name + QStringLiteral("ConfigCloseErrorHandler")) ||
        !step(context.ClosePassword, name + QStringLiteral("PwdCloseErrorHandler")))
        return;
    // Without a LastDatabase callback the path is empty, and the default database below is backed
    // up.
    QString quoteDatabase = context.LastDatabase ? context.LastDatabase() : QString();
    if (ServerConnection::isServerAddress(quoteDatabase)) {
        // A server database goes into the backup as its dump, made in the program folder.
        const QString dump = ServerDumpFileName(context.Manager.ProgramFolder, quoteDatabase);
        const std::optional<ServerAddress> address = ServerAddress::parse(quoteDatabase);
        bool answered = true;
        const auto dumpIt = [&dump](const QString& connection) {
            // The server answers first: a password it wants is asked before the dump.
            { ServerConnection probe(connection); }
            // The dump is written to the file name that restore later derives from the same folder
            // and address.
            DumpServerDatabase(connection, dump);
        };
        if (!step(
                [&] {
                    // A parsed address goes through the password helper, which can report false,
                    // for example when the server was never answered. An unparsed one is used as
                    // the connection text itself.
                    if (address)
                        answered = WithServerPassword(main.State(), &main, *address, dumpIt);
                    else
                        dumpIt(quoteDatabase);
                },
                name + QStringLiteral("BackupErrorHandler")) ||
            !answered) {
            // When the dump could not be made, both databases are reopened and no backup is
            // offered.
            step(context.OpenConfig, name + QStringLiteral("ConfigOpenErrorHandler"));
            step(context.OpenPassword, name + QStringLiteral("PwdOpenErrorHandler"));
            return;
        }
        // From here the dump file stands in for the server address in the backup's file list.
        quoteDatabase = dump;
    }
    if (!quoteDatabase.isEmpty())
        quoteDatabase = QDir::toNativeSeparators(QFileInfo(quoteDatabase).absoluteFilePath());
    // Whatever is chosen, the list names a file path; an empty or non-existent database falls back
    // to the program folder's default file.
    if (quoteDatabase.isEmpty() || !QFileInfo(quoteDatabase).isFile())
        quoteDatabase = QDir::toNativeSeparators(
            QDir(context.Manager.ProgramFolder).filePath(QStringLiteral("TAVRIN2.MDB")));
    bool done = false;
    step(
        [&] {
            // The list is password, configuration and quote database joined by ';', for example
            // "pw.mdb;cfg.mdb;C:\Data\q.mdb". `done` stays false if the manager throws.
            done = RunBackupManager(context.Manager, context.Manager.ProgramFolder,
                                    context.PasswordDBName + QLatin1Char(';') +
                                        context.ConfigDBName + QLatin1Char(';') + quoteDatabase,
                                    true, &main);
        },
        name + QStringLiteral("BackupErrorHandler"));
    // Reopening runs even after a failed backup. BackupFinished is called only when both databases
    // reopened.
    if (!step(context.OpenConfig, name + QStringLiteral("ConfigOpenErrorHandler")) ||
        !step(context.OpenPassword, name + QStringLiteral("PwdOpenErrorHandler")))
        return;
    if (context.BackupFinished)
        context.BackupFinished(done);
}

void mnuRestoreDBQMain_Click(frmQMain& main, const BackupCommandContext& context) {
    // Any answer other than Yes leaves everything untouched.
    if (MsgBox(QStringLiteral("Warning: Restoring database(s) from backup will OVERWRITE all "
                              "current database(s). ") +
                   QStringLiteral("Any additions or changes you have made since the backup will "
                                  "be lost. This cannot be undone. Proceed with restore?"),
               MsgButtons::YesNo, MsgIcon::Question, kProgramCaption, 2) != MsgAnswer::Yes)
        return;
    const QString name = QStringLiteral("mnuRestoreDBQMain_Click:");
    if (!step(context.CloseConfig, name + QStringLiteral("ConfigCloseErrorHandler")) ||
        !step(context.ClosePassword, name + QStringLiteral("PwdCloseErrorHandler")))
        return;
    // The last database on a server comes back from its dump in the backup.
    const QString server = context.LastDatabase ? context.LastDatabase() : QString();
    // Derived exactly as in backup, so the restore looks for the dump file that backup produced.
    const QString dump = ServerConnection::isServerAddress(server)
                             ? ServerDumpFileName(context.Manager.ProgramFolder, server)
                             : QString();
    step(
        [&] {
            // The pattern is "*.MDB" alone, or "*.MDB;" plus the dump's bare file name without its
            // folder.
            const bool restored = RunBackupManager(context.Manager, context.Manager.ProgramFolder,
                                                   dump.isEmpty() ? QStringLiteral("*.MDB")
                                                                  : QStringLiteral("*.MDB;") +
                                                                        QFileInfo(dump).fileName(),
                                                   false, &main);
            // The server is reloaded only when the manager reports the restore done.
            if (restored && !dump.isEmpty())
                RestoreServerDatabase(dump, server);
        },
        name + QStringLiteral("RestoreErrorHandler"));
    // The databases are not reopened here, and the notice is shown whether or not the restore
    // worked.
    ShowRestartNotice(main);
}
} // namespace

// Runs the manager dialog modally; its BackupDone flag, read after exec returns, is the result.
bool RunBackupManager(const frmBackup::Context& context, const QString& targetDir,
                      const QString& fileList, bool backupFlag, QWidget* parent) {
    frmBackup window(context, parent);
    window.BackupMgrConfig(targetDir, fileList, backupFlag);
    window.exec();
    return window.BackupDone;
}

bool RestoreDatabaseFromBackup(const frmBackup::Context& context, const QString& fileName,
                               QWidget* parent) {
    // The pattern is "*", the platform's separator, then the file name; restore mode is selected
    // by passing false.
    return RunBackupManager(context, context.ProgramFolder,
                            QStringLiteral("*") + QDir::separator() + fileName, false, parent);
}

// The lambdas hold references to the main window and its session, so the context must not outlive
// them.
BackupCommandContext SessionBackupContext(frmQMain& main, const frmBackup::Context& manager) {
    AppState& session = main.State();
    BackupCommandContext context;
    context.Manager = manager;
    context.PasswordDBName = session.PasswordDBName;
    context.ConfigDBName = session.ConfigDBName;
    // Asked when the command runs, so it names whatever database was opened last at that moment.
    context.LastDatabase = [&main] { return main.LastDatabaseCaption(); };
    // Closes the database if one is held and drops the shared pointer either way, so later code
    // sees no database.
    const auto closeDatabase = [](std::shared_ptr<Database>& database) {
        if (database)
            database->Close();
        database.reset();
    };
    context.CloseConfig = [&session, closeDatabase] { closeDatabase(session.ConfigDB); };
    context.ClosePassword = [&session, closeDatabase] { closeDatabase(session.PasswdDB); };
    context.OpenConfig = [&session] {
        session.ConfigDB =
            std::make_shared<Database>(Database::Open(session.ConfigDBName, false, false));
    };
    context.OpenPassword = [&session] {
        session.PasswdDB =
            std::make_shared<Database>(Database::Open(session.PasswordDBName, false, false));
    };
    // The last-backup time is checked only when the configuration database came back open.
    context.BackupFinished = [&session](bool done) {
        if (session.ConfigDB)
            CheckAndUpdateLastBackupDateTime(*session.ConfigDB, done);
    };
    return context;
}

// The factory is called on every click, so each command sees the session's current names and
// databases.
void AttachBackupManager(frmQMain& main, std::function<BackupCommandContext()> context) {
    main.SetCommandHandler(QStringLiteral("mnuBackupDBQMain"),
                           [&main, context] { mnuBackupDBQMain_Click(main, context()); });
    main.SetCommandHandler(QStringLiteral("mnuRestoreDBQMain"),
                           [&main, context] { mnuRestoreDBQMain_Click(main, context()); });
    // Maintenance restores use only the manager part of a fresh context; none of the session's
    // databases are closed for them.
    main.State().Maintenance.SetBackupRestoreHandler([&main, context](const QString& fileName) {
        return RestoreDatabaseFromBackup(context().Manager, fileName, &main);
    });
}

// Stores a pointer to `settings`, which must outlive every use of the context.
frmBackup::Context BackupManagerContext(frmQMain& main, QSettings& settings) {
    frmBackup::Context context;
    context.ProgramFolder = ProgramFolder::path();
    context.TempFolder = main.State().TempPath;
    context.Settings = &settings;
    return context;
}

void AttachBackupManager(frmQMain& main, QSettings& settings) {
    AttachBackupManager(main, [&main, &settings] {
        return SessionBackupContext(main, BackupManagerContext(main, settings));
    });
}

// Start-up restores use a manager context alone, without the session hooks. The incomplete-backup
// cleanup covers the program folder and also the last backup location, when one is recorded.
StartUpOptions BackupStartUpOptions(frmQMain& main, QSettings& settings) {
    StartUpOptions options;
    options.restoreFromBackup = [&main, &settings](const QString& fileName) {
        RestoreDatabaseFromBackup(BackupManagerContext(main, settings), fileName, &main);
    };
    options.removeIncompleteBackups = [&settings] {
        BackupGenerations::RemoveIncomplete(ProgramFolder::path());
        const QString last = BackupMgrConfig(settings).ReadLastBackupLocation(nullptr);
        if (!last.isEmpty())
            BackupGenerations::RemoveIncomplete(last);
    };
    return options;
}
