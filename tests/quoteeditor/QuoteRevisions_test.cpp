/*
 * Drives the quote editor through its frame, quote windows and dialogs against the test database
 * the shared fixture sets up. Each test edits a window with AddPart, the frame's menu handlers or
 * real key events. Modal prompts are answered in advance by a ModalDialogHelper handler or a
 * ScriptedPrompter, and the test then reads stored Quote fields, control text and the
 * internal-error reports. The tests cover revision prompts on authorised and invoiced quotes, the
 * properties dialog, refused currency and date input, corrupt stored codes, missing quotes, the
 * find dialog, editing a line and closing the frame. Any prompt answer must be queued before the
 * call that shows the prompt.
 */
#include "ModalDialogHelper.h"
#include "QuoteEditorFixture.h"
#include "core/InternalError.h"
#include "core/QuoteCodes.h"
#include "quoteeditor/frmFindQuote.h"
#include "quoteeditor/frmQuoteProperties.h"
#include "shell/frmGenSetting.h"
#include "ui/RecordsetModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// Adds a new line of quantity 1 at $10.00 (1000 cents) as a Part to the window's current view. On
// an authorised or invoiced quote this call is what shows the revision prompt, so an answer must
// be queued before it.
void addLine(frmQuote* quote, const QString& name) {
    quote->AddPart(-1, name, 1, Currency::fromCents(1000), 0, 0, ItemType::Part, 0, true);
}

// Answers the next revision prompt with the button of that caption, keeping its text.
void answerRevisionPrompt(const QString& button, QString* text) {
    // The handler is registered for the next frmGenSetting shown, so it must be set up before the
    // add that raises the prompt. It copies lblInfoMessage into *text, which must outlive that
    // add.
    ModalDialogHelper::onNextShown<frmGenSetting>([button, text](frmGenSetting* prompt) {
        *text = prompt->findChild<QLabel*>(QStringLiteral("lblInfoMessage"))->text();
        QuoteEditorTest::clickButtonOf(prompt, button);
    });
}

// A vehicle chosen before the first line is added is still the quote's vehicle when it is saved.
TEST_F(QuoteEditorTest, AddingALineKeepsTheChosenVehicleForTheSave) {
    // Vehicle 1 is chosen on a new window and its combo index is kept, to show that adding the
    // first line does not reset the choice.
    frmQuote* quote = newQuoteWithVehicle(1);
    ASSERT_NE(quote, nullptr);
    const QVariant chosen = Control<QComboBox>(quote, QStringLiteral("dbcVehicle"))->currentIndex();
    addLine(quote, QStringLiteral("Door"));
    EXPECT_EQ(Control<QComboBox>(quote, QStringLiteral("dbcVehicle"))->currentIndex(),
              chosen.toInt());
    // SaveRecord must succeed and store a non-null VehicleID, taken from the combo that the add
    // left alone.
    ASSERT_TRUE(quote->SaveRecord());
    EXPECT_FALSE(quoteField(quote->QuoteID(), QStringLiteral("VehicleID")).isNull());
}

TEST_F(QuoteEditorTest, AQuotedQuoteNeverAsksToRaiseItsRevision) {
    // Quoted at revision 0 with no prompt answer queued, so the add must not show a prompt and the
    // revision stays 0. The check against Clock::now() holds only while the fixture's clock has
    // not moved since the add.
    const qint32 id = insertQuote(JobStatus::Quoted, 0);
    editor->EditQuote(id);
    addLine(editor->ActiveQuote(), QStringLiteral("Door"));
    EXPECT_EQ(quoteField(id, QStringLiteral("Revision")).toInt(), 0);
    EXPECT_EQ(quoteField(id, QStringLiteral("LastModifiedDate")).toDateTime(), Clock::now());
}

