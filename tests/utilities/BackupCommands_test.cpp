/*
 * Tests the backup and restore commands that AttachBackupManager adds to frmQMain. They run on
 * file databases from BackupFixture and on databases of a test database server. Each command gets
 * a BackupCommandContext from the lambda given in SetUp, whose callbacks only append to `calls`,
 * so tests can check the order in which databases close and reopen and whether a backup counted as
 * done. The frmBackup window is driven by runManagerOnce, and each message box answer is queued in
 * the scripted prompter in the order it will be asked. Further tests cover the recovery wizard,
 * the start-up restore and the removal of stopped backups.
 */
#include "utilities/BackupCommands.h"

#include "core/ProgramFolder.h"
#include "database/Connection.h"
#include "database/Database.h"
#include "database/ServerAddress.h"
#include "database/ServerConnection.h"
#include "database/TavrinSchema.h"
#include "shell/AppState.h"
#include "shell/DatabaseMaintenance.h"
#include "shell/frmDatabaseRecoveryOptions.h"
#include "shell/frmQMain.h"
#include "shell/frmServerPassword.h"

#include "BackupFixture.h"
#include "ModalDialogHelper.h"
#include "PostgresServer.h"
#include "RecordingErrorReporter.h"
#include "ScriptedPrompter.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <memory>

namespace {

class BackupCommandsTest : public BackupFixture {
protected:
    void SetUp() override {
        BackupFixture::SetUp();
        // Closing frmBackup, which may be the only window, must not end the application between
        // steps.
        QApplication::setQuitOnLastWindowClosed(false);
        ProgramFolder::setPath(program());
        settings = std::make_unique<QSettings>(root.filePath("user.conf"), QSettings::IniFormat);
        // Closing the manager without an operation is not questioned in these tests.
        settings->setValue("Settings/ConfirmExit", "False");
        main = std::make_unique<frmQMain>(app);
        // LastDatabase is itself a lambda reading the member, so server tests that set
        // lastDatabase after SetUp are still seen by the commands.
        AttachBackupManager(*main, [this] {
            BackupCommandContext context;
            context.Manager = {program(), root.filePath("temp"), settings.get()};
            context.PasswordDBName = database("PASSWD.MDB");
            context.ConfigDBName = database("CONFIG.MDB");
            context.LastDatabase = [this] { return lastDatabase; };
            context.CloseConfig = [this] { calls << "close config"; };
            context.ClosePassword = [this] { calls << "close password"; };
            context.OpenConfig = [this] { calls << "open config"; };
            context.OpenPassword = [this] { calls << "open password"; };
            context.BackupFinished = [this](bool done) {
                calls << (done ? "finished: done" : "finished: not done");
            };
            return context;
        });
        main->LogonComplete(QStringLiteral("admin"));
    }
    void TearDown() override {
        // main refers to app, so it is destroyed explicitly here before the fixture and the
        // remaining members go.
        app.IsShuttingDown = true;
        main.reset();
        BackupFixture::TearDown();
    }

