/*
 * Runs compaction, repair and the recovery wizard on database files and on server databases,
 * starting from the Tools menu commands. The engine work goes through the replaceable
 * MaintenanceOperations that each DatabaseMaintenance holds. Restores from a backup go through the
 * optional BackupRestoreHandler, and every server connection goes through the ServerAccess
 * callback, which by default passes the address on unchanged. The menu commands first offer the
 * last server database, then either call the server routines or let the user pick a file. The
 * wizard works out which recovery options are possible, shows the options dialog and runs the
 * helper for the chosen option, and failures are reported to the user in message boxes.
 */
#include "shell/DatabaseMaintenance.h"

#include "core/FileHelpers.h"
#include "core/InternalError.h"
#include "core/LocalArchive.h"
#include "core/ProgramFolder.h"
#include "core/ProgressSink.h"
#include "database/Maintenance.h"
#include "database/ServerConnection.h"
#include "database/ServerMaintenance.h"
#include "shell/LocalArchiveCommands.h"
#include "shell/frmDatabaseRecoveryOptions.h"
#include "ui/ErrorReporter.h"
#include "ui/FilePrompts.h"
#include "ui/Prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

// Holds a description and a pattern separated by '|', the form passed to OpenFile throughout this
// file.
const QString kDatabaseFileFilter = QStringLiteral("DataBase Files (*.MDB)|*.MDB");