TEST_F(QuoteEditorTest, AnAuthorisedQuoteAsksOnceAndYesRaisesTheRevision) {
    // Authorised at revision 2. The Yes answer is queued before the first add, which shows the
    // prompt.
    const qint32 id = insertQuote(JobStatus::Authorised, 2);
    editor->EditQuote(id);
    frmQuote* quote = editor->ActiveQuote();
    QString text;
    answerRevisionPrompt(QStringLiteral("&Yes"), &text);
    addLine(quote, QStringLiteral("Door"));
    // The message names the quote number and the step from the stored value to one more, here '2'
    // to '3', with CRLF pairs between its paragraphs.
    EXPECT_EQ(text, QStringLiteral("The job status of quote number ") + QString::number(id) +
                        QStringLiteral(" is AUTHORISED.\r\n\r\nAny modification to this quote "
                                       "requires incrementing its revision number.\r\n\r\n"
                                       "Increment the quote revision number from its current "
                                       "value of '2' to '3' now?"));
    // Yes writes 3 both to the Quote record and to the window's txtQuoteRevision box.
    EXPECT_EQ(quoteField(id, QStringLiteral("Revision")).toInt(), 3);
    EXPECT_EQ(Control<QLineEdit>(quote, QStringLiteral("txtQuoteRevision"))->text(),
              QStringLiteral("3"));
    // The second add has no answer queued and leaves the revision at 3, so one raise covers the
    // window's later edits, and both lines land in the view.
    addLine(quote, QStringLiteral("Wing"));
    EXPECT_EQ(quoteField(id, QStringLiteral("Revision")).toInt(), 3);
    EXPECT_EQ(quote->ViewLineCount(), 2);
}

TEST_F(QuoteEditorTest, NoKeepsTheRevisionAndStopsAskingUntilTheEditorIsReopened) {
    // Invoiced at revision 2 gives the same prompt, with INVOICED in its text.
    const qint32 id = insertQuote(JobStatus::Invoiced, 2);
    editor->EditQuote(id);
    QString text;
    answerRevisionPrompt(QStringLiteral("&No"), &text);
    addLine(editor->ActiveQuote(), QStringLiteral("Door"));
    EXPECT_TRUE(text.contains(QStringLiteral(" is INVOICED.")));
    // After No, the second add asks nothing and the stored revision stays 2.
    addLine(editor->ActiveQuote(), QStringLiteral("Wing"));
    EXPECT_EQ(quoteField(id, QStringLiteral("Revision")).toInt(), 2);

    // A new run of the frame asks again.
    app.IsShuttingDown = true;
    // The frame is deleted while IsShuttingDown is set, and the flag is cleared before a new frame
    // is built. MDIForm_Load must succeed before EditQuote is used on the new frame.
    delete editor.data();
    app.IsShuttingDown = false;
    editor = new mdiQuoteEd(app);
    ASSERT_TRUE(editor->MDIForm_Load());
    editor->show();
    editor->EditQuote(id);
    answerRevisionPrompt(QStringLiteral("&Yes"), &text);
    addLine(editor->ActiveQuote(), QStringLiteral("Boot"));
    // The new frame prompts again, and Yes moves the revision from 2 to 3.
    EXPECT_EQ(quoteField(id, QStringLiteral("Revision")).toInt(), 3);
}

