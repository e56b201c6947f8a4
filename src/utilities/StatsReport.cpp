/*
 * Computes the quote statistics of a date range from the quote database and stores them in a
 * one-row summary table. Calculate takes the counts in one query and sums the payments dated in
 * the period. For jobs marked paid in the period that have no payment rows at all, it loads their
 * lines, totals them with the configuration's GST and adds what each job owed. Every money sum
 * goes through `add`, which throws RuntimeError 6 instead of overflowing. SaveSummary writes the
 * figures inside one transaction.
 */
#include "utilities/StatsReport.h"

#include "core/QuoteCodes.h"
#include "core/RuntimeError.h"
#include "database/Database.h"
#include "database/RowReader.h"
#include "database/Transaction.h"
#include "quote/QuoteDocument.h"
#include "quote/QuotePayments.h"
#include "ui/ErrorReporter.h"

#include <QHash>
#include <QSet>

namespace {

// The quotes of the period and those of each job status, in one pass over Quote.
const QString kCounts =
    QStringLiteral("SELECT COUNT(1), SUM(IIf(Status = 1, 1, 0)), SUM(IIf(Status = 2, 1, 0)), "
                   "SUM(IIf(Status = 3, 1, 0)) FROM Quote WHERE Quote.Date BETWEEN ? AND ?;");
// The payments received in the period, for quotes that still exist.
const QString kPayments = QStringLiteral(
    "SELECT Payment.Amount FROM Payment INNER JOIN Quote ON Quote.QuoteID = Payment.QuoteID "
    "WHERE Payment.PaymentDate BETWEEN ? AND ?;");
// Jobs paid in the period; those with no payment recorded count their whole total.
const QString kPaidJobs = QStringLiteral(
    "SELECT QuoteID, Discount, Excess FROM Quote WHERE Status = 3 AND PaidDate BETWEEN ? AND ?;");
// Every quote with any payment, of any date. A paid job with even one payment, even one dated
// outside the period, is therefore left out of the owed-total path; its money is counted only
// through its payment rows.
const QString kQuotesWithPayments = QStringLiteral("SELECT DISTINCT QuoteID FROM Payment;");
// The lines of the jobs paid in the period, in one pass.
const QString kPaidJobLines = QStringLiteral(
    "SELECT QuoteDetail.QuoteID, QuoteDetail.Type, QuoteDetail.Revision, "
    "QuoteDetail.AdjustedCharge, QuoteDetail.Units, QuoteDetail.Markup, QuoteDetail.Freight FROM "
    "QuoteDetail INNER JOIN Quote ON Quote.QuoteID = QuoteDetail.QuoteID WHERE Quote.Status = 3 "
    "AND Quote.PaidDate BETWEEN ? AND ?;");

// A job with no payment recorded: the discount and excess from its Quote row, and its lines,
// filled in from kPaidJobLines.
struct PaidJob {
    Currency discount;
    Currency excess;
    QList<QuoteLine> lines;
};

// a + b; a sum past the largest amount is a database fault, not a figure to show.
Currency add(Currency a, Currency b) {
    // An empty result from checkedAdd means the sum does not fit, and that case throws.
    if (const auto sum = Currency::checkedAdd(a, b))
        return *sum;
    throw RuntimeError(6, QStringLiteral("Overflow"), QStringLiteral("StatsReport"));
}

} // namespace

