/*
 * Tests the clipboard helpers against each kind of control that the fixture gives the focus, plus
 * EnableEditMenuItems, the insert-character menu and FindControlOnFormByName. Each helper returns
 * -1 when its action applies to the focused control and 0 when it does not. With false, the tests
 * check only that result. In the tests, Clip_Cut acts as the Delete key and never writes the
 * clipboard, while Clip_CutToClipboard is the real cut.
 */
#include "ui/ClipboardHelpers.h"
#include "ui/InsertCharacterMenu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStringListModel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A shown window; each test puts its control in and gives it the focus.
class ClipboardTest : public testing::Test {
protected:
    // Each test starts from a shown, active window with the clipboard holding "clip", which later
    // checks use to tell whether a helper wrote to it.
    void SetUp() override {
        layout = new QVBoxLayout(&window);
        window.show();
        window.activateWindow();
        QApplication::processEvents();
        clipboard()->setText(QStringLiteral("clip"));
    }

    // The layout takes ownership of the control. Processing events lets the focus change take
    // effect before a helper looks for the focused control.
    template <class T> T* focused(T* control) {
        layout->addWidget(control);
        control->setFocus();
        QApplication::processEvents();
        return control;
    }

    static QClipboard* clipboard() { return QGuiApplication::clipboard(); }

    QWidget window;
    QVBoxLayout* layout = nullptr;
};

TEST_F(ClipboardTest, LineEditCopyAndCutNeedASelection) {
    auto* box = focused(new QLineEdit(QStringLiteral("Hello")));
    // With no selection, copy does not apply and the clipboard keeps "clip".
    EXPECT_EQ(Clip_Copy(true), 0);
    EXPECT_EQ(clipboard()->text(), QStringLiteral("clip"));

    box->setSelection(1, 3);
    // setSelection(1, 3) selects "ell". With false, the helper reports -1 but copies nothing.
    EXPECT_EQ(Clip_Copy(false), -1);
    EXPECT_EQ(clipboard()->text(), QStringLiteral("clip"));
    // The real cut sends "ell" to the clipboard and leaves "Ho".
    EXPECT_EQ(Clip_CutToClipboard(true), -1);
    EXPECT_EQ(clipboard()->text(), QStringLiteral("ell"));
    EXPECT_EQ(box->text(), QStringLiteral("Ho"));
}

TEST_F(ClipboardTest, LineEditDeleteRemovesTheSelectionOrTheNextCharacter) {
    const struct {
        int selStart, selLength, caret; // no selection when selLength is 0
        int applies;
        const char* text;
        int caretAfter;
    } cases[] = {
        {0, 0, 4, -1, "Hell", 4}, // before the last character
        {0, 0, 0, -1, "ello", 0}, // at the start
        {0, 0, 5, 0, "Hello", 5}, // at the end nothing is removed
        {1, 3, 0, -1, "Ho", 1},   // the selection
    };
    auto* box = focused(new QLineEdit);
    for (const auto& c : cases) {
        box->setText(QStringLiteral("Hello"));
        box->setCursorPosition(c.caret);
        if (c.selLength)
            box->setSelection(c.selStart, c.selLength);
        // Delete removes the selection, or else the character after the caret, and does not apply
        // at the end of the text.
        EXPECT_EQ(Clip_Cut(true), c.applies) << c.caret;
        EXPECT_EQ(box->text(), QString::fromLatin1(c.text)) << c.caret;
        EXPECT_EQ(box->cursorPosition(), c.caretAfter) << c.caret;
    }
    EXPECT_EQ(clipboard()->text(), QStringLiteral("clip"));
}

