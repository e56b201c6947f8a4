/*
 * Checks that every line change saved through QuoteDocument keeps the learned association counts
 * current, and that QuoteDeletion removes a quote's counts and its suggestion dismissals.
 * learned() renders the counts as one " / "-joined string, so a mismatch prints the whole state.
 * Each entry reads as a type-prefixed, lower-cased name (or pair of names) followed by the number
 * of quotes holding it.
 */
#include "LearnedCounts.h"
#include "QuoteFixture.h"
#include "database/LineAssociations.h"
#include "quote/QuoteDeletion.h"

namespace {

class QuoteLearningTest : public QuoteDocumentTest {
protected:
    // Converted to std::string so EXPECT_EQ prints readable text when it fails.
    std::string learned() { return learnedCounts(db).join(QStringLiteral(" / ")).toStdString(); }
};

// Every way the document changes lines is learned as it is saved: added, renamed in the grid,
// moved to the adjustments, deleted; deleting the quote takes its counts and dismissals away.
TEST_F(QuoteLearningTest, TheDocumentsWritesAndTheDeletionKeepTheLearningCurrent) {
    const qint32 first = document->create();
    ASSERT_TRUE(add(part(QStringLiteral("Front Bumper Bar"), 12345, 1)).ok());
    ASSERT_TRUE(add(part(QStringLiteral("Bumper clip"), 250, 4)).ok());
    ASSERT_TRUE(add(labour(QStringLiteral("Refinish bumper"), 6000, 2.5f)).ok());
    const qint32 second = document->create();
    ASSERT_TRUE(add(part(QStringLiteral("Front Bumper Bar"), 12345, 1)).ok());
    const QuoteDocument::LineWrite clip = add(part(QStringLiteral("Bumper clip"), 250, 4));
    const QuoteDocument::LineWrite seal = add(part(QStringLiteral("Seal"), 900, 1));
    ASSERT_TRUE(clip.ok() && seal.ok());
    EXPECT_EQ(learned(), "L1:refinish bumper + P0:bumper clip 1 / L1:refinish bumper + P0:front "
                         "bumper bar 1 / L1:refinish bumper 1 / P0:bumper clip + P0:front bumper "
                         "bar 2 / P0:bumper clip + P0:seal 1 / P0:bumper clip 2 / P0:front bumper "
                         "bar + P0:seal 1 / P0:front bumper bar 2 / P0:seal 1");

    // An empty QString means the edit was accepted. Renaming the second quote's clip moves its
    // counts from "bumper clip" (now 1) to "clips".
    EXPECT_EQ(document->SetLineField(clip.id, QStringLiteral("Name"), QStringLiteral("Clips")),
              QString());
    // Returns the number of lines moved. A line in the adjustments is no longer learned, so every
    // "seal" entry goes.
    EXPECT_EQ(document->MoveLines({seal.id}, QuoteView::Adjustment), 1);
    const std::string expected =
        "L1:refinish bumper + P0:bumper clip 1 / L1:refinish bumper + P0:front bumper bar 1 / "
        "L1:refinish bumper 1 / P0:bumper clip + P0:front bumper bar 1 / P0:bumper clip 1 / "
        "P0:clips + P0:front bumper bar 1 / P0:clips 1 / P0:front bumper bar 2";
    EXPECT_EQ(learned(), expected);
    // A full relearn gives the same string, which shows the incremental updates match a rebuild.
    LineAssociations(db).LearnAll();
    EXPECT_EQ(learned(), expected);

    // The dismissal belongs to the first quote, so deleting that quote must clear it (count 0
    // below).
    LineAssociations(db).Dismiss(first, QStringLiteral("P0:seal"));
    ASSERT_TRUE(QuoteDeletion(db).DeleteQuote(first));
    // Only the second quote's counts remain.
    EXPECT_EQ(learned(), "P0:clips + P0:front bumper bar 1 / P0:clips 1 / P0:front bumper bar 1");
    RowReader dismissed = db.ReadRows(QStringLiteral("SELECT Count(*) FROM SuggestionDismissal"));
    ASSERT_TRUE(dismissed.next());
    EXPECT_EQ(dismissed.integer(0), 0);
    // Deleting another quote leaves the open document on the second quote.
    EXPECT_EQ(second, document->quoteId());
}

} // namespace