namespace {
const QString kModule = QStringLiteral("frmQMain");

// Makes the path absolute, removes '.' and '..' parts and doubled separators, and uses the
// platform's separators, so the temporary and lock file names come from one consistent form.
QString absolute(const QString& path) {
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

// Lets queued window events run between long file steps so the interface keeps responding.
void letEventsRun() {
    QCoreApplication::processEvents();
}

// Removes a file without asking anyone (clean-up after a failure).
void removeQuietly(const QString& path) {
    // An empty path or a missing file is left alone, and a failed removal is ignored.
    if (!path.isEmpty() && QFileInfo::exists(path))
        QFile::remove(path);
}

// Restores from the local archive. With an empty target it asks for an archive file, and closing
// that dialog without a choice returns true. It returns false when the archive file is missing or
// the restore returns a negative code, which the restore routine has already reported.
bool archiveOption(QString& target) {
    if (target.isEmpty()) {
        target = OpenFile(QStringLiteral("Select database archive from the folder 'Archive' to "
                                         "restore from"),
                          QStringLiteral("LZH Database Archive Files (*.") + QStringLiteral("LZH") +
                              QStringLiteral(")|*.") + QStringLiteral("LZH"),
                          false, ArchiveFolder());
        if (target.isEmpty())
            return true;
    }
    if (!FileExists(ArchiveFileName(target)) || DecompressAndRestoreArchiveDatabase(target) < 0)
        return false;
    MsgBox(QStringLiteral("Database '") + ArchiveDatabaseName(target) +
               QStringLiteral("' successfully restored from local archive."),
           MsgButtons::OK, MsgIcon::Information);
    return true;
}

} // namespace

// Each member forwards to the engine function of the same name; a test can later replace any
// single member through Operations().
MaintenanceOperations MaintenanceOperations::engine() {
    MaintenanceOperations ops;
    ops.compactDatabase = [](const QString& source, const QString& destination) {
        CompactDatabase(source, destination);
    };
    ops.repairDatabase = [](const QString& path) { RepairDatabase(path); };
    ops.replaceDatabaseFile = [](const QString& replacement, const QString& target) {
        ReplaceDatabaseFile(replacement, target);
    };
    return ops;
}

// The default server access uses the address itself as the connection string and never reports
// that the user gave up.
DatabaseMaintenance::DatabaseMaintenance(MaintenanceOperations operations)
    : m_operations(std::move(operations)),
      m_serverAccess([](const QString& address, const std::function<void(const QString&)>& work) {
          work(address);
          return true;
      }) {}

void DatabaseMaintenance::SetBackupRestoreHandler(BackupRestoreHandler handler) {
    m_backupRestore = std::move(handler);
}

void DatabaseMaintenance::SetServerAccess(ServerAccess access) {
    m_serverAccess = std::move(access);
}

// Like archiveOption, an empty target opens a file chooser and an empty choice returns true. The
// chosen path is written back into target, so the wizard's final FileExists check applies to it.
bool DatabaseMaintenance::repairOption(QString& target) {
    if (target.isEmpty()) {
        target = OpenFile(QStringLiteral("Select database to repair"), kDatabaseFileFilter, false,
                          ProgramFolder::path());
        if (target.isEmpty())
            return true;
    }
    if (!FileExists(target))
        return false;
    m_operations.repairDatabase(target);
    MsgBox(QStringLiteral("Database '") + target + QStringLiteral("' successfully repaired."),
           MsgButtons::OK, MsgIcon::Information);
    return true;
}

// Asks the backup handler to restore the file with the target's working-database name into the
// program folder, then checks that the file is actually there before reporting success.
bool DatabaseMaintenance::backupOption(const QString& target) {
    const QString name = GetFileName(ArchiveDatabaseName(target));
    if (!m_backupRestore(name) || !FileExists(ProgramFolder::filePath(name)))
        return false;
    MsgBox(QStringLiteral("Database '") + ProgramFolder::filePath(name) +
               QStringLiteral("' successfully restored from backup file."),
           MsgButtons::OK, MsgIcon::Information);
    return true;
}

bool DatabaseMaintenance::CompactDB(const QString& databasePath, ProgressSink* progress,
                                    RuntimeError* failure) {
    // The temporary and lock file names below are all derived from this normalised absolute path.
    const QString target = absolute(databasePath);
    // Progress is optional; each call moves the display one step when one was given.
    const auto advance = [progress] {
        if (progress)
            progress->advance();
    };
    MaintenanceOperations& ops = m_operations;
    // action names the step in progress so the critical-error report says which step threw. temp
    // is declared outside the try so the handler can clean it up.
    QString action;
    QString temp;
    try {
        // Beside the target, so that the compacted copy takes its place in one rename.
        action = QStringLiteral("get temp filename");
        temp = GetTempFileName(GetFolderPart(target));

        action = QStringLiteral("delete temp file before compaction");
        // Clears whatever is at the temporary name so the compaction writes to a fresh file.
        DeleteFile(temp);
        letEventsRun();
        advance();

        action = QStringLiteral("delete target database record locking info");
        // Removes the target's record-locking file, so only a database that is closed should be
        // passed in.
        DeleteFile(DatabaseLockFileName(target));

        action = QStringLiteral("compact the target database");
        ops.compactDatabase(target, temp);
        // The engine call can return without throwing yet leave no copy. That case is reported as
        // an internal error, and the target has not been touched.
        if (!FileExists(temp)) {
            if (failure)
                *failure = RuntimeError(InternalError::COMPACT_FAILED,
                                        QStringLiteral("the compacted copy was not written"));
            ReportInternalError(kModule, QStringLiteral("CompactDB"),
                                QStringLiteral("destination database '") + temp +
                                    QStringLiteral("' compact failure"),
                                InternalError::COMPACT_FAILED);
            return false;
        }

        action = QStringLiteral("copy temp file to target database");
        // The original file stays whole until this swap. If the target is missing afterwards, the
        // swap is reported as a move failure, separately from a thrown error.
        ops.replaceDatabaseFile(temp, target);
        letEventsRun();
        if (!FileExists(target)) {
            if (failure)
                *failure = RuntimeError(InternalError::MOVEFILE_FAILED,
                                        QStringLiteral("the compacted copy could not replace it"));
            ReportInternalError(kModule, QStringLiteral("CompactDB"),
                                QStringLiteral("target database '") + target +
                                    QStringLiteral("' move failure"),
                                InternalError::MOVEFILE_FAILED);
            return false;
        }
        advance();

        action = QStringLiteral("delete temp files post compaction");
        // Removes anything left at the temporary name after the swap.
        DeleteFile(temp);
        letEventsRun();
        advance();

        action = QStringLiteral("delete temp file(s) record locking info");
        DeleteFile(DatabaseLockFileName(temp));
        advance();
        return true;
    } catch (const RuntimeError& err) {
        // If a step failed after the target had gone while the compacted copy still exists, the
        // copy is renamed into the target's place so the database is not lost. The temporary file
        // is cleared only after that.
        if (!QFileInfo::exists(target) && QFileInfo::exists(temp))
            QFile::rename(temp, target);
        removeQuietly(temp);
        // Clean-up moves the progress display two more steps, whichever step failed.
        advance();
        removeQuietly(DatabaseLockFileName(temp));
        advance();
        if (failure)
            *failure = err;
        ReportCriticalError(kModule, err,
                            QStringLiteral("CompactDB:ErrorHandler. Current action = ") + action);
        return false;
    }
}

bool DatabaseMaintenance::RunDatabaseRecoveryWizard(const QString& targetPath, QWidget* parent) {
    QString target = targetPath;
    const bool server = ServerConnection::isServerAddress(target);
    // Declining the warning runs nothing and returns whether a file target exists; for a server
    // target it returns false, the same rule as the final result.
    if (MsgBox(
            QStringLiteral("Warning: The Database Recovery Wizard may OVERWRITE your current, "
                           "working databases, depending on the option you select.") +
                QStringLiteral("\r\n\r\n") +
                QStringLiteral("This cannot be undone. Proceed to the Database Recovery Wizard?"),
            MsgButtons::YesNo, MsgIcon::Question, kProgramCaption, 2) != MsgAnswer::Yes)
        return !server && FileExists(target);

    // A server database is repaired by the server and restored from its dump.
    const bool repairAllowed = server || (!target.isEmpty() && FileExists(target));
    // For a file, the archive option is possible when its compressed archive exists; for a server,
    // when its dump exists in the archive folder.
    const bool archiveAllowed = server ? FileExists(ServerDumpFileName(ArchiveFolder(), target))
                                       : FileExists(ArchiveFileName(target));
    // Restoring from a backup is offered only once a handler has been set.
    const bool backupAllowed = bool(m_backupRestore);
    // The dialog preselects the first possible option in the order repair, archive, backup. For
    // example, with a missing target file and an existing archive, repairAllowed is false,
    // archiveAllowed is true and the default is 1.
    const int defaultOption = repairAllowed ? 0 : archiveAllowed ? 1 : 2;

    // cancelled starts true so that, if GetInterfaceData leaves it unchanged, the dialog is
    // treated as cancelled.
    bool cancelled = true;
    int option = -1;
    {
        // The dialog lives in its own block so it is destroyed before any option runs.
        frmDatabaseRecoveryOptions dialog(parent);
        dialog.SetInterfaceData(repairAllowed, archiveAllowed, backupAllowed, defaultOption,
                                server ? ServerConnection::displayName(target) : target);
        dialog.exec();
        dialog.GetInterfaceData(cancelled, option);
    }

    bool success = false;
    if (!cancelled && server) {
        try {
            // The server option works on the original address, while the file options below may
            // change target.
            success = serverOption(option, target);
        } catch (const RuntimeError& err) {
            ReportNonCriticalError(kModule, err,
                                   QStringLiteral("mnuDatabaseRecoveryWizard:ErrorHandler"),
                                   QStringLiteral("Error was generated by the Database Recovery "
                                                  "Wizard"));
        }
    } else if (!cancelled) {
        try {
            switch (option) {
            case 0:
                success = repairOption(target);
                break;
            case 1:
                success = archiveOption(target);
                break;
            case 2:
                success = backupOption(target);
                break;
            default:
                break;
            }
        } catch (const RuntimeError& err) {
            ReportNonCriticalError(kModule, err,
                                   QStringLiteral("mnuDatabaseRecoveryWizard:ErrorHandler"),
                                   QStringLiteral("Error was generated by the Database Recovery "
                                                  "Wizard"));
            success = false;
        }
    }
    // A cancelled dialog also reaches this point with success false, so the user sees the
    // unsuccessful message then as well.
    if (!success)
        MsgBox(QStringLiteral("The restore operation was unsuccessful."), MsgButtons::OK,
               MsgIcon::Information);
    // For a file, the result is whether the target exists now, not whether the option succeeded.
    // For example, a failed repair of an existing file still returns true.
    return server ? success : FileExists(target);
}

// Maps the wizard's option number to server work: 0 repairs through RepairServerDB, 1 restores the
// dump from the archive folder, and 2 first has the backup handler bring the dump into the program
// folder. Any other number returns false.
bool DatabaseMaintenance::serverOption(int option, const QString& address) {
    const QString shown = ServerConnection::displayName(address);
    // Runs the dump restore on the connection string that m_serverAccess hands over. It returns
    // false without a message when the user gave up connecting.
    const auto restored = [&](const QString& dump, const QString& source) {
        if (!m_serverAccess(address, [&](const QString& connection) {
                RestoreServerDatabase(dump, connection);
            }))
            return false;
        MsgBox(QStringLiteral("Database '") + shown +
                   QStringLiteral("' successfully restored from ") + source + QStringLiteral("."),
               MsgButtons::OK, MsgIcon::Information);
        return true;
    };
    switch (option) {
    case 0:
        return RepairServerDB(address, QStringLiteral("mnuDatabaseRecoveryWizard:ErrorHandler"),
                              m_serverAccess);
    case 1:
        return restored(ServerDumpFileName(ArchiveFolder(), address),
                        QStringLiteral("local archive"));
    case 2: {
        // The backup manager brings the dump back into the program folder; the server then
        // restores from it.
        const QString dump = ServerDumpFileName(ProgramFolder::path(), address);
        // Fails when the handler reports failure or when the dump did not arrive where the server
        // restore expects it.
        if (!m_backupRestore(QFileInfo(dump).fileName()) || !FileExists(dump))
            return false;
        return restored(dump, QStringLiteral("backup file"));
    }
    default:
        return false;
    }
}

// When the access callback returns false (the user gave up), the function returns false with no
// message. Only RuntimeError is caught, and it is reported under the caller's handler name.
bool CompactServerDB(const QString& address, const QString& handler, const ServerAccess& access) {
    try {
        if (!access(address, [](const QString& connection) { CompactServerDatabase(connection); }))
            return false;
        MsgBox(QStringLiteral("Database '") + ServerConnection::displayName(address) +
                   QStringLiteral("' successfully compacted."),
               MsgButtons::OK, MsgIcon::Information);
        return true;
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, handler);
        return false;
    }
}

