/*
 * Drives the server-database menu commands of the main window end to end against a running
 * PostgreSQL test server. Each test first queues handlers for the modal server and password
 * dialogs, then triggers a menu item and checks four things: the database that opened, the name
 * kept in the configuration database, the caption, and any message shown. The fixture makes the
 * configuration file before the window is built around AppState, installs both command sets and
 * logs on. Teardown closes the databases before the window is destroyed. Handlers must be queued
 * before the trigger, because each dialog runs modally inside that call.
 */
#include "shell/ServerDatabaseCommands.h"

#include "core/Clock.h"
#include "database/ConfigStore.h"
#include "database/Database.h"
#include "database/ServerAddress.h"
#include "database/TavrinSchema.h"
#include "database/TavrinUpgrade.h"
#include "shell/AppState.h"
#include "shell/TavrinDatabaseOpener.h"
#include "shell/frmQMain.h"
#include "shell/frmServerDatabase.h"
#include "shell/frmServerPassword.h"

#include "FindControl.h"
#include "ModalDialogHelper.h"
#include "PostgresServer.h"
#include "ScriptedPrompter.h"
#include "TestFiles.h"
#include "TestProgramFolder.h"
#include "UserInput.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Every text column of the configuration table is made here so it accepts empty strings, as the
// fixture writes an empty last-archived name.
FieldDef textField(const QString& name, int size) {
    FieldDef field = TableDef::CreateField(name, FieldType::Text, size);
    field.AllowZeroLength = true;
    return field;
}

// Fills the server dialog as a user does and presses one of its buttons.
void fillServerDialog(const ServerAddress& a, const QString& tls, const QString& button) {
    // The lambda captures by value because it runs after this function has returned, once the menu
    // command shows the dialog; control comes back to the test only after the handler clicks a
    // button.
    ModalDialogHelper::onNextShown<frmServerDatabase>([=](frmServerDatabase* d) {
        Retype(d, "txtHost", a.host);
        Retype(d, "txtPort", QString::number(a.port));
        Retype(d, "txtDatabase", a.database);
        Retype(d, "txtUser", a.user);
        // An empty tls leaves the combo box at whatever mode the dialog chose itself.
        if (!tls.isEmpty())
            PickText(Control<QComboBox>(d, "cboTlsMode"), tls);
        ClickButton(d, button);
    });
}

// Types the password into the next password question; `then` runs after it is answered.
void answerPassword(const QString& password, std::function<void()> then = {},
                    QString* prompt = nullptr) {
    // The prompt pointer, when given, must outlive the dialog, since the label text is copied into
    // it while the dialog is shown.
    ModalDialogHelper::onNextShown<frmServerPassword>([=](frmServerPassword* d) {
        if (prompt)
            *prompt = Control<QLabel>(d, "lblPrompt")->text();
        EXPECT_EQ(Control<QLineEdit>(d, "txtPassword")->echoMode(), QLineEdit::Password);
        // Running then before the password is submitted lets a caller queue the handler for a
        // following password dialog, so a wrong-then-right sequence is answered in order.
        if (then)
            then();
        Retype(d, "txtPassword", password);
        ClickButton(d, "cmdOk");
    });
}

