/*
 * Drives the main window's two copy commands against a running test database server. One copies
 * the open quote database file to a new server database, and the other copies an open server
 * database to a new file. Each test opens a freshly delivered database file. It registers the
 * server dialog's answers through chooseServerDatabase before triggering a menu item, then reads
 * the outcome from the scripted prompter and the error reporter. The cases cover menu enabling by
 * database kind, cancelling, an existing target, a password-protected server, open editing
 * windows, stopping midway and an existing target file.
 */
#include "shell/ServerCopyCommands.h"

#include "core/Clock.h"
#include "database/Connection.h"
#include "database/Database.h"
#include "database/ServerConnection.h"
#include "database/TavrinSchema.h"
#include "shell/AppState.h"
#include "shell/frmQMain.h"
#include "shell/frmServerDatabase.h"
#include "shell/frmServerPassword.h"
#include "ui/frmProgress.h"

#include "FindControl.h"
#include "ModalDialogHelper.h"
#include "PostgresServer.h"
#include "RecordingErrorReporter.h"
#include "ScriptedPrompter.h"
#include "TestProgramFolder.h"
#include "UserInput.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Fills the server dialog of the copy with the address and presses the button; returns the
// address the dialog gives (its TLS mode chosen from the server's name).
QString chooseServerDatabase(const QString& address, const QString& button = "cmdNew") {
    // The parse result is dereferenced without a check, so callers must pass an address that
    // parses.
    ServerAddress a = *ServerAddress::parse(address);
    // The handler is only registered here. It runs when the copy command later shows
    // frmServerDatabase, so this call must come before the menu item is triggered.
    ModalDialogHelper::onNextShown<frmServerDatabase>([=](frmServerDatabase* d) {
        EXPECT_EQ(d->windowTitle(), "Copy Quote Database to Server");
        EXPECT_TRUE(Control<QPushButton>(d, "cmdOpen")->isHidden());
        Retype(d, "txtHost", a.host);
        Retype(d, "txtPort", QString::number(a.port));
        Retype(d, "txtDatabase", a.database);
        Retype(d, "txtUser", a.user);
        ClickButton(d, button);
    });
    // The expected address gets the same TLS mode the dialog derives from the host. That way the
    // returned string matches the address the command uses for displayName, ServerPasswords and
    // opening.
    if (a.sslMode.isEmpty())
        a.sslMode = ServerAddress::defaultSslMode(a.host);
    return a.toString();
}

class ServerCopy : public testing::Test {
protected:
    void SetUp() override {
        // Keeps the application running while the modal dialogs of a test open and close.
        QApplication::setQuitOnLastWindowClosed(false);
        ASSERT_TRUE(server().isRunning()) << server().error().toStdString();
        QString error;
        ASSERT_TRUE(CreateDeliveredTavrinDatabase(file, &error)) << error.toStdString();
        main = std::make_unique<frmQMain>(app);
        // The commands are installed before logon and opening, and open refreshes the command
        // states. Menu enabling therefore reflects the open database's kind from the first check.
        InstallServerCopyCommands(*main);
        main->LogonComplete("super");
        open(file);
    }
    void TearDown() override {
        app.IsShuttingDown = true;
        if (app.TavrinDB)
            app.TavrinDB->Close();
        app.TavrinDB.reset();
        main.reset();
    }

    static PostgresServer& server() { return PostgresServer::instance(); }

    void open(const QString& name) {
        // The previous database is closed before it is replaced, so at most one connection stays
        // open. RefreshCommandStates must follow, because copy-to-server is enabled only for a
        // file and copy-to-file only for a server database.
        if (app.TavrinDB)
            app.TavrinDB->Close();
        app.TavrinDB = std::make_shared<Database>(Database::Open(name));
        app.TavrinDBName = name;
        main->RefreshCommandStates();
    }

    qint64 rateTypes(const QString& name) {
        // The RateType row count stands in for the copied data. The name may be a file path or a
        // server address, and equal counts on both sides mean the table arrived whole.
        Database db = Database::Open(name);
        return db.TableDefs("RateType").RecordCount();
    }

