/*
 * Tests the logon, logoff and user-management commands of the main window. Every other command
 * gets an empty handler, except Close, which drops the open database unless the quote editor is
 * active, so enabled states follow only the logged-on user and the app state. Logons go through
 * the frmLogon dialog, filled in by a callback when it is shown.
 */
#include "shell/AppState.h"
#include "shell/UserCommands.h"
#include "shell/frmLogon.h"
#include "shell/frmQMain.h"

#include "ModalDialogHelper.h"
#include "ScriptedPrompter.h"
#include "UserWindowsFixture.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Every command of the main window, so that the enabling follows the state alone.
const QStringList kOtherCommands = {
    "mnuOpenDBQMain",   "mnuCloseDBQMain",   "mnuQuoteQMain",
    "mnuDatabaseQMain", "mnuBrowseQMain",    "mnuQuoteWizardQMain",
    "mnuStatsQMain",    "mnuBackupDBQMain",  "mnuRestoreDBQMain",
    "mnuRepairDBQMain", "mnuCompactDBQMain", "mnuDataBaseRecoveryWizardQMain",
    "mnuOptionsQMain"};

class UserCommandsTest : public UserWindowsFixture {
protected:
    void SetUp() override {
        UserWindowsFixture::SetUp();
        QApplication::setQuitOnLastWindowClosed(false);
        // Logons are checked against the fixture's password database.
        app.PasswdDB = passwd;
        main = std::make_unique<frmQMain>(app);
        for (const QString& name : kOtherCommands)
            main->SetCommandHandler(name, [] {});
        // Closing the database is refused while the quote editor is open.
        main->SetCommandHandler("mnuCloseDBQMain", [this] {
            if (app.QuoteEdActive)
                return;
            app.TavrinDB.reset();
            // Refreshing after the reset makes the closed database show in the enabled states.
            main->RefreshCommandStates();
        });
        AttachUserCommands(*main, app);
    }
    void TearDown() override {
        main.reset();
        UserWindowsFixture::TearDown();
    }

    // The modal dialog is filled and confirmed from the callback run when it appears, since
    // trigger does not return until the dialog closes.
    void LogOnThroughTheMenu(const QString& name, const QString& password) {
        ModalDialogHelper::onNextShown<frmLogon>([name, password](frmLogon* logon) {
            logon->findChild<QLineEdit*>("txtUserName")->setText(name);
            logon->findChild<QLineEdit*>("txtPassword")->setText(password);
            logon->findChild<QPushButton*>("cmdOk")->click();
        });
        main->MenuItem("mnuLogonQMain")->trigger();
    }
    bool Enabled(const QString& item) { return main->MenuItem(item)->isEnabled(); }

    AppState app;
    std::unique_ptr<frmQMain> main;
};

TEST_F(UserCommandsTest, LogonAndLogoffSwitchTheCommands) {
    EXPECT_TRUE(Enabled("mnuLogonQMain"));
    EXPECT_FALSE(Enabled("mnuChangePwd"));
    EXPECT_FALSE(Enabled("mnuUsersQMain"));
    EXPECT_FALSE(Enabled("mnuOpenDBQMain"));

    LogOnThroughTheMenu("super", "mopt");
    EXPECT_EQ(app.UID, "super");
    EXPECT_EQ(main->MenuItem("mnuLogonQMain")->text(), "&Logoff");
    EXPECT_TRUE(main->windowTitle().contains("Current User: super. "));
    // Logon enables the user and database commands and the toolbar's Open button, and changes the
    // menu text to Logoff; logoff reverses each of these.
    for (const char* item : {"mnuChangePwd", "mnuUsersQMain", "mnuOpenDBQMain", "mnuBackupDBQMain",
                             "mnuCompactDBQMain"})
        EXPECT_TRUE(Enabled(item)) << item;
    EXPECT_TRUE(main->ToolbarButton("Open")->isEnabled());

    main->MenuItem("mnuLogonQMain")->trigger();
    EXPECT_TRUE(app.UID.isEmpty());
    EXPECT_EQ(main->MenuItem("mnuLogonQMain")->text(), "&Logon");
    EXPECT_FALSE(main->windowTitle().contains("Current User"));
    for (const char* item : {"mnuChangePwd", "mnuUsersQMain", "mnuOpenDBQMain", "mnuBackupDBQMain",
                             "mnuCompactDBQMain"})
        EXPECT_FALSE(Enabled(item)) << item;
    EXPECT_FALSE(main->ToolbarButton("Open")->isEnabled());
}

TEST_F(UserCommandsTest, OnlyTheAdministratorManagesUsers) {
    // A user other than super may change a password but may not manage users.
    AddUser("jan", "janspass", PasswordPerms::kHashed);
    LogOnThroughTheMenu("jan", "janspass");
    EXPECT_EQ(app.UID, "jan");
    EXPECT_TRUE(Enabled("mnuChangePwd"));
    EXPECT_FALSE(Enabled("mnuUsersQMain"));
}

TEST_F(UserCommandsTest, RefusedLogonLeavesNobodyLoggedOn) {
    ScriptedPrompter prompter;
    prompter.answer(MsgAnswer::OK);
    ModalDialogHelper::onNextShown<frmLogon>([](frmLogon* logon) {
        logon->findChild<QLineEdit*>("txtUserName")->setText("super");
        logon->findChild<QLineEdit*>("txtPassword")->setText("wrong");
        logon->findChild<QPushButton*>("cmdOk")->click();
        // The refused OK leaves the dialog open, so reject closes it and lets trigger return.
        logon->reject();
    });
    main->MenuItem("mnuLogonQMain")->trigger();
    EXPECT_EQ(prompter.last().text, "Logon failed: incorrect password.");
    EXPECT_TRUE(app.UID.isEmpty());
    EXPECT_FALSE(Enabled("mnuChangePwd"));
}

TEST_F(UserCommandsTest, LogoffIsRefusedWhileTheQuoteEditorKeepsTheDatabaseOpen) {
    LogOnThroughTheMenu("super", "mopt");
    // Any database pointer can stand as the open database, so the password one is reused.
    app.TavrinDB = passwd;
    app.QuoteEdActive = true;
    main->RefreshCommandStates();
    // Logoff goes through the Close handler, so it is refused while the editor is active; once
    // cleared, logoff drops the database and disables Open.
    main->MenuItem("mnuLogonQMain")->trigger();
    EXPECT_EQ(app.UID, "super");
    EXPECT_EQ(main->MenuItem("mnuLogonQMain")->text(), "&Logoff");

    app.QuoteEdActive = false;
    main->MenuItem("mnuLogonQMain")->trigger();
    EXPECT_TRUE(app.UID.isEmpty());
    EXPECT_EQ(app.TavrinDB, nullptr);
    EXPECT_FALSE(Enabled("mnuOpenDBQMain"));
    EXPECT_FALSE(main->ToolbarButton("Open")->isEnabled());
}

} // namespace
