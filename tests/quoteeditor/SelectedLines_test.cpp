/*
 * Tests the selected-line commands on the quote editor's Assessment of Work grid: deleting the
 * selected lines with or without a question, moving them to another view, the state of the Action
 * menu, and the hint shown on the first selection. The fixture opens quotes with named estimate
 * and sublet lines and selects rows by clicking the grid's row header. It answers the general
 * message dialog (frmGenSetting) through ModalDialogHelper and plain message boxes through the
 * ScriptedPrompter member. A dialog handler has to be registered before the key or menu action
 * that shows the dialog. Effects are checked through QuoteDetail counts per view, Quote and config
 * fields, and the grand total box.
 */
#include "ModalDialogHelper.h"
#include "QuoteEditorFixture.h"
#include "core/QuoteCodes.h"
#include "quoteeditor/SelectedLineCommands.h"
#include "shell/frmGenSetting.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTest>

namespace {

class SelectedLinesTest : public QuoteEditorTest {
protected:
    void SetUp() override {
        QuoteEditorTest::SetUp();
        AttachSelectedLineCommands(*editor);
        // The hint stays off unless a test turns it on, so row clicks open no dialog. Only the
        // last test turns it on.
        setConfigField(QStringLiteral("ShowMultiSelectDialog"), false);
        editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    }

    // A quoted quote with lines "E0".."E(e-1)" in the estimate view and "S0".. in the sublet
    // view, open in the editor on the given view.
    frmQuote* openQuote(int estimateLines, int subletLines, int view = QuoteView::Estimate) {
        // Kept in quoteId so that linesIn can count this quote's lines.
        quoteId = insertQuote(JobStatus::Quoted, 0);
        for (int i = 0; i < estimateLines; ++i)
            insertLine(quoteId, ItemType::Part, QuoteView::Estimate, 1000, 1,
                       QStringLiteral("E%1").arg(i));
        for (int i = 0; i < subletLines; ++i)
            insertLine(quoteId, ItemType::Part, QuoteView::Sublet, 2000, 1,
                       QStringLiteral("S%1").arg(i));
        editor->EditQuote(quoteId);
        // Switches the grid to the requested view after opening. Without this the grid shows the
        // estimate view.
        if (view != QuoteView::Estimate)
            editor->ViewCommand(view, QStringLiteral("test"));
        return editor->ActiveQuote();
    }

    // Clicks a row selector, with Ctrl adding it to the selection.
    static void clickRow(frmQuote* quote, int row, bool add = true) {
        QHeaderView* header =
            Control<QTableView>(quote, QStringLiteral("dbgQuoteDetails"))->verticalHeader();
        const QPoint at(header->width() / 2,
                        header->sectionViewportPosition(row) + header->sectionSize(row) / 2);
        // A plain click replaces the selection, and a Ctrl-click adds to it.
        QTest::mouseClick(header->viewport(), Qt::LeftButton,
                          add ? Qt::ControlModifier : Qt::NoModifier, at);
    }

    int linesIn(int view) {
        // Counts the quote's QuoteDetail rows whose Revision column holds the view code. That
        // column is how lines are assigned to views here.
        Recordset rs = db().OpenRecordset(
            QStringLiteral("SELECT Count(*) FROM QuoteDetail WHERE QuoteID = ? AND Revision = ?"),
            RecordsetType::Snapshot, {quoteId, view});
        return rs.Fields(0).Value().toInt();
    }

    // Answers the next general message dialog: keeps its text, sets its check box, clicks.
    void answerDialog(const QString& button, bool ticked, QString* text, bool* wasTicked) {
        // Captures by value, so the copied pointers must still be valid when the dialog appears.
        // The check box's earlier state is reported as ticked only if the box was visible.
        ModalDialogHelper::onNextShown<frmGenSetting>([=](frmGenSetting* dialog) {
            *text = dialog->findChild<QLabel*>(QStringLiteral("lblInfoMessage"))->text();
            auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("chkSetting"));
            *wasTicked = box->isVisible() && box->isChecked();
            box->setChecked(ticked);
            clickButtonOf(dialog, button);
        });
    }