TEST_F(QuoteEditorTest, ThePropertiesDialogListsEventsAndStoresRevisionAndNotes) {
    // A new quote starts Quoted at revision 0 with the default invoice notes, which the dialog
    // must show.
    editor->NewQuote();
    const qint32 id = editor->ActiveQuote()->QuoteID();
    ScriptedPrompter prompter;
    // Four OK answers, one for each message box that the revision buttons raise while the dialog
    // is open.
    prompter.answer(MsgAnswer::OK)
        .answer(MsgAnswer::OK)
        .answer(MsgAnswer::OK)
        .answer(MsgAnswer::OK);
    ModalDialogHelper::onNextShown<frmQuoteProperties>([](frmQuoteProperties* p) {
        EXPECT_EQ(p->windowTitle(), QStringLiteral("Quote Properties"));
        EXPECT_EQ(p->lblJobStatus->text(), QStringLiteral("Quoted"));
        EXPECT_EQ(p->txtQuoteRevisionNumber->text(), QStringLiteral("0"));
        // The event list holds just the creation and last-modified entries. Choosing the first row
        // fills the elapsed-time box, which reads 0 days for a quote created now.
        ASSERT_EQ(p->lstQuoteEvents->count(), 2);
        EXPECT_EQ(p->lstQuoteEvents->item(0)->text(), QStringLiteral("Creation Date"));
        EXPECT_EQ(p->lstQuoteEvents->item(1)->text(), QStringLiteral("Last Modified Date"));
        p->lstQuoteEvents->setCurrentRow(0);
        EXPECT_EQ(p->txtTimeElapsedSinceEvent->text(), QStringLiteral("0 day(s)"));
        EXPECT_EQ(p->txtInvoiceNotes->toPlainText(), QStringLiteral("Payment within 14 days"));
        // Trace of the four recorded prompts: argument 1 at revision 0 gives the below-zero
        // refusal and then the message that the value is '0'. Each argument 0 then adds one, 0 to
        // 1 to 2, with one message each.
        p->cmdModifyQuoteRevision_Click(1);
        p->cmdModifyQuoteRevision_Click(0);
        p->cmdModifyQuoteRevision_Click(0);
        // Closing with cmdClose stores the new notes and revision in the Quote record and updates
        // the window's revision box, as checked below.
        p->txtInvoiceNotes->setPlainText(QStringLiteral("Cash only"));
        p->cmdClose->click();
    });
    // The menu handler shows the dialog modally, and the handler queued above runs inside it.
    editor->mnuPropertiesQuoteEd_Click();
    ASSERT_EQ(prompter.prompts().size(), 4);
    EXPECT_EQ(prompter.prompts()[0].text,
              QStringLiteral("Quote revision cannot be less than zero."));
    EXPECT_EQ(prompter.prompts()[1].text,
              QStringLiteral("The quote revision number is now set to '0'."));
    EXPECT_EQ(prompter.prompts()[3].text,
              QStringLiteral("The quote revision number is now set to '2'."));
    EXPECT_EQ(prompter.prompts()[0].icon, MsgIcon::Information);
    EXPECT_EQ(quoteField(id, QStringLiteral("Revision")).toInt(), 2);
    EXPECT_EQ(quoteField(id, QStringLiteral("InvoiceNotes")).toString(),
              QStringLiteral("Cash only"));
    EXPECT_EQ(Control<QLineEdit>(editor->ActiveQuote(), QStringLiteral("txtQuoteRevision"))->text(),
              QStringLiteral("2"));
}

TEST_F(QuoteEditorTest, BadExcessDiscountAndDateAreRefusedAndLeaveTheTotals) {
    frmQuote* quote = newQuoteWithVehicle();
    addLine(quote, QStringLiteral("Door"));
    // The grand total of the one $10.00 line is captured before any bad text is typed, so each
    // case can show that it is unchanged.
    quote->UpdateTotals();
    const QString before = Control<QLineEdit>(quote, QStringLiteral("txtGrandTotal"))->text();
    struct Case {
        QLineEdit* box;
        QString text;
        QString message;
    };
    const QList<Case> cases = {
        {Control<QLineEdit>(quote, QStringLiteral("txtExcess")), QStringLiteral("lots"),
         QStringLiteral(
             "'lots' is not a valid currency amount.\nExample of a valid amount: 30,123.45")},
        {Control<QLineEdit>(quote, QStringLiteral("txtDiscount")), QStringLiteral("5%"),
         QStringLiteral(
             "'5%' is not a valid currency amount.\nExample of a valid amount: 30,123.45")},
        {Control<QLineEdit>(quote, QStringLiteral("txtDateRequired")), QStringLiteral("31/02/2026"),
         QStringLiteral("'31/02/2026' is not a valid date.\nExample of a valid date: 13-4-1996")}};
    // Each case gets its own prompter with one OK for the refusal message, and the save is started
    // through the frame's save-button handler.
    for (const Case& c : cases) {
        ScriptedPrompter prompter;
        prompter.answer(MsgAnswer::OK);
        c.box->setText(c.text);
        editor->imgSaveAddQuote_MouseUp();
        EXPECT_EQ(prompter.last().text, c.message);
        EXPECT_EQ(prompter.last().caption, QStringLiteral("Tavrin"));
        // The emptied amount boxes count as nothing once the save has run.
        EXPECT_EQ(c.box->text(),
                  c.box == Control<QLineEdit>(quote, QStringLiteral("txtDateRequired"))
                      ? QString()
                      : QStringLiteral("$0.00"));
        // The grand total is unchanged, so a refused value never reaches the totals.
        EXPECT_EQ(Control<QLineEdit>(quote, QStringLiteral("txtGrandTotal"))->text(), before);
    }
    // After the loop the date box is empty and both amount boxes read $0.00.
    EXPECT_TRUE(Control<QLineEdit>(quote, QStringLiteral("txtDateRequired"))->text().isEmpty());
    // A valid discount of 1.00 is saved as 100 cents: $10.00 plus $1.00 GST less the $1.00
    // discount gives a $10.00 grand total.
    Control<QLineEdit>(quote, QStringLiteral("txtDiscount"))->setText(QStringLiteral("1.00"));
    editor->imgSaveAddQuote_MouseUp();
    EXPECT_EQ(quoteField(quote->QuoteID(), QStringLiteral("Discount")).value<Currency>(),
              Currency::fromCents(100));
    EXPECT_EQ(Control<QLineEdit>(quote, QStringLiteral("txtGrandTotal"))->text(),
              QStringLiteral("$10.00"));
}

