/*
 * Drives the change-password dialog through its line edits and buttons, with a scripted prompter
 * answering each message box, then checks the Passwd row. Refused entries keep the dialog open and
 * leave the stored form untouched. A good entry stores a hash of the whole password under the
 * hashed perms and closes the dialog as accepted. Cancel leaves the row alone, and a logged-on
 * name absent from the table is reported as critical. A table whose PID field is only 8 wide still
 * takes the new password after Load.
 */
#include "shell/frmChangePwd.h"

#include "RecordingErrorReporter.h"
#include "ScriptedPrompter.h"
#include "UserWindowsFixture.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

class ChangePasswordTest : public UserWindowsFixture {
protected:
    // Fills both boxes without pressing a button, so one dialog can be reused across several
    // cases.
    void Type(frmChangePwd& dialog, const QString& newPassword, const QString& confirmation) {
        dialog.findChild<QLineEdit*>("txtNewPwd")->setText(newPassword);
        dialog.findChild<QLineEdit*>("txtConfirm")->setText(confirmation);
    }
};

TEST_F(ChangePasswordTest, RefusesMissingOrDifferentEntriesAndStaysOpen) {
    AddUser("bob", "secret12", PasswordPerms::kEncrypted);
    // Taken first so the end of the test can show that no refused case wrote anything.
    const QVariant before = Stored("bob", "PID");
    const struct {
        QString newPassword, confirmation, message;
    } cases[] = {
        {"", "", "Change password failed: new password not entered."},
        {"", "abc", "Change password failed: new password not entered."},
        {"abc", "", "Change password failed: new password not confirmed."},
        {"abc", "abd", "Change password failed: password entries are different."},
        {"ab\x01c", "ab\x01c",
         "Change password failed: a password cannot hold control characters."},
        {QStringLiteral("ab") + QChar(0) + "c", QStringLiteral("ab") + QChar(0) + "c",
         "Change password failed: a password cannot hold control characters."},
        {"tab\there", "tab\there",
         "Change password failed: a password cannot hold control characters."},
    };
    frmChangePwd dialog(passwd, "bob");
    ASSERT_TRUE(dialog.Load());
    dialog.show();
    // A fresh prompter per case, so last() belongs to this case's warning; the dialog and its row
    // are shared across all cases.
    for (const auto& c : cases) {
        ScriptedPrompter prompter;
        prompter.answer(MsgAnswer::OK);
        Type(dialog, c.newPassword, c.confirmation);
        dialog.findChild<QPushButton*>("cmdOk")->click();
        EXPECT_EQ(prompter.last().text, c.message);
        EXPECT_EQ(prompter.last().icon, MsgIcon::Warning);
        EXPECT_TRUE(dialog.isVisible());
    }
    EXPECT_EQ(Stored("bob", "PID"), before);
    EXPECT_EQ(Stored("bob", "Perms").toInt(), PasswordPerms::kEncrypted);
}

TEST_F(ChangePasswordTest, WritesAHashOfTheWholePasswordWithPermsTwo) {
    const qint32 id = AddUser("bob", "secret12", PasswordPerms::kEncrypted);
    frmChangePwd dialog(passwd, "bob");
    ASSERT_TRUE(dialog.Load());
    // The entry box takes 64 characters, past the 8 the older form compares, so the 38-character
    // password below counts in full.
    EXPECT_EQ(dialog.findChild<QLineEdit*>("txtNewPwd")->maxLength(), 64);
    dialog.show();
    ScriptedPrompter prompter;
    prompter.answer(MsgAnswer::OK);
    const QString longPassword = "correct horse battery staple, and more";
    Type(dialog, longPassword, longPassword);
    dialog.findChild<QPushButton*>("cmdOk")->click();
    EXPECT_EQ(prompter.last().text, "Password changed.");
    EXPECT_EQ(prompter.last().icon, MsgIcon::Information);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Stored("bob", "Perms").toInt(), PasswordPerms::kHashed);
    const QString stored = Stored("bob", "PID").toString();
    EXPECT_TRUE(PasswordMatches(longPassword, stored, id, PasswordPerms::kHashed));
    // The first 8 characters alone must not match, showing the hash covers all 38.
    EXPECT_FALSE(PasswordMatches(longPassword.left(8), stored, id, PasswordPerms::kHashed));
    EXPECT_FALSE(stored.contains(longPassword));
}