    // Opens and closes the Action menu, as the user does before choosing an item.
    void openActionMenu() {
        // Showing the menu and processing events lets its on-open handling run: the status text
        // and the enabled state of the items. Items triggered afterwards see that updated state.
        auto* menu = editor->menuBar()->findChild<QMenu*>(QStringLiteral("mnuAction"));
        menu->popup(QPoint(0, 0));
        QApplication::processEvents();
        menu->hide();
    }
    QMenu* selectedRowsMenu() {
        return editor->menuBar()->findChild<QMenu*>(QStringLiteral("mnuSelectedRows"));
    }

    // One prompter per test, so answers queued anywhere in a test are used by that test's prompts
    // in order.
    ScriptedPrompter prompter;
    qint32 quoteId = 0;
};

TEST_F(SelectedLinesTest, AGridDeleteAsksWithTheCountAndReportsTheView) {
    // One estimate line and four sublet lines, shown on the sublet view. Rows 0, 1 and 3 are then
    // selected, which gives the count of 3.
    frmQuote* quote = openQuote(1, 4, QuoteView::Sublet);
    clickRow(quote, 0, false);
    clickRow(quote, 1);
    clickRow(quote, 3);
    QString text;
    bool ticked = false;
    answerDialog(QStringLiteral("&Yes"), false, &text, &ticked);
    prompter.answer(MsgAnswer::OK);
    QTest::keyClick(Control<QTableView>(quote, QStringLiteral("dbgQuoteDetails")), Qt::Key_Delete);

    EXPECT_EQ(text, QStringLiteral("You are about to delete 3 item(s) from the Assessment of Work "
                                   "grid. This operation cannot be undone.\r\n\r\nProceed with "
                                   "delete?"));
    // The box was shown ticked. The handler unticks it, and the warning setting checked at the end
    // stays on.
    EXPECT_TRUE(ticked);
    ASSERT_EQ(prompter.prompts().size(), 1);
    // The report names the view the lines came from.
    EXPECT_EQ(prompter.last().text, QStringLiteral("3 sublet item(s) deleted."));
    EXPECT_EQ(prompter.last().icon, MsgIcon::Information);
    EXPECT_EQ(prompter.last().caption, QStringLiteral("Orlenta Tavrin"));
    EXPECT_EQ(quote->SelectedRowCount(), 0);
    EXPECT_EQ(quote->ViewLineCount(), 1);
    EXPECT_EQ(linesIn(QuoteView::Sublet), 1);
    EXPECT_EQ(linesIn(QuoteView::Estimate), 1);
    EXPECT_EQ(quoteField(quoteId, QStringLiteral("LastModifiedDate")).toDateTime(), Clock::now());
    EXPECT_TRUE(configField(QStringLiteral("DisplayWarningBeforeQuoteDetailDelete")).toBool());
    // What is left is E0 at 10.00 and one sublet line at 20.00. That makes 30.00, plus GST 3.00,
    // which is $33.00.
    EXPECT_EQ(Control<QLineEdit>(quote, QStringLiteral("txtGrandTotal"))->text(),
              QStringLiteral("$33.00"));
}

TEST_F(SelectedLinesTest, NoWithTheBoxTickedDeletesNothingAndTheNextDeleteAsksNothing) {
    frmQuote* quote = openQuote(3, 0);
    clickRow(quote, 0, false);
    QString text;
    bool ticked = false;
    answerDialog(QStringLiteral("&No"), true, &text, &ticked);
    // Answering No with the box ticked deletes nothing and shows no report, but it does turn the
    // warning setting off.
    QTest::keyClick(Control<QTableView>(quote, QStringLiteral("dbgQuoteDetails")), Qt::Key_Delete);
    EXPECT_EQ(linesIn(QuoteView::Estimate), 3);
    EXPECT_TRUE(prompter.prompts().isEmpty());
    EXPECT_FALSE(configField(QStringLiteral("DisplayWarningBeforeQuoteDetailDelete")).toBool());

    // Row 0 is still selected, so adding row 1 makes two rows. The setting is now off, so Delete
    // runs without the dialog and only the report is answered.
    clickRow(quote, 1);
    prompter.answer(MsgAnswer::OK);
    QTest::keyClick(Control<QTableView>(quote, QStringLiteral("dbgQuoteDetails")), Qt::Key_Delete);
    EXPECT_EQ(prompter.last().text, QStringLiteral("2 estimate item(s) deleted."));
    EXPECT_EQ(linesIn(QuoteView::Estimate), 1);
}

