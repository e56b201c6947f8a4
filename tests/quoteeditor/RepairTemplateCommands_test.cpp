/*
 * Tests the repair template commands attached to the quote editor: saving the grid's selected
 * lines as a named template, and inserting a stored template into another quote. The fixture
 * attaches the commands, turns off the multi-select hint, seeds catalogue item 7 and waits until
 * the editor is active so that key chords reach it. The tests drive the commands through
 * Ctrl+Shift+T, Ctrl+T, a menu item and the grid's context menu. ScriptedPrompter answers message
 * boxes and input prompts in the order they are asked, and ModalDialogHelper handles the template
 * list and the revision dialog when they are shown. Results are read from the RepairTemplateLine
 * table, the template store and the quote document.
 */
#include "ModalDialogHelper.h"
#include "QuoteEditorFixture.h"
#include "core/QuoteCodes.h"
#include "quote/QuoteDocument.h"
#include "quote/RepairTemplateStore.h"
#include "quoteeditor/RepairTemplateCommands.h"
#include "quoteeditor/frmInsertTemplate.h"
#include "shell/frmGenSetting.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QTest>

namespace {

class RepairTemplateCommandsTest : public QuoteEditorTest {
protected:
    void SetUp() override {
        QuoteEditorTest::SetUp();
        // The commands are attached before any key is pressed, so the Ctrl+Shift+T and Ctrl+T
        // chords used below have something to run.
        AttachRepairTemplateCommands(*editor);
        // With the hint off, the first Ctrl-click on a row selector selects the row without
        // opening the hint dialog.
        setConfigField(QStringLiteral("ShowMultiSelectDialog"), false);
        // Item 7 costs 123.45 in the catalogue. The first test later raises it to 150.00 to show
        // that an inserted template takes the catalogue's current price.
        db().Execute(QStringLiteral("INSERT INTO Item (ItemID, Type, Name, CostPerUnit) VALUES "
                                    "(7, 0, 'Front bumper', ?)"),
                     {QVariant::fromValue(Currency::fromCents(12345))});
        // The key clicks are sent to the editor window, so it must be active. If the wait fails,
        // SetUp stops.
        editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    }

    // A quote of the rate class "Standard", open in the editor.
    frmQuote* openQuote(int status) {
        const qint32 id = insertQuote(status, 0);
        // Inserted labour lines are priced from the quote's rate class, so each quote gets the
        // rate class "Standard".
        db().Execute(QStringLiteral("UPDATE Quote SET RateClass = 'Standard' WHERE QuoteID = ?"),
                     {id});
        editor->EditQuote(id);
        // This may be null if the quote did not open, so callers assert on it before using it.
        return editor->ActiveQuote();
    }

