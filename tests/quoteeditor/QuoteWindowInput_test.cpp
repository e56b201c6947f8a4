/*
 * Drives a quote window through its widgets as a user would, by clicking and keying its lookup
 * lists and typing into its detail grid, then checks what the window shows, what QuoteDetail and
 * Quote hold, and which messages a ScriptedPrompter records. clickRow and typeIntoCell turn a row
 * or cell into real mouse and key events, and the fixture opens each new quote with the editor as
 * the active window so those events reach it. Tests that add lines first choose a vehicle, since
 * the part and rate commands are enabled only once the vehicle list has a row chosen.
 */
#include "QuoteEditorFixture.h"
#include "core/QuoteCodes.h"
#include "core/QuoteLine.h"
#include "ui/RecordsetModel.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// typeIntoCell sends later keys here because, once the first key opens the cell's editor, that
// editor rather than the grid holds the focus.
QWidget* focused() {
    return QApplication::focusWidget();
}

// Opens the box's list with a click and clicks the row, as a user does.
void clickRow(QComboBox* box, int row) {
    QTest::mouseClick(box, Qt::LeftButton);
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
    // The list takes no release that comes right after it opened (the opening click's own).
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    // Within the part of the row the list shows.
    const QPoint at(list->viewport()->width() / 2,
                    list->visualRect(list->model()->index(row, box->modelColumn())).center().y());
    // The pointer moves over the row before the click, so the list's current row is the one under
    // it when the button is pressed.
    QTest::mouseMove(list->viewport(), at);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    // The list hiding shows that the click was taken as a choice; a click the list ignored would
    // leave it open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }));
}

// Clicks the cell and types the text into it, ending with Enter.
void typeIntoCell(QTableView* grid, int row, int column, const QString& text) {
    const QModelIndex index = grid->model()->index(row, column);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    // Only the first character goes to the grid, where it starts the edit on the clicked cell;
    // toLatin1 suffices because every text typed here is digits, a sign or a point.
    QTest::keyClick(grid, text.at(0).toLatin1());
    QTest::keyClicks(focused(), text.mid(1));
    QTest::keyClick(focused(), Qt::Key_Return);
    // The grid takes the value once the editor has closed.
    QApplication::processEvents();
}

class QuoteWindowInputTest : public QuoteEditorTest {
protected:
    frmQuote* openNewQuote() {
        editor->NewQuote();
        frmQuote* quote = editor->ActiveQuote();
        // Without an active window, key clicks and focus changes would not reach the quote's
        // widgets.
        QT_IGNORE_DEPRECATIONS(QApplication::setActiveWindow(editor);)
        EXPECT_TRUE(QTest::qWaitForWindowActive(editor));
        return quote;
    }
    QVariant lineField(qint32 quoteDetailId, const QString& field) {
        Recordset rs =
            db().OpenRecordset(QStringLiteral("SELECT * FROM QuoteDetail WHERE QuoteDetailID = ?"),
                               RecordsetType::Snapshot, {quoteDetailId});
        // A missing line reads as an invalid QVariant, so a before-and-after comparison also
        // catches a line that was deleted.
        return rs.IsEOF() ? QVariant() : rs.Fields(field).Value();
    }
    int lineCount() {
        // Counts every QuoteDetail row, not only this quote's, which holds only while the test's
        // quote is the one with lines.
        Recordset rs = db().OpenRecordset(QStringLiteral("SELECT Count(*) FROM QuoteDetail"),
                                          RecordsetType::Snapshot);
        return rs.Fields(0).Value().toInt();
    }
};

TEST_F(QuoteWindowInputTest, TheViewTotalsNameBelongsToTheWindow) {
    frmQuote* quote = openNewQuote();
    EXPECT_EQ(quote->findChild<QLabel*>(QStringLiteral("lblViewTotalName")),
              Control<QLabel>(quote, QStringLiteral("lblViewTotalName")));
}