    bool enabled(const QString& name) const { return main->MenuItem(name)->isEnabled(); }
    void run(const QString& name) { main->MenuItem(name)->trigger(); }

    TestProgramFolder home;
    // Declared after home, so home's folder exists when this path is formed; reordering these
    // members would break that.
    const QString file = home.filePath("TAVRIN2.MDB");
    ScriptedPrompter prompter;
    RecordingErrorReporter reporter;
    AppState app;
    std::unique_ptr<frmQMain> main;
};

TEST_F(ServerCopy, AFileGoesToTheServerAndTheServerDatabaseToANewFile) {
    EXPECT_TRUE(enabled("mnuCopyToServerQMain"));
    EXPECT_FALSE(enabled("mnuCopyToFileQMain"));
    const QString address = chooseServerDatabase(server().newDatabaseAddress());
    prompter.answer(MsgAnswer::OK);
    run("mnuCopyToServerQMain");
    ASSERT_EQ(prompter.prompts().size(), 1);
    const QString done = prompter.last().text;
    // The completion message names the source and the target's displayed name, then lists a row
    // count per table after a CR LF, e.g. RateType with the file's count.
    EXPECT_TRUE(done.startsWith("The quote database '" + file + "' was copied to '" +
                                ServerConnection::displayName(address) + "': "))
        << done.toStdString();
    EXPECT_TRUE(done.contains(QStringLiteral("\r\nRateType: %1").arg(rateTypes(file))))
        << done.toStdString();
    EXPECT_EQ(prompter.last().icon, MsgIcon::Information);
    EXPECT_EQ(rateTypes(address), rateTypes(file));
    EXPECT_TRUE(reporter.reports().isEmpty());

    open(address);
    EXPECT_FALSE(enabled("mnuCopyToServerQMain"));
    EXPECT_TRUE(enabled("mnuCopyToFileQMain"));
    const QString back = home.filePath("BACK.MDB");
    prompter.clear();
    // The save-file answer comes first because the file dialog is the first prompt, with the
    // caption "Copy to File". The OK answer then closes the completion message.
    prompter.answerSaveFile(back).answer(MsgAnswer::OK);
    run("mnuCopyToFileQMain");
    EXPECT_EQ(prompter.prompts()[0].text, "Copy to File");
    EXPECT_TRUE(prompter.last().text.startsWith("The quote database '" + app.TavrinDB->Name() +
                                                "' was copied to '" +
                                                QDir::toNativeSeparators(back) + "': "));
    EXPECT_EQ(rateTypes(back), rateTypes(file));
}

TEST_F(ServerCopy, CancelCopiesNothingAndAnExistingServerDatabaseIsKept) {
    // Cancel in the server dialog ends the command with no prompt, no report and no server
    // database created.
    const QString fresh = chooseServerDatabase(server().newDatabaseAddress(), "cmdCancel");
    run("mnuCopyToServerQMain");
    EXPECT_TRUE(prompter.prompts().isEmpty());
    EXPECT_ANY_THROW(Database::Open(fresh));
    EXPECT_TRUE(reporter.reports().isEmpty());

    // An existing server database is reported and kept as it was.
    const QString taken = chooseServerDatabase(server().newDatabaseAddress());
    // The target is created beforehand, so the copy must refuse it. The refusal is reported under
    // the click handler, and the database stays openable.
    Database::Create(taken).Close();
    run("mnuCopyToServerQMain");
    ASSERT_EQ(reporter.reports().size(), 1);
    EXPECT_EQ(reporter.reports()[0].handlerOrProcedure, "mnuCopyToServerQMain_Click:ErrorHandler");
    EXPECT_EQ(reporter.reports()[0].text,
              "Nothing was made at '" + ServerConnection::displayName(taken) + "'");
    EXPECT_NO_THROW(Database::Open(taken).Close());
}