// After the message of a refused value the focus is back where the value was typed: in its box,
// or in the grid on its cell.
TEST_F(QuoteEditorTest, ARefusedValueLeavesTheFocusWhereItWasTyped) {
    frmQuote* quote = newQuoteWithVehicle();
    addLine(quote, QStringLiteral("Door"));
    // The frame must be the active window for the real key events and the focus checks below to
    // work.
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    ScriptedPrompter prompter;

    auto* discount = Control<QLineEdit>(quote, QStringLiteral("txtDiscount"));
    auto* claimNo = Control<QLineEdit>(quote, QStringLiteral("txtClaimNo"));
    discount->setFocus();
    discount->selectAll();
    // '5%' is typed in the discount box, then Ctrl+S is pressed from txtClaimNo. The check shows
    // that focus returns to the box holding the bad text, not to the box where the save was
    // pressed.
    QTest::keyClicks(discount, QStringLiteral("5%"));
    claimNo->setFocus();
    prompter.answer(MsgAnswer::OK);
    QTest::keySequence(claimNo, QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(prompter.last().text,
              QStringLiteral("'5%' is not a valid currency amount.\nExample of a valid amount: "
                             "30,123.45"));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), discount);

    QTableView* grid = gridOf(quote);
    // Column 3 of the first row is the charge cell. Pressing A starts an editor in it, so focus
    // moves from the grid to that editor widget.
    const QModelIndex charge = grid->model()->index(0, 3);
    grid->setFocus();
    grid->setCurrentIndex(charge);
    QTest::keyClick(grid, Qt::Key_A);
    QWidget* cell = QApplication::focusWidget();
    ASSERT_NE(cell, grid);
    // The cell now holds 'abc', and Tab commits it. The grid's refusal text has no example line,
    // unlike the messages for the boxes.
    QTest::keyClicks(cell, QStringLiteral("bc"));
    prompter.answer(MsgAnswer::OK);
    QTest::keyClick(cell, Qt::Key_Tab);
    EXPECT_EQ(prompter.last().text, QStringLiteral("'abc' is not a valid currency amount."));
    QApplication::processEvents();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // Focus may be on the grid or on one of its children, and the current cell must still be the
    // charge cell.
    EXPECT_TRUE(QApplication::focusWidget() == grid ||
                grid->isAncestorOf(QApplication::focusWidget()))
        << QApplication::focusWidget()->objectName().toStdString();
    EXPECT_EQ(grid->currentIndex(), charge);
}

TEST_F(QuoteEditorTest, CorruptLineCodesAreReportedOncePerLineAndTheWalkGoesOn) {
    // Three stored lines: one with item type 9, one with view 3, and one good Estimate part.
    // Opening reports each bad code once and still loads the quote. The parts total is $20.00 +
    // $40.00 = $60.00, and the 1000-cent line with the unknown type adds nothing.
    const qint32 id = insertQuote(JobStatus::Quoted, 0);
    insertLine(id, 9, QuoteView::Estimate, 1000, 1);
    insertLine(id, ItemType::Part, 3, 2000, 1);
    insertLine(id, ItemType::Part, QuoteView::Estimate, 4000, 1);
    editor->EditQuote(id);
    ASSERT_NE(editor->ActiveQuote(), nullptr);
    EXPECT_EQ(internalReports(InternalError::INVALID_ITEMTYPE), 1);
    EXPECT_EQ(internalReports(InternalError::INVALID_QUOTEDETAIL_REVISION), 1);
    // Parts hold the good part and the line of the unknown view.
    EXPECT_EQ(Control<QLineEdit>(editor->ActiveQuote(), QStringLiteral("txtJobPartsTotal"))->text(),
              QStringLiteral("$60.00"));
}

