/*
 * Opens, upgrades, archives and closes the quote database held in AppState, and attaches the File
 * menu's database commands to these routines. OpenTavrinDatabase repeats openOnce until it returns
 * Opened or Failed; Retry comes only after a recovery wizard run and starts the whole open again
 * with the same path. openOnce fills AppState's TavrinDBName and TavrinDB as it goes, and each
 * failure path calls forgetDatabase, which clears both and ends the progress window, so a failed
 * open leaves no database behind. The configuration database must already be open: it holds the
 * compaction flags, the last database name and what the archive needs.
 */
#include "shell/TavrinDatabaseOpener.h"

#include "core/FileHelpers.h"
#include "core/InternalError.h"
#include "core/LocalArchive.h"
#include "core/ProgramFolder.h"
#include "database/ConfigStore.h"
#include "database/Connection.h"
#include "database/Database.h"
#include "database/Maintenance.h"
#include "database/ServerAddress.h"
#include "database/TavrinUpgrade.h"
#include "quote/BusinessDetails.h"
#include "shell/AppState.h"
#include "shell/ConfigDatabase.h"
#include "shell/DatabaseMaintenance.h"
#include "shell/LocalArchiveCommands.h"
#include "shell/ServerPassword.h"
#include "shell/frmGenSetting.h"
#include "shell/frmQMain.h"
#include "ui/ErrorReporter.h"
#include "ui/FilePrompts.h"
#include "ui/ProgressWindowSink.h"
#include "ui/Prompter.h"
#include "ui/WindowHelpers.h"
#include "ui/frmProgress.h"

#include <QAction>
#include <QCoreApplication>
#include <memory>
#include <sqlite3.h>

