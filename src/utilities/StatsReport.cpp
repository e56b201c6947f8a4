#include "utilities/StatsReport.h"

#include "core/QuoteCodes.h"
#include "database/Database.h"
#include "database/Transaction.h"

namespace {

// The quotes of the period and those of each job status, in one pass over Quote.
const QString kCounts =
    QStringLiteral("SELECT COUNT(1), SUM(IIf(Status = 1, 1, 0)), SUM(IIf(Status = 2, 1, 0)), "
                   "SUM(IIf(Status = 3, 1, 0)) FROM Quote WHERE Quote.Date BETWEEN ? AND ?;");
// The paid quotes' lines of the estimate, sublet and adjustment views, summed per view in one
// pass over the lines.
const QString kSums = QStringLiteral(
    "SELECT QuoteDetail.Revision, SUM(QuoteDetail.AdjustedCharge * QuoteDetail.Units * "
    "(1.0 + QuoteDetail.Markup + QuoteDetail.Freight)) FROM QuoteDetail INNER JOIN Quote ON "
    "Quote.QuoteID = QuoteDetail.QuoteID WHERE Quote.Status = 3 AND QuoteDetail.Revision IN "
    "(0, 1, 2) AND Quote.Date BETWEEN ? AND ? GROUP BY QuoteDetail.Revision;");

Currency currencyOf(const QVariant& value) {
    if (value.isNull())
        return {};
    if (value.typeId() == qMetaTypeId<Currency>())
        return value.value<Currency>();
    return Currency::fromDouble(value.toDouble());
}

} // namespace

StatsFigures StatsReport::Calculate(const QDate& start, const QDate& end) const {
    const QVariantList period = {QuoteStatistics::PeriodStart(start),
                                 QuoteStatistics::PeriodEnd(end)};
    StatsFigures figures;

    Recordset counts = m_db.OpenRecordset(kCounts, RecordsetType::Snapshot, period);
    figures.QuotesCompleted = counts.Fields(0).Value().toLongLong();
    figures.JobsAuthorised = counts.Fields(1).Value().toLongLong();
    figures.JobsInvoiced = counts.Fields(2).Value().toLongLong();
    figures.JobsPaid = counts.Fields(3).Value().toLongLong();

    Currency views[3];
    Recordset sums = m_db.OpenRecordset(kSums, RecordsetType::Snapshot, period);
    for (; !sums.IsEOF(); sums.MoveNext()) {
        const int view = sums.Fields(0).Value().toInt();
        if (view >= 0 && view < 3)
            views[view] = currencyOf(sums.Fields(1).Value());
    }
    figures.CashIntake = QuoteStatistics::CashIntake(
        views[QuoteView::Estimate], views[QuoteView::Sublet], views[QuoteView::Adjustment]);
    return figures;
}

void StatsReport::SaveSummary(const StatsFigures& figures) {
    Transaction transaction = m_db.BeginTransaction();
    Recordset summary =
        m_db.OpenRecordset(QStringLiteral("StatsSummaryTable"), RecordsetType::Table);
    if (summary.IsBOF() && summary.IsEOF())
        summary.AddNew();
    else
        summary.Edit();
    summary.Fields(QStringLiteral("QuotesCompleted")).SetValue(figures.QuotesCompleted);
    summary.Fields(QStringLiteral("JobsAuthorised")).SetValue(figures.JobsAuthorised);
    summary.Fields(QStringLiteral("JobsInvoiced")).SetValue(figures.JobsInvoiced);
    summary.Fields(QStringLiteral("JobsPaid")).SetValue(figures.JobsPaid);
    summary.Fields(QStringLiteral("CashIntake")).SetValue(QVariant::fromValue(figures.CashIntake));
    summary.Update();
    summary.Close();
    transaction.Commit();
}