// The status name comes from the codes below the windows; the window reports a corrupt code.
TEST_F(QuoteEditorTest, ACorruptJobStatusIsReportedAndShowsNoName) {
    // Status 7 is outside the quoted, authorised, invoiced and paid statuses named in the report
    // text.
    const qint32 id = insertQuote(7, 0);
    editor->EditQuote(id);
    ASSERT_NE(editor->ActiveQuote(), nullptr);
    // Opening the quote shows its status twice (as its record changes, then with the controls).
    EXPECT_EQ(internalReports(InternalError::INVALID_JOBSTATUS), 2);
    // The last report comes from the frame's ReturnJobStatus with the bad value at the end of its
    // text, and the status label stays empty.
    EXPECT_EQ(reporter.reports().last().moduleName, QStringLiteral("mdiQuoteEd"));
    EXPECT_EQ(reporter.reports().last().handlerOrProcedure, QStringLiteral("ReturnJobStatus"));
    EXPECT_EQ(reporter.reports().last().text,
              QStringLiteral("argument 'JobStatus' refers to a status other than quoted, "
                             "authorised, invoiced or paid - value = 7"));
    EXPECT_TRUE(
        Control<QLabel>(editor->ActiveQuote(), QStringLiteral("lblJobStatus"))->text().isEmpty());
}

TEST_F(QuoteEditorTest, AVehicleWhoseOwnerIsGoneStillFillsTheVehicleLabels) {
    // Vehicle 2 refers to ClientID 77, which matches no client, so the failed lookup is reported
    // once. The chassis label is still filled, the owner label stays empty, and parts stay
    // enabled.
    frmQuote* quote = newQuoteWithVehicle(2);
    ASSERT_NE(quote, nullptr);
    EXPECT_EQ(internalReports(InternalError::FINDFIRST_CLIENTID_FAILED), 1);
    EXPECT_EQ(reporter.reports().last().text,
              QStringLiteral("'FindFirst' on field 'ClientID' failed, value - 77"));
    EXPECT_EQ(Control<QLabel>(quote, QStringLiteral("lblChassis"))->text(),
              QStringLiteral("GONE1"));
    EXPECT_TRUE(Control<QLabel>(quote, QStringLiteral("lblOwner"))->text().isEmpty());
    EXPECT_TRUE(quote->PartsEnabled());
}

TEST_F(QuoteEditorTest, AQuoteNumberThatDoesNotExistClosesItsWindow) {
    // Quote 4242 does not exist. The report is raised, the window closes once events run, and the
    // recent list's first slot stays 0.
    editor->EditQuote(4242);
    QApplication::processEvents();
    EXPECT_EQ(internalReports(InternalError::QUOTEID_NOT_FOUND), 1);
    EXPECT_EQ(reporter.reports().last().text,
              QStringLiteral("requested QuoteID '4242' not found."));
    EXPECT_TRUE(editor->QuoteWindows().isEmpty());
    EXPECT_EQ(editor->RecentQuoteIDs().value(0), 0);
}