    // When the backup manager shows: backs up to or restores from the backups folder, then
    // closes it.
    void runManagerOnce(bool act = true) {
        // Registered before the command is triggered, so it acts on the next frmBackup shown. It
        // replaces the destination with the backups folder, clicks cmdAction only when act is
        // true, records the action button's text so tests can tell a backup window from a restore
        // window, and then closes it.
        ModalDialogHelper::onNextShown<frmBackup>([this, act](frmBackup* window) {
            auto* destination = window->findChild<QLineEdit*>("txtDestination");
            destination->selectAll();
            QTest::keyClicks(destination, backups());
            if (act)
                QTest::mouseClick(window->findChild<QPushButton*>("cmdAction"), Qt::LeftButton);
            shownTitle = window->findChild<QPushButton*>("cmdAction")->text();
            QTest::mouseClick(window->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
        });
    }
    QString generation() const {
        // Path of the one backup generation that the tests expect each backup to write into the
        // backups folder.
        return backups() + QDir::separator() + QStringLiteral("Backup 2026-12-13 05.40.12");
    }

    ScriptedPrompter prompter;
    std::unique_ptr<QSettings> settings;
    AppState app;
    std::unique_ptr<frmQMain> main;
    QStringList calls;
    QString shownTitle;
    // Empty for the file tests; the server tests set it to a server database address.
    QString lastDatabase;
};

TEST_F(BackupCommandsTest, BackupClosesTheDatabasesCopiesThemAndRecordsTheTime) {
    QAction* backup = main->MenuItem(QStringLiteral("mnuBackupDBQMain"));
    ASSERT_TRUE(backup->isEnabled());
    // The OK answers the "Backup successful." message.
    prompter.answer(MsgAnswer::OK);
    runManagerOnce();
    backup->trigger();
    EXPECT_EQ(prompter.last().text, QStringLiteral("Backup successful."));
    EXPECT_EQ(shownTitle, QStringLiteral("&Backup"));
    // Both databases close before copying and reopen afterwards, and only then is the backup
    // reported as done.
    EXPECT_EQ(calls, QStringList({"close config", "close password", "open config", "open password",
                                  "finished: done"}));
    for (const QString& name : kDatabases)
        EXPECT_EQ(value(generation() + QDir::separator() + name), QStringLiteral("old ") + name);
}

TEST_F(BackupCommandsTest, TheExitQuestionsYesRunsTheBackup) {
    prompter.answer(MsgAnswer::Yes);
    // Yes to the exit question opens the manager, which closes without acting, so the backup is
    // reported as not done and the program carries on.
    runManagerOnce(false);
    main->mnuExitQMain_Click();
    EXPECT_TRUE(prompter.prompts().first().text.startsWith(
        QStringLiteral("Important! Have you backed up?")));
    // Closed without a backup: nothing recorded, and the program goes on.
    EXPECT_EQ(calls.last(), QStringLiteral("finished: not done"));
    EXPECT_FALSE(app.IsShuttingDown);
}

TEST_F(BackupCommandsTest, RestoreAsksThenRestoresAndEndsTheProgram) {
    prompter.answer(MsgAnswer::OK);
    runManagerOnce();
    main->MenuItem(QStringLiteral("mnuBackupDBQMain"))->trigger();
    for (const QString& name : kDatabases)
        setValue(database(name), QStringLiteral("new ") + name);

    prompter.clear();
    // No to the overwrite warning leaves the "new" contents in place.
    prompter.answer(MsgAnswer::No);
    main->MenuItem(QStringLiteral("mnuRestoreDBQMain"))->trigger();
    EXPECT_EQ(prompter.last().text,
              QStringLiteral("Warning: Restoring database(s) from backup will OVERWRITE all "
                             "current database(s). Any additions or changes you have made since "
                             "the backup will be lost. This cannot be undone. Proceed with "
                             "restore?"));
    EXPECT_EQ(prompter.last().defaultButton, 2);
    EXPECT_EQ(value(database("CONFIG.MDB")), QStringLiteral("new CONFIG.MDB"));

    // The answers are Yes to the warning, OK to the success message, and OK to the message that
    // follows. With the earlier refused warning, that makes four prompts.
    prompter.answer(MsgAnswer::Yes).answer(MsgAnswer::OK).answer(MsgAnswer::OK);
    runManagerOnce();
    main->MenuItem(QStringLiteral("mnuRestoreDBQMain"))->trigger();
    ASSERT_EQ(prompter.prompts().size(), 4);
    EXPECT_EQ(prompter.prompts()[2].text, QStringLiteral("Restore successful."));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("OrlentaTavrin"));
    EXPECT_EQ(shownTitle, QStringLiteral("&Restore"));
    for (const QString& name : kDatabases)
        EXPECT_EQ(value(database(name)), QStringLiteral("old ") + name);
}

TEST_F(BackupCommandsTest, AServerDatabaseIsBackedUpAsItsDumpAndRestoredIntoTheServer) {
    PostgresServer& server = PostgresServer::instance();
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    lastDatabase = server.newDatabaseAddress();
    QString error;
    // The new server database is filled by CreateDeliveredTavrinDatabase; lastDatabase makes the
    // commands act on it.
    ASSERT_TRUE(CreateDeliveredTavrinDatabase(lastDatabase, &error)) << error.toStdString();
    const auto rateTypes = [this] {
        return Database::Open(lastDatabase).TableDefs("RateType").RecordCount();
    };
    const qint64 delivered = rateTypes();
    // A server database is backed up as a dump file named after its database name.
    const QString dump = ServerConnection::databaseName(lastDatabase) + ".DUMP";

    prompter.answer(MsgAnswer::OK);
    runManagerOnce();
    main->MenuItem(QStringLiteral("mnuBackupDBQMain"))->trigger();
    EXPECT_EQ(prompter.last().text, QStringLiteral("Backup successful."));
    EXPECT_TRUE(QFileInfo(generation() + QDir::separator() + dump).isFile());
    // The generation holds the dump and no TAVRIN2.MDB file copy.
    EXPECT_FALSE(QFileInfo(generation() + QDir::separator() + "TAVRIN2.MDB").exists());

    // Emptying RateType means only the restore can bring the row count back to the delivered
    // figure.
    Database::Open(lastDatabase).Execute("DELETE FROM RateType");
    prompter.clear();
    prompter.answer(MsgAnswer::Yes).answer(MsgAnswer::OK).answer(MsgAnswer::OK);
    runManagerOnce();
    main->MenuItem(QStringLiteral("mnuRestoreDBQMain"))->trigger();
    // Three prompts: the warning, "Restore successful." and the message that follows.
    ASSERT_EQ(prompter.prompts().size(), 3);
    EXPECT_EQ(prompter.prompts()[1].text, QStringLiteral("Restore successful."));
    EXPECT_EQ(rateTypes(), delivered);

    // A server that cannot be reached: the backup is reported and not made, the databases reopen.
    Connection::dropServerDatabase(lastDatabase);
    calls.clear();
    RecordingErrorReporter reporter;
    main->MenuItem(QStringLiteral("mnuBackupDBQMain"))->trigger();
    ASSERT_EQ(reporter.reports().size(), 1);
    EXPECT_EQ(reporter.reports()[0].handlerOrProcedure,
              "mnuBackupDBQMain_Click:BackupErrorHandler");
    EXPECT_EQ(calls,
              QStringList({"close config", "close password", "open config", "open password"}));
}

// A server that wants a password: the dump is made with the password the user types.
TEST_F(BackupCommandsTest, AServerDatabaseWithAPasswordIsDumpedThroughTheAskedPassword) {
    PostgresServer& server = PostgresServer::instance();
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    // The address is for the user that needs a password; the database is created with the password
    // attached, but lastDatabase is stored without it, so the backup has to ask for it.
    const ServerAddress a =
        *ServerAddress::parse(server.newDatabaseAddress(PostgresServer::passwordUser()));
    const QString secret = PostgresServer::passwordOfPasswordUser();
    QString error;
    ASSERT_TRUE(CreateDeliveredTavrinDatabase(a.withPassword(secret), &error))
        << error.toStdString();
    lastDatabase = a.toString();

    QString question;
    // This handler records the prompt text, types the password and confirms. It is registered
    // separately from runManagerOnce's handler for frmBackup.
    ModalDialogHelper::onNextShown<frmServerPassword>([&](frmServerPassword* d) {
        question = d->findChild<QLabel*>("lblPrompt")->text();
        QTest::keyClicks(d->findChild<QLineEdit*>("txtPassword"), secret);
        QTest::mouseClick(d->findChild<QPushButton*>("cmdOk"), Qt::LeftButton);
    });
    prompter.answer(MsgAnswer::OK);
    runManagerOnce();
    main->MenuItem(QStringLiteral("mnuBackupDBQMain"))->trigger();
    EXPECT_EQ(question, "Password of user 'tavrin_pw' for the database '" + a.database + "' on '" +
                            a.host + "':");
    EXPECT_EQ(prompter.last().text, QStringLiteral("Backup successful."));
    EXPECT_TRUE(QFileInfo(generation() + QDir::separator() + a.database + ".DUMP").isFile());
}

TEST_F(BackupCommandsTest, RecoveryOptionThreeAndTheStartUpRestoreBringBackOneFile) {
    prompter.answer(MsgAnswer::OK);
    runManagerOnce();
    main->MenuItem(QStringLiteral("mnuBackupDBQMain"))->trigger();
    // Two databases are removed after the backup, so the check below can show that only the named
    // one comes back.
    ASSERT_TRUE(QFile::remove(database("TAVRIN2.MDB")));
    ASSERT_TRUE(QFile::remove(database("CONFIG.MDB")));

    prompter.clear();
    prompter.answer(MsgAnswer::Yes).answer(MsgAnswer::OK).answer(MsgAnswer::OK);
    ModalDialogHelper::onNextShown<frmDatabaseRecoveryOptions>(
        [](frmDatabaseRecoveryOptions* dialog) {
            // The option is found by its visible text, and then OK is clicked.
            auto options = dialog->findChildren<QRadioButton*>();
            for (QRadioButton* option : options)
                if (option->text() == QStringLiteral("Restore database from backup file"))
                    QTest::mouseClick(option, Qt::LeftButton);
            QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        });
    runManagerOnce();
    EXPECT_TRUE(app.Maintenance.RunDatabaseRecoveryWizard(database("TAVRIN2.MDB")));
    EXPECT_EQ(prompter.last().text, QStringLiteral("Database '") + database("TAVRIN2.MDB") +
                                        QStringLiteral("' successfully restored from backup "
                                                       "file."));
    EXPECT_EQ(value(database("TAVRIN2.MDB")), QStringLiteral("old TAVRIN2.MDB"));
    // CONFIG.MDB stays missing because the wizard restored only TAVRIN2.MDB.
    EXPECT_FALSE(QFile::exists(database("CONFIG.MDB"))); // only the one file

    prompter.clear();
    prompter.answer(MsgAnswer::OK);
    runManagerOnce();
    // The start-up restore takes a manager context and one file name, and needs only one OK
    // answer.
    EXPECT_TRUE(RestoreDatabaseFromBackup({program(), root.filePath("temp"), settings.get()},
                                          QStringLiteral("CONFIG.MDB"), main.get()));
    EXPECT_EQ(value(database("CONFIG.MDB")), QStringLiteral("old CONFIG.MDB"));
}

TEST_F(BackupCommandsTest, TheSessionsManagerAndStartUpStepsUseTheProgramAndTheUsersSettings) {
    ProgramFolder::setPath(program());
    app.TempPath = root.filePath("temp/");
    // The manager context takes the program folder, app's TempPath and the user's settings object.
    const frmBackup::Context manager = BackupManagerContext(*main, *settings);
    EXPECT_EQ(manager.ProgramFolder, program());
    EXPECT_EQ(manager.TempFolder, app.TempPath);
    EXPECT_EQ(manager.Settings, settings.get());

    // A stopped backup's folder goes from the program folder and from the last backup folder.
    const QString stopped = QStringLiteral("/Backup 2026-12-14 08.00.00.tmp");
    const QString whole = QStringLiteral("/Backup 2026-12-13 05.40.12");
    for (const QString& folder : {program() + stopped, backups() + stopped, backups() + whole})
        ASSERT_TRUE(QDir().mkpath(folder));
    settings->setValue("Settings/LastBackupLocation", backups());
    const StartUpOptions startUp = BackupStartUpOptions(*main, *settings);
    // Both start-up callbacks must be set before one is called.
    ASSERT_TRUE(startUp.removeIncompleteBackups && startUp.restoreFromBackup);
    startUp.removeIncompleteBackups();
    EXPECT_FALSE(QDir(program() + stopped).exists());
    EXPECT_FALSE(QDir(backups() + stopped).exists());
    EXPECT_TRUE(QDir(backups() + whole).exists());
}

} // namespace