    static void clickRow(frmQuote* quote, int row) {
        QHeaderView* header = gridOf(quote)->verticalHeader();
        // Clicks the middle of the row's section in the vertical header. Ctrl adds the row to the
        // selection, so two clicks leave two rows selected.
        const QPoint at(header->width() / 2,
                        header->sectionViewportPosition(row) + header->sectionSize(row) / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
    }

    QStringList storedLines() {
        QStringList out;
        // Reads the lines of every stored template, ordered by line number. Each row becomes
        // Name|Type|ItemID|RateTypeID|Units, with "-" for a null ItemID, for example "Refinish
        // bumper|2|-|3|2.5".
        for (RowReader r = db().ReadRows(QStringLiteral(
                 "SELECT Name, Type, ItemID, RateTypeID, Units FROM RepairTemplateLine ORDER BY "
                 "LineNumber"));
             r.next();)
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(r.text(0))
                       .arg(r.integer(1))
                       .arg(r.isNull(2) ? QStringLiteral("-") : QString::number(r.integer(2)))
                       .arg(r.integer(3))
                       .arg(r.real(4));
        return out;
    }
};

// Lines selected in one quote become a template by the keyboard; inserting it into an authorised
// quote asks the revision question once, prices from the catalogue and rates of now and names
// the line whose rate type is gone.
TEST_F(RepairTemplateCommandsTest, SelectedLinesSavedAsATemplateAreInsertedIntoAnotherQuote) {
    frmQuote* first = openQuote(JobStatus::Quoted);
    ASSERT_NE(first, nullptr);
    const qint32 firstId = first->QuoteID();
    QuoteDocument& doc = first->Document();
    // The bumper refers to catalogue item 7, with a 25 % markup and a charge of 123.45.
    QuoteLine bumper;
    bumper.itemId = 7;
    bumper.name = QStringLiteral("Front bumper");
    bumper.units = 1.0f;
    bumper.markup = 0.25f;
    bumper.adjustedCharge = Currency::fromCents(12345);
    ASSERT_TRUE(doc.WriteLine(bumper, QuoteDocument::LineKind::Part, true).ok());
    // A copy of the bumper with no catalogue item. It stays unselected, so it must not reach the
    // template.
    QuoteLine other = bumper;
    other.itemId = -1;
    other.name = QStringLiteral("Not in the template");
    ASSERT_TRUE(doc.WriteLine(other, QuoteDocument::LineKind::Part, true).ok());
    // A labour line of 2.5 units at rate type 3, written with the "Refinishing" argument.
    QuoteLine paint;
    paint.type = ItemType::Labour;
    paint.name = QStringLiteral("Refinish bumper");
    paint.units = 2.5f;
    paint.rateTypeId = 3;
    paint.adjustedCharge = Currency::fromCents(6000);
    ASSERT_TRUE(
        doc.WriteLine(paint, QuoteDocument::LineKind::Labour, true, QStringLiteral("Refinishing"))
            .ok());
    // The rows are bumper, other and refinish, in that order. Rows 0 and 2 are the ones selected
    // below.
    ASSERT_EQ(linesOf(first)->rowCount(), 3);

    // Nothing selected: told so, nothing asked.
    {
        // With nothing selected, one message box is queued to be answered and no name is asked
        // for.
        ScriptedPrompter prompter;
        prompter.answer(MsgAnswer::OK);
        QTest::keyClick(editor, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(prompter.prompts().size(), 1);
        EXPECT_EQ(prompter.last().text, QStringLiteral("Select the lines to save as a template in "
                                                       "the Assessment of Work grid first."));
        EXPECT_EQ(prompter.last().caption, QStringLiteral("Save as Template"));
    }

    // Selects the bumper and the refinish line and skips the line in between.
    clickRow(first, 0);
    clickRow(first, 2);
    ASSERT_EQ(first->SelectedRowCount(), 2);
    {
        ScriptedPrompter prompter;
        // The name has spaces at both ends. The later list entry reads "Front bumper R&R +
        // refinish" without them.
        prompter.answerInput(QStringLiteral(" Front bumper R&R + refinish "));
        QTest::keyClick(editor, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(prompter.prompts().size(), 1);
        EXPECT_EQ(prompter.last().text,
                  QStringLiteral("Name of the template for the 2 lines selected:"));
        EXPECT_EQ(prompter.last().caption, QStringLiteral("Save as Template"));
    }
    // The bumper keeps item 7 and rate type -1. The refinish line has no item and keeps rate type
    // 3.
    EXPECT_EQ(storedLines(), (QStringList{"Front bumper|0|7|-1|1", "Refinish bumper|2|-|3|2.5"}));
    // The same name again asks before replacing; No asks for a name again.
    {
        ScriptedPrompter prompter;
        // The same name in upper case still brings the Replace question, so names are matched
        // regardless of case. No leads to the name prompt again, and no input there ends the
        // command, which makes three prompts.
        prompter.answerInput(QStringLiteral("FRONT BUMPER R&R + REFINISH"))
            .answer(MsgAnswer::No)
            .answerInput(std::nullopt);
        // The menu item runs the same save command as the chord, on the same two selected rows.
        editor->MenuItem(QStringLiteral("mnuSaveTemplateQuoteEd"))->trigger();
        ASSERT_EQ(prompter.prompts().size(), 3);
        EXPECT_EQ(prompter.prompts()[1].text,
                  QStringLiteral("A template named 'FRONT BUMPER R&R + REFINISH' already exists. "
                                 "Replace it?"));
        EXPECT_EQ(prompter.prompts()[1].buttons, MsgButtons::YesNo);
        EXPECT_EQ(prompter.prompts()[1].defaultButton, 2);
    }
    // Cancelled at the second name prompt, so the first template and its two lines are unchanged.
    EXPECT_EQ(storedLines().size(), 2);
    EXPECT_EQ(RepairTemplateStore(db()).list().size(), 1);

    // Prices of now: the catalogue's new cost; the refinishing rate type is gone.
    db().Execute(QStringLiteral("UPDATE Item SET CostPerUnit = ? WHERE ItemID = 7"),
                 {QVariant::fromValue(Currency::fromCents(15000))});
    db().Execute(QStringLiteral("DELETE FROM RateType WHERE RateTypeID = 3"));
    // An Authorised quote, so inserting lines brings the revision question in a frmGenSetting
    // dialog.
    frmQuote* second = openQuote(JobStatus::Authorised);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second->QuoteID(), firstId);
    QString chosen;
    // Registered before the chord, because the list dialog is shown modally inside the key click.
    // The handler takes the only template and presses Return to insert it.
    ModalDialogHelper::onNextShown<frmInsertTemplate>([&chosen](frmInsertTemplate* d) {
        ASSERT_EQ(d->lstTemplates->count(), 1);
        chosen = d->lstTemplates->item(0)->text();
        d->lstTemplates->setFocus();
        QTest::keyClick(d->lstTemplates, Qt::Key_Return);
    });
    QString revisionText;
    // Answering Yes to the revision question raises the revision, checked below as 1.
    ModalDialogHelper::onNextShown<frmGenSetting>([&revisionText](frmGenSetting* prompt) {
        revisionText = prompt->findChild<QLabel*>(QStringLiteral("lblInfoMessage"))->text();
        QuoteEditorTest::clickButtonOf(prompt, QStringLiteral("&Yes"));
    });
    {
        ScriptedPrompter prompter;
        prompter.answer(MsgAnswer::OK);
        // Ctrl without Shift runs Insert Template. Only the message naming the zero-priced lines
        // goes through the prompter.
        QTest::keyClick(editor, Qt::Key_T, Qt::ControlModifier);
        ASSERT_EQ(prompter.prompts().size(), 1);
        EXPECT_EQ(prompter.last().text,
                  QStringLiteral("These lines were inserted with a price of zero; enter their "
                                 "prices:\n\n'Refinish bumper': its rate type is no longer in the "
                                 "rate types"));
        EXPECT_EQ(prompter.last().caption, QStringLiteral("Insert Template"));
    }
    // The list entry is the trimmed name followed by two spaces and the line count.
    EXPECT_EQ(chosen, QStringLiteral("Front bumper R&R + refinish  (2 lines)"));
    EXPECT_TRUE(revisionText.contains(QStringLiteral("is AUTHORISED")))
        << revisionText.toStdString();
    EXPECT_EQ(quoteField(second->QuoteID(), QStringLiteral("Revision")).toInt(), 1);
    const QList<QuoteLine> lines = second->Document().lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].name, QStringLiteral("Front bumper"));
    // Priced at the catalogue's new 150.00, not the 123.45 the source line had, and the 0.25
    // markup is kept.
    EXPECT_EQ(lines[0].adjustedCharge, Currency::fromCents(15000));
    EXPECT_EQ(lines[0].markup, 0.25f);
    EXPECT_EQ(lines[1].name, QStringLiteral("Refinish bumper"));
    // The refinish line has lost its rate type, so its charge is zero. Its 2.5 units are kept.
    EXPECT_EQ(lines[1].adjustedCharge, Currency());
    EXPECT_EQ(lines[1].units, 2.5f);
    EXPECT_EQ(linesOf(second)->rowCount(), 2);
    // 150.00 x 1.25 + 0
    EXPECT_EQ(second->Document().UpdateTotals(QuoteView::Estimate).jobSum,
              Currency::fromCents(18750));
}

// Insert Template from the grid's context menu; the Delete key in the list removes a template
// after a question; Escape inserts nothing.
TEST_F(RepairTemplateCommandsTest, TemplatesAreDeletedFromTheInsertList) {
    RepairTemplateStore store(db());
    RepairTemplateLine line;
    line.name = QStringLiteral("Door");
    line.units = 1.0f;
    // Two templates: Bonnet with one line and Door with two.
    store.save(QStringLiteral("Bonnet"), {line});
    store.save(QStringLiteral("Door"), {line, line});
    frmQuote* quote = openQuote(JobStatus::Quoted);
    ASSERT_NE(quote, nullptr);
    QStringList shown;
    ModalDialogHelper::onNextShown<frmInsertTemplate>([&shown](frmInsertTemplate* d) {
        d->lstTemplates->setFocus();
        // Down moves to the second entry, which the Delete question names as 'Door'.
        QTest::keyClick(d->lstTemplates, Qt::Key_Down);
        // Both Delete questions are answered by the prompter, in the order No, Yes.
        QTest::keyClick(d->lstTemplates, Qt::Key_Delete); // answered No
        QTest::keyClick(d->lstTemplates, Qt::Key_Delete); // answered Yes
        for (int i = 0; i < d->lstTemplates->count(); ++i)
            shown << d->lstTemplates->item(i)->text();
        // Escape closes the list without inserting anything, so the quote stays empty.
        QTest::keyClick(d->lstTemplates, Qt::Key_Escape);
    });
    // From the grid's context menu, by its key.
    QStringList offered;
    // Records each context-menu action with a "(disabled)" mark where it applies, then presses I,
    // the mnemonic of "&Insert Template...".
    ModalDialogHelper::onNextShown<QMenu>([&offered](QMenu* menu) {
        for (QAction* action : menu->actions())
            offered << action->text() + (action->isEnabled() ? "" : " (disabled)");
        QTest::keyClick(menu, Qt::Key_I);
    });
    ScriptedPrompter prompter;
    prompter.answer(MsgAnswer::No).answer(MsgAnswer::Yes);
    QWidget* viewport = gridOf(quote)->viewport();
    // The event is sent synchronously. The menu, the list and both questions all run inside
    // sendEvent, so every check below comes after they are done.
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(20, 20),
                              viewport->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(viewport, &request);
    // Both entries are offered enabled even though no grid row is selected.
    EXPECT_EQ(offered, (QStringList{"Save as &Template...", "&Insert Template..."}));
    ASSERT_EQ(prompter.prompts().size(), 2);
    EXPECT_EQ(prompter.last().text, QStringLiteral("Delete the template 'Door'?"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("Delete Template"));
    EXPECT_EQ(shown, QStringList{"Bonnet  (1 line)"});
    ASSERT_EQ(store.list().size(), 1);
    EXPECT_EQ(store.list()[0].name, QStringLiteral("Bonnet"));
    EXPECT_TRUE(quote->Document().lines().isEmpty());
}

} // namespace