TEST_F(QuoteEditorTest, FindQuoteIDAsksAgainForANumberAndSaysWhenNoneMatches) {
    // a and b are the only stored quotes, and with these interface arguments the finder shows a's
    // number first.
    const qint32 a = insertQuote(JobStatus::Quoted, 0);
    const qint32 b = insertQuote(JobStatus::Paid, 0);
    frmFindQuote finder(app);
    finder.SetInterfaceData(0, 3, QStringLiteral("Date and time of creation:"),
                            QStringLiteral("Date"));
    EXPECT_EQ(finder.txtQuoteID->text(), QString::number(a));
    ScriptedPrompter prompter;
    // Prompt trace: input 'abc', the warning, input b (found, so the box shows b), then input
    // '999' and its not-found message with the box still showing b. A last empty input makes six
    // prompts in all.
    prompter.answerInput(QStringLiteral("abc"))
        .answer(MsgAnswer::OK)
        .answerInput(QString::number(b));
    finder.cmdFindQuoteID_Click();
    EXPECT_EQ(prompter.prompts()[0].text, QStringLiteral("Enter QuoteID to search for."));
    EXPECT_EQ(prompter.prompts()[0].caption, QStringLiteral("Find QuoteID"));
    EXPECT_EQ(prompter.prompts()[1].text, QStringLiteral("A number is expected here."));
    EXPECT_EQ(prompter.prompts()[1].icon, MsgIcon::Warning);
    EXPECT_EQ(finder.txtQuoteID->text(), QString::number(b));
    prompter.answerInput(QStringLiteral("999")).answer(MsgAnswer::OK);
    finder.cmdFindQuoteID_Click();
    EXPECT_EQ(prompter.last().text, QStringLiteral("QuoteID '999' not found."));
    EXPECT_EQ(finder.txtQuoteID->text(), QString::number(b));
    // An empty answer ends the click with no further message, so the count stays at six.
    prompter.answerInput(QString());
    finder.cmdFindQuoteID_Click();
    EXPECT_EQ(prompter.prompts().size(), 6);
}

TEST_F(QuoteEditorTest, AListWithNoQuotesCannotBeOpened) {
    // The one Quoted quote is not in the list built from arguments 3, 3 and PaidDate, so Open is
    // disabled. Calling its handler anyway leaves CancelFlag at -1.
    insertQuote(JobStatus::Quoted, 0);
    frmFindQuote finder(app);
    finder.SetInterfaceData(3, 3, QStringLiteral("Settlement date and time:"),
                            QStringLiteral("PaidDate"));
    EXPECT_FALSE(finder.cmdOpen->isEnabled());
    finder.cmdOpen_Click();
    EXPECT_EQ(finder.GetInterfaceData().CancelFlag, -1);
}

TEST_F(QuoteEditorTest, TheCountOfQuotesListedIsShownUntilTurnedOff) {
    for (int i = 0; i < 3; ++i)
        insertQuote(JobStatus::Authorised, 0);
    insertQuote(JobStatus::Quoted, 0); // outside the list's range: not counted
    insertQuote(JobStatus::Paid, 0);
    // With DisplayRecordsReturned on, building the list shows the count in a frmGenSetting.
    // Ticking chkSetting and pressing OK writes false back to the config.
    setConfigField(QStringLiteral("DisplayRecordsReturned"), true);
    QString shown;
    ModalDialogHelper::onNextShown<frmGenSetting>([&shown](frmGenSetting* d) {
        shown = d->findChild<QLabel*>(QStringLiteral("lblInfoMessage"))->text();
        d->findChild<QCheckBox*>(QStringLiteral("chkSetting"))->setChecked(true);
        QuoteEditorTest::clickButtonOf(d, QStringLiteral("&OK"));
    });
    frmFindQuote finder(app);
    // Arguments 1 and 2 give the three Authorised quotes, and the Paid one is not counted either,
    // so the message reads 3.
    finder.SetInterfaceData(1, 2, QString(), QString());
    EXPECT_EQ(shown, QStringLiteral("3 records returned."));
    EXPECT_FALSE(configField(QStringLiteral("DisplayRecordsReturned")).toBool());
}

TEST_F(QuoteEditorTest, NewQuoteGivenPlateChoosesTheVehicleOrLeavesTheBoxEmpty) {
    // A plate that matches a vehicle fills the owner and enables parts. 'QQQ' matches none, so the
    // combo stays at -1, parts stay disabled and the status bar shows 'Ready'.
    editor->NewQuoteGivenPlate(QStringLiteral("xyz"));
    frmQuote* quote = editor->ActiveQuote();
    ASSERT_NE(quote, nullptr);
    EXPECT_EQ(Control<QLabel>(quote, QStringLiteral("lblOwner"))->text(),
              QStringLiteral("Bob Builder"));
    EXPECT_TRUE(quote->PartsEnabled());
    editor->NewQuoteGivenPlate(QStringLiteral("QQQ"));
    quote = editor->ActiveQuote();
    EXPECT_EQ(Control<QComboBox>(quote, QStringLiteral("dbcVehicle"))->currentIndex(), -1);
    EXPECT_FALSE(quote->PartsEnabled());
    EXPECT_EQ(editor->StatusText(), QStringLiteral("Ready"));
}

} // namespace

