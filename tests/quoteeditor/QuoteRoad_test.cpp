/*
 * Follows quotes through the editor from creation to reopening and checks the commands around
 * them, using the shared fixture's database, frame and error reporter. Tests create quotes through
 * the frame or insert rows directly, add lines with AddPart and AddLabour, then call UpdateTotals
 * or let edits and selection update the totals. They then read control text, stored fields and the
 * state of menus and toolbar buttons. Other tests cover empty lookup tables, the catalogue dialog,
 * line numbering and name length, row selection, commands run with no quote window, the
 * recent-quote list, Close All, section print fields and opening a list by status. Modal dialogs
 * are answered by handlers queued before the call that shows them.
 */
#include "ModalDialogHelper.h"
#include "QuoteEditorFixture.h"
#include "catalogue/frmPart.h"
#include "core/InternalError.h"
#include "core/QuoteCodes.h"
#include "quoteeditor/QuoteEditorHost.h"
#include "quoteeditor/frmFindQuote.h"
#include "ui/RecordsetModel.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <iterator>

namespace {

TEST_F(QuoteEditorTest, ANewQuoteIsQuotedWithTheInvoiceTextOnItsEstimateAndShowsZeroTotals) {
    // A new quote is stored at once with status 0, the default invoice notes and the clock's
    // current date. It opens in the Estimate view with no vehicle, so parts stay disabled.
    editor->NewQuote();
    frmQuote* quote = editor->ActiveQuote();
    ASSERT_NE(quote, nullptr);
    const qint32 id = quote->QuoteID();
    EXPECT_GT(id, 0);
    EXPECT_EQ(quoteField(id, QStringLiteral("Status")).toInt(), 0);
    EXPECT_EQ(quoteField(id, QStringLiteral("InvoiceNotes")).toString(),
              QStringLiteral("Payment within 14 days"));
    EXPECT_EQ(quoteField(id, QStringLiteral("Date")).toDateTime(), Clock::now());
    EXPECT_EQ(Control<QLabel>(quote, QStringLiteral("lblJobStatus"))->text(),
              QStringLiteral("Quoted"));
    EXPECT_EQ(quote->windowTitle(), QStringLiteral("Estimate View"));
    EXPECT_EQ(quote->View(), QuoteView::Estimate);
    EXPECT_EQ(Control<QLineEdit>(quote, QStringLiteral("txtGrandTotal"))->text(),
              QStringLiteral("$0.00"));
    EXPECT_EQ(Control<QLabel>(quote, QStringLiteral("lblOrganisation"))->text(),
              QStringLiteral("Smith Panels"));
    EXPECT_EQ(Control<QLabel>(quote, QStringLiteral("lblOwner"))->text(),
              QStringLiteral("********"));
    EXPECT_FALSE(quote->PartsEnabled());
    // Parts and Extras is offered whenever a quote window is active.
    EXPECT_TRUE(editor->MenuItem(QStringLiteral("mnuPartsQuoteEd"))->isEnabled());
    EXPECT_TRUE(editor->ToolbarButton(QStringLiteral("Save"))->isEnabled());
    EXPECT_TRUE(editor->MenuItem(QStringLiteral("mnuViewEstimateQuoteEd"))->isChecked());
    // No internal error is reported along the way.
    EXPECT_TRUE(reporter.reports().isEmpty());
}

// A new database: the empty lists and the Labour command say what is missing and where to add it.
TEST_F(QuoteEditorTest, EmptyListsAndLabourSayWhatAQuoteNeedsAndWhereToAddIt) {
    // Rate and Employee are emptied before the window opens, so the rate-class and employee combos
    // show guidance text while the vehicle combo shows none.
    db().Execute(QStringLiteral("DELETE FROM Rate"));
    db().Execute(QStringLiteral("DELETE FROM Employee"));
    editor->NewQuote();
    frmQuote* quote = editor->ActiveQuote();
    ASSERT_NE(quote, nullptr);
    EXPECT_EQ(Control<QComboBox>(quote, QStringLiteral("dbcRateClass"))->placeholderText(),
              QStringLiteral("No rate classes yet: add a class with its rates on the Rate tab of "
                             "Tools | Database Browser (F11)"));
    EXPECT_EQ(Control<QComboBox>(quote, QStringLiteral("dblEmployee"))->placeholderText(),
              QStringLiteral("No employees yet: add one on the Employee tab of Tools | Database "
                             "Browser (F11)"));
    EXPECT_EQ(Control<QComboBox>(quote, QStringLiteral("dbcVehicle"))->placeholderText(),
              QString());

    // Labour is disabled, and its toolbar button and menu item both carry a tooltip naming what is
    // missing and the tabs where it is added.
    QAction* labour = editor->ToolbarButton(QStringLiteral("Labour"));
    EXPECT_FALSE(labour->isEnabled());
    for (const QString& tip :
         {labour->toolTip(), editor->MenuItem(QStringLiteral("mnuRatesQuoteEd"))->toolTip()}) {
        EXPECT_TRUE(tip.startsWith(QStringLiteral("Labour items need the quote's rate class, and "
                                                  "a quote needs an employee")))
            << tip.toStdString();
        EXPECT_TRUE(tip.contains(QStringLiteral("Rate tab"))) << tip.toStdString();
        EXPECT_TRUE(tip.contains(QStringLiteral("Employee tab"))) << tip.toStdString();
    }

    // Once there is a rate class to choose, the list says nothing more.
    db().Execute(QStringLiteral("INSERT INTO Rate (Class, SubClass, Rate, Type, RateTypeID) "
                                "VALUES ('Standard', 'Panel', 55, 2, 1)"));
    // RefreshLists rereads the lists from the database. After that the rate-class combo has a
    // value and shows no placeholder.
    quote->RefreshLists();
    EXPECT_EQ(Control<QComboBox>(quote, QStringLiteral("dbcRateClass"))->placeholderText(),
              QString());
}

// Create, choose vehicle, employee and rate class, add lines, switch view, edit, save, close and
// reopen from the recent list and from File | Open.
TEST_F(QuoteEditorTest, TheRoadOfOneQuote) {
    // The labels, insurance text and title below are all filled from vehicle 1 and its owner's
    // record.
    frmQuote* quote = newQuoteWithVehicle();
    ASSERT_NE(quote, nullptr);
    const qint32 id = quote->QuoteID();
    EXPECT_EQ(Control<QLabel>(quote, QStringLiteral("lblChassis"))->text(),
              QStringLiteral("JT123"));
    EXPECT_EQ(Control<QLabel>(quote, QStringLiteral("lblBody"))->text(), QStringLiteral("Sedan"));
    EXPECT_EQ(Control<QLabel>(quote, QStringLiteral("lblColour"))->text(), QStringLiteral("Red"));
    EXPECT_EQ(Control<QPlainTextEdit>(quote, QStringLiteral("txtInsurance"))->toPlainText(),
              QStringLiteral("Policy 55 with Insure Co"));
    EXPECT_EQ(Control<QLabel>(quote, QStringLiteral("lblOwner"))->text(),
              QStringLiteral("Ms Jane Citizen"));
    EXPECT_EQ(Control<QLabel>(quote, QStringLiteral("lblAddress"))->text(),
              QStringLiteral("1 High St, Perth 6000"));
    EXPECT_EQ(Control<QLabel>(quote, QStringLiteral("lblPhoneNumber"))->text(),
              QStringLiteral("(Phone) 9312 3456"));
    EXPECT_EQ(Control<QLabel>(quote, QStringLiteral("lblFaxNumber"))->text(),
              QStringLiteral("(Alt. phone) 0412 345 678"));
    EXPECT_EQ(quote->windowTitle(),
              QStringLiteral("ABC123 - Toyota Corolla 2015 Sedan - Estimate View"));
    EXPECT_EQ(quoteField(id, QStringLiteral("RateClass")).toString(), QStringLiteral("Standard"));
    EXPECT_TRUE(editor->MenuItem(QStringLiteral("mnuPartsQuoteEd"))->isEnabled());
    EXPECT_TRUE(editor->MenuItem(QStringLiteral("mnuRatesQuoteEd"))->isEnabled());

    // Part: 2 × $100.00 with a 0.25 markup and the New attribute. Labour: 1.5 h × $55.00 = $82.50.
    quote->AddPart(-1, QStringLiteral("Bonnet"), 2, Currency::fromCents(10000), 0.25f, 0.05f,
                   ItemType::Part, PartAttrib::New, true);
    quote->AddLabour(QStringLiteral("Panel beating"), 1.5f, Currency::fromCents(5500),
                     ItemType::Labour, 1, QStringLiteral("Repair"), true);
    quote->UpdateTotals();
    // 260.00 part (markup 200 x 25 % = 50) + 82.50 labour = 342.50; GST 34.25.
    EXPECT_EQ(Control<QLineEdit>(quote, QStringLiteral("txtJobPartsTotal"))->text(),
              QStringLiteral("$260.00"));
    EXPECT_EQ(Control<QLineEdit>(quote, QStringLiteral("txtJobsLabourTotal"))->text(),
              QStringLiteral("$82.50"));
    EXPECT_EQ(Control<QLineEdit>(quote, QStringLiteral("txtMarkupTotal"))->text(),
              QStringLiteral("$50.00"));
    EXPECT_EQ(Control<QLineEdit>(quote, QStringLiteral("txtRawSubTotal"))->text(),
              QStringLiteral("$292.50"));
    EXPECT_EQ(Control<QLineEdit>(quote, QStringLiteral("txtGST"))->text(),
              QStringLiteral("$34.25"));
    // Grand total = $342.50 + $34.25 GST = $376.75.
    EXPECT_EQ(Control<QLineEdit>(quote, QStringLiteral("txtGrandTotal"))->text(),
              QStringLiteral("$376.75"));
    EXPECT_EQ(Control<QGroupBox>(quote, QStringLiteral("frmViewTotals"))->title(),
              QStringLiteral("Estimate Totals"));
    EXPECT_EQ(quote->ViewLineCount(), 2);

    // An adjustment lowers the job sum; the view shows only its own lines.
    editor->ViewCommand(QuoteView::Adjustment, QStringLiteral("mnuViewAdjustmentQuoteEd_Click"));
    EXPECT_EQ(quote->ViewLineCount(), 0);
    quote->AddPart(-1, QStringLiteral("Goodwill"), 1, Currency::fromCents(4250), 0, 0,
                   ItemType::Extra, 0, true);
    quote->UpdateTotals();
    EXPECT_EQ(quote->windowTitle(),
              QStringLiteral("ABC123 - Toyota Corolla 2015 Sedan - Adjustment View"));
    EXPECT_EQ(Control<QGroupBox>(quote, QStringLiteral("frmViewTotals"))->title(),
              QStringLiteral("Adjustment Totals"));
    EXPECT_EQ(Control<QLineEdit>(quote, QStringLiteral("txtViewTotal"))->text(),
              QStringLiteral("$42.50"));
    EXPECT_EQ(Control<QLineEdit>(quote, QStringLiteral("txtGrandTotal"))->text(),
              QStringLiteral("$330.00"));
    // Only the menu item of the view in use is checked.
    EXPECT_TRUE(editor->MenuItem(QStringLiteral("mnuViewAdjustmentQuoteEd"))->isChecked());
    EXPECT_FALSE(editor->MenuItem(QStringLiteral("mnuViewEstimateQuoteEd"))->isChecked());

    // Edited in place: the hours of the labour line.
    editor->ViewCommand(QuoteView::Estimate, QStringLiteral("mnuViewEstimateQuoteEd_Click"));
    // Back in Estimate, row 1 is the labour line. Setting column 2 to 2 hours changes the labour
    // total to 2 × $55.00 = $110.00 with no call to UpdateTotals.
    RecordsetModel* lines = linesOf(quote);
    ASSERT_TRUE(lines->setData(lines->index(1, 2), QStringLiteral("2")));
    EXPECT_EQ(Control<QLineEdit>(quote, QStringLiteral("txtJobsLabourTotal"))->text(),
              QStringLiteral("$110.00"));

    Control<QLineEdit>(quote, QStringLiteral("txtClaimNo"))->setText(QStringLiteral("CL-77"));
    // The save stores the claim number, an excess of 10000 cents, employee 1 and vehicle 1, then
    // shows the excess box in currency form.
    Control<QLineEdit>(quote, QStringLiteral("txtExcess"))->setText(QStringLiteral("100"));
    editor->imgSaveAddQuote_MouseUp();
    EXPECT_EQ(quoteField(id, QStringLiteral("ClaimNo")).toString(), QStringLiteral("CL-77"));
    EXPECT_EQ(quoteField(id, QStringLiteral("Excess")).value<Currency>(),
              Currency::fromCents(10000));
    EXPECT_EQ(quoteField(id, QStringLiteral("EmployeeID")).toInt(), 1);
    EXPECT_EQ(quoteField(id, QStringLiteral("VehicleID")).toInt(), 1);
    EXPECT_EQ(Control<QLineEdit>(quote, QStringLiteral("txtExcess"))->text(),
              QStringLiteral("$100.00"));
    EXPECT_EQ(editor->StatusText(), QStringLiteral("Ready"));

    // Closing puts the quote first in the recent list and disables Save, since no window is left.
    // The quote then appears as the first File menu entry with its &1 accelerator.
    editor->mnuCloseQuoteEd_Click();
    QApplication::processEvents();
    EXPECT_EQ(editor->ActiveQuote(), nullptr);
    EXPECT_EQ(editor->RecentQuoteIDs().value(0), id);
    EXPECT_FALSE(editor->ToolbarButton(QStringLiteral("Save"))->isEnabled());
    EXPECT_TRUE(editor->MenuItem(QStringLiteral("mnuFileArray0"))->isVisible());
    EXPECT_EQ(editor->MenuItem(QStringLiteral("mnuFileArray0"))->text(),
              QStringLiteral("&1 QuoteID  ") + QString::number(id));

    // Reopening from slot 0 restores the stored fields and combo choices. The grand total now
    // includes the $110.00 labour and the $100 excess.
    editor->OpenRecentQuote(0);
    quote = editor->ActiveQuote();
    ASSERT_NE(quote, nullptr);
    EXPECT_EQ(quote->QuoteID(), id);
    EXPECT_EQ(Control<QLineEdit>(quote, QStringLiteral("txtClaimNo"))->text(),
              QStringLiteral("CL-77"));
    EXPECT_EQ(quote->VehicleText(), QStringLiteral("ABC123 - Toyota Corolla 2015 Sedan"));
    EXPECT_EQ(Control<QComboBox>(quote, QStringLiteral("dblEmployee"))->currentText(),
              QStringLiteral("AA"));
    EXPECT_EQ(Control<QComboBox>(quote, QStringLiteral("dbcRateClass"))->currentText(),
              QStringLiteral("Standard"));
    // 260 + 110 - 42.50 = 327.50; GST 32.75; less excess 100.
    EXPECT_EQ(Control<QLineEdit>(quote, QStringLiteral("txtGrandTotal"))->text(),
              QStringLiteral("$260.25"));
    editor->mnuCloseQuoteEd_Click();
    QApplication::processEvents();

    // File | Open shows frmFindQuote filled with this quote's number, the owner's surname and the
    // plate. cmdOpen_Click inside the handler opens the quote.
    ModalDialogHelper::onNextShown<frmFindQuote>([id](frmFindQuote* finder) {
        EXPECT_EQ(finder->windowTitle(), QStringLiteral("Open"));
        EXPECT_EQ(finder->txtQuoteID->text(), QString::number(id));
        EXPECT_EQ(finder->txtLastName->text(), QStringLiteral("Citizen"));
        EXPECT_EQ(finder->txtPlate->text(), QStringLiteral("ABC123"));
        EXPECT_EQ(finder->lblInfoText->text(), QStringLiteral("Date and time of creation:"));
        finder->cmdOpen_Click();
    });
    editor->OpenQuote();
    quote = editor->ActiveQuote();
    ASSERT_NE(quote, nullptr);
    EXPECT_EQ(quote->QuoteID(), id);
    EXPECT_EQ(Control<QLineEdit>(quote, QStringLiteral("txtGrandTotal"))->text(),
              QStringLiteral("$260.25"));
    // Nothing along the whole road is reported as an internal error.
    EXPECT_TRUE(reporter.reports().isEmpty());
}

TEST_F(QuoteEditorTest, TheCatalogueDialogSeriesEndsWhenTheDialogIsClosed) {
    frmQuote* quote = newQuoteWithVehicle();
    ASSERT_NE(quote, nullptr);
    // Rejecting the catalogue dialog ends the Parts command with no line added and the totals
    // still at zero.
    ModalDialogHelper::onNextShown<frmPart>([](frmPart* part) { part->reject(); });
    editor->mnuPartsQuoteEd_Click();
    EXPECT_EQ(quote->ViewLineCount(), 0);
    EXPECT_EQ(Control<QLineEdit>(quote, QStringLiteral("txtGrandTotal"))->text(),
              QStringLiteral("$0.00"));
}

TEST_F(QuoteEditorTest, AnEmptyViewShowsZeroTotalsAfterItsLastLineGoes) {
    frmQuote* quote = newQuoteWithVehicle();
    // One $50.00 part gives $55.00 with GST. The line is then deleted straight from the table and
    // RefreshDataSources rereads it, so the totals fall to $0.00 rather than keeping the old sums.
    quote->AddPart(-1, QStringLiteral("Mirror"), 1, Currency::fromCents(5000), 0, 0, ItemType::Part,
                   0, true);
    quote->UpdateTotals();
    EXPECT_EQ(Control<QLineEdit>(quote, QStringLiteral("txtGrandTotal"))->text(),
              QStringLiteral("$55.00"));
    db().Execute(QStringLiteral("DELETE FROM QuoteDetail"));
    quote->RefreshDataSources();
    quote->UpdateTotals();
    EXPECT_EQ(Control<QLineEdit>(quote, QStringLiteral("txtGrandTotal"))->text(),
              QStringLiteral("$0.00"));
    EXPECT_EQ(Control<QLineEdit>(quote, QStringLiteral("txtJobPartsTotal"))->text(),
              QStringLiteral("$0.00"));
}

TEST_F(QuoteEditorTest, NewLinesAreNumberedAfterTheHighestAndLongNamesAreCut) {
    frmQuote* quote = newQuoteWithVehicle();
    quote->AddPart(-1, QStringLiteral("First"), 1, Currency::fromCents(100), 0, 0, 0, 0, true);
    insertLine(quote->QuoteID(), ItemType::Part, QuoteView::Sublet, 100, 1);
    const QString longName(300, QLatin1Char('n'));
    quote->AddPart(12, longName, 1, Currency::fromCents(100), 0, 0, 0, 0, true);
    Recordset rs = db().OpenRecordset(QStringLiteral("SELECT QuoteDetailID, Name, ItemID FROM "
                                                     "QuoteDetail ORDER BY QuoteDetailID"),
                                      RecordsetType::Snapshot);
    QList<int> ids;
    QString last;
    while (!rs.IsEOF()) {
        ids.append(rs.Fields(0).Value().toInt());
        last = rs.Fields(1).Value().toString();
        rs.MoveNext();
    }
    EXPECT_EQ(ids, (QList<int>{1, 2, 3}));
    EXPECT_EQ(last, QString(254, QLatin1Char('n')));
    // Cutting the name is not reported as an internal error.
    EXPECT_TRUE(reporter.reports().isEmpty());
}

TEST_F(QuoteEditorTest, SelectAllAndDeselectAllCountRowsAndSwitchTheViewTotals) {
    frmQuote* quote = newQuoteWithVehicle();
    // Five parts of $10.00 to $50.00 make a $150.00 parts total. Rows 0 and 1 are selected, so the
    // view box shows only their $30.00 and the group title names the selection.
    for (int i = 0; i < 5; ++i)
        quote->AddPart(-1, QStringLiteral("Part %1").arg(i), 1, Currency::fromCents(1000 * (i + 1)),
                       0, 0, 0, 0, true);
    QTableView* grid = Control<QTableView>(quote, QStringLiteral("dbgQuoteDetails"));
    grid->selectionModel()->select(linesOf(quote)->index(0, 1),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid->selectionModel()->select(linesOf(quote)->index(1, 1),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    quote->UpdateTotals();
    EXPECT_EQ(Control<QGroupBox>(quote, QStringLiteral("frmViewTotals"))->title(),
              QStringLiteral("Totals for Selected Estimate Items"));
    EXPECT_EQ(Control<QLineEdit>(quote, QStringLiteral("txtViewTotal"))->text(),
              QStringLiteral("$30.00"));
    EXPECT_EQ(Control<QLineEdit>(quote, QStringLiteral("txtJobPartsTotal"))->text(),
              QStringLiteral("$150.00"));

    // Three OK answers cover the messages of Select All and of the two Deselect All calls.
    ScriptedPrompter prompter;
    prompter.answer(MsgAnswer::OK).answer(MsgAnswer::OK).answer(MsgAnswer::OK);
    // Select All counts 3 newly selected rows out of the 5 now selected, since 2 were selected
    // already. The view box then shows the full $150.00, Select All turns off and Deselect All
    // stays on.
    editor->mnuSelectAllQuoteEd_Click();
    EXPECT_EQ(prompter.last().text,
              QStringLiteral("3 record(s) selected (total records currently selected = 5)."));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("Orlenta Tavrin"));
    EXPECT_EQ(prompter.last().icon, MsgIcon::Information);
    EXPECT_EQ(Control<QLineEdit>(quote, QStringLiteral("txtViewTotal"))->text(),
              QStringLiteral("$150.00"));
    EXPECT_FALSE(editor->MenuItem(QStringLiteral("mnuSelectAllQuoteEd"))->isEnabled());
    EXPECT_TRUE(editor->MenuItem(QStringLiteral("mnuDeselectAllQuoteEd"))->isEnabled());

    // The first Deselect All clears 5 rows and the second finds 0. The title then returns to the
    // plain view totals.
    editor->DeselectAll(false);
    EXPECT_EQ(prompter.last().text, QStringLiteral("5 record(s) deselected."));
    editor->DeselectAll(false);
    EXPECT_EQ(prompter.last().text, QStringLiteral("0 record(s) deselected."));
    EXPECT_EQ(Control<QGroupBox>(quote, QStringLiteral("frmViewTotals"))->title(),
              QStringLiteral("Estimate Totals"));
}

// A command that needs a quote window and runs without one (a stale menu, a key) reports it
// under its own procedure name.
TEST_F(QuoteEditorTest, AttachedCommandsWithoutAQuoteWindowReportTheirProcedureNames) {
    // ran counts handler calls and must stay 0. With no quote window, each command reports
    // NO_ACTIVE_QUOTE under the procedure paired with its menu name and does not run its handler.
    int ran = 0;
    const std::pair<const char*, const char*> commands[] = {
        {"mnuPrintQuoteEd", "PrintQuote"},
        {"mnuPrintPreviewQuoteEd", "PrintQuote"},
        {"mnuResetJobStatusQuoteEd", "mnuResetJobStatusToEstimatedQuoteEd_Click"},
        {"mnuDeleteQuoteEd", "mnuDeleteQuote_Click"},
        {"mnuMakeEstimate", "ModifyItemType"},
        {"mnuMakeSupplementary", "ModifyItemType"},
        {"mnuEmailQuoteEd", "EmailQuote"},
        {"mnuLinkObjectsQuoteEd", "mnuPhotosQuoteEd_Click"},
        {"mnuJobCardQuoteEd", "mnuJobCardQuoteEd_Click"},
        {"mnuInvoiceQuoteEd", "mnuInvoiceQuoteEd_Click"},
        {"mnuDeleteItem", "mnuDeleteItem_Click"}};
    for (const auto& [name, procedure] : commands) {
        editor->SetCommandHandler(QString::fromLatin1(name), [&ran] { ++ran; });
        QAction* item = editor->MenuItem(QString::fromLatin1(name));
        // Each item is enabled by hand so that trigger reaches the command even with no window
        // open.
        item->setEnabled(true);
        item->trigger();
        ASSERT_FALSE(reporter.reports().isEmpty()) << name;
        EXPECT_EQ(reporter.reports().last().handlerOrProcedure, QString::fromLatin1(procedure))
            << name;
        EXPECT_EQ(reporter.reports().last().code, InternalError::NO_ACTIVE_QUOTE) << name;
    }
    EXPECT_EQ(ran, 0);
    // Exactly one report per command, eleven in all.
    EXPECT_EQ(reporter.reports().size(), qsizetype(std::size(commands)));
}

TEST_F(QuoteEditorTest, CommandsWithoutAQuoteWindowReportIt) {
    // With no window, each of these four commands gives one NO_ACTIVE_QUOTE report, and each
    // report is named after the command's handler.
    editor->mnuSelectAllQuoteEd_Click();
    editor->mnuPartsQuoteEd_Click();
    editor->imgSaveAddQuote_MouseUp();
    editor->ViewCommand(QuoteView::Sublet, QStringLiteral("mnuViewSubsidiaryQuoteEd_Click"));
    ASSERT_EQ(reporter.reports().size(), 4);
    EXPECT_EQ(reporter.reports()[0].handlerOrProcedure,
              QStringLiteral("mnuSelectAllQuoteEd_Click"));
    EXPECT_EQ(reporter.reports()[3].handlerOrProcedure,
              QStringLiteral("mnuViewSubsidiaryQuoteEd_Click"));
    EXPECT_EQ(internalReports(InternalError::NO_ACTIVE_QUOTE), 4);
    // Close and Close All do nothing.
    editor->mnuCloseQuoteEd_Click();
    // Close All returns true when there is nothing to close.
    EXPECT_TRUE(editor->mnuCloseAllQuoteEd_Click());
    EXPECT_EQ(reporter.reports().size(), 4);

    // RefreshMenus disables the window commands listed but leaves New on. Purge turns on once it
    // has a handler.
    editor->RefreshMenus();
    for (const char* name : {"mnuCloseQuoteEd", "mnuSaveQuoteEd", "mnuPropertiesQuoteEd",
                             "mnuPrintQuoteEd", "mnuViewEstimateQuoteEd", "mnuCascadeQuoteEd"})
        EXPECT_FALSE(editor->MenuItem(QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_TRUE(editor->MenuItem(QStringLiteral("mnuNewQuoteEd"))->isEnabled());
    editor->SetCommandHandler(QStringLiteral("mnuPurgeQuoteEd"), [] {});
    EXPECT_TRUE(editor->MenuItem(QStringLiteral("mnuPurgeQuoteEd"))->isEnabled());
}

TEST_F(QuoteEditorTest, TheRecentListKeepsFourMostRecentFirstAndDropsDeletedQuotes) {
    // Five Quoted quotes. Opening and closing 0, 1, 2, 1 gives [1, 2, 0]: the reopened quote is
    // not duplicated, and the unused fourth slot is 0.
    QList<qint32> ids;
    for (int i = 0; i < 5; ++i)
        ids.append(insertQuote(0, 0));
    for (qint32 id : {ids[0], ids[1], ids[2], ids[1]}) {
        editor->EditQuote(id);
        editor->mnuCloseQuoteEd_Click();
        QApplication::processEvents();
    }
    EXPECT_EQ(editor->RecentQuoteIDs(), (QList<qint32>{ids[1], ids[2], ids[0], 0}));
    // After ids[2] is deleted, BuildQuoteList drops it and moves the later entries up, so the
    // third File entry is hidden.
    db().Execute(QStringLiteral("DELETE FROM Quote WHERE QuoteID = ?"), {ids[2]});
    editor->BuildQuoteList();
    EXPECT_EQ(editor->RecentQuoteIDs(), (QList<qint32>{ids[1], ids[0], 0, 0}));
    EXPECT_FALSE(editor->MenuItem(QStringLiteral("mnuFileArray2"))->isVisible());
}

TEST_F(QuoteEditorTest, ClosingAllWindowsStopsAtOneThatRefuses) {
    const qint32 a = insertQuote(0, 0);
    const qint32 b = insertQuote(0, 0);
    // Both windows are open with b active. b's invalid required date makes Close All stop at its
    // refusal, and both windows are kept.
    editor->EditQuote(a);
    editor->EditQuote(b);
    ASSERT_EQ(editor->QuoteWindows().size(), 2);
    frmQuote* bad = editor->ActiveQuote();
    Control<QLineEdit>(bad, QStringLiteral("txtDateRequired"))->setText(QStringLiteral("soon"));
    ScriptedPrompter prompter;
    prompter.answer(MsgAnswer::OK);
    EXPECT_FALSE(editor->mnuCloseAllQuoteEd_Click());
    EXPECT_EQ(editor->QuoteWindows().size(), 2);
    EXPECT_EQ(prompter.last().caption, QStringLiteral("Tavrin"));
    EXPECT_TRUE(prompter.last().text.contains(QStringLiteral("is not a valid date")));
    EXPECT_TRUE(Control<QLineEdit>(bad, QStringLiteral("txtDateRequired"))->text().isEmpty());
    // The refusal cleared the bad date, so the second Close All closes both windows. a comes first
    // in the most-recent-first list, so it was closed after b.
    EXPECT_TRUE(editor->mnuCloseAllQuoteEd_Click());
    QApplication::processEvents();
    EXPECT_TRUE(editor->QuoteWindows().isEmpty());
    EXPECT_EQ(editor->RecentQuoteIDs().mid(0, 2), (QList<qint32>{a, b}));
}

} // namespace

namespace {

TEST_F(QuoteEditorTest, SectionNumbersFollowTheLineKindAndTheRateType) {
    frmQuote* quote = newQuoteWithVehicle();
    // Four lines: a second-hand part, an extra, labour with rate type 3, and labour with rate type
    // 9. Section fields give 3, 5 and 8 for the first three. The last gets -1 with empty text and
    // one RATETYPEID_NOT_FOUND report.
    quote->AddPart(-1, QStringLiteral("Second hand door"), 1, Currency::fromCents(100), 0, 0,
                   ItemType::Part, PartAttrib::SecondHand, true);
    quote->AddPart(-1, QStringLiteral("Rags"), 1, Currency::fromCents(100), 0, 0, ItemType::Extra,
                   0, true);
    quote->AddLabour(QStringLiteral("Paint"), 1, Currency::fromCents(6000), ItemType::Labour, 3,
                     QStringLiteral("Refinishing"), true);
    quote->AddLabour(QStringLiteral("Lost rate"), 1, Currency::fromCents(6000), ItemType::Labour, 9,
                     QString(), true);
    editor->AssignSectionPrintFields();
    Recordset rs = db().OpenRecordset(QStringLiteral("SELECT SectionPrintNumber, SectionPrintText "
                                                     "FROM QuoteDetail ORDER BY QuoteDetailID"),
                                      RecordsetType::Snapshot);
    QStringList sections;
    while (!rs.IsEOF()) {
        sections.append(rs.Fields(0).Value().toString() + QLatin1Char(' ') +
                        rs.Fields(1).Value().toString());
        rs.MoveNext();
    }
    EXPECT_EQ(sections,
              (QStringList{"3 Second hand Parts", "5 Miscellaneous", "8 Refinishing", "-1 "}));
    EXPECT_EQ(internalReports(InternalError::RATETYPEID_NOT_FOUND), 1);
}

} // namespace

namespace {

TEST_F(QuoteEditorTest, AListByStatusOpensTheChosenQuoteInTheEditor) {
    // One Quoted and one Authorised quote. Listing Authorised jobs shows only the second quote's
    // number, and cmdOpen_Click opens it in the frame that editors.Current() returns.
    insertQuote(JobStatus::Quoted, 0);
    const qint32 authorised = insertQuote(JobStatus::Authorised, 1);
    ModalDialogHelper::onNextShown<frmFindQuote>([authorised](frmFindQuote* finder) {
        EXPECT_EQ(finder->windowTitle(), QStringLiteral("Current (Authorised) Jobs"));
        EXPECT_EQ(finder->txtQuoteID->text(), QString::number(authorised));
        EXPECT_TRUE(finder->lblInfoText->text().isEmpty());
        finder->cmdOpen_Click();
    });
    editors.ViewQuoteList(JobStatus::Authorised);
    QPointer<mdiQuoteEd> opened = editors.Current();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(app.QuoteEdActive);
    ASSERT_NE(opened->ActiveQuote(), nullptr);
    EXPECT_EQ(opened->ActiveQuote()->QuoteID(), authorised);
    EXPECT_EQ(Control<QLabel>(opened->ActiveQuote(), QStringLiteral("lblJobStatus"))->text(),
              QStringLiteral("Authorised"));
    EXPECT_TRUE(opened->MenuItem(QStringLiteral("mnuViewEstimateQuoteEd"))->isEnabled());
    // The opened frame is deleted with IsShuttingDown set, as in the revision tests.
    app.IsShuttingDown = true;
    delete opened.data();
}

} // namespace

namespace {

TEST_F(QuoteEditorTest, ChoosingAVehicleOrSelectingRowsUpdatesCommandsAndTotalsAtOnce) {
    editor->NewQuote();
    frmQuote* quote = editor->ActiveQuote();
    // Setting the combo index and calling dbcVehicle_Click chooses a vehicle. Parts turns on in
    // both the menu and the toolbar, while Rates stays off.
    Control<QComboBox>(quote, QStringLiteral("dbcVehicle"))->setCurrentIndex(1);
    quote->dbcVehicle_Click();
    EXPECT_TRUE(editor->MenuItem(QStringLiteral("mnuPartsQuoteEd"))->isEnabled());
    EXPECT_TRUE(editor->ToolbarButton(QStringLiteral("Parts"))->isEnabled());
    EXPECT_FALSE(editor->MenuItem(QStringLiteral("mnuRatesQuoteEd"))->isEnabled());
    for (int i = 1; i <= 3; ++i)
        quote->AddPart(-1, QStringLiteral("Part"), 1, Currency::fromCents(1000 * i), 0, 0, 0, 0,
                       true);
    // Selecting row 2 alone, the $30.00 line, updates the view total and enables Deselect All with
    // no call to UpdateTotals.
    Control<QTableView>(quote, QStringLiteral("dbgQuoteDetails"))
        ->selectionModel()
        ->select(linesOf(quote)->index(2, 1),
                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(Control<QLineEdit>(quote, QStringLiteral("txtViewTotal"))->text(),
              QStringLiteral("$30.00"));
    EXPECT_TRUE(editor->MenuItem(QStringLiteral("mnuDeselectAllQuoteEd"))->isEnabled());
}

} // namespace
