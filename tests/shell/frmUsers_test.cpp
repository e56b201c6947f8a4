/*
 * Tests drive the users dialog through its grid's item model, just as the grid's editor and
 * keyboard would. SetUp adds three users with mixed-case names and different password states,
 * loads the dialog and finds the grid named dbgPasswd. Each test then types names with setData, or
 * presses Delete on a selected row. It reads the results back from the model and from the stored
 * records. Every warning or question the dialog raises goes to a ScriptedPrompter, which answers
 * it and records it.
 */
#include "shell/UsersModel.h"
#include "shell/frmUsers.h"

#include "ScriptedPrompter.h"
#include "UserWindowsFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTableView>

namespace {

class UsersTest : public UserWindowsFixture {
protected:
    // The users have a hashed password, no password and an encrypted password. The ASSERT_TRUE
    // stops the test at once if Load fails, before the grid and model pointers are used.
    void SetUp() override {
        UserWindowsFixture::SetUp();
        AddUser("zoe", "pw", PasswordPerms::kHashed);
        AddUser("adam");
        AddUser("Mia", "pw", PasswordPerms::kEncrypted);
        dialog = std::make_unique<frmUsers>(passwd);
        ASSERT_TRUE(dialog->Load());
        grid = dialog->findChild<QTableView*>("dbgPasswd");
        model = grid->model();
    }

    // Reads column 0 of every row, including the empty row for new entries, so each expected list
    // ends with "".
    QStringList Names() {
        QStringList names;
        for (int row = 0; row < model->rowCount(); ++row)
            names.append(model->index(row, 0).data().toString());
        return names;
    }
    // Goes through the model's setData with EditRole, the same path the grid's editor uses; false
    // means the dialog refused the name.
    bool Type(int row, const QString& name) {
        return model->setData(model->index(row, 0), name, Qt::EditRole);
    }
    // The key press goes to the grid itself, so deleting runs through its key handling and not a
    // direct model call; sendEvent is synchronous, so the result can be checked straight away.
    void PressDelete(int row) {
        grid->setCurrentIndex(model->index(row, 0));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(grid, &press);
    }

    std::unique_ptr<frmUsers> dialog;
    QTableView* grid = nullptr;
    QAbstractItemModel* model = nullptr;
};

// The order adam, Mia, zoe shows a sort that ignores case, and super, which has stored fields, is
// not listed; adam has no password, so it shows "Not set yet", while Mia's encrypted one shows
// "Set".
TEST_F(UsersTest, ListsEveryUserButTheAdministratorInOrderWithAnEmptyLastRow) {
    EXPECT_EQ(dialog->windowTitle(), "Users");
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "UserName");
    EXPECT_EQ(Names(), QStringList({"adam", "Mia", "zoe", ""}));
    EXPECT_EQ(model->index(0, 1).data().toString(), "Not set yet");
    EXPECT_EQ(model->index(1, 1).data().toString(), "Set");
}

TEST_F(UsersTest, TypingInTheLastRowAddsAUserWithANumberAndNoPassword) {
    const qint32 superId = Stored("super", "PasswordID").toInt();
    // Row 3 is the empty last row; bill is sorted to row 1 and a new empty row follows, giving
    // five rows.
    ASSERT_TRUE(Type(3, "bill"));
    EXPECT_EQ(Names(), QStringList({"adam", "bill", "Mia", "zoe", ""}));
    // A null PID means no password; the new PasswordID must be above super's and differ from
    // zoe's.
    EXPECT_TRUE(Stored("bill", "PID").isNull());
    const QVariant id = Stored("bill", "PasswordID");
    ASSERT_FALSE(id.isNull());
    EXPECT_GT(id.toInt(), superId);
    EXPECT_NE(id, Stored("zoe", "PasswordID"));
    EXPECT_FALSE(Type(5, "   ")); // an empty name adds nobody
    EXPECT_EQ(model->rowCount(), 5);
}

TEST_F(UsersTest, RenamingKeepsTheUsersNumberAndPassword) {
    const QVariant id = Stored("zoe", "PasswordID");
    const QVariant pid = Stored("zoe", "PID");
    // zoe, at row 2, becomes Chloe and is re-sorted to row 1 with the same PasswordID and PID.
    ASSERT_TRUE(Type(2, "Chloe"));
    EXPECT_EQ(Names(), QStringList({"adam", "Chloe", "Mia", ""}));
    EXPECT_EQ(Stored("Chloe", "PasswordID"), id);
    EXPECT_EQ(Stored("Chloe", "PID"), pid);
}

TEST_F(UsersTest, EmptyTakenOrTooLongNamesAreRefused) {
    const struct {
        int row;
        QString name, message;
    } cases[] = {
        {0, "", "A user name must be entered."},
        {0, "Zoe", "The user name 'Zoe' is already in use."},
        {0, "super", "The user name 'super' is already in use."},
        {3, "SUPER", "The user name 'SUPER' is already in use."},
        {3, "a-name-of-17-char", "A user name can have at most 16 characters."},
        {3, QString(5000, 'x'), "A user name can have at most 16 characters."},
        {3, "bi\x01ll", "A user name cannot hold control characters."},
        {0, "ad\tam", "A user name cannot hold control characters."},
        {3, QStringLiteral("bill") + QChar(0) + QStringLiteral("x"),
         "A user name cannot hold control characters."},
        {3, QStringLiteral("bi") + QChar(0x7f) + QStringLiteral("ll"),
         "A user name cannot hold control characters."},
    };
    // The cases cover an empty name, a taken name in another case (including the unlisted super),
    // 17 and 5000 characters against the limit of 16, and tab, NUL, 0x01 and 0x7f control
    // characters.
    for (const auto& c : cases) {
        // A fresh prompter for each case makes last() that case's own warning.
        ScriptedPrompter prompter;
        prompter.answer(MsgAnswer::OK);
        EXPECT_FALSE(Type(c.row, c.name));
        EXPECT_EQ(prompter.last().text, c.message);
        EXPECT_EQ(prompter.last().icon, MsgIcon::Warning);
    }
    EXPECT_EQ(Names(), QStringList({"adam", "Mia", "zoe", ""}));
    // Four records, the three from SetUp and super, show that no refused name was stored.
    EXPECT_EQ(passwd->TableDefs("Passwd").RecordCount(), 4);
}

TEST_F(UsersTest, DeleteAsksFirstAndNoKeepsTheUser) {
    ScriptedPrompter prompter;
    prompter.answer(MsgAnswer::No);
    PressDelete(1);
    EXPECT_EQ(prompter.last().text, "Are you sure you want to delete user 'Mia'?");
    EXPECT_EQ(prompter.last().icon, MsgIcon::Question);
    EXPECT_EQ(prompter.last().buttons, MsgButtons::YesNo);
    EXPECT_EQ(Names(), QStringList({"adam", "Mia", "zoe", ""}));

    prompter.answer(MsgAnswer::Yes);
    PressDelete(1);
    EXPECT_EQ(Names(), QStringList({"adam", "zoe", ""}));
    EXPECT_TRUE(Stored("Mia", "UID").isNull());

    // After Mia goes, row 2 is the empty row; no question is asked, so the count stays at the two
    // from before.
    PressDelete(2); // the empty row: nothing to ask
    EXPECT_EQ(prompter.prompts().size(), 2);
}

} // namespace