// A server that wants a password gets the one typed into its question; the program keeps it for
// the run only.
TEST_F(ServerCopy, APasswordProtectedServerIsReachedThroughTheAskedPassword) {
    // The address names the password user but carries no password, so the command has to ask for
    // it.
    const QString address =
        chooseServerDatabase(server().newDatabaseAddress(PostgresServer::passwordUser()));
    const ServerAddress a = *ServerAddress::parse(address);
    const QString secret = PostgresServer::passwordOfPasswordUser();
    QString question;
    ModalDialogHelper::onNextShown<frmServerPassword>([&](frmServerPassword* d) {
        question = Control<QLabel>(d, "lblPrompt")->text();
        Retype(d, "txtPassword", secret);
        ClickButton(d, "cmdOk");
    });
    prompter.answer(MsgAnswer::OK);
    run("mnuCopyToServerQMain");
    EXPECT_EQ(question, "Password of user 'tavrin_pw' for the database '" + a.database + "' on '" +
                            a.host + "':");
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith("The quote database '" + file +
                                                "' was copied to '" +
                                                ServerConnection::displayName(address) + "': "))
        << prompter.last().text.toStdString();
    // The completion message shows the displayed name only, never the typed password.
    EXPECT_FALSE(prompter.last().text.contains(secret));
    EXPECT_EQ(rateTypes(a.withPassword(secret)), rateTypes(file));
    EXPECT_TRUE(reporter.reports().isEmpty());
    // The password is kept in AppState for the run, keyed by the address without a password.
    EXPECT_EQ(app.ServerPasswords.value(address), secret);
}

TEST_F(ServerCopy, NoCopyWhileTheEditorOrBrowserCanWrite) {
    // Each flag blocks the copy on its own. It is reset after its pass so the other flag is tested
    // alone.
    for (bool* open : {&app.QuoteEdActive, &app.DBBrowserActive}) {
        *open = true;
        prompter.clear();
        prompter.answer(MsgAnswer::OK);
        run("mnuCopyToServerQMain");
        ASSERT_EQ(prompter.prompts().size(), 1);
        EXPECT_EQ(prompter.last().text, "Close the Quote Editor and the Database Browser before "
                                        "the quote database is copied.");
        EXPECT_EQ(prompter.last().caption, "Copy Quote Database to Server");
        *open = false;
    }
}

TEST_F(ServerCopy, StopInTheProgressWindowLeavesNoServerDatabase) {
    const QString address = chooseServerDatabase(server().newDatabaseAddress());
    bool mainDisabled = false;
    // Records that the main window is disabled while the progress window is up, then presses Stop.
    ModalDialogHelper::onNextShown<frmProgress>([this, &mainDisabled](frmProgress* progress) {
        mainDisabled = !main->isEnabled();
        QTest::mouseClick(progress->findChild<QPushButton*>("cmdStop"), Qt::LeftButton);
    });
    prompter.answer(MsgAnswer::OK);
    run("mnuCopyToServerQMain");
    EXPECT_EQ(prompter.last().text, "The copy was stopped; '" +
                                        ServerConnection::displayName(address) + "' was not made.");
    // A stopped copy leaves no server database, and the main window is enabled again afterwards.
    EXPECT_ANY_THROW(Database::Open(address));
    EXPECT_TRUE(reporter.reports().isEmpty());
    EXPECT_TRUE(mainDisabled);
    EXPECT_TRUE(main->isEnabled());
}

TEST_F(ServerCopy, ACopyToFileNeverReplacesAFile) {
    const QString address = chooseServerDatabase(server().newDatabaseAddress());
    prompter.answer(MsgAnswer::OK);
    run("mnuCopyToServerQMain");
    open(address);
    prompter.clear();
    // The chosen target is the original database file, so the copy must refuse. The file's rows
    // stay equal to the server copy made from it.
    prompter.answerSaveFile(file).answer(MsgAnswer::OK);
    run("mnuCopyToFileQMain");
    EXPECT_EQ(prompter.last().text,
              "The file '" + QDir::toNativeSeparators(file) +
                  "' already exists. A copy never replaces a database: choose a new name.");
    EXPECT_EQ(rateTypes(file), rateTypes(address));
}

} // namespace
