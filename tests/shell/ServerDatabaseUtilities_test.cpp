/*
 * Exercises the database maintenance commands when the last database is a server one: compaction
 * and repair, the local archive kept as a dump file, and the recovery wizard. The fixture delivers
 * a new server database for each test. It also makes an Archive folder and a fresh configuration
 * database in a temporary program folder. Tests script every prompt in the order it appears and
 * count RateType rows to see whether data was restored. Password-protected servers are reached
 * through the password dialog, and failures are expected under the command handler's name in the
 * error reporter.
 */
#include "core/LocalArchive.h"
#include "database/ConfigStore.h"
#include "database/Connection.h"
#include "database/Database.h"
#include "database/ServerAddress.h"
#include "database/ServerConnection.h"
#include "database/ServerMaintenance.h"
#include "database/TavrinSchema.h"
#include "shell/AppState.h"
#include "shell/ConfigDatabase.h"
#include "shell/DatabaseMaintenance.h"
#include "shell/LocalArchiveCommands.h"
#include "shell/TavrinDatabaseOpener.h"
#include "shell/frmDatabaseRecoveryOptions.h"
#include "shell/frmQMain.h"
#include "shell/frmServerPassword.h"

#include "FindControl.h"
#include "ModalDialogHelper.h"
#include "PostgresServer.h"
#include "RecordingErrorReporter.h"
#include "ScriptedPrompter.h"
#include "TestProgramFolder.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <array>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The database utilities and the local archive on a server database.
class ServerDatabaseUtilities : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server().isRunning()) << server().error().toStdString();
        QString error;
        ASSERT_TRUE(CreateDeliveredTavrinDatabase(address, &error)) << error.toStdString();
        // The Archive folder is made up front, so the archive commands find it in the program
        // folder.
        QDir(home.path()).mkdir("Archive");
        app.ConfigDB = std::make_shared<Database>(Database::Create(home.filePath("CONFIG.MDB")));
        // The test stops here if the configuration table cannot be brought up to date, since the
        // archive and restore steps read and write it.
        ASSERT_TRUE(UpdateConfigTable(*app.ConfigDB));
    }
    void TearDown() override { app.ConfigDB->Close(); }

    static PostgresServer& server() { return PostgresServer::instance(); }

    // RateType rows are the witness: the delivered count before, zero after a DELETE, and the
    // delivered count again after a restore.
    qint64 rateTypes() { return Database::Open(address).TableDefs("RateType").RecordCount(); }

    TestProgramFolder home;
    // Each fixture gets its own new server database, and the displayed name below is formed from
    // it.
    const QString address = server().newDatabaseAddress();
    const QString shown = ServerConnection::displayName(address);
    ScriptedPrompter prompter;
    RecordingErrorReporter reporter;
    AppState app;
    DatabaseMaintenance maintenance;
};

