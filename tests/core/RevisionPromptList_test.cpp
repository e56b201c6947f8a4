/*
 * Checks when the revision prompt is asked for a quote and the wording it uses. The list keeps a
 * mark per quote number for a question already answered this session. promptNeeded asks only for
 * statuses past Quoted and only while no mark is set, and a reset clears the mark for one quote.
 */
#include "core/RevisionPromptList.h"

#include "core/QuoteCodes.h"

#include <gtest/gtest.h>

TEST(RevisionPromptList, AsksOncePerQuoteAfterItLeftQuoted) {
    RevisionPromptList list;
    EXPECT_FALSE(list.promptNeeded(7, JobStatus::Quoted));
    for (int status : {JobStatus::Authorised, JobStatus::Invoiced, JobStatus::Paid})
        EXPECT_TRUE(list.promptNeeded(7, status)) << status;

    // Answered (yes or no): not asked again for that quote, others still asked.
    list.MarkQuoteAsRevisionIncremented(7);
    // Marking the same quote twice keeps one mark, and the single reset below clears it.
    list.MarkQuoteAsRevisionIncremented(7);
    EXPECT_FALSE(list.promptNeeded(7, JobStatus::Authorised));
    EXPECT_TRUE(list.promptNeeded(8, JobStatus::Authorised));

    // Back to Quoted and authorised again: asked again.
    list.MarkQuoteAsRevisionIncremented(8);
    list.ResetQuoteRevisionIncrementedThisSession(7);
    EXPECT_FALSE(list.QuoteRevisionIncrementedThisSession(7));
    EXPECT_TRUE(list.promptNeeded(7, JobStatus::Authorised));
    EXPECT_TRUE(list.QuoteRevisionIncrementedThisSession(8));
    // Resetting a quote that was never marked leaves the other marks as they were.
    list.ResetQuoteRevisionIncrementedThisSession(99);
    EXPECT_TRUE(list.QuoteRevisionIncrementedThisSession(8));
}

TEST(RevisionPromptList, PromptTextNamesStatusAndBothRevisions) {
    // The text offers the current revision and the next one, 2 to 3, with CRLF pairs between
    // paragraphs.
    EXPECT_EQ(RevisionPromptList::promptText(1024, JobStatus::Authorised, 2),
              "The job status of quote number 1024 is AUTHORISED.\r\n\r\n"
              "Any modification to this quote requires incrementing its revision number.\r\n\r\n"
              "Increment the quote revision number from its current value of '2' to '3' now?");
}