// The report is filled inside the callback and read after it returns. Any listed problem means
// failure, and the message shows at most the first 20.
bool RepairServerDB(const QString& address, const QString& handler, const ServerAccess& access) {
    const QString shown = ServerConnection::displayName(address);
    try {
        ServerRepairReport report;
        if (!access(address,
                    [&](const QString& connection) { report = RepairServerDatabase(connection); }))
            return false;
        if (!report.problems.isEmpty()) {
            MsgBox(QStringLiteral("The server database '") + shown +
                       QStringLiteral("' is damaged where rebuilding its indexes cannot mend "
                                      "it:\r\n\r\n") +
                       report.problems.mid(0, 20).join(QStringLiteral("\r\n")) +
                       QStringLiteral("\r\n\r\nRestore it from its archive or a backup."),
                   MsgButtons::OK, MsgIcon::Warning);
            return false;
        }
        // When report.checked is false, only the indexes were rebuilt. The message says so, but
        // the repair still counts as a success.
        MsgBox(QStringLiteral("Database '") + shown + QStringLiteral("' successfully repaired.") +
                   (report.checked
                        ? QString()
                        : QStringLiteral(" Its indexes were rebuilt; the server's integrity "
                                         "checks (the amcheck extension) are not available to "
                                         "this user, so its tables were not checked.")),
               MsgButtons::OK, MsgIcon::Information);
        return true;
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, handler);
        return false;
    }
}