namespace {
// The module name under which the errors of this file are reported.
const QString kModule = QStringLiteral("frmQMain");
const QString kPatience =
    QStringLiteral("Please be patient, this process may take a moment to complete.");

// The same progress text is shown while the archive copy is made on open and on close.
QString archivingText(const QString& database) {
    return QStringLiteral("Creating compressed database archive  '") + ArchiveFileName(database) +
           QStringLiteral("' from database '") + database + QStringLiteral("'.");
}

// Writes what the engine holds in its journal into the database file itself, so that a byte copy
// of the file is the whole database.
void flushToFile(Database& db) {
    // With no connection or no handle this does nothing. A truncating checkpoint copies the
    // journal into the file and empties the journal, so the file alone holds every committed
    // change.
    if (sqlite3* handle = db.connection() ? db.connection()->handle() : nullptr)
        sqlite3_wal_checkpoint_v2(handle, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

// Closes and releases the quote database (errors while closing are of no use to anyone).
void releaseTavrinDB(AppState& app) {
    // Close runs before reset, so the database is closed even if other holders of the shared
    // pointer keep the object alive; reset then drops this state's hold on it.
    if (app.TavrinDB) {
        try {
            app.TavrinDB->Close();
        } catch (const RuntimeError&) {
        }
        app.TavrinDB.reset();
    }
}

// Step 11: nothing of the failed open is kept.
void forgetDatabase(AppState& app, ProgressWindowSink& progress) {
    // Name and database are both cleared, so the state matches "no quote database open", which
    // CloseTavrinDatabase tests through TavrinDB.
    app.TavrinDBName.clear();
    releaseTavrinDB(app);
    progress.end();
}

// Offers switching auto-compaction on and stores the answer. True when the database is to be
// compacted.
bool askAutoCompaction(Database& config, QWidget* parent) {
    // Compaction is wanted when CompactDatabaseOnStartup is set; otherwise the dialog is shown
    // only while ShowAutoCompactDialog is set. Example: both flags read false and true, the user
    // picks Yes and leaves the box ticked; ShowAutoCompactDialog = false and
    // CompactDatabaseOnStartup = true are saved, and the result is true.
    ConfigStore store(config);
    bool compact = store.Flag(QStringLiteral("CompactDatabaseOnStartup"));
    if (!compact && store.Flag(QStringLiteral("ShowAutoCompactDialog"))) {
        frmGenSetting dialog(parent);
        dialog.SetupMainCaption(
            QStringLiteral("You have not enabled auto database compaction on open.") +
            QStringLiteral(" Would you like to turn auto-compaction ON to minimise database size "
                           "and increase performance? "));
        dialog.SetupCheckBox(QStringLiteral("Do not display this dialog again"), true, 1);
        dialog.SetupCommandButton(0, QStringLiteral("&Yes"), true, true, false);
        dialog.SetupCommandButton(1, QStringLiteral("&No"), true, false, true);
        dialog.SetHideOnUnload();
        dialog.exec();
        // A cancelled dialog saves nothing, so the question comes again on the next open.
        if (!dialog.GetCancelledState()) {
            // ShowAutoCompactDialog is stored as the inverse of the check box. Choosing No stores
            // only this key, so CompactDatabaseOnStartup stays false.
            QHash<QString, QVariant> answer{
                {QStringLiteral("ShowAutoCompactDialog"), !dialog.GetCheckBoxValue()}};
            if (dialog.GetCommandButtonValue() == 0) {
                answer.insert(QStringLiteral("CompactDatabaseOnStartup"), true);
                compact = true;
            }
            store.Save(answer);
        }
        dialog.ResetHideOnUnload();
    }
    return compact;
}

// Used after a compaction fails, so that later opens do not try to compact again.
void disableAutoCompaction(Database& config) {
    ConfigStore(config).Save(QStringLiteral("CompactDatabaseOnStartup"), false);
}

// The internal error's details with the error that caused it, when there is one.
QString withCause(const QString& details, const RuntimeError& cause) {
    // Example: details "unable to upgrade database 'x'" with a cause numbered 3044 whose
    // description is "Path not found" gives "unable to upgrade database 'x' (3044: Path not
    // found)".
    if (!cause.isSet())
        return details;
    return details + QStringLiteral(" (") + QString::number(cause.number()) + QStringLiteral(": ") +
           cause.description() + QLatin1Char(')');
}

// Retry means the recovery wizard reported success and the open is to be tried again from the
// start.
enum class Outcome { Opened, Failed, Retry };

Outcome openOnce(frmQMain& main, const QString& path, bool rememberAsLast) {
    AppState& app = main.State();
    // Cleared first, so a return before the name is known leaves no name from an earlier database.
    app.TavrinDBName.clear();
    if (path.isEmpty())
        return Outcome::Failed;
    // A server database is named by its connection string, which never holds a password.
    const std::optional<ServerAddress> server = ServerAddress::parse(path);
    // A file path is made absolute and then short. This stored name is the one used by the
    // messages, compaction, archive and saved last-database entry that follow.
    app.TavrinDBName = server ? server->toString() : GetShortPath(GetAbsolutePath(path));
    const QString name = app.TavrinDBName;

    // Only a file is checked for existence; a server's problems show up when the open fails.
    if (!server && (name.isEmpty() || !FileExists(name))) {
        MsgBox(QStringLiteral("Unable to open database '") + name +
                   QStringLiteral("': the filename is invalid."),
               MsgButtons::OK, MsgIcon::Warning);
        app.TavrinDBName.clear();
        return Outcome::Failed;
    }

    ProgressWindowSink progress(&main);
    QString revision;
    try {
        // Steps 3 and 4: compaction and open. A file's errors offer the recovery wizard; a
        // server's (no password, no server, no such database) are said as they are.
        try {
            // Errors thrown from here to the Info probe go to the catch below, so a missing
            // configuration database is handled like a failed open.
            if (!app.ConfigDB)
                throw RuntimeError(91, QStringLiteral("The configuration database is not open."));
            // Nothing is written to a file that is not a quote database.
            if (!server)
                RequireProgramDatabase(name, QStringLiteral("Info"));
            if (!server && askAutoCompaction(*app.ConfigDB, &main)) {
                ProgressWindowSink compacting(&main);
                compacting.begin(QStringLiteral("Compacting Tavrin database '") + name +
                                     QStringLiteral("'."),
                                 5, 5);
                compacting.setDetail(kPatience);
                RuntimeError failure;
                const bool compacted = app.Maintenance.CompactDB(name, &compacting, &failure);
                compacting.end();
                // A failed compaction ends the open; the database is not opened without
                // compaction.
                if (!compacted) {
                    ReportNonCriticalError(
                        kModule, failure,
                        QStringLiteral("OpenTavrinDatabase:AutoCompactError: error compacting "
                                       "Tavrin database '") +
                            name + QStringLiteral("': ") + failure.description() +
                            QStringLiteral(". The compact database on startup option will be "
                                           "disabled."));
                    disableAutoCompaction(*app.ConfigDB);
                    forgetDatabase(app, progress);
                    return Outcome::Failed;
                }
            }
            // Lets pending window events run after the dialogs and compaction, before the open.
            QCoreApplication::processEvents();
            if (server) {
                // WithServerPassword runs the lambda with a connection string; a false result ends
                // the open without offering the recovery wizard.
                if (!WithServerPassword(app, &main, *server, [&](const QString& connection) {
                        app.TavrinDB = std::make_shared<Database>(Database::Open(connection));
                    })) {
                    forgetDatabase(app, progress);
                    return Outcome::Failed;
                }
            } else {
                app.TavrinDB = std::make_shared<Database>(Database::Open(name));
            }
            // Opening and closing the Info table proves the engine can read the database as a
            // quote database; failure leads to the recovery question.
            app.TavrinDB->OpenRecordset(QStringLiteral("Info"), RecordsetType::Table).Close();
        } catch (const RuntimeError& err) {
            const QString question =
                QStringLiteral("Error opening database '") + name + QStringLiteral("' (") +
                QString::number(err.number()) + QStringLiteral("): ") + err.description() +
                QStringLiteral("\r\n\r\n") +
                QStringLiteral(
                    "Do you want to open the Database Recovery Wizard to recover the database?");
            // The database is released before any message, so it is closed while the question and
            // the wizard run.
            releaseTavrinDB(app);
            progress.end();
            if (server) {
                // For a server only the text before the first "\r\n" is shown: the error without
                // the wizard offer, since the wizard works on a file.
                MsgBox(question.section(QStringLiteral("\r\n"), 0, 0), MsgButtons::OK,
                       MsgIcon::Warning);
                forgetDatabase(app, progress);
                return Outcome::Failed;
            }
            // Retry needs both a Yes and a wizard that returns true; the retried open may ask
            // about compaction again.
            if (MsgBox(question, MsgButtons::YesNo, MsgIcon::Question) == MsgAnswer::Yes &&
                app.Maintenance.RunDatabaseRecoveryWizard(name, &main))
                return Outcome::Retry;
            forgetDatabase(app, progress);
            return Outcome::Failed;
        }

        // Steps 5 to 7: the upgrade.
        try {
            // An unreadable revision is reported as InvalidRevision, which
            // ReportTavrinUpgradeFailure turns into an internal error.
            revision = ReadTavrinRevision(*app.TavrinDB);
        } catch (const RuntimeError& err) {
            TavrinUpgradeResult unreadable;
            unreadable.status = TavrinUpgradeResult::Status::InvalidRevision;
            unreadable.error = err;
            ReportTavrinUpgradeFailure(unreadable, name);
            forgetDatabase(app, progress);
            return Outcome::Failed;
        }
        // Each upgrade step can get its own progress window from this factory, while `progress`
        // shows the whole upgrade.
        const ProgressFactory stepProgress = [&main] {
            return std::make_unique<ProgressWindowSink>(&main);
        };
        const TavrinUpgradeResult upgraded =
            UpgradeTavrinDatabase(*app.TavrinDB, revision, &progress, stepProgress);
        // Whatever the failure status, the open ends as Failed here after the report.
        if (!upgraded.ok()) {
            ReportTavrinUpgradeFailure(upgraded, name);
            forgetDatabase(app, progress);
            return Outcome::Failed;
        }
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("OpenTavrinDatabase:ErrorHandler"));
        forgetDatabase(app, progress);
        return Outcome::Failed;
    }

    // Step 8: register, check the business settings, archive.
    try {
        Database& config = *app.ConfigDB;
        // An options save the program did not live to end.
        ConfigStore store(config);
        store.FinishPendingMarkup(*app.TavrinDB);
        {
            if (rememberAsLast)
                store.Save(QStringLiteral("DatabaseName"), server ? name : GetShortPath(name));
            // The questions may open the Options window: no progress window stays behind it.
            if (progress.window())
                progress.window()->hide();
            // A database that prints its own business details (the sample workshop) needs
            // none of the user's.
            if (!BusinessDetails::keptIn(*app.TavrinDB))
                PromptForKeyConfigValues(store, main.OptionsTabOpener());
            if (progress.window())
                progress.window()->show();
        }
        // The window is checked each time because the sink may not have one.
        if (progress.window()) {
            progress.window()->setStatusPanel1Text(archivingText(name));
            progress.setDetail(kPatience);
        }
        progress.advance();
        // Flushed first, so the archive's byte copy of the file holds the whole database.
        flushToFile(*app.TavrinDB);
        // A negative archive result ends the open even though the database opened and upgraded.
        // Server databases are not archived.
        if (!server && UpdateLocalDatabaseArchive(name, config) < 0) {
            forgetDatabase(app, progress);
            return Outcome::Failed;
        }
        progress.advance();
    } catch (const RuntimeError& err) {
        // Errors from the Config writes, the business-settings questions and the archive are all
        // reported as UPDATE_CONFIGDB_FAILED, naming the configuration database.
        ReportInternalError(kModule, QStringLiteral("OpenTavrinDatabase"),
                            withCause(QStringLiteral("unable to update 'Config' table, config "
                                                     "database name - '") +
                                          app.ConfigDBName + QStringLiteral("'"),
                                      err),
                            InternalError::UPDATE_CONFIGDB_FAILED);
        forgetDatabase(app, progress);
        return Outcome::Failed;
    }

    // Step 9: enable the quote commands.
    progress.end();
    // The caption shows a server by its connection string and a file by the path as given, not the
    // short one. mnuDatabaseQMain reopens from this caption.
    if (rememberAsLast)
        main.SetLastDatabaseCaption(server ? name : path);
    // Command states are refreshed now that TavrinDB is set.
    main.RefreshCommandStates();
    return Outcome::Opened;
}
} // namespace

// The loop ends once the user declines recovery or the wizard returns false, because every Retry
// needs a Yes and a wizard that succeeds.
bool OpenTavrinDatabase(frmQMain& main, const QString& path, bool rememberAsLast) {
    for (;;) {
        switch (openOnce(main, path, rememberAsLast)) {
        case Outcome::Opened:
            return true;
        case Outcome::Failed:
            return false;
        case Outcome::Retry:
            break;
        }
    }
}

// Upgraded reports nothing. StructureFixFailed reports only through the start-up reporter and
// returns. StepFailed gives a critical error and then the internal error. InvalidRevision gives
// only the internal error.
void ReportTavrinUpgradeFailure(const TavrinUpgradeResult& result, const QString& databaseName) {
    using Status = TavrinUpgradeResult::Status;
    switch (result.status) {
    case Status::Upgraded:
        return;
    case Status::StructureFixFailed:
        ReportStartupError(
            QStringLiteral("Error modifying structure of the database '%1'.").arg(databaseName),
            QStringLiteral("Startup Error"), false, result.error);
        return;
    case Status::StepFailed:
        // The handler name is the step name plus ":ErrorHandler"; a step "UpgradeTo42" gives
        // "UpgradeTo42:ErrorHandler".
        ReportCriticalError(kModule, result.error, result.step + QStringLiteral(":ErrorHandler"));
        break;
    case Status::InvalidRevision:
        break;
    }
    ReportInternalError(
        kModule, QStringLiteral("OpenTavrinDatabase"),
        withCause(QStringLiteral("unable to upgrade database '%1'").arg(databaseName),
                  result.error),
        InternalError::UPDATE_TAVRINDB_FAILED);
}

bool CloseTavrinDatabase(frmQMain& main) {
    AppState& app = main.State();
    // A refusal returns false and leaves the database open.
    if (app.DBBrowserActive) {
        MsgBox(QStringLiteral("The Database Browser must be exited before the database can be "
                              "closed."),
               MsgButtons::OK, MsgIcon::Information);
        return false;
    }
    if (app.QuoteEdActive) {
        MsgBox(QStringLiteral("The Quote Editor must be exited before the database can be closed."),
               MsgButtons::OK, MsgIcon::Information);
        return false;
    }
    // With no database open, closing counts as done.
    if (!app.TavrinDB)
        return true;

    const QString name = app.TavrinDBName;
    {
        ProgressWindowSink progress(&main);
        progress.begin(archivingText(name), 2, 2);
        progress.setDetail(kPatience);
        progress.advance();
        try {
            // Flush errors are dropped so that the close goes on.
            flushToFile(*app.TavrinDB);
        } catch (const RuntimeError&) {
        }
        // The local archive keeps copies of database files.
        if (app.ConfigDB && !ServerAddress::parse(name))
            UpdateLocalDatabaseArchive(name, *app.ConfigDB);
        progress.advance();
        progress.end();
    }
    // The progress sink has gone out of scope by now, so its window has ended before the database
    // is released.
    app.TavrinDBName.clear();
    releaseTavrinDB(app);
    main.RefreshCommandStates();
    return true;
}

void mnuOpenDBQMain_Click(frmQMain& main) {
    // The dialog starts at TAVRIN2.MDB in the program folder, unless the last-database item is
    // enabled and its caption names a file rather than a server.
    QString start = ProgramFolder::filePath(QStringLiteral("TAVRIN2.MDB"));
    QAction* last = main.MenuItem(QStringLiteral("mnuDatabaseQMain"));
    if (last && last->isEnabled() && !main.LastDatabaseCaption().isEmpty() &&
        !ServerAddress::parse(main.LastDatabaseCaption()))
        start = main.LastDatabaseCaption();
    const QString file =
        OpenFile(QStringLiteral("Select database to open"), kDatabaseFileFilter, false, start);
    // A cancelled dialog gives an empty name, and nothing is opened.
    if (!file.isEmpty())
        OpenTavrinDatabase(main, file);
}

void mnuDatabaseQMain_Click(frmQMain& main) {
    // With an empty caption, openOnce returns Failed without showing a message.
    OpenTavrinDatabase(main, main.LastDatabaseCaption());
}

void InstallDatabaseCommands(frmQMain& window) {
    AppState& app = window.State();
    window.SetCommandHandler(QStringLiteral("mnuOpenDBQMain"),
                             [&window] { mnuOpenDBQMain_Click(window); });
    window.SetCommandHandler(QStringLiteral("mnuDatabaseQMain"),
                             [&window] { mnuDatabaseQMain_Click(window); });
    window.SetCommandHandler(QStringLiteral("mnuCloseDBQMain"),
                             [&window] { CloseTavrinDatabase(window); });
    // The maintenance commands are given server access. A plain file path goes straight to the
    // work, which counts as success. A server address goes through the password prompt.
    app.Maintenance.SetServerAccess([&app, &window](const QString& address, const auto& work) {
        const std::optional<ServerAddress> parsed = ServerAddress::parse(address);
        if (!parsed) {
            work(address);
            return true;
        }
        return WithServerPassword(app, &window, *parsed, work);
    });
    // The maintenance commands act on the last database caption. For a server, that caption is the
    // connection string with no password, so the server access above supplies one.
    window.SetCommandHandler(QStringLiteral("mnuCompactDBQMain"), [&app, &window] {
        app.Maintenance.mnuCompactDBQMain_Click(window.LastDatabaseCaption());
    });
    window.SetCommandHandler(QStringLiteral("mnuRepairDBQMain"), [&app, &window] {
        app.Maintenance.mnuRepairDBQMain_Click(window.LastDatabaseCaption());
    });
    window.SetCommandHandler(QStringLiteral("mnuDataBaseRecoveryWizardQMain"), [&app, &window] {
        app.Maintenance.mnuDataBaseRecoveryWizardQMain_Click(&window, window.LastDatabaseCaption());
    });
    window.SetCommandHandler(QStringLiteral("mnuRestoreLastKnownWorkingDatabase"),
                             [&app] { mnuRestoreLastKnownWorkingDatabase_Click(app); });
    window.SetRestoreLastWorkingStateProvider(
        [&app] { return GetRestoreLastWorkingDatabaseMenuItemEnabledState(app); });
}
