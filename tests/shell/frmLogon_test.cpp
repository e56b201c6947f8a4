/*
 * Logs users on through the logon window against the fixture's password database, checking which
 * name the LoggedOn signal carries, which warning the prompter got, and that refused attempts
 * clear both boxes. Users are stored with no password, the perms-0 form, the encrypted form and a
 * hash. A successful logon with an older form rewrites it as a hash of what was typed and widens
 * PID. The defaults button works only while the delivered password is unchanged. An empty table
 * gives unknown user, while a missing one makes Load fail and report.
 */
#include "shell/frmLogon.h"

#include "RecordingErrorReporter.h"
#include "ScriptedPrompter.h"
#include "UserWindowsFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kUnknown = "Logon failed: unknown user.";
const QString kIncorrect = "Logon failed: incorrect password.";

class LogonTest : public UserWindowsFixture {
protected:
    // Types the name and password, presses OK and returns who was logged on ("" for nobody).
    QString LogOn(frmLogon& logon, const QString& name, const QString& password) {
        logon.findChild<QLineEdit*>("txtUserName")->setText(name);
        logon.findChild<QLineEdit*>("txtPassword")->setText(password);
        QString loggedOn;
        // Disconnecting after the click matters, since the lambda holds a reference to a local
        // that goes out of scope on return.
        const auto connection = QObject::connect(
            &logon, &frmLogon::LoggedOn, [&loggedOn](const QString& uid) { loggedOn = uid; });
        logon.findChild<QPushButton*>("cmdOk")->click();
        QObject::disconnect(connection);
        return loggedOn;
    }
};

TEST_F(LogonTest, ShowsTheDefaultCredentialsFromTheSettingsFile) {
    frmLogon logon(passwd);
    EXPECT_EQ(logon.windowTitle(), "Logon");
    // The labels and tooltip come from the logon settings file the fixture wrote.
    EXPECT_EQ(logon.findChild<QLabel*>("lblDefaultUserName")->text(), "User name: super");
    EXPECT_EQ(logon.findChild<QLabel*>("lblDefaultPassword")->text(), "Password: mopt");
    EXPECT_EQ(logon.findChild<QPushButton*>("cmdDefaults")->toolTip(),
              "Set User name = super; Password = mopt");
    EXPECT_EQ(logon.findChild<QLineEdit*>("txtUserName")->maxLength(), 16);
    EXPECT_EQ(logon.findChild<QLineEdit*>("txtPassword")->echoMode(), QLineEdit::Password);
}

TEST_F(LogonTest, AcceptsAndRefusesEachStoredForm) {
    AddUser("jan");
    AddUser("bob", "secret12", PasswordPerms::kEncrypted);
    AddUser("old", "pass", 0);
    AddUser("o'neil", "a long passphrase of thirty", PasswordPerms::kHashed);
    struct Case {
        QString name, password;
        QString message; // the warning shown, if any
        QString loggedOn;
    };
    // A case-changed name logs on under the stored name, and a user stored with no password is let
    // in with any password after a warning.
    const Case cases[] = {
        {"super", "mopt", "", "super"},
        {"SUPER", "mopt", "", "super"}, // names match as the engine compares them
        {"super", "mop", kIncorrect, ""},
        {"super", "", kIncorrect, ""},
        {"", "", kUnknown, ""},
        {"nobody", "mopt", kUnknown, ""},
        {"\" OR \"\"=\"", "mopt", kUnknown, ""}, // no criteria text is pasted together
        {"*", "mopt", kUnknown, ""},
        {"jan", "anything",
         "Important! A password has not yet been entered for your username (jan)\r\rAfter logging "
         "onto Tavrin go immediately to File | Change Password and set a password.",
         "jan"},
        {"bob", "secret1", kIncorrect, ""},
        {"bob", "secret12", "", "bob"},
        {"old", "Pass", kIncorrect, ""},
        {"o'neil", "a long passphrase of thirty", "", "o'neil"},
        {"o'neil", "a long passphrase of thirtY", kIncorrect, ""},
    };
    // Each case gets a fresh window and prompter; a warning is answered only when one is expected,
    // and the prompt count then proves no other box appeared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " / " + c.password.toStdString());
        frmLogon logon(passwd);
        ASSERT_TRUE(logon.Load());
        ScriptedPrompter prompter;
        if (!c.message.isEmpty())
            prompter.answer(MsgAnswer::OK);
        EXPECT_EQ(LogOn(logon, c.name, c.password), c.loggedOn);
        ASSERT_EQ(prompter.prompts().size(), c.message.isEmpty() ? 0 : 1);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(prompter.last().text, c.message);
            EXPECT_EQ(prompter.last().icon, MsgIcon::Warning);
            EXPECT_EQ(prompter.last().caption, "Orlenta Tavrin");
        }
        // A refused attempt clears both boxes so the next try starts empty.
        if (c.loggedOn.isEmpty()) {
            EXPECT_TRUE(logon.findChild<QLineEdit*>("txtUserName")->text().isEmpty());
            EXPECT_TRUE(logon.findChild<QLineEdit*>("txtPassword")->text().isEmpty());
        }
    }
}