namespace {
// Yes: the last database, a server database; No: a file; Cancel: nothing.
std::optional<bool> offerServerDatabase(const QString& lastDatabase, const QString& action) {
    // For a non-server address the answer is No without asking, so the caller goes straight to
    // choosing a file.
    if (!ServerConnection::isServerAddress(lastDatabase))
        return false;
    switch (MsgBox(action + QStringLiteral(" the server database '") +
                       ServerConnection::displayName(lastDatabase) +
                       QStringLiteral("'? Click No to choose a database file instead."),
                   MsgButtons::YesNoCancel, MsgIcon::Question)) {
    case MsgAnswer::Yes:
        return true;
    case MsgAnswer::No:
        return false;
    // Cancel, or any other answer, yields no value, and each caller then does nothing.
    default:
        return std::nullopt;
    }
}
} // namespace

// The server branch shows its own outcome. The file branch compacts with no progress display and
// no failure copy, because CompactDB has already reported any error, so only success needs a
// message here.
void DatabaseMaintenance::mnuCompactDBQMain_Click(const QString& lastDatabase) {
    const std::optional<bool> server = offerServerDatabase(lastDatabase, QStringLiteral("Compact"));
    if (!server)
        return;
    if (*server) {
        CompactServerDB(lastDatabase, QStringLiteral("mnuCompactDBQMain_Click:ErrorHandler"),
                        m_serverAccess);
        return;
    }
    const QString file = OpenFile(QStringLiteral("Select a database to compact"),
                                  kDatabaseFileFilter, false, ProgramFolder::path());
    if (file.isEmpty())
        return;
    if (CompactDB(file))
        MsgBox(QStringLiteral("Database '") + file + QStringLiteral("' successfully compacted."),
               MsgButtons::OK, MsgIcon::Information);
}