TEST_F(ClipboardTest, LineEditPasteKeepsTheCaretExceptAtTheEnd) {
    const struct {
        int selStart, selLength, caret;
        const char* text;
        int caretAfter;
    } cases[] = {
        {0, 0, 5, "Helloclip", 9}, // at the end: appended, caret to the end
        {0, 0, 2, "Heclipllo", 2}, // in the middle: caret before the pasted text
        {1, 3, 0, "Hclipo", 5},    // over the selection
    };
    auto* box = focused(new QLineEdit);
    for (const auto& c : cases) {
        box->setText(QStringLiteral("Hello"));
        box->setCursorPosition(c.caret);
        if (c.selLength)
            box->setSelection(c.selStart, c.selLength);
        // At caret 2, "clip" is inserted with the caret left at 2. At the end (5), the caret moves
        // to 9. Over the selection "ell", the result is "Hclipo" with the caret at 5, after the
        // pasted text.
        EXPECT_EQ(Clip_Paste(true), -1) << c.text;
        EXPECT_EQ(box->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(box->cursorPosition(), c.caretAfter) << c.text;
    }
}

TEST_F(ClipboardTest, ReadOnlyAndPasswordBoxes) {
    auto* locked = focused(new QLineEdit(QStringLiteral("Hello")));
    locked->setReadOnly(true);
    locked->setSelection(0, 2);
    // A read-only box still allows copy, but no action that changes its text applies.
    EXPECT_EQ(Clip_Copy(false), -1);
    EXPECT_EQ(Clip_Cut(true), 0);
    EXPECT_EQ(Clip_Paste(true), 0);
    EXPECT_EQ(Clip_CutToClipboard(false), 0);
    EXPECT_EQ(locked->text(), QStringLiteral("Hello"));

    auto* password = focused(new QLineEdit(QStringLiteral("secret")));
    password->setEchoMode(QLineEdit::Password);
    password->selectAll();
    // A password box refuses copy and clipboard cut, yet delete still applies and empties it.
    EXPECT_EQ(Clip_Copy(true), 0);
    EXPECT_EQ(Clip_CutToClipboard(true), 0);
    EXPECT_EQ(clipboard()->text(), QStringLiteral("clip"));
    EXPECT_EQ(Clip_Cut(true), -1);
    EXPECT_TRUE(password->text().isEmpty());
}

TEST_F(ClipboardTest, MultiLineBox) {
    auto* box = focused(new QPlainTextEdit(QStringLiteral("ab\ncd")));
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(1);
    box->setTextCursor(cursor);
    // With only a caret in a multi-line box, copy does not apply, while paste inserts at position
    // 1 and leaves the caret there.
    EXPECT_EQ(Clip_Copy(false), 0);
    EXPECT_EQ(Clip_Paste(true), -1);
    EXPECT_EQ(box->toPlainText(), QStringLiteral("aclipb\ncd"));
    EXPECT_EQ(box->textCursor().position(), 1);
    // Delete removes the character after the caret, the "c" of the pasted text.
    EXPECT_EQ(Clip_Cut(true), -1);
    EXPECT_EQ(box->toPlainText(), QStringLiteral("alipb\ncd"));

    cursor.setPosition(4);
    // Positions 4 to 7 of "alipb\ncd" span "b\nc", so the line break is cut with it.
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
    EXPECT_EQ(Clip_CutToClipboard(true), -1);
    EXPECT_EQ(clipboard()->text(), QStringLiteral("b\nc"));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("alipd"));
}

TEST_F(ClipboardTest, DropDownComboCopiesItsChosenItemOnly) {
    auto* combo = focused(new QComboBox);
    EXPECT_EQ(Clip_Copy(false), 0);
    combo->addItems({"Sedan", "Wagon"});
    combo->setCurrentIndex(1);
    EXPECT_EQ(Clip_Copy(true), -1);
    EXPECT_EQ(clipboard()->text(), QStringLiteral("Wagon"));
    // A combo that is not editable allows copy only.
    EXPECT_EQ(Clip_Cut(false), 0);
    EXPECT_EQ(Clip_Paste(false), 0);
    EXPECT_EQ(Clip_CutToClipboard(false), 0);
}