TEST_F(LogonTest, ControlCharactersAndOverlongNamesAreUnknownUsers) {
    // Names with an embedded NUL, control characters, or far more than the 16-character box allows
    // are expected to fail as unknown users with no error report.
    const QString nul = QStringLiteral("super") + QChar(0) + QStringLiteral("x");
    const QString cases[] = {nul,
                             "super\x01",
                             "sup\ter",
                             "super\n",
                             "super" + QString(40, 'x'),
                             QString(5000, QChar(0x7f))};
    for (const QString& name : cases) {
        frmLogon logon(passwd);
        ASSERT_TRUE(logon.Load());
        RecordingErrorReporter reporter;
        ScriptedPrompter prompter;
        prompter.answer(MsgAnswer::OK);
        EXPECT_EQ(LogOn(logon, name, "mopt"), "") << name.toStdString();
        EXPECT_EQ(prompter.last().text, kUnknown);
        EXPECT_TRUE(reporter.reports().isEmpty());
    }
    // A password with control characters is only a wrong one.
    frmLogon logon(passwd);
    ASSERT_TRUE(logon.Load());
    RecordingErrorReporter reporter;
    ScriptedPrompter prompter;
    prompter.answer(MsgAnswer::OK);
    EXPECT_EQ(LogOn(logon, "super", QStringLiteral("mo") + QChar(0) + "pt\x1b"), "");
    EXPECT_EQ(prompter.last().text, kIncorrect);
    EXPECT_TRUE(reporter.reports().isEmpty());
}

TEST_F(LogonTest, OlderFormIsComparedOnEightCharactersAndReplacedByAHash) {
    // The typed password is the stored 8 characters followed by more; the encrypted form compares
    // only 8, so it logs on.
    const qint32 id = AddUser("bob", "secret12", PasswordPerms::kEncrypted);
    AddUser("old", "pass", 0);
    ScriptedPrompter prompter;
    {
        // Each window is scoped so it is destroyed before the row is read back.
        frmLogon logon(passwd);
        ASSERT_TRUE(logon.Load());
        EXPECT_EQ(LogOn(logon, "bob", "secret12 and more"), "bob");
    }
    EXPECT_EQ(Stored("bob", "Perms").toInt(), PasswordPerms::kHashed);
    // The hash holds what was typed; from now on the whole password counts.
    EXPECT_TRUE(PasswordMatches("secret12 and more", Stored("bob", "PID").toString(), id,
                                PasswordPerms::kHashed));
    {
        frmLogon logon(passwd);
        ASSERT_TRUE(logon.Load());
        EXPECT_EQ(LogOn(logon, "old", "pass"), "old");
    }
    EXPECT_EQ(Stored("old", "Perms").toInt(), PasswordPerms::kHashed);
    // The field size shows the upgrade widened PID in the table itself, not just the one row.
    EXPECT_EQ(passwd->TableDefs("Passwd").Field("PID").Size, kStoredPasswordLength);

    // An older file's masked form under Perms 2 logs on and is replaced by a hash.
    const qint32 mixed = AddUser("mixed", "pass", 0);
    {
        // Perms is switched to hashed while PID keeps its perms-0 form, so logon has to tell that
        // form apart from a real hash.
        Recordset rs = passwd->OpenRecordset("Passwd", RecordsetType::Dynaset);
        rs.FindFirst("UID = ?", {"mixed"});
        rs.Edit();
        rs.Fields("Perms").SetValue(PasswordPerms::kHashed);
        rs.Update();
    }
    {
        frmLogon logon(passwd);
        ASSERT_TRUE(logon.Load());
        EXPECT_EQ(LogOn(logon, "mixed", "pass"), "mixed");
    }
    EXPECT_TRUE(IsPasswordHash(Stored("mixed", "PID").toString()));
    EXPECT_TRUE(PasswordMatches("pass", Stored("mixed", "PID").toString(), mixed, 0));
}

TEST_F(LogonTest, UseDefaultsLogsOnOnlyWhileTheDeliveredPasswordIsKept) {
    ScriptedPrompter prompter;
    {
        frmLogon logon(passwd);
        ASSERT_TRUE(logon.Load());
        logon.findChild<QPushButton*>("cmdDefaults")->click();
        EXPECT_EQ(LogOn(logon, logon.findChild<QLineEdit*>("txtUserName")->text(),
                        logon.findChild<QLineEdit*>("txtPassword")->text()),
                  "super");
    }
    // Storing a hash of another password for the default user makes the defaults button's
    // credentials wrong, so the same click now fails.
    StorePasswordHash(*passwd, "super", Stored("super", "PasswordID").toInt(), "changed");
    frmLogon logon(passwd);
    ASSERT_TRUE(logon.Load());
    logon.findChild<QPushButton*>("cmdDefaults")->click();
    // Only this failing attempt shows a warning, so the answer is queued just before it.
    prompter.answer(MsgAnswer::OK);
    EXPECT_EQ(LogOn(logon, "super", "mopt"), "");
    EXPECT_EQ(prompter.last().text, kIncorrect);
}

TEST_F(LogonTest, MissingAdministratorOrDamagedTableIsReportedCleanly) {
    // With every row deleted even the default user is unknown; dropping the table afterwards makes
    // Load itself fail and report from its error handler.
    passwd->Execute("DELETE FROM Passwd");
    {
        frmLogon logon(passwd);
        ASSERT_TRUE(logon.Load());
        ScriptedPrompter prompter;
        prompter.answer(MsgAnswer::OK);
        EXPECT_EQ(LogOn(logon, "super", "mopt"), "");
        EXPECT_EQ(prompter.last().text, kUnknown);
    }
    passwd->DeleteTableDef("Passwd");
    RecordingErrorReporter reporter;
    frmLogon logon(passwd);
    EXPECT_FALSE(logon.Load());
    ASSERT_EQ(reporter.reports().size(), 1);
    EXPECT_EQ(reporter.reports()[0].moduleName, "frmLogon");
    EXPECT_EQ(reporter.reports()[0].handlerOrProcedure, "Form_Load:ErrorHandler");
}

} // namespace
