/*
 * Tests JobWorkflow's mapping from an action and the job's current status to a confirmation text,
 * a target status and the report document to output. Also tests how QuoteDocument stores a status
 * change. Each change writes Status and stamps the matching date column with the clock's now. A
 * change that fails part way must leave both the stored quote and the loaded document's status as
 * they were.
 */
#include "QuoteFixture.h"
#include "quote/JobWorkflow.h"

using JobWorkflow::Action;

// The text depends on the action and the current status together. The expected next step gets a
// short line, a repeat says the status will not change, and a skip or a step back names the quote
// and both statuses. Every text ends with a blank line and Continue?.
TEST(JobWorkflow, EachActionAsksByTheStatusTheJobHas) {
    struct Case {
        Action action;
        int status;
        const char* text;
    };
    const Case cases[] = {
        {Action::JobCard, JobStatus::Quoted,
         "Job status will be changed from Quoted to Authorised."},
        {Action::JobCard, JobStatus::Authorised,
         "QuoteID '42' already has a job card. This will not change the job status."},
        {Action::JobCard, JobStatus::Invoiced,
         "QuoteID '42' has been invoiced. This will change the job status from Invoiced to "
         "Authorised."},
        {Action::Invoice, JobStatus::Quoted,
         "QuoteID '42' does not yet have a job card. This will change the job status from Quoted "
         "to Invoiced."},
        {Action::Invoice, JobStatus::Paid,
         "QuoteID '42' has been paid. This will change the job status from Paid to Invoiced."},
        {Action::Paid, JobStatus::Authorised,
         "QuoteID '42' has not yet been invoiced. This will change the job status from Authorised "
         "to Paid."},
        {Action::Paid, JobStatus::Invoiced, "Job status will be changed from Invoiced to Paid."},
        {Action::Paid, JobStatus::Paid,
         "QuoteID '42' has already been paid. This will not change the job status."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JobWorkflow::ConfirmationText(c.action, c.status, QStringLiteral("42")),
                  QString::fromLatin1(c.text) + QStringLiteral("\r\n\r\nContinue?"))
            << c.text;
}

// Each action maps to a template, a report kind and a selection on the given quote id. PartsList's
// target is -1, while the other actions map to the status they name.
TEST(JobWorkflow, EachActionOutputsItsDocumentForTheQuote) {
    struct Case {
        Action action;
        int target;
        const char* templateName;
        const char* kind;
        const char* selection;
    };
    const Case cases[] = {
        {Action::JobCard, JobStatus::Authorised, "JOBCARD.RPT", "JobCard", "{Quote.QuoteID}=7"},
        {Action::Invoice, JobStatus::Invoiced, "INVOICE.RPT", "Invoice", "{Quote.QuoteID}=7"},
        {Action::Paid, JobStatus::Paid, "THANKS.RPT", "PaidNote", "{Quote.QuoteID}=7"},
        {Action::PartsList, -1, "PARTLST.RPT", "PartsList", "{Quote.QuoteID}=7"},
    };
    for (const Case& c : cases) {
        const JobWorkflow::Document d = JobWorkflow::DocumentFor(c.action, QStringLiteral("7"));
        EXPECT_EQ(JobWorkflow::TargetStatus(c.action), c.target);
        EXPECT_EQ(d.templateName, QString::fromLatin1(c.templateName));
        EXPECT_EQ(d.reportKind, QString::fromLatin1(c.kind));
        EXPECT_EQ(d.selection, QString::fromLatin1(c.selection));
    }
}

TEST_F(QuoteDocumentTest, AStatusIsStoredWithItsDateAndAgainWhenRepeated) {
    const qint32 id = insertQuote(JobStatus::Quoted, 2);
    ASSERT_TRUE(document->LoadQuote(id));
    document->SetJobStatus(JobStatus::Authorised);
    EXPECT_EQ(quoteField(id, QStringLiteral("Status")).toInt(), JobStatus::Authorised);
    // The date equals Clock::now() exactly, and the date columns of the other statuses stay null.
    EXPECT_EQ(quoteField(id, QStringLiteral("AuthDate")).toDateTime(), Clock::now());
    EXPECT_TRUE(quoteField(id, QStringLiteral("InvoiceDate")).isNull());

    const QDateTime first = Clock::now();
    Clock::setNow(first.addDays(2));
    // Repeating the same status stamps its date again with the new time, two days later.
    document->SetJobStatus(JobStatus::Authorised);
    EXPECT_EQ(quoteField(id, QStringLiteral("AuthDate")).toDateTime(), first.addDays(2));

    // Paid straight from Authorised, then back to Quoted: the dates stay, the revision goes.
    document->SetJobStatus(JobStatus::Paid);
    document->ResetJobStatusToQuoted();
    EXPECT_EQ(quoteField(id, QStringLiteral("Status")).toInt(), JobStatus::Quoted);
    EXPECT_EQ(quoteField(id, QStringLiteral("Revision")).toInt(), 0);
    EXPECT_EQ(quoteField(id, QStringLiteral("AuthDate")).toDateTime(), first.addDays(2));
    EXPECT_EQ(quoteField(id, QStringLiteral("PaidDate")).toDateTime(), first.addDays(2));
    // The loaded document's status follows the stored one.
    EXPECT_EQ(document->status(), JobStatus::Quoted);
}

TEST_F(QuoteDocumentTest, AStatusChangeFailingHalfWayLeavesTheQuoteAsItWas) {
    const qint32 id = insertQuote(JobStatus::Invoiced, 1);
    ASSERT_TRUE(document->LoadQuote(id));
    // The stamp of the date is refused.
    db.Execute(QStringLiteral("CREATE TRIGGER fault AFTER UPDATE OF PaidDate ON Quote BEGIN "
                              "SELECT RAISE(ABORT, 'disk full'); END"));
    // fileState is captured before the change and compared after the throw.
    const QStringList before = fileState();
    EXPECT_THROW(document->SetJobStatus(JobStatus::Paid), RuntimeError);
    EXPECT_EQ(fileState(), before);
    // The loaded document also stays at Invoiced.
    EXPECT_EQ(document->status(), JobStatus::Invoiced);
}
