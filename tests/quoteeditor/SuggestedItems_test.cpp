/*
 * Tests the suggestions pane of a quote window, which offers lines that past quotes held together
 * with this quote's lines and shows the share of those quotes that had them. The fixture seeds two
 * catalogue items and six paid quotes, sets the rate of rate type 3 to 60.00, and only then has
 * LineAssociations learn from every stored quote. Each suggestion is a label with its own Add and
 * Dismiss buttons, found by object name in the order they are listed. The tests click those
 * buttons and check the labels shown, the stored QuoteDetail rows, the totals and the print note.
 */
#include "QuoteEditorFixture.h"
#include "core/QuoteCodes.h"
#include "database/LineAssociations.h"
#include "quote/QuoteDocument.h"
#include "quoteeditor/QuoteOutputCommands.h"
#include "ui/frmPdfViewer.h"

#include "FindControl.h"
#include "ReportTemplateFolder.h"

#include <QTest>
#include <QToolButton>

namespace {

// Six past quotes hold the front bumper bar (item 7); all six the bumper clip (item 8), five of
// them the refinishing of the bumper (rate type 3, 2.5 hours).
class SuggestedItemsTest : public QuoteEditorTest {
protected:
    void SetUp() override {
        QuoteEditorTest::SetUp();
        for (const QVariantList& v :
             QList<QVariantList>{{7, "Front Bumper Bar", 12345}, {8, "Bumper Clip", 250}})
            db().Execute(QStringLiteral("INSERT INTO Item (ItemID, Type, Name, CostPerUnit) "
                                        "VALUES (?, 0, ?, ?)"),
                         {v[0], v[1], QVariant::fromValue(Currency::fromCents(v[2].toLongLong()))});
        // All six quotes hold the bar and the clip, and five of them also hold the refinish line.
        // That gives the 100 % and 83 % in kClip and kRefinish.
        for (int i = 0; i < 6; ++i) {
            const qint32 id = insertQuote(JobStatus::Paid, 0);
            addItemLine(id, 7, QStringLiteral("Front Bumper Bar"));
            addItemLine(id, 8, QStringLiteral("Bumper Clip"));
            if (i < 5)
                insertLabour(id, QStringLiteral("Refinish bumper"));
        }
        // The rate is set before any quote is opened, so Add prices the refinish labour at 60.00.
        db().Execute(QStringLiteral("UPDATE Rate SET Rate = ? WHERE RateTypeID = 3"),
                     {QVariant::fromValue(Currency::fromCents(6000))});
        // Learns after all six quotes are stored. The quotes that the tests open are inserted
        // later.
        LineAssociations(db()).LearnAll();
        editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    }

    void addItemLine(qint32 quoteId, qint32 itemId, const QString& name) {
        insertLine(quoteId, ItemType::Part, QuoteView::Estimate, 12345, 1, name);
        // Finds the line just inserted by its quote and name. Each name appears once in each
        // seeded quote.
        db().Execute(QStringLiteral("UPDATE QuoteDetail SET ItemID = ? WHERE QuoteID = ? AND "
                                    "Name = ?"),
                     {itemId, quoteId, name});
    }
    void insertLabour(qint32 quoteId, const QString& name) {
        insertLine(quoteId, ItemType::Labour, QuoteView::Estimate, 6000, 2.5, name);
        db().Execute(QStringLiteral("UPDATE QuoteDetail SET RateTypeID = 3 WHERE QuoteID = ? AND "
                                    "Name = ?"),
                     {quoteId, name});
    }

    // A new quote of the rate class "Standard" holding the bumper, open in the editor.
    frmQuote* openQuoteWithBumper() {
        const qint32 id = insertQuote(JobStatus::Quoted, 0);
        db().Execute(QStringLiteral("UPDATE Quote SET RateClass = 'Standard' WHERE QuoteID = ?"),
                     {id});
        addItemLine(id, 7, QStringLiteral("Front Bumper Bar"));
        editor->EditQuote(id);
        return editor->ActiveQuote();
    }

    static QStringList shown(frmQuote* quote) {
        QStringList out;
        // The labels are returned in child order. The tests expect the clip to come first and the
        // refinish second.
        for (QLabel* l : quote->findChildren<QLabel*>(QStringLiteral("lblSuggestion")))
            out << l->text();
        return out;
    }
    static void click(frmQuote* quote, const char* button, int row) {
        const auto buttons = quote->findChildren<QToolButton*>(QString::fromLatin1(button));
        // A failed ASSERT here returns only from this helper. The calling test carries on.
        ASSERT_LT(row, buttons.size());
        QTest::mouseClick(buttons[row], Qt::LeftButton);
    }
    QStringList stored(qint32 quoteId) {
        QStringList out;
        // One row per line, in insertion order: Name|Type|ItemID|RateTypeID|Units|AdjustedCharge.
        // A null ItemID shows as "-", and the charge keeps four decimals, as in "2.5000".
        for (RowReader r = db().ReadRows(QStringLiteral("SELECT Name, Type, ItemID, RateTypeID, "
                                                        "Units, AdjustedCharge FROM QuoteDetail "
                                                        "WHERE QuoteID = ? ORDER BY QuoteDetailID"),
                                         {quoteId});
             r.next();)
            out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                       .arg(r.text(0))
                       .arg(r.integer(1))
                       .arg(r.isNull(2) ? QStringLiteral("-") : QString::number(r.integer(2)))
                       .arg(r.integer(3))
                       .arg(r.real(4))
                       .arg(r.currency(5).toString());
        return out;
    }