TEST_F(SelectedLinesTest, F9DeletesTheSelectionWithoutAQuestionAndRecomputesTheTotals) {
    const qint32 id = insertQuote(JobStatus::Authorised, 1);
    quoteId = id;
    for (int i = 0; i < 3; ++i)
        insertLine(id, ItemType::Part, QuoteView::Estimate, 1000 * (i + 1), 1);
    editor->EditQuote(id);
    frmQuote* quote = editor->ActiveQuote();
    EXPECT_EQ(Control<QLineEdit>(quote, QStringLiteral("txtGrandTotal"))->text(),
              QStringLiteral("$66.00"));
    clickRow(quote, 0, false);
    clickRow(quote, 2);
    ASSERT_TRUE(editor->MenuItem(QStringLiteral("mnuDeleteItem"))->isEnabled());
    // F9 deletes with no handler or answer queued. Rows 0 and 2 go, which leaves 20.00 plus GST,
    // $22.00.
    QTest::keyClick(Control<QTableView>(quote, QStringLiteral("dbgQuoteDetails")), Qt::Key_F9);

    EXPECT_EQ(linesIn(QuoteView::Estimate), 1);
    EXPECT_EQ(quote->ViewLineCount(), 1);
    EXPECT_EQ(Control<QLineEdit>(quote, QStringLiteral("txtGrandTotal"))->text(),
              QStringLiteral("$22.00"));
    // Even on an Authorised quote the revision stays 1. The modified date stays three days before
    // Clock::now(), so F9 neither asks for a revision nor stamps the quote.
    EXPECT_EQ(quoteField(id, QStringLiteral("Revision")).toInt(), 1);
    EXPECT_EQ(quoteField(id, QStringLiteral("LastModifiedDate")).toDateTime(),
              Clock::now().addDays(-3));
}

TEST_F(SelectedLinesTest, MovingLinesTakesThemToTheOtherViewAndSaysSo) {
    frmQuote* quote = openQuote(3, 0);
    clickRow(quote, 0, false);
    clickRow(quote, 1);
    prompter.answer(MsgAnswer::OK);
    // The menu is opened first, as a user would, so that its items are in their updated state
    // before one is triggered.
    openActionMenu();
    editor->MenuItem(QStringLiteral("mnuMakeSupplementary"))->trigger();

    EXPECT_EQ(prompter.last().text, QStringLiteral("2 item(s) moved to the supplementary view."));
    EXPECT_EQ(prompter.last().icon, MsgIcon::Information);
    EXPECT_EQ(quote->ViewLineCount(), 1);
    EXPECT_EQ(linesIn(QuoteView::Estimate), 1);
    EXPECT_EQ(linesIn(QuoteView::Supplementary), 2);
    EXPECT_EQ(quoteField(quoteId, QStringLiteral("LastModifiedDate")).toDateTime(), Clock::now());
}

TEST_F(SelectedLinesTest, MovingSaysHowManyLinesMovedBeforeAskingForTheRevision) {
    quoteId = insertQuote(JobStatus::Authorised, 1);
    for (const char* name : {"E0", "E1", "E2"})
        insertLine(quoteId, ItemType::Part, QuoteView::Estimate, 1000, 1,
                   QString::fromLatin1(name));
    editor->EditQuote(quoteId);
    frmQuote* quote = editor->ActiveQuote();
    clickRow(quote, 0, false);
    clickRow(quote, 2);
    qsizetype messagesBeforeQuestion = -1;
    ModalDialogHelper::onNextShown<frmGenSetting>([&](frmGenSetting* dialog) {
        // When the revision question appears, the prompter has already shown one message, the
        // report of the move.
        messagesBeforeQuestion = prompter.prompts().size();
        clickButtonOf(dialog, QStringLiteral("&Yes"));
    });
    prompter.answer(MsgAnswer::OK);
    openActionMenu();
    editor->MenuItem(QStringLiteral("mnuMakeSublet"))->trigger();

    EXPECT_EQ(messagesBeforeQuestion, 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("2 item(s) moved to the sublet view."));
    EXPECT_EQ(linesIn(QuoteView::Sublet), 2);
    // Yes raises the revision from 1 to 2.
    EXPECT_EQ(quoteField(quoteId, QStringLiteral("Revision")).toInt(), 2);
}