class PostgreSQLServerDatabase : public testing::Test {
protected:
    // The order matters: the clock is fixed and the server is checked first, and the configuration
    // database must exist before frmQMain is constructed and the commands are installed before
    // logging on as super.
    void SetUp() override {
        QApplication::setQuitOnLastWindowClosed(false);
        // A fixed clock makes any date the opening code writes the same on every run.
        Clock::setNow(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
        // Stops the test with the server's own error text when no test server is running.
        ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
        makeConfig();
        main = std::make_unique<frmQMain>(app);
        InstallDatabaseCommands(*main);
        InstallServerDatabaseCommands(*main);
        main->LogonComplete("super");
    }
    void TearDown() override {
        // The shutting-down flag is set before anything closes, so teardown runs as a program
        // shutdown.
        app.IsShuttingDown = true;
        if (app.TavrinDB)
            app.TavrinDB->Close();
        // Closing alone would leave app holding a closed database; reset also clears the pointer
        // the tests check.
        app.TavrinDB.reset();
        if (app.ConfigDB)
            app.ConfigDB->Close();
        // The window goes after the databases, and the clock returns to real time last.
        main.reset();
        Clock::reset();
    }

    // Business details filled in, so opening asks nothing about them.
    void makeConfig() {
        // The single Config row leaves DatabaseName unset, so storedDatabaseName starts empty and
        // any write by the commands can be seen.
        app.ConfigDBName = folder.filePath("CONFIG.MDB");
        app.ConfigDB = std::make_shared<Database>(Database::Create(app.ConfigDBName));
        TableDef table = app.ConfigDB->CreateTableDef("Config");
        table.AppendField(textField("Organisation", 50));
        table.AppendField(textField("ABN", 20));
        table.AppendField(TableDef::CreateField("GST", FieldType::Single));
        table.AppendField(textField("DatabaseName", 255));
        table.AppendField(TableDef::CreateField("CompactDatabaseOnStartup", FieldType::Boolean));
        table.AppendField(TableDef::CreateField("ShowAutoCompactDialog", FieldType::Boolean));
        table.AppendField(textField("LastArchivedDatabaseName", 255));
        app.ConfigDB->AppendTableDef(table);
        Recordset rs = app.ConfigDB->OpenRecordset("Config", RecordsetType::Table);
        rs.AddNew();
        rs.Fields("Organisation").SetValue("Smash Repairs");
        rs.Fields("ABN").SetValue("12 345 678 901");
        rs.Fields("GST").SetValue(10.0);
        rs.Fields("CompactDatabaseOnStartup").SetValue(false);
        rs.Fields("ShowAutoCompactDialog").SetValue(true);
        rs.Fields("LastArchivedDatabaseName").SetValue("");
        rs.Update();
    }
    // Tests compare this with ServerAddress::toString, which carries no password.
    QString storedDatabaseName() { return ConfigStore(*app.ConfigDB).Text("DatabaseName"); }
    // A database of the password user, not made yet.
    ServerAddress passwordUserDatabase() {
        // Asks the server for a fresh address owned by the password user; the database itself is
        // only made by the test or by the command.
        return *ServerAddress::parse(server.newDatabaseAddress(PostgresServer::passwordUser()));
    }

    // One shared server for all tests, referenced rather than owned by the fixture.
    PostgresServer& server = PostgresServer::instance();
    TestProgramFolder folder;
    AppState app;
    std::unique_ptr<frmQMain> main;
};

TEST_F(PostgreSQLServerDatabase, ANewOneIsMadeFromTheDialogAndKeptWithoutItsPassword) {
    ScriptedPrompter prompter;
    const ServerAddress a = passwordUserDatabase();
    const QString secret = PostgresServer::passwordOfPasswordUser();
    QString prompt;
    // Both handlers are queued before the trigger: the server dialog picks TLS mode require and
    // presses cmdNew, then the password dialog records its prompt and answers.
    fillServerDialog(a, "require", "cmdNew");
    answerPassword(secret, {}, &prompt);
    main->MenuItem("mnuOpenServerDBQMain")->trigger();

    ServerAddress expected = a;
    expected.sslMode = "require";
    const QString name = expected.toString();
    EXPECT_EQ(prompt, "Password of user 'tavrin_pw' for the database '" + a.database + "' on '" +
                          a.host + "':");
    // No message box appeared, so making the new database asked for no confirmation.
    EXPECT_TRUE(prompter.prompts().isEmpty());
    ASSERT_TRUE(app.TavrinDB);
    EXPECT_EQ(app.TavrinDBName, name);
    // A newly made database is at the current schema revision and already has the Quote table.
    EXPECT_EQ(ReadTavrinRevision(*app.TavrinDB), TavrinSchema::currentRevision());
    EXPECT_TRUE(app.TavrinDB->TableDefs("Quote").HasField("QuoteID"));
    EXPECT_EQ(storedDatabaseName(), name);
    EXPECT_EQ(main->LastDatabaseCaption(), name);

    // The configuration file is closed before its raw bytes are searched for the password, showing
    // the secret is not stored on disk.
    ASSERT_TRUE(CloseTavrinDatabase(*main));
    app.ConfigDB->Close();
    EXPECT_FALSE(readFile(app.ConfigDBName).contains(secret.toUtf8()));
}

// The next run knows the server database from the last-database item, asks its password again
// and says so when the server refuses one.
TEST_F(PostgreSQLServerDatabase, ReopensFromTheLastDatabaseItemAskingThePasswordAgain) {
    ServerAddress a = passwordUserDatabase();
    a.sslMode = "prefer";
    const QString secret = PostgresServer::passwordOfPasswordUser();
    QString error;
    // The database is made directly with the password, outside the dialogs, as an earlier run
    // would have left it.
    ASSERT_TRUE(CreateDeliveredTavrinDatabase(a.withPassword(secret), &error))
        << error.toStdString();
    {
        // An older revision: opening upgrades it on the server.
        Database db = Database::Open(a.withPassword(secret));
        // Lowering the revision and dropping an index means the current revision and the
        // ContactName index seen after opening can only come from the upgrade.
        db.Execute("UPDATE Info SET Revision = '009.000'");
        db.TableDefs("Client").DeleteIndex("ContactName");
    }
    // The caption holds the address without a password, which is all the next run knows.
    main->SetLastDatabaseCaption(a.toString());

    ScriptedPrompter prompter;
    // One OK answer, for the refusal warning; any second prompt would be unanswered.
    prompter.answer(MsgAnswer::OK);
    // While the first dialog is still open it queues the handler for the retry, so the dialog that
    // follows the refusal is answered with the right password.
    answerPassword("wrong", [secret] { answerPassword(secret); });
    main->MenuItem("mnuDatabaseQMain")->trigger();

    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.last().text, "The server refused the password of user 'tavrin_pw' for "
                                    "the server database '" +
                                        a.toString() + "'.");
    EXPECT_EQ(prompter.last().icon, MsgIcon::Warning);
    ASSERT_TRUE(app.TavrinDB);
    EXPECT_EQ(ReadTavrinRevision(*app.TavrinDB), TavrinSchema::currentRevision());
    EXPECT_TRUE(app.TavrinDB->TableDefs("Client").HasIndex("ContactName"));
    EXPECT_EQ(storedDatabaseName(), a.toString());