TEST_F(QuoteWindowInputTest, ListsChosenWithTheMouseFillTheQuote) {
    frmQuote* quote = openNewQuote();
    const qint32 id = quote->QuoteID();

    // Row 1 of the vehicle list is the vehicle with chassis FF999, which is saved as VehicleID 2.
    clickRow(Control<QComboBox>(quote, QStringLiteral("dbcVehicle")), 1);
    EXPECT_EQ(Control<QComboBox>(quote, QStringLiteral("dbcVehicle"))->currentIndex(), 1);
    EXPECT_EQ(Control<QLabel>(quote, QStringLiteral("lblChassis"))->text(),
              QStringLiteral("FF999"));
    EXPECT_EQ(Control<QLabel>(quote, QStringLiteral("lblColour"))->text(), QStringLiteral("Blue"));
    // The asterisks are the placeholder the labels show while no vehicle is chosen, as the
    // empty-list test checks for the chassis.
    EXPECT_NE(Control<QLabel>(quote, QStringLiteral("lblOwner"))->text(),
              QStringLiteral("********"));
    EXPECT_TRUE(quote->PartsEnabled());

    clickRow(Control<QComboBox>(quote, QStringLiteral("dblEmployee")), 1);
    EXPECT_EQ(Control<QComboBox>(quote, QStringLiteral("dblEmployee"))->currentText(),
              QStringLiteral("BB"));

    clickRow(Control<QComboBox>(quote, QStringLiteral("dbcRateClass")), 0);
    EXPECT_EQ(Control<QComboBox>(quote, QStringLiteral("dbcRateClass"))->currentText(),
              QStringLiteral("Standard"));
    EXPECT_TRUE(quote->RatesEnabled());

    ASSERT_TRUE(quote->SaveRecord());
    EXPECT_EQ(quoteField(id, QStringLiteral("VehicleID")).toInt(), 2);
    EXPECT_EQ(quoteField(id, QStringLiteral("EmployeeID")).toInt(), 2);
    EXPECT_EQ(quoteField(id, QStringLiteral("RateClass")).toString(), QStringLiteral("Standard"));
}

TEST_F(QuoteWindowInputTest, ArrowKeysAndEnterInTheOpenListChoose) {
    frmQuote* quote = openNewQuote();
    Control<QComboBox>(quote, QStringLiteral("dbcVehicle"))->setFocus();
    // F4 opens the list from the keyboard, so no mouse event takes part in the choice.
    QTest::keyClick(Control<QComboBox>(quote, QStringLiteral("dbcVehicle")), Qt::Key_F4);
    QAbstractItemView* list = Control<QComboBox>(quote, QStringLiteral("dbcVehicle"))->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    // The row is read after the keys rather than assumed; the chassis table below has entries for
    // rows 0 to 2 only.
    const int row = list->currentIndex().row();
    ASSERT_GE(row, 0);
    QTest::keyClick(list, Qt::Key_Enter);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }));

    EXPECT_EQ(Control<QComboBox>(quote, QStringLiteral("dbcVehicle"))->currentIndex(), row);
    const QString chassis[] = {QStringLiteral("JT123"), QStringLiteral("FF999"),
                               QStringLiteral("GONE1")};
    EXPECT_EQ(Control<QLabel>(quote, QStringLiteral("lblChassis"))->text(), chassis[row]);
    EXPECT_TRUE(quote->PartsEnabled());
}

TEST_F(QuoteWindowInputTest, AnEmptyListOpenedAndClosedStaysEmpty) {
    frmQuote* quote = openNewQuote();
    // Each list, opened and dismissed with Escape, must leave no row chosen and no text, so the
    // vehicle's labels and the part and rate commands stay as on a new quote.
    for (QComboBox* box : {Control<QComboBox>(quote, QStringLiteral("dbcVehicle")),
                           Control<QComboBox>(quote, QStringLiteral("dblEmployee")),
                           Control<QComboBox>(quote, QStringLiteral("dbcRateClass"))}) {
        QTest::mouseClick(box, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->view()->isVisible(); }));
        QTest::keyClick(box->view(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !box->view()->isVisible(); }));
        EXPECT_EQ(box->currentIndex(), -1) << box->objectName().toStdString();
        EXPECT_EQ(box->currentText(), QString()) << box->objectName().toStdString();
    }
    EXPECT_EQ(Control<QLabel>(quote, QStringLiteral("lblChassis"))->text(),
              QStringLiteral("********"));
    EXPECT_FALSE(quote->PartsEnabled());
    EXPECT_FALSE(quote->RatesEnabled());
}