StatsFigures StatsReport::Calculate(const QDate& start, const QDate& end) const {
    // Both bounds are bound as the "?" parameters, and the same list serves every query of the
    // period.
    const QVariantList period = {QuoteStatistics::PeriodStart(start),
                                 QuoteStatistics::PeriodEnd(end)};
    StatsFigures figures;

    Recordset counts = m_db.OpenRecordset(kCounts, RecordsetType::Snapshot, period);
    // The columns follow kCounts: all quotes, then the counts for Status 1, 2 and 3.
    figures.QuotesCompleted = counts.Fields(0).Value().toLongLong();
    figures.JobsAuthorised = counts.Fields(1).Value().toLongLong();
    figures.JobsInvoiced = counts.Fields(2).Value().toLongLong();
    figures.JobsPaid = counts.Fields(3).Value().toLongLong();

    Currency cash;
    for (RowReader rows = m_db.ReadRows(kPayments, period); rows.next();)
        cash = add(cash, rows.currency(0));

    // The set is filled first so that each paid job can be checked against it as it is read.
    QSet<qint32> withPayments;
    for (RowReader rows = m_db.ReadRows(kQuotesWithPayments); rows.next();)
        withPayments.insert(qint32(rows.integer(0)));
    QHash<qint32, PaidJob> paidJobs;
    for (RowReader rows = m_db.ReadRows(kPaidJobs, period); rows.next();)
        if (const qint32 id = qint32(rows.integer(0)); !withPayments.contains(id))
            paidJobs.insert(id, {rows.currency(1), rows.currency(2), {}});
    // With no job to total, both the line query and the GST lookup are skipped.
    if (!paidJobs.isEmpty()) {
        for (RowReader rows = m_db.ReadRows(kPaidJobLines, period); rows.next();) {
            // The line query returns the lines of every job paid in the period, those with
            // payments included. Lines of jobs not in paidJobs are skipped here.
            const auto job = paidJobs.find(qint32(rows.integer(0)));
            if (job == paidJobs.end())
                continue;
            QuoteLine& line = job->lines.emplaceBack();
            line.type = int(rows.integer(1));
            line.revision = int(rows.integer(2));
            line.adjustedCharge = rows.currency(3);
            line.units = float(rows.real(4));
            line.markup = float(rows.real(5));
            line.freight = float(rows.real(6));
        }
        // The GST is read once for all the jobs. m_config may be null.
        const std::optional<float> gst = QuoteDocument(m_db, m_config).gstPercent();
        for (const PaidJob& job : std::as_const(paidJobs)) {
            const QuoteTotals totals = QuoteTotals::calculate(job.lines, QuoteView::Estimate, {},
                                                              gst, job.discount, job.excess);
            // Faults are reported without stopping the calculation. An overflow throws the same
            // error that `add` throws.
            ReportInternalFaults(totals.faults);
            if (totals.overflow)
                throw RuntimeError(6, QStringLiteral("Overflow"), QStringLiteral("StatsReport"));
            // For example, payments of 100 and 250 dated in the period and one unpaid-record job
            // owing 400 give a CashIntake of 750.
            cash = add(cash, QuotePayments::amountOwed(totals, job.excess));
        }
    }
    figures.CashIntake = cash;
    return figures;
}

void StatsReport::SaveSummary(const StatsFigures& figures) {
    // Commit is reached only after Update and Close succeed. An exception from any step before it
    // leaves the transaction uncommitted.
    Transaction transaction = m_db.BeginTransaction();
    Recordset summary =
        m_db.OpenRecordset(QStringLiteral("StatsSummaryTable"), RecordsetType::Table);
    // BOF and EOF both true means the table has no row, so the first save adds the row and later
    // saves edit it. The table keeps a single row.
    if (summary.IsBOF() && summary.IsEOF())
        summary.AddNew();
    else
        summary.Edit();
    summary.Fields(QStringLiteral("QuotesCompleted")).SetValue(figures.QuotesCompleted);
    summary.Fields(QStringLiteral("JobsAuthorised")).SetValue(figures.JobsAuthorised);
    summary.Fields(QStringLiteral("JobsInvoiced")).SetValue(figures.JobsInvoiced);
    summary.Fields(QStringLiteral("JobsPaid")).SetValue(figures.JobsPaid);
    // Currency is wrapped with QVariant::fromValue, since it is not one of QVariant's built-in
    // types.
    summary.Fields(QStringLiteral("CashIntake")).SetValue(QVariant::fromValue(figures.CashIntake));
    summary.Update();
    summary.Close();
    transaction.Commit();
}