    ScriptedPrompter prompter;
};

const QString kClip =
    QStringLiteral("<b>Bumper Clip</b><br>in 100 % of quotes with Front Bumper Bar");
const QString kRefinish =
    QStringLiteral("<b>Refinish bumper</b><br>in 83 % of quotes with Front Bumper Bar");

// Add puts the clip on at the catalogue's price and the refinishing at the rate class's rate
// for its rate type; the totals follow and each leaves the list.
TEST_F(SuggestedItemsTest, AddingASuggestionWritesThePricedLineAndUpdatesTheTotals) {
    frmQuote* quote = openQuoteWithBumper();
    ASSERT_NE(quote, nullptr);
    const qint32 id = quote->QuoteID();
    EXPECT_EQ(shown(quote), (QStringList{kClip, kRefinish}));
    const Currency before = quote->Totals().viewTotal;

    // Row 0 is the clip. Parts become 123.45 + 2.50 = 125.95.
    click(quote, "cmdAddSuggestion", 0);
    EXPECT_EQ(shown(quote), QStringList{kRefinish});
    EXPECT_EQ(linesOf(quote)->rowCount(), 2);
    EXPECT_EQ(quote->Totals().viewParts, Currency::fromCents(12345 + 250));

    // Now row 0 is the refinish line. Labour is 2.5 hours at 60.00, which is 150.00.
    click(quote, "cmdAddSuggestion", 0);
    EXPECT_EQ(shown(quote), QStringList());
    EXPECT_EQ(stored(id),
              (QStringList{"Front Bumper Bar|0|7|-1|1|123.4500", "Bumper Clip|0|8|-1|1|2.5000",
                           "Refinish bumper|2|-|3|2.5|60.0000"}));
    EXPECT_EQ(quote->Totals().viewLabour, Currency::fromCents(15000));
    EXPECT_GT(quote->Totals().viewTotal, before);
    EXPECT_EQ(Control<QLabel>(quote, QStringLiteral("lblSuggested"))->text(),
              QStringLiteral("Nothing to suggest for this quote's lines."));
    EXPECT_TRUE(prompter.prompts().isEmpty());
    EXPECT_TRUE(reporter.reports().isEmpty());
}

TEST_F(SuggestedItemsTest, ADismissedSuggestionStaysDismissedAfterTheQuoteIsOpenedAgain) {
    frmQuote* quote = openQuoteWithBumper();
    ASSERT_NE(quote, nullptr);
    const qint32 id = quote->QuoteID();
    // Dismissing the clip writes no line, so the quote still stores only the bar.
    click(quote, "cmdDismissSuggestion", 0);
    EXPECT_EQ(shown(quote), QStringList{kRefinish});
    EXPECT_EQ(stored(id).size(), 1);

    QTest::mouseClick(Control<QPushButton>(quote, QStringLiteral("cmdClose")), Qt::LeftButton);
    // Lets the close finish, so that no quote is active before the quote is opened again.
    QApplication::processEvents();
    ASSERT_EQ(editor->ActiveQuote(), nullptr);
    editor->EditQuote(id);
    quote = editor->ActiveQuote();
    ASSERT_NE(quote, nullptr);
    // Only the refinish is offered after reopening, so the dismissal is stored with the quote.
    EXPECT_EQ(shown(quote), QStringList{kRefinish});
}

// Printing with suggestions open notes how many in the pane, without a message box.
TEST_F(SuggestedItemsTest, PrintingWithOpenSuggestionsNotesHowMany) {
    // Print preview needs the report templates and a config database, so both are placed in the
    // fixture's folder.
    ASSERT_TRUE(SeedReportTemplates(folder.path()));
    app.ConfigDBName = folder.filePath(QStringLiteral("CONFIG.MDB"));
    AttachQuoteOutputCommands(*editor, app);
    frmQuote* quote = openQuoteWithBumper();
    ASSERT_NE(quote, nullptr);
    auto* note = Control<QLabel>(quote, QStringLiteral("lblSuggestedNote"));
    // The note stays hidden until the quote is printed.
    EXPECT_TRUE(note->isHidden());
    editor->MenuItem(QStringLiteral("mnuPrintPreviewQuoteEd"))->trigger();
    // The preview is a viewer beside the quote, closed here.
    for (frmPdfViewer* viewer : ShownWindows<frmPdfViewer>())
        viewer->close();
    EXPECT_FALSE(note->isHidden());
    // The note counts the open suggestions: "suggestions" for 2, "suggestion" for 1, and it is
    // hidden once none are left.
    EXPECT_EQ(note->text(), QStringLiteral("This quote has 2 open suggestions."));
    click(quote, "cmdDismissSuggestion", 0);
    EXPECT_EQ(note->text(), QStringLiteral("This quote has 1 open suggestion."));
    click(quote, "cmdDismissSuggestion", 0);
    EXPECT_TRUE(note->isHidden());
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

} // namespace