    // Within the same run the password is not asked again.
    ASSERT_TRUE(CloseTavrinDatabase(*main));
    // No password handler is queued this time, so the reopen works from the password remembered in
    // this run, and the prompt count stays at one.
    main->MenuItem("mnuDatabaseQMain")->trigger();
    EXPECT_TRUE(app.TavrinDB);
    EXPECT_EQ(prompter.prompts().size(), 1);
}

TEST_F(PostgreSQLServerDatabase, SaysWhatIsWrongAndOpensNothing) {
    QTemporaryDir noServer;
    ServerAddress missing = passwordUserDatabase();
    missing.sslMode = "prefer"; // what the dialog chooses for this computer
    // Uses an empty temporary folder as the host, where no server listens, so the connection
    // cannot be made.
    ServerAddress unreachable{noServer.path(), 5432, "tavrin", "ann", "prefer"};
    struct Case {
        ServerAddress address;
        QString message;
    };
    // The first two cases lack a database or a host and are refused by the dialog itself; the last
    // two reach the engine, whose codes 3024 and 3151 appear in the text, followed by engine
    // detail in parentheses, so only the prefix is compared.
    const QList<Case> cases = {
        {{missing.host, missing.port, "", "ann", ""},
         "Enter the name of the quote database on the server."},
        {{"", 5432, "tavrin", "ann", ""}, "Enter the name or address of the server computer."},
        {missing, "Error opening database '" + missing.toString() +
                      "' (3024): The server has no database '" + missing.database + "' ("},
        {unreachable, "Error opening database '" + unreachable.toString() +
                          "' (3151): The database server of '" + unreachable.toString() +
                          "' cannot be reached ("},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        ScriptedPrompter prompter;
        prompter.answer(MsgAnswer::OK);
        // For a refused address the dialog stays visible after cmdOpen, so the handler has to
        // cancel it to end the command.
        const bool refusedByDialog = c.address.host.isEmpty() || c.address.database.isEmpty();
        ModalDialogHelper::onNextShown<frmServerDatabase>([=](frmServerDatabase* d) {
            Retype(d, "txtHost", c.address.host);
            Retype(d, "txtDatabase", c.address.database);
            Retype(d, "txtUser", c.address.user);
            ClickButton(d, "cmdOpen");
            if (refusedByDialog) {
                EXPECT_TRUE(d->isVisible());
                ClickButton(d, "cmdCancel");
            }
        });
        // Only the missing-database case uses the password user, so only it gets a password
        // answer.
        if (c.address.user == PostgresServer::passwordUser())
            answerPassword(PostgresServer::passwordOfPasswordUser());
        main->MenuItem("mnuOpenServerDBQMain")->trigger();
        ASSERT_EQ(prompter.prompts().size(), 1);
        EXPECT_TRUE(prompter.last().text.startsWith(c.message))
            << prompter.last().text.toStdString();
        // After every failure nothing is open, no name is kept and nothing is stored in the
        // configuration.
        EXPECT_FALSE(app.TavrinDB);
        EXPECT_TRUE(app.TavrinDBName.isEmpty());
        EXPECT_TRUE(storedDatabaseName().isEmpty());
    }
}

} // namespace