TEST_F(ChangePasswordTest, CancelChangesNothing) {
    AddUser("jan");
    frmChangePwd dialog(passwd, "jan");
    ASSERT_TRUE(dialog.Load());
    dialog.show();
    Type(dialog, "abc", "abc");
    ScriptedPrompter prompter;
    prompter.answer(MsgAnswer::OK);
    dialog.findChild<QPushButton*>("cmdCancel")->click();
    EXPECT_EQ(prompter.last().text, "Password not changed.");
    EXPECT_EQ(prompter.last().icon, MsgIcon::Information);
    EXPECT_FALSE(dialog.isVisible());
    // AddUser without a password left PID null, and Cancel must keep it null.
    EXPECT_TRUE(Stored("jan", "PID").isNull());
}

TEST_F(ChangePasswordTest, LoggedOnUserMissingFromTheTableIsCritical) {
    // No user of this name was added, so OK finds no row to change and goes to the error reporter.
    frmChangePwd dialog(passwd, "ghost");
    ASSERT_TRUE(dialog.Load());
    Type(dialog, "abc", "abc");
    RecordingErrorReporter reporter;
    dialog.findChild<QPushButton*>("cmdOk")->click();
    ASSERT_EQ(reporter.reports().size(), 1);
    EXPECT_EQ(reporter.reports()[0].kind, RecordingErrorReporter::Kind::Critical);
    EXPECT_EQ(reporter.reports()[0].moduleName, "frmChangePwd");
    EXPECT_EQ(reporter.reports()[0].handlerOrProcedure, "unknown user");
}

TEST_F(ChangePasswordTest, OlderNarrowPasswordFieldIsWidenedOnLoad) {
    // Builds a separate database whose Passwd table has a PID field only 8 characters wide, with
    // one user and no password.
    Database old = Database::Create(folder.filePath("OLD.MDB"));
    TableDef table = old.CreateTableDef("Passwd");
    table.AppendField(TableDef::CreateField("UID", FieldType::Text, 50));
    table.AppendField(TableDef::CreateField("PID", FieldType::Text, 8));
    table.AppendField(TableDef::CreateField("PasswordID", FieldType::Long));
    table.AppendField(TableDef::CreateField("Perms", FieldType::Integer));
    old.AppendTableDef(table);
    Recordset rs = old.OpenRecordset("Passwd", RecordsetType::Table);
    rs.AddNew();
    rs.Fields("UID").SetValue("ann");
    rs.Fields("PasswordID").SetValue(4);
    rs.Update();
    rs.Close();
    auto shared = std::make_shared<Database>(old);
    frmChangePwd dialog(shared, "ann");
    // Load has to run before OK so the 28-character password typed next can be stored in this
    // table.
    ASSERT_TRUE(dialog.Load());
    Type(dialog, "a password longer than eight", "a password longer than eight");
    ScriptedPrompter prompter;
    prompter.answer(MsgAnswer::OK);
    dialog.findChild<QPushButton*>("cmdOk")->click();
    EXPECT_EQ(prompter.last().text, "Password changed.");
    Recordset check = old.OpenRecordset("Passwd", RecordsetType::Snapshot);
    // PasswordID 4 was set by hand above, so the hash is checked against that id.
    EXPECT_TRUE(PasswordMatches("a password longer than eight",
                                check.Fields("PID").Value().toString(), 4, PasswordPerms::kHashed));
}

} // namespace