TEST_F(SelectedLinesTest, OpeningTheActionMenuOffersPartsAndSaysReady) {
    editor->NewQuote();
    ASSERT_NE(editor->ActiveQuote(), nullptr);
    // Opening the Action menu replaces any status text with "Ready".
    editor->SetStatusText(QStringLiteral("Printing..."));
    openActionMenu();
    EXPECT_EQ(editor->StatusText(), QStringLiteral("Ready"));
    // No vehicle yet: parts and extras are offered all the same, labour needs a rate class.
    EXPECT_TRUE(editor->MenuItem(QStringLiteral("mnuPartsQuoteEd"))->isEnabled());
    EXPECT_TRUE(editor->ToolbarButton(QStringLiteral("Parts"))->isEnabled());
    EXPECT_FALSE(editor->MenuItem(QStringLiteral("mnuRatesQuoteEd"))->isEnabled());
}

TEST_F(SelectedLinesTest, TheActionMenuFollowsTheSelectionAndTheFocus) {
    frmQuote* quote = openQuote(1, 2, QuoteView::Sublet);
    // Reads whether a menu item is enabled at the moment it is called, so it must be called after
    // openActionMenu.
    auto enabled = [this](const char* name) {
        return editor->MenuItem(QString::fromLatin1(name))->isEnabled();
    };
    openActionMenu();
    // With no row selected, the Selected Rows submenu is disabled.
    EXPECT_FALSE(selectedRowsMenu()->menuAction()->isEnabled());

    clickRow(quote, 0, false);
    openActionMenu();
    EXPECT_TRUE(selectedRowsMenu()->menuAction()->isEnabled());
    EXPECT_EQ(selectedRowsMenu()->title(),
              QStringLiteral("&Selected Rows (1 rows selected. Total number of grid rows = 2)."));
    EXPECT_TRUE(enabled("mnuEditItem"));
    EXPECT_TRUE(enabled("mnuDeleteItem"));
    EXPECT_TRUE(enabled("mnuMakeEstimate"));
    // The lines are already in the sublet view, so moving them there is the only move not offered.
    EXPECT_FALSE(enabled("mnuMakeSublet"));
    EXPECT_TRUE(enabled("mnuMakeAdjustment"));
    EXPECT_TRUE(enabled("mnuMakeSupplementary"));

    clickRow(quote, 1);
    openActionMenu();
    // With two rows selected, Edit is disabled while Delete stays enabled.
    EXPECT_FALSE(enabled("mnuEditItem"));
    EXPECT_TRUE(enabled("mnuDeleteItem"));

    // With focus out of the grid, the row commands are disabled and the title goes back to its
    // bare form.
    Control<QLineEdit>(quote, QStringLiteral("txtClaimNo"))->setFocus();
    openActionMenu();
    EXPECT_FALSE(selectedRowsMenu()->menuAction()->isEnabled());
    EXPECT_EQ(selectedRowsMenu()->title(), QStringLiteral("&Selected Rows"));
    EXPECT_FALSE(enabled("mnuDeleteItem"));
    EXPECT_FALSE(enabled("mnuMakeEstimate"));
}

TEST_F(SelectedLinesTest, TheFirstSelectionShowsTheHintUntilItIsSwitchedOff) {
    setConfigField(QStringLiteral("ShowMultiSelectDialog"), true);
    frmQuote* quote = openQuote(2, 0);
    QString text;
    bool ticked = false;
    // Registered before the first click, which is the click that shows the hint.
    answerDialog(QStringLiteral("&OK"), true, &text, &ticked);
    clickRow(quote, 0, false);
    EXPECT_TRUE(text.startsWith(QStringLiteral(
        "To select multiple items in the Asessment of Work Grid hold down the CTRL key")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("using the menu item Edit | Deselect all.")));
    EXPECT_TRUE(ticked);
    // Ticking the box and pressing OK turns the hint setting off, so the second click selects
    // without a dialog.
    EXPECT_FALSE(configField(QStringLiteral("ShowMultiSelectDialog")).toBool());
    clickRow(quote, 1); // no dialog now
    EXPECT_EQ(quote->SelectedRowCount(), 2);
}

} // namespace