TEST_F(ServerDatabaseUtilities, CompactAndRepairOfferTheLastServerDatabaseFirst) {
    // Yes chooses the server database offered first, and OK closes the success message.
    prompter.answer(MsgAnswer::Yes).answer(MsgAnswer::OK);
    maintenance.mnuCompactDBQMain_Click(address);
    EXPECT_EQ(prompter.prompts()[0].text, "Compact the server database '" + shown +
                                              "'? Click No to choose a database file instead.");
    EXPECT_EQ(prompter.prompts()[0].buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(prompter.last().text, "Database '" + shown + "' successfully compacted.");

    prompter.clear();
    prompter.answer(MsgAnswer::Yes).answer(MsgAnswer::OK);
    maintenance.mnuRepairDBQMain_Click(address);
    EXPECT_EQ(prompter.prompts()[0].text, "Repair the server database '" + shown +
                                              "'? Click No to choose a database file instead.");
    EXPECT_EQ(prompter.last().text, "Database '" + shown + "' successfully repaired.");

    // No: the file dialog as before; Cancel: nothing.
    prompter.clear();
    // No falls back to the file dialog. The empty open-file answer chooses nothing, so the last
    // prompt is the dialog's caption.
    prompter.answer(MsgAnswer::No).answerOpenFile(QString());
    maintenance.mnuCompactDBQMain_Click(address);
    EXPECT_EQ(prompter.last().text, "Select a database to compact");
    prompter.clear();
    // Cancel stops the repair after its first question, so only one prompt is recorded.
    prompter.answer(MsgAnswer::Cancel);
    maintenance.mnuRepairDBQMain_Click(address);
    EXPECT_EQ(prompter.prompts().size(), 1);

    // A server that cannot be reached is reported under the command's handler.
    Connection::dropServerDatabase(address);
    prompter.clear();
    prompter.answer(MsgAnswer::Yes);
    maintenance.mnuCompactDBQMain_Click(address);
    ASSERT_EQ(reporter.reports().size(), 1);
    EXPECT_EQ(reporter.reports()[0].handlerOrProcedure, "mnuCompactDBQMain_Click:ErrorHandler");
}

// The main window's compaction and repair of a server that wants a password: asked once, then
// kept for the run; the messages are those of any server database.
TEST_F(ServerDatabaseUtilities, CompactAndRepairReachAPasswordProtectedServer) {
    QApplication::setQuitOnLastWindowClosed(false);
    const ServerAddress a =
        *ServerAddress::parse(server().newDatabaseAddress(PostgresServer::passwordUser()));
    const QString secret = PostgresServer::passwordOfPasswordUser();
    QString error;
    // The database is created with the password given directly. The window's last database is then
    // set to the address without it, so the commands have to ask.
    ASSERT_TRUE(CreateDeliveredTavrinDatabase(a.withPassword(secret), &error))
        << error.toStdString();
    const QString last = a.toString();
    const QString lastShown = ServerConnection::displayName(last);
    frmQMain main(app);
    InstallDatabaseCommands(main);
    main.LogonComplete("super");
    main.SetLastDatabaseCaption(last);

    QString question;
    // Only one password handler is registered, for the compaction. The repair after it has to use
    // the password kept for the run.
    ModalDialogHelper::onNextShown<frmServerPassword>([&](frmServerPassword* d) {
        question = Control<QLabel>(d, "lblPrompt")->text();
        auto* box = Control<QLineEdit>(d, "txtPassword");
        box->setFocus();
        // The password is typed with real key clicks into the focused box rather than set
        // directly.
        QTest::keyClicks(box, secret);
        QTest::mouseClick(Control<QPushButton>(d, "cmdOk"), Qt::LeftButton);
    });
    prompter.answer(MsgAnswer::Yes).answer(MsgAnswer::OK);
    main.MenuItem("mnuCompactDBQMain")->trigger();
    EXPECT_EQ(question, "Password of user 'tavrin_pw' for the database '" + a.database + "' on '" +
                            a.host + "':");
    EXPECT_EQ(prompter.last().text, "Database '" + lastShown + "' successfully compacted.");

    prompter.clear();
    prompter.answer(MsgAnswer::Yes).answer(MsgAnswer::OK);
    main.MenuItem("mnuRepairDBQMain")->trigger();
    // Two prompts means the repair asked its question and showed its result, with no further
    // failure message.
    ASSERT_EQ(prompter.prompts().size(), 2);
    EXPECT_TRUE(
        prompter.last().text.startsWith("Database '" + lastShown + "' successfully repaired."))
        << prompter.last().text.toStdString();
    EXPECT_TRUE(reporter.reports().isEmpty());
    app.IsShuttingDown = true;
}

TEST_F(ServerDatabaseUtilities, TheArchiveOfAServerDatabaseIsItsDumpAndRestoresInItsPlace) {
    const qint64 delivered = rateTypes();
    // Archiving a server database writes a dump named after its database name with a .DUMP suffix
    // into the archive folder. It records that path as LastArchivedDatabaseName and enables the
    // restore command.
    ASSERT_GT(UpdateLocalDatabaseArchive(address, *app.ConfigDB), 0);
    const QString dump =
        QDir(ArchiveFolder()).filePath(ServerConnection::databaseName(address) + ".DUMP");
    EXPECT_TRUE(QFileInfo(dump).isFile());
    ConfigStore store(*app.ConfigDB);
    EXPECT_EQ(store.Text("LastArchivedDatabaseName"), dump);
    EXPECT_TRUE(GetRestoreLastWorkingDatabaseMenuItemEnabledState(app));

    Database::Open(address).Execute("DELETE FROM RateType");

    // The archive belongs to the last database opened; another one is not overwritten with it.
    store.Save("DatabaseName", server().newDatabaseAddress());
    prompter.answer(MsgAnswer::OK);
    mnuRestoreLastKnownWorkingDatabase_Click(app);
    EXPECT_TRUE(prompter.last().text.startsWith("The archive '" + dump +
                                                "' is of a server database other than the last"));
    EXPECT_EQ(rateTypes(), 0);

    store.Save("DatabaseName", address);
    prompter.clear();
    // Answering No to the overwrite warning restores nothing. The warning's default button is
    // checked as 2.
    prompter.answer(MsgAnswer::No);
    mnuRestoreLastKnownWorkingDatabase_Click(app);
    EXPECT_TRUE(prompter.last().text.startsWith(
        "Warning: This function will OVERWRITE the server database '" + shown + "'"));
    EXPECT_EQ(prompter.last().defaultButton, 2);
    EXPECT_EQ(rateTypes(), 0);

    prompter.clear();
    // Yes to the warning restores the dump in place, bringing back the delivered row count.
    prompter.answer(MsgAnswer::Yes).answer(MsgAnswer::OK);
    mnuRestoreLastKnownWorkingDatabase_Click(app);
    EXPECT_EQ(prompter.last().text,
              "Database '" + shown + "' successfully restored from local archive.");
    EXPECT_EQ(rateTypes(), delivered);
    EXPECT_TRUE(reporter.reports().isEmpty());
}

// The recovery wizard on the last database, a server one: its three roads are the server's repair,
// its archived dump and a dump brought back from a backup.
TEST_F(ServerDatabaseUtilities, TheRecoveryWizardRepairsOrRestoresTheLastServerDatabase) {
    QApplication::setQuitOnLastWindowClosed(false);
    const qint64 delivered = rateTypes();
    const QString saved = QDir(home.path()).filePath("saved.dump");
    DumpServerDatabase(address, saved);
    QStringList asked;
    bool backupDone = true;
    // Stands in for a restore from backup. It records the name asked for and removes any earlier
    // copy. Only while backupDone is true does it copy the saved dump into the program folder
    // under that name and return the copy's result.
    app.Maintenance.SetBackupRestoreHandler([&](const QString& name) {
        asked << name;
        QFile::remove(home.filePath(name));
        return backupDone && QFile::copy(saved, home.filePath(name));
    });
    frmQMain main(app);
    InstallDatabaseCommands(main);
    main.LogonComplete("super");
    main.SetLastDatabaseCaption(address);

    QString target;
    std::array<bool, 3> enabled{};
    // Registers the wizard's answer before triggering it. The handler reads the target label and
    // the three options' enabled states, then picks the option given. The prompter answers Yes to
    // the server question, Yes to the overwrite warning, and OK to the result.
    const auto choose = [&](int option) {
        ModalDialogHelper::onNextShown<frmDatabaseRecoveryOptions>(
            [&, option](frmDatabaseRecoveryOptions* d) {
                target = Control<QLabel>(d, "lblTargetDatabase")->text();
                for (int i = 0; i < 3; ++i)
                    enabled[i] =
                        Control<QRadioButton>(d, QStringLiteral("optRecoveryOption(%1)").arg(i))
                            ->isEnabled();
                auto* radio =
                    Control<QRadioButton>(d, QStringLiteral("optRecoveryOption(%1)").arg(option));
                // The radio button is clicked 8 pixels in from its left edge and halfway down,
                // rather than at the widget's centre.
                QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
                QTest::mouseClick(Control<QPushButton>(d, "cmdOK"), Qt::LeftButton);
            });
        prompter.clear();
        prompter.answer(MsgAnswer::Yes).answer(MsgAnswer::Yes).answer(MsgAnswer::OK);
        main.MenuItem("mnuDataBaseRecoveryWizardQMain")->trigger();
    };

    // Repair, with no archive yet.
    choose(0);
    EXPECT_EQ(prompter.prompts()[0].text, "Recover the server database '" + shown +
                                              "'? Click No to choose a database file instead.");
    EXPECT_TRUE(prompter.prompts()[1].text.startsWith(
        "Warning: The Database Recovery Wizard may OVERWRITE your current"));
    EXPECT_EQ(target, shown);
    // With no archive yet, the archive option (index 1) is disabled, and repair and backup restore
    // stay enabled.
    EXPECT_EQ(enabled, (std::array<bool, 3>{true, false, true}));
    EXPECT_TRUE(prompter.last().text.startsWith("Database '" + shown + "' successfully repaired."))
        << prompter.last().text.toStdString();

    // The archived dump.
    ASSERT_GT(UpdateLocalDatabaseArchive(address, *app.ConfigDB), 0);
    Database::Open(address).Execute("DELETE FROM RateType");
    choose(1);
    // Once an archive exists, all three options are enabled.
    EXPECT_EQ(enabled, (std::array<bool, 3>{true, true, true}));
    EXPECT_EQ(prompter.last().text,
              "Database '" + shown + "' successfully restored from local archive.");
    EXPECT_EQ(rateTypes(), delivered);

    // The dump from a backup: asked for by its file name, restored once it is back.
    Database::Open(address).Execute("DELETE FROM RateType");
    choose(2);
    const QString dumpName = ServerConnection::databaseName(address) + ".DUMP";
    // The backup handler is asked once, for the dump's file name only, not a full path.
    EXPECT_EQ(asked, QStringList{dumpName});
    EXPECT_EQ(prompter.last().text,
              "Database '" + shown + "' successfully restored from backup file.");
    EXPECT_EQ(rateTypes(), delivered);

    // A backup restore that did not finish leaves the database as it is.
    Database::Open(address).Execute("DELETE FROM RateType");
    // The handler now returns false after removing the file, so the restore reports failure and
    // the emptied table stays at zero rows.
    backupDone = false;
    choose(2);
    EXPECT_EQ(prompter.last().text, "The restore operation was unsuccessful.");
    EXPECT_EQ(rateTypes(), 0);
    EXPECT_TRUE(reporter.reports().isEmpty());

    // No: a database file is chosen as before.
    prompter.clear();
    // No turns the wizard to a database file. Its second prompt asks whether to pick one, and the
    // empty open-file answer ends with nothing chosen.
    prompter.answer(MsgAnswer::No).answer(MsgAnswer::Yes).answerOpenFile(QString());
    main.MenuItem("mnuDataBaseRecoveryWizardQMain")->trigger();
    EXPECT_TRUE(
        prompter.prompts()[1].text.startsWith("Do you want to select a database to recover?"));
    EXPECT_EQ(prompter.last().text, "Select a database to recover");
    app.IsShuttingDown = true;
}

} // namespace