namespace {

TEST_F(QuoteEditorTest, EditingALineRewritesItInItsViewAndKeepsItsCatalogueItem) {
    // An authorised quote at revision 0 with no lines, so Edit Item reports that there is nothing
    // to edit.
    const qint32 id = insertQuote(JobStatus::Authorised, 0);
    editor->EditQuote(id);
    frmQuote* quote = editor->ActiveQuote();
    ScriptedPrompter prompter;
    prompter.answer(MsgAnswer::OK);
    editor->mnuEditItem_Click();
    EXPECT_EQ(prompter.last().text, QStringLiteral("This quote has no charge items to edit."));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("Tavrin"));
    EXPECT_EQ(prompter.last().icon, MsgIcon::Information);

    // The view is switched to Sublet. The No answer is queued because the add below shows the
    // revision prompt on this authorised quote.
    editor->ViewCommand(QuoteView::Sublet, QStringLiteral("mnuViewSubsidiaryQuoteEd_Click"));
    QString text;
    answerRevisionPrompt(QStringLiteral("&No"), &text);
    quote->AddPart(31, QStringLiteral("Tow"), 1, Currency::fromCents(9000), 0, 0, ItemType::Extra,
                   0, true);
    // Row 0 is made current so that the next AddPart, with false as its last argument, rewrites
    // that line instead of adding one.
    Control<QTableView>(quote, QStringLiteral("dbgQuoteDetails"))
        ->setCurrentIndex(linesOf(quote)->index(0, 1));
    quote->AddPart(-1, QStringLiteral("Tow and storage"), 2, Currency::fromCents(9500), 0, 0,
                   ItemType::Extra, 0, false);
    // Only one row is stored. The rewrite keeps ItemID 31 although -1 was passed, and its Revision
    // column holds the Sublet view number.
    Recordset rs =
        db().OpenRecordset(QStringLiteral("SELECT * FROM QuoteDetail"), RecordsetType::Snapshot);
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_EQ(rs.Fields(QStringLiteral("Name")).Value().toString(),
              QStringLiteral("Tow and storage"));
    EXPECT_EQ(rs.Fields(QStringLiteral("ItemID")).Value().toInt(), 31);
    EXPECT_EQ(rs.Fields(QStringLiteral("Revision")).Value().toInt(), QuoteView::Sublet);
    EXPECT_EQ(rs.Fields(QStringLiteral("AdjustedCharge")).Value().value<Currency>(),
              Currency::fromCents(9500));
    rs.MoveNext();
    EXPECT_TRUE(rs.IsEOF());
    quote->UpdateTotals();
    // View total $190.00 = 2 × $95.00 from the rewritten line.
    EXPECT_EQ(Control<QLineEdit>(quote, QStringLiteral("txtViewTotal"))->text(),
              QStringLiteral("$190.00"));
}

TEST_F(QuoteEditorTest, TheFrameStaysOpenWhileAQuoteWindowRefusesToClose) {
    // The window gets an invalid excess, so the first close is refused after one message. That
    // refusal clears the box, so the second close succeeds and QuoteEdActive goes false once
    // events run.
    editor->NewQuote();
    EXPECT_TRUE(app.QuoteEdActive);
    Control<QLineEdit>(editor->ActiveQuote(), QStringLiteral("txtExcess"))
        ->setText(QStringLiteral("many"));
    ScriptedPrompter prompter;
    prompter.answer(MsgAnswer::OK);
    EXPECT_FALSE(editor->close());
    EXPECT_TRUE(app.QuoteEdActive);
    EXPECT_EQ(editor->QuoteWindows().size(), 1);
    EXPECT_TRUE(editor->close());
    QApplication::processEvents();
    EXPECT_FALSE(app.QuoteEdActive);
}

} // namespace