// Typed into the grid, each value is refused with the message the dialogs give, and the line and
// the totals stay as they were.
TEST_F(QuoteWindowInputTest, TheGridRefusesWhatTheDialogsRefuse) {
    // Each expected message is answered OK in advance; pending() at zero afterwards shows that the
    // message was actually shown and consumed.
    ScriptedPrompter prompter;
    frmQuote* quote = openNewQuote();
    clickRow(Control<QComboBox>(quote, QStringLiteral("dbcVehicle")), 0);
    quote->AddPart(-1, QStringLiteral("Door"), 2, Currency::fromCents(10000), 0, 0, ItemType::Part,
                   PartAttrib::New, true);
    quote->AddLabour(QStringLiteral("Panel"), 10, Currency::fromCents(5500), ItemType::Labour, 1,
                     QStringLiteral("Repair"), true);
    ASSERT_EQ(quote->ViewLineCount(), 2);
    quote->UpdateTotals();
    const QString total = Control<QLineEdit>(quote, QStringLiteral("txtGrandTotal"))->text();
    // Raising the door's units from 2 to 3 at the end adds one $100.00 part and lifts this total
    // to $935.00.
    ASSERT_EQ(total, QStringLiteral("$825.00"));

    struct Case {
        int row;
        int column;
        const char* text;
        const char* field;
        QString message;
    };
    // Rows alternate: a click on a row already selected would start its own edit.
    const Case cases[] = {
        {0, 2, "-2", "Units", "'-2' is not a valid quantity: a quantity cannot be negative."},
        {1, 2, "-1.5", "Units", "'-1.5' is not a valid number of hours: hours cannot be negative."},
        {0, 4, "150", "Markup", "'150' is not a valid percentage."},
        {1, 3, "99999999999999", "AdjustedCharge", AmountTooLargeText()},
        {0, 5, "100.5", "Freight", "'100.5' is not a valid percentage."},
        {1, 2, "100000000000000", "Units", AmountTooLargeText()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The stored value is read from the database by the line's key, so the check covers what
        // was written and not only what the grid shows.
        const qint32 lineId = linesOf(quote)->value(c.row, QStringLiteral("QuoteDetailID")).toInt();
        const QVariant before = lineField(lineId, QString::fromLatin1(c.field));
        prompter.answer(MsgAnswer::OK);
        typeIntoCell(Control<QTableView>(quote, QStringLiteral("dbgQuoteDetails")), c.row, c.column,
                     QString::fromLatin1(c.text));
        ASSERT_EQ(prompter.pending(), 0);
        EXPECT_EQ(prompter.last().text, c.message);
        EXPECT_EQ(prompter.last().icon, MsgIcon::Warning);
        EXPECT_EQ(lineField(lineId, QString::fromLatin1(c.field)), before);
        EXPECT_EQ(Control<QLineEdit>(quote, QStringLiteral("txtGrandTotal"))->text(), total);
        // When a refusal leaves the cell's editor open with the focus, Escape closes it so the
        // next case's click selects a cell rather than landing in the open editor.
        if (QApplication::focusWidget() !=
            Control<QTableView>(quote, QStringLiteral("dbgQuoteDetails")))
            QTest::keyClick(focused(), Qt::Key_Escape);
    }

    // A value within the rules is written.
    typeIntoCell(Control<QTableView>(quote, QStringLiteral("dbgQuoteDetails")), 0, 2,
                 QStringLiteral("3"));
    // The grand total changes only for the accepted value, which shows that the refused cases left
    // the totals untouched.
    EXPECT_EQ(Control<QLineEdit>(quote, QStringLiteral("txtGrandTotal"))->text(),
              QStringLiteral("$935.00"));
}

// Lines written by the window's own commands (the dialogs' OK, later commands) pass the same
// checks: a quantity or a sum past the largest amount is refused, never wrapped.
TEST_F(QuoteWindowInputTest, AmountsPastTheLargestAreRefusedWhenALineIsAdded) {
    ScriptedPrompter prompter;
    frmQuote* quote = openNewQuote();
    clickRow(Control<QComboBox>(quote, QStringLiteral("dbcVehicle")), 0);

    prompter.answer(MsgAnswer::OK);
    // 1e15 units at $100.00 each comes to 1e17 dollars, past the largest amount, so no line is
    // written.
    quote->AddPart(-1, QStringLiteral("Bolt"), 1e15f, Currency::fromCents(10000), 0, 0,
                   ItemType::Part, PartAttrib::New, true);
    EXPECT_EQ(prompter.last().text, AmountTooLargeText());
    EXPECT_EQ(lineCount(), 0);

    // Each line fits; their sum does not.
    const Currency half = Currency::fromCents(50'000'000'000'000'000);
    quote->AddPart(-1, QStringLiteral("Gold"), 1, half, 0, 0, ItemType::Part, PartAttrib::New,
                   true);
    EXPECT_EQ(lineCount(), 1);
    prompter.answer(MsgAnswer::OK);
    quote->AddPart(-1, QStringLiteral("More gold"), 1, half, 0, 0, ItemType::Part, PartAttrib::New,
                   true);
    EXPECT_EQ(prompter.last().text, AmountTooLargeText());
    EXPECT_EQ(lineCount(), 1);
    quote->UpdateTotals();
    // The parts total still shows only the first line, so the refused second line added nothing to
    // the sum.
    EXPECT_EQ(Control<QLineEdit>(quote, QStringLiteral("txtJobPartsTotal"))->text(),
              QStringLiteral("$500,000,000,000,000.00"));

    prompter.answer(MsgAnswer::OK);
    // AddLabour refuses negative hours with the same message that the grid gives for row 1.
    quote->AddLabour(QStringLiteral("Panel"), -2, Currency::fromCents(5500), ItemType::Labour, 1,
                     QStringLiteral("Repair"), true);
    EXPECT_EQ(prompter.last().text,
              QStringLiteral("'-2' is not a valid number of hours: hours cannot be negative."));
    EXPECT_EQ(lineCount(), 1);
}

} // namespace