TEST_F(ClipboardTest, EditableComboActsLikeATextBox) {
    auto* combo = focused(new QComboBox);
    combo->setEditable(true);
    combo->addItems({"Sedan", "Wagon"});
    combo->setCurrentIndex(0);
    EXPECT_EQ(Clip_Copy(true), -1); // no selection: its text
    EXPECT_EQ(clipboard()->text(), QStringLiteral("Sedan"));

    combo->lineEdit()->setSelection(0, 3);
    EXPECT_EQ(Clip_CutToClipboard(true), -1);
    EXPECT_EQ(clipboard()->text(), QStringLiteral("Sed"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("an"));

    combo->lineEdit()->end(false);
    EXPECT_EQ(Clip_Cut(false), 0);
    EXPECT_EQ(Clip_Paste(true), -1); // at the end it appends, as a text box does
    EXPECT_EQ(combo->currentText(), QStringLiteral("anSed"));

    combo->setEditText(QString());
    // An empty edit text leaves nothing to copy.
    EXPECT_EQ(Clip_Copy(false), 0);
}

TEST_F(ClipboardTest, ListsCopyTheirCurrentItem) {
    auto* list = focused(new QListWidget);
    list->addItems({"Front", "Rear"});
    // Without a current row, a list has nothing to copy.
    EXPECT_EQ(Clip_Copy(false), 0);
    list->setCurrentRow(1);
    EXPECT_EQ(Clip_Copy(true), -1);
    EXPECT_EQ(clipboard()->text(), QStringLiteral("Rear"));
    EXPECT_EQ(Clip_Cut(false), 0);
    EXPECT_EQ(Clip_Paste(false), 0);

    QStringListModel model({"Bonnet", "Guard"});
    auto* view = focused(new QListView);
    view->setModel(&model);
    view->setCurrentIndex(model.index(0));
    EXPECT_EQ(Clip_Copy(true), -1);
    EXPECT_EQ(clipboard()->text(), QStringLiteral("Bonnet"));
    EXPECT_EQ(Clip_Cut(false), 0);
}

// Builds a 3x3 table whose cell at row r, column c holds the text rc, e.g. "12" at row 1, column
// 2.
QTableWidget* makeTable() {
    auto* table = new QTableWidget(3, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            table->setItem(r, c, new QTableWidgetItem(QStringLiteral("%1%2").arg(r).arg(c)));
    return table;
}

// Relies on the cell having an item, which makeTable sets for every cell.
QString cell(const QTableWidget* table, int row, int column) {
    return table->item(row, column)->text();
}

TEST_F(ClipboardTest, TableCopiesSelectedCellsAsTabSeparatedRows) {
    auto* table = focused(makeTable());
    // NoUpdate moves the current cell without selecting it, so the copy falls back to the current
    // cell alone.
    table->setCurrentCell(2, 2, QItemSelectionModel::NoUpdate);
    table->clearSelection();
    EXPECT_EQ(Clip_Copy(true), -1); // no selection: the current cell
    EXPECT_EQ(clipboard()->text(), QStringLiteral("22"));

    // The range covers rows 0 to 1 and columns 1 to 2. Each row becomes tab-joined cells, and the
    // rows are joined by a newline.
    table->setRangeSelected(QTableWidgetSelectionRange(0, 1, 1, 2), true);
    EXPECT_EQ(Clip_Copy(true), -1);
    EXPECT_EQ(clipboard()->text(), QStringLiteral("01\t02\n11\t12"));

    // Cells left out of the selection stay as empty places.
    table->clearSelection();
    table->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
    table->setRangeSelected(QTableWidgetSelectionRange(1, 2, 1, 2), true);
    EXPECT_EQ(Clip_Copy(true), -1);
    // With cells 00 and 12 selected, the copy spans rows 0 to 1 and columns 0 to 2. Row 0 is "00"
    // then two empty cells, and row 1 is two empty cells then "12".
    EXPECT_EQ(clipboard()->text(), QStringLiteral("00\t\t\n\t\t12"));
}

TEST_F(ClipboardTest, TableDeleteAndPasteWriteEditableCells) {
    auto* table = focused(makeTable());
    // Making cell 11 read-only shows that delete clears only the editable selected cells and
    // writes nothing to the clipboard.
    table->item(1, 1)->setFlags(table->item(1, 1)->flags() & ~Qt::ItemIsEditable);
    table->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 1), true);
    EXPECT_EQ(Clip_Cut(true), -1);
    EXPECT_EQ(cell(table, 0, 0), QString());
    EXPECT_EQ(cell(table, 1, 0), QString());
    EXPECT_EQ(cell(table, 1, 1), QStringLiteral("11"));
    EXPECT_EQ(clipboard()->text(), QStringLiteral("clip"));

    // Rows and columns from the first selected cell, cut at the table's edges.
    table->clearSelection();
    table->setRangeSelected(QTableWidgetSelectionRange(1, 1, 1, 1), true);
    table->item(1, 1)->setFlags(table->item(1, 1)->flags() | Qt::ItemIsEditable);
    // Four lines start at cell (1,1), but only rows 1 to 2 and columns 1 to 2 fit, so "c", "f" and
    // "g" are dropped and the table gains no rows.
    clipboard()->setText(QStringLiteral("a\tb\tc\r\nd\te\r\nf\r\ng\r\n"));
    EXPECT_EQ(Clip_Paste(true), -1);
    EXPECT_EQ(cell(table, 1, 1), QStringLiteral("a"));
    EXPECT_EQ(cell(table, 1, 2), QStringLiteral("b"));
    EXPECT_EQ(cell(table, 2, 1), QStringLiteral("d"));
    EXPECT_EQ(cell(table, 2, 2), QStringLiteral("e"));
    EXPECT_EQ(table->rowCount(), 3);

    // With no edit triggers, the table counts as not editable: delete and paste stop applying
    // while copy still does.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(Clip_Cut(false), 0);
    EXPECT_EQ(Clip_Paste(false), 0);
    EXPECT_EQ(Clip_Copy(false), -1);
}