// Unlike the compact command, the file branch calls the engine operation directly and catches its
// error itself; the chosen file is not checked for existence first.
void DatabaseMaintenance::mnuRepairDBQMain_Click(const QString& lastDatabase) {
    const std::optional<bool> server = offerServerDatabase(lastDatabase, QStringLiteral("Repair"));
    if (!server)
        return;
    if (*server) {
        RepairServerDB(lastDatabase, QStringLiteral("mnuRepairDBQMain_Click:ErrorHandler"),
                       m_serverAccess);
        return;
    }
    const QString file = OpenFile(QStringLiteral("Select a database to repair"),
                                  kDatabaseFileFilter, false, ProgramFolder::path());
    if (file.isEmpty())
        return;
    try {
        m_operations.repairDatabase(file);
        MsgBox(QStringLiteral("Database '") + file + QStringLiteral("' successfully repaired."),
               MsgButtons::OK, MsgIcon::Information);
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("mnuRepairDBQMain_Click:ErrorHandler"));
    }
}

// A server database goes straight to the wizard. For files, Yes picks a file first and cancelling
// the picker ends the command. No runs the wizard with an empty target, so the chosen option asks
// for its file instead.
void DatabaseMaintenance::mnuDataBaseRecoveryWizardQMain_Click(QWidget* parent,
                                                               const QString& lastDatabase) {
    const std::optional<bool> server = offerServerDatabase(lastDatabase, QStringLiteral("Recover"));
    if (!server)
        return;
    if (*server) {
        RunDatabaseRecoveryWizard(lastDatabase, parent);
        return;
    }
    if (MsgBox(QStringLiteral("Do you want to select a database to recover? If you click on No "
                              "you will be immediately taken to the Database Recovery Wizard "
                              "without selecting a database."),
               MsgButtons::YesNo, MsgIcon::Question, kProgramCaption, 2) == MsgAnswer::Yes) {
        const QString file = OpenFile(QStringLiteral("Select a database to recover"),
                                      kDatabaseFileFilter, false, ProgramFolder::path());
        if (!file.isEmpty())
            RunDatabaseRecoveryWizard(file, parent);
        return;
    }
    RunDatabaseRecoveryWizard(QString(), parent);
}
