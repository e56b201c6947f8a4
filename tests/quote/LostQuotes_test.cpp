/*
 * Tests that closing a quote as lost takes it off the job board's quoted column until it is
 * reopened or goes on to Authorised, and that the list of lost reasons starts with fixed defaults
 * and refuses blank, overlong and repeated names. Both tests run on the QuoteDocumentTest
 * fixture's quote database, configuration and document. The two helpers turn the reason list and
 * the board into plain lists, so each assertion compares whole lists, order included.
 */
#include "QuoteFixture.h"
#include "quote/JobBoard.h"
#include "quote/LostReasons.h"

namespace {

using LostQuotesTest = QuoteDocumentTest;

// Keeps List() order, so comparisons also check where defaults and new entries sit.
QStringList names(const LostReasons& reasons) {
    QStringList out;
    for (const LostReasons::Entry& entry : reasons.List())
        out.append(entry.name);
    return out;
}

// Builds an unfiltered JobBoard and keeps the quote ids of its Quoted cards in board order; a lost
// quote drops out here even though its stored status stays Quoted.
QList<qint32> quotedColumn(Database& db, Database& config) {
    QList<qint32> ids;
    for (const JobCard& card : JobBoard(db, &config).cards({}))
        if (card.status == JobStatus::Quoted)
            ids.append(card.quoteId);
    return ids;
}

// Closing as lost keeps the quote Quoted with its reason and day and takes it off the board;
// reopening, or a job that goes ahead after all, clears both.
TEST_F(LostQuotesTest, ALostQuoteLeavesTheBoardUntilReopenedOrAuthorised) {
    const qint32 lost = insertQuote(JobStatus::Quoted, 0);
    const qint32 open = insertQuote(JobStatus::Quoted, 0);
    // Both fresh quotes start on the board, in the order they were inserted.
    ASSERT_EQ(quotedColumn(db, config), (QList<qint32>{lost, open}));

    ASSERT_TRUE(document->LoadQuote(lost));
    EXPECT_FALSE(document->isLost());
    // The spaces around the reason are trimmed before it is stored, and the lost day is the
    // fixture's fixed Clock time.
    document->CloseAsLost(QStringLiteral("  Insurer chose another repairer "));
    EXPECT_TRUE(document->isLost());
    EXPECT_EQ(document->status(), JobStatus::Quoted);
    EXPECT_EQ(document->field("LostReason").toString(), "Insurer chose another repairer");
    EXPECT_EQ(document->field("LostDate").toDateTime(), Clock::now());
    EXPECT_EQ(quotedColumn(db, config), QList<qint32>{open});

    // Only an open quote closes as lost, and only with a reason.
    EXPECT_THROW(document->CloseAsLost(QStringLiteral("Price")), RuntimeError);
    // The document still holds the lost quote, so the throw above comes from closing one that is
    // already lost; the open quote then shows that a reason of only spaces is refused and leaves
    // it open.
    ASSERT_TRUE(document->LoadQuote(open));
    EXPECT_THROW(document->CloseAsLost(QStringLiteral("  ")), RuntimeError);
    EXPECT_FALSE(document->isLost());

    ASSERT_TRUE(document->LoadQuote(lost));
    // Reopen clears the reason and puts the quote back on the board in its old place.
    document->Reopen();
    EXPECT_FALSE(document->isLost());
    EXPECT_TRUE(document->field("LostReason").isNull());
    EXPECT_EQ(quotedColumn(db, config), (QList<qint32>{lost, open}));

    // A 60-character reason is cut to kLostReasonSize rather than refused.
    document->CloseAsLost(QString(60, QLatin1Char('x')));
    EXPECT_EQ(document->field("LostReason").toString().size(), QuoteDocument::kLostReasonSize);
    // Moving to Authorised clears the lost state and reason as Reopen does, and the new status
    // sticks.
    document->SetJobStatus(JobStatus::Authorised);
    EXPECT_FALSE(document->isLost());
    EXPECT_TRUE(document->field("LostReason").isNull());
    EXPECT_EQ(document->status(), JobStatus::Authorised);
}

TEST_F(LostQuotesTest, TheReasonListStartsWithTheUsualOnesAndRefusesBlanksAndRepeats) {
    LostReasons reasons(db);
    EXPECT_EQ(names(reasons), (QStringList{"Price", "Insurer chose another repairer",
                                           "Customer did not proceed", "Written off", "Other"}));
    // The first default's id serves as "the entry being renamed" in the Check cases below.
    const qint32 price = reasons.List().first().id;

    // Add trims the name as CloseAsLost trims a reason, and appends the entry at the end of the
    // list.
    const qint32 added = reasons.Add(QStringLiteral(" Parts unavailable "));
    EXPECT_EQ(names(reasons).last(), "Parts unavailable");
    struct Case {
        QString name;
        qint32 id;
        QString refusal;
    };
    // Check(name, id) returns an empty string to accept, or the refusal text; id is the entry
    // being renamed, 0 for a new one. Repeats are found regardless of case, and the refusal quotes
    // the stored name, so "PRICE" reports 'Price'. The limit is 50 characters: 51 is refused, 50
    // passes.
    const Case cases[] = {
        {"", 0, "Enter the reason."},
        {"   ", price, "Enter the reason."},
        {QString(51, 'a'), 0, "A reason is at most 50 characters long."},
        {"PRICE", 0, "The reason 'Price' is in the list already."},
        {"parts unavailable", price, "The reason 'Parts unavailable' is in the list already."},
        // A reason keeps its own name, in another case too.
        {"price", price, ""},
        {QString(50, 'a'), added, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reasons.Check(c.name, c.id), c.refusal) << c.name.toStdString();
    // Add and Rename throw on names that Check refuses.
    EXPECT_THROW(reasons.Add(QStringLiteral("Other")), RuntimeError);
    EXPECT_THROW(reasons.Rename(added, QStringLiteral("Written off")), RuntimeError);

    // Rename keeps the entry's place, and Delete removes the added one, leaving the defaults in
    // their order.
    reasons.Rename(price, QStringLiteral("Price too high"));
    reasons.Delete(added);
    EXPECT_EQ(names(reasons), (QStringList{"Price too high", "Insurer chose another repairer",
                                           "Customer did not proceed", "Written off", "Other"}));
}

} // namespace