TEST_F(ClipboardTest, EnableEditMenuItemsFollowsTheFocusedControlAndTheClipboard) {
    QAction cut, copy, paste, del;
    auto* box = focused(new QLineEdit(QStringLiteral("Hello")));
    box->setSelection(0, 2);
    EnableEditMenuItems(&cut, &copy, &paste, &del);
    EXPECT_TRUE(cut.isEnabled() && copy.isEnabled() && paste.isEnabled() && del.isEnabled());

    box->end(false);
    clipboard()->clear();
    EnableEditMenuItems(&cut, &copy, &paste, nullptr);
    EXPECT_FALSE(cut.isEnabled() || copy.isEnabled());
    EXPECT_TRUE(paste.isEnabled()); // pasting applies also with an empty clipboard
    EXPECT_TRUE(del.isEnabled());   // skipped
    // Pasting an empty clipboard applies yet leaves the text as it was.
    EXPECT_EQ(Clip_Paste(true), -1);
    EXPECT_EQ(box->text(), QStringLiteral("Hello"));
    box->setReadOnly(true);
    EnableEditMenuItems(&cut, &copy, &paste, nullptr);
    EXPECT_FALSE(paste.isEnabled());

    auto* list = focused(new QListWidget);
    list->addItem(QStringLiteral("Front"));
    list->setCurrentRow(0);
    clipboard()->setText(QStringLiteral("clip"));
    // A list allows only copy, so the other three actions are disabled.
    EnableEditMenuItems(&cut, &copy, &paste, &del);
    EXPECT_TRUE(copy.isEnabled());
    EXPECT_FALSE(cut.isEnabled() || paste.isEnabled() || del.isEnabled());
}

TEST_F(ClipboardTest, AMenuBarWithTheFocusActsOnThePreviousControl) {
    auto* menuBar = new QMenuBar;
    menuBar->addMenu(QStringLiteral("&Edit"));
    layout->setMenuBar(menuBar);
    auto* box = focused(new QLineEdit(QStringLiteral("Hello")));
    box->setCursorPosition(1);
    menuBar->setFocus(Qt::MenuBarFocusReason);
    QApplication::processEvents();
    // The menu bar holds the focus, so the paste must reach the line edit that had it before. With
    // the caret at 1, "clip" lands after the "H".
    ASSERT_EQ(QApplication::focusWidget(), menuBar);
    EXPECT_EQ(Clip_Paste(true), -1);
    EXPECT_EQ(box->text(), QStringLiteral("Hclipello"));
}

TEST_F(ClipboardTest, InsertSpecialCharacterMenuInsertsWithoutTouchingTheClipboard) {
    QMenu* menu = CreateInsertSpecialCharacterMenu(&window);
    EXPECT_EQ(menu->title(), QStringLiteral("&Insert special character (*, ?)"));
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QStringLiteral("* - Match any string"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("? - Match any single character"));

    auto* list = focused(new QListWidget);
    // aboutToShow makes the menu refresh its items for the focused control. A list takes no typed
    // characters, so both items are disabled.
    emit menu->aboutToShow();
    EXPECT_FALSE(items[0]->isEnabled() || items[1]->isEnabled());

    auto* box = focused(new QLineEdit(QStringLiteral("Door")));
    box->setCursorPosition(0);
    emit menu->aboutToShow();
    EXPECT_TRUE(items[0]->isEnabled() && items[1]->isEnabled());
    // Each item inserts its character at the caret: "*" before "Door", then "?" after the caret
    // moves to the end.
    items[0]->trigger();
    box->end(false);
    items[1]->trigger();
    EXPECT_EQ(box->text(), QStringLiteral("*Door?"));
    EXPECT_EQ(clipboard()->text(), QStringLiteral("clip"));
    EXPECT_NE(list, nullptr);
}

TEST(FindControlOnFormByNameTest, FindsNestedControlsAndActions) {
    QWidget window;
    auto* inner = new QWidget(&window);
    auto* box = new QLineEdit(inner);
    box->setObjectName(QStringLiteral("txtName"));
    auto* action = new QAction(&window);
    action->setObjectName(QStringLiteral("mnuCopyPart"));
    auto* unnamed = new QLineEdit(&window);

    EXPECT_EQ(FindControlOnFormByName(&window, QStringLiteral("txtName")), box);
    EXPECT_EQ(FindControlOnFormByName(&window, QStringLiteral("mnuCopyPart")), action);
    // Unknown and empty names give null, so the empty name does not match the unnamed box.
    EXPECT_EQ(FindControlOnFormByName(&window, QStringLiteral("txtMissing")), nullptr);
    EXPECT_EQ(FindControlOnFormByName(&window, QString()), nullptr);
    EXPECT_NE(unnamed, nullptr);
}

} // namespace
