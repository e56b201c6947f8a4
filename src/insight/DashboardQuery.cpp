/*
 * Works out the dashboard figures for a period from the quote database. One grouped query returns
 * each quote the period touches, with its line amounts summed by view and by parts or labour. Each
 * row is counted in the months of its quote, authorisation, invoice and paid dates. It also feeds
 * the insurer and assessor lists, the cycle-day lists and the work-in-progress buckets, and
 * invoiced jobs are kept aside. Later queries add the lost reasons and the payments received, and
 * the kept jobs are compared with their payments to fill what is owed. A stop request through the
 * progress sink makes calculate() return nothing.
 */
#include "insight/DashboardQuery.h"

#include "core/Clock.h"
#include "core/ProgressSink.h"
#include "core/QuoteCodes.h"
#include "core/QuoteTotals.h"
#include "database/ConfigStore.h"
#include "database/Connection.h"
#include "database/Database.h"
#include "database/RowReader.h"
#include "quote/QuoteDocument.h"
#include "quote/QuotePayments.h"

#include <QHash>
#include <QScopeGuard>
#include <algorithm>
#include <vector>

namespace {

// The quotes the period touches (made, authorised, invoiced or paid in it) and the open jobs
// (for the work in progress and what is owed), each with its lines summed by view and kind. The
// amounts are the quote window's own: each line's amount and its markup to the cent, then added.
// The sums' conditions do not overlap, so each line's amount and markup are worked out once.
const QString kAmount = QStringLiteral("LineAmount(QuoteDetail.AdjustedCharge, QuoteDetail.Units, "
                                       "QuoteDetail.Markup, QuoteDetail.Freight)");
const QString kMarkup =
    QStringLiteral("LineMarkup(QuoteDetail.AdjustedCharge, QuoteDetail.Units, QuoteDetail.Markup)");
// Line types 0 and 1 count as parts, and 2 and up as labour.
const QString kParts = QStringLiteral("QuoteDetail.Type <= 1");
const QString kLabour = QStringLiteral("QuoteDetail.Type >= 2");
const QString kEstimate = QStringLiteral("QuoteDetail.Revision = 0");
const QString kSupplementary = QStringLiteral("QuoteDetail.Revision = 4");
const QString kAdjustment = QStringLiteral("QuoteDetail.Revision = 2");
// Sublet and any other view.
const QString kOther = QStringLiteral("QuoteDetail.Revision <> 0 AND QuoteDetail.Revision <> 2 AND "
                                      "QuoteDetail.Revision <> 4");
// Markup is added from every view but adjustment, and adjustment markup is taken off through its
// own sums.
const QString kAdded = QStringLiteral("QuoteDetail.Revision <> 2");
// Lines without markup are left out of the markup sums.
const QString kMarked = QStringLiteral("QuoteDetail.Markup <> 0");

// For example, sumWhere({kEstimate, kParts}, kAmount) becomes SUM(IIf(QuoteDetail.Revision = 0 AND
// QuoteDetail.Type <= 1, LineAmount(...), 0)).
QString sumWhere(const QStringList& conditions, const QString& value) {
    return QStringLiteral("SUM(IIf(%1, %2, 0))")
        .arg(conditions.join(QStringLiteral(" AND ")), value);
}

// The columns of the line sums, after the quote's own.
enum LineSum {
    // Starts at 10 because columns 0 to 9 are the quote's own, and the order must match the sums
    // list in quoteSql(). LostDate is column 23 and exists only when the lost fields do.
    EstimateParts = 10,
    EstimateLabour,
    SupplementaryParts,
    SupplementaryLabour,
    SupplementaryLines,
    OtherParts,
    OtherLabour,
    AdjustmentParts,
    AdjustmentLabour,
    MarkupAddedParts,
    MarkupAddedLabour,
    MarkupAdjustmentParts,
    MarkupAdjustmentLabour,
    LostDate,
};

// The eight placeholders are four start/end pairs of half-open ranges. Quotes with status 1 or 2
// are taken whatever their dates, so the open jobs are always read.
const QString kTouched = QStringLiteral(
    "(Quote.[Date] >= ? AND Quote.[Date] < ?) OR (Quote.AuthDate >= ? AND Quote.AuthDate < ?) "
    "OR (Quote.InvoiceDate >= ? AND Quote.InvoiceDate < ?) OR (Quote.PaidDate >= ? AND "
    "Quote.PaidDate < ?) OR Quote.Status = 1 OR Quote.Status = 2");

// `lost`: the database has the lost-quote fields (it is upgraded).
QString quoteSql(bool lost) {
    // This order must stay the same as LineSum, since rows are read by those column numbers.
    const QStringList sums = {
        sumWhere({kEstimate, kParts}, kAmount),
        sumWhere({kEstimate, kLabour}, kAmount),
        sumWhere({kSupplementary, kParts}, kAmount),
        sumWhere({kSupplementary, kLabour}, kAmount),
        sumWhere({kSupplementary}, QStringLiteral("1")),
        sumWhere({kOther, kParts}, kAmount),
        sumWhere({kOther, kLabour}, kAmount),
        sumWhere({kAdjustment, kParts}, kAmount),
        sumWhere({kAdjustment, kLabour}, kAmount),
        sumWhere({kAdded, kParts, kMarked}, kMarkup),
        sumWhere({kAdded, kLabour, kMarked}, kMarkup),
        sumWhere({kAdjustment, kParts, kMarked}, kMarkup),
        sumWhere({kAdjustment, kLabour, kMarked}, kMarkup),
    };
    // GROUP BY uses the raw date columns, while the SELECT reads them through Int().
    const QString keys =
        QStringLiteral(
            "Quote.QuoteID, Quote.Status, Quote.[Date], Quote.AuthDate, Quote.InvoiceDate, "
            "Quote.PaidDate, Quote.Discount, Quote.Excess, Quote.Assessor, Vehicle.Insurer") +
        (lost ? QStringLiteral(", Quote.LostDate") : QString());
    // The dates as day numbers.
    const QString columns =
        QStringLiteral("Quote.QuoteID, Quote.Status, Int(Quote.[Date]), Int(Quote.AuthDate), "
                       "Int(Quote.InvoiceDate), Int(Quote.PaidDate), Quote.Discount, Quote.Excess, "
                       "Quote.Assessor, Vehicle.Insurer");
    // The LEFT JOINs keep quotes that have no vehicle or no lines.
    return QStringLiteral("SELECT ") + columns + QStringLiteral(", ") +
           sums.join(QStringLiteral(", ")) +
           (lost ? QStringLiteral(", Int(Quote.LostDate)") : QString()) +
           QStringLiteral(" FROM (Quote LEFT JOIN Vehicle ON Quote.VehicleID = "
                          "Vehicle.VehicleID) LEFT JOIN QuoteDetail ON QuoteDetail.QuoteID = "
                          "Quote.QuoteID WHERE ") +
           kTouched + QStringLiteral(" GROUP BY ") + keys + QStringLiteral(";");
}

// Used only to size the progress steps.
const QString kTouchedCount = QStringLiteral("SELECT COUNT(1) FROM Quote WHERE ") + kTouched;

// The payments received in the period, by day.
const QString kReceived = QStringLiteral(
    "SELECT Int(Payment.PaymentDate), SUM(Payment.Amount) FROM Payment INNER JOIN Quote ON "
    "Quote.QuoteID = Payment.QuoteID WHERE Payment.PaymentDate >= ? AND Payment.PaymentDate < ? "
    "GROUP BY Int(Payment.PaymentDate);");
// What each payer has paid of the invoiced jobs.
const QString kPaidOfInvoiced = QStringLiteral(
    "SELECT Payment.QuoteID, Payment.Payer, SUM(Payment.Amount) FROM Payment INNER JOIN Quote "
    "ON Quote.QuoteID = Payment.QuoteID WHERE Quote.Status = 2 GROUP BY Payment.QuoteID, "
    "Payment.Payer;");

// The quotes made in the period and closed as lost, by day and reason.
const QString kLostByReason = QStringLiteral(
    "SELECT Int(Quote.[Date]), Quote.LostReason, COUNT(1) FROM Quote WHERE Quote.LostDate IS NOT "
    "NULL AND Quote.Status = ? AND Quote.[Date] >= ? AND Quote.[Date] < ? GROUP BY "
    "Int(Quote.[Date]), Quote.LostReason;");

// Day 0 of stored dates, so Int() of a stored date is a day count from here.
const QDate kEpoch(1899, 12, 30);

// The day of a stored date, or nothing for Null.
std::optional<int> dayOf(const RowReader& row, int column) {
    if (row.isNull(column))
        return std::nullopt;
    return int(row.integer(column));
}

// Counts months on a single scale, so differences cross years: March 2024 minus December 2023 is
// 3.
int monthKey(const QDate& d) {
    return d.year() * 12 + d.month() - 1;
}

// An invoiced job kept for the owed pass. `day` is where its age starts, and discount and excess
// are rounded when used.
struct Open {
    int day = 0;
    Currency value;
    Currency discount;
    Currency excess;
};

void addToParty(QHash<QString, DashboardFigures::Party>& parties, QString name, bool job,
                Currency estimate, Currency jobValue, std::optional<int> days) {
    // Blank or whitespace names are grouped as "(none)".
    name = name.trimmed();
    if (name.isEmpty())
        name = QStringLiteral("(none)");
    DashboardFigures::Party& p = parties[name];
    p.name = name;
    ++p.quotes;
    p.quotedTotal += estimate;
    if (!job)
        return;
    ++p.jobs;
    p.jobsQuoted += estimate;
    p.jobsTotal += jobValue;
    // Unknown or negative authorisation times are left out of the days total and its count.
    if (days && *days >= 0) {
        p.daysToAuthorise += *days;
        ++p.jobsWithDays;
    }
}

QList<DashboardFigures::Party> sortedParties(const QHash<QString, DashboardFigures::Party>& map) {
    QList<DashboardFigures::Party> list = map.values();
    // Most quotes first, and ties in the user's locale order of names.
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        if (a.quotes != b.quotes)
            return a.quotes > b.quotes;
        return a.name.localeAwareCompare(b.name) < 0;
    });
    return list;
}

void fillStage(DashboardFigures::CycleStage& stage, std::vector<int>& days) {
    stage.jobs = int(days.size());
    if (days.empty())
        return;
    // Sorts the caller's vector in place. For {2, 5, 9, 12} the median is (5 + 9) / 2 = 7.
    std::sort(days.begin(), days.end());
    const size_t n = days.size();
    stage.median = n % 2 ? days[n / 2] : (days[n / 2 - 1] + days[n / 2]) / 2.0;
    // Nearest rank: the ceil(0.9 n)-th value.
    const size_t rank = (9 * n + 9) / 10;
    stage.percentile90 = days[rank - 1];
}

// Upper bounds are inclusive. With {7, 14, 30}, 8 days falls in bucket 1, 31 days in bucket 3, and
// negative days in bucket 0.
int bucketOf(int days, const std::array<int, 3>& upper) {
    for (int i = 0; i < 3; ++i)
        if (days <= upper[size_t(i)])
            return i;
    return 3;
}

} // namespace

DashboardQuery::DashboardQuery(Database& quotes, Database* config)
    : m_db(quotes), m_config(config) {}

std::pair<QDate, QDate> DashboardQuery::defaultPeriod(const QDate& today) {
    const QDate first(today.year(), today.month(), 1);
    // Twelve calendar months ending with today's partial month: a today of 17 May gives 1 June of
    // the year before up to 17 May.
    return {first.addMonths(-11), today};
}

std::optional<DashboardFigures> DashboardQuery::calculate(const QDate& from, const QDate& to,
                                                          ProgressSink* progress) const {
    DashboardFigures f;
    f.from = from;
    f.to = to;
    f.today = Clock::today();
    f.lostQuoteDays =
        m_config ? ConfigStore(*m_config).QuoteLostDays() : ConfigStore::kDefaultQuoteLostDays;
    const char* const wip[] = {"0-7 days", "8-14 days", "15-30 days", "Over 30 days"};
    const char* const owed[] = {"0-30 days", "31-60 days", "61-90 days", "Over 90 days"};
    const char* const stages[] = {"Quoted to authorised", "Authorised to invoiced",
                                  "Invoiced to paid", "Quoted to paid"};
    // Labels are set before the period check, so even an invalid period returns labelled, empty
    // figures.
    for (size_t i = 0; i < 4; ++i) {
        f.workInProgress[i].label = QString::fromLatin1(wip[i]);
        f.owedByAge[i].label = QString::fromLatin1(owed[i]);
        f.cycle[i].label = QString::fromLatin1(stages[i]);
    }
    // An invalid or reversed period gives figures with no months, not nothing. Nothing is returned
    // only on a stop request.
    if (!from.isValid() || !to.isValid() || to < from)
        return f;

    const int firstMonth = monthKey(from);
    // One row per calendar month the period touches, so a period starting mid-month still gets its
    // whole first month.
    for (QDate m(from.year(), from.month(), 1); m <= to; m = m.addMonths(1)) {
        DashboardFigures::Month month;
        month.month = m;
        f.months.append(month);
    }
    // Day numbers on the same scale as Int() of stored dates, so they compare directly with row
    // values.
    const int fromDay = int(kEpoch.daysTo(from));
    const int toDay = int(kEpoch.daysTo(to));
    const int today = int(kEpoch.daysTo(f.today));
    // The month of a day in the period, or -1.
    auto monthIndex = [&](std::optional<int> day) {
        // Both ends are inclusive, and days outside the period give -1.
        if (!day || *day < fromDay || *day > toDay)
            return -1;
        return monthKey(kEpoch.addDays(*day)) - firstMonth;
    };

    const QVariant start = QDateTime(from, QTime(0, 0));
    // Midnight after `to`, so the whole last day falls inside the half-open ranges.
    const QVariant end = QDateTime(to.addDays(1), QTime(0, 0));
    const QVariantList touched = {start, end, start, end, start, end, start, end};

    constexpr int kChunk = 2000;
    if (progress) {
        RowReader count = m_db.ReadRows(kTouchedCount, touched);
        const qint64 quotes = count.next() ? count.integer(0) : 0;
        // One step per kChunk quotes, and at least one.
        progress->begin(QStringLiteral("Working out the dashboard..."), 100,
                        int(std::max<qint64>(1, quotes / kChunk)));
    }
    // Ends the progress on every return, including a stop.
    const auto endProgress = qScopeGuard([progress] {
        if (progress)
            progress->end();
    });

    std::array<std::vector<int>, 4> cycleDays;
    QHash<QString, DashboardFigures::Party> insurers;
    QHash<QString, DashboardFigures::Party> assessors;
    QHash<qint32, Open> invoicedOpen;
    int read = 0;
    // A database not yet upgraded has no quotes closed as lost.
    const Connection::TableInfo* quoteTable = m_db.connection()->table(QStringLiteral("Quote"));
    // Without LostDate the query has no lost column, and no quote counts as closed as lost.
    const bool hasLost = quoteTable && quoteTable->field(QStringLiteral("LostDate"));
    for (RowReader row = m_db.ReadRows(quoteSql(hasLost), touched); row.next();) {
        // A stop is checked only every kChunk rows, and the partial figures are dropped.
        if (progress && ++read % kChunk == 0) {
            progress->advance();
            if (progress->stopRequested())
                return std::nullopt;
        }
        const qint32 id = qint32(row.integer(0));
        const int status = int(row.integer(1));
        const std::optional<int> quoted = dayOf(row, 2);
        const std::optional<int> authorised = dayOf(row, 3);
        const std::optional<int> invoiced = dayOf(row, 4);
        const std::optional<int> paid = dayOf(row, 5);
        const bool closedAsLost = hasLost && !row.isNull(LostDate);
        auto amount = [&row](int column) { return row.currency(column); };
        const Currency estimate = amount(EstimateParts) + amount(EstimateLabour);
        const Currency supplementary = amount(SupplementaryParts) + amount(SupplementaryLabour);
        const qint64 supplementaryLines = row.integer(SupplementaryLines);
        // A job's value is estimate plus supplementary plus other views, less adjustments, with
        // parts and labour kept apart.
        const Currency parts = amount(EstimateParts) + amount(SupplementaryParts) +
                               amount(OtherParts) - amount(AdjustmentParts);
        const Currency labour = amount(EstimateLabour) + amount(SupplementaryLabour) +
                                amount(OtherLabour) - amount(AdjustmentLabour);
        const Currency markupParts = amount(MarkupAddedParts) - amount(MarkupAdjustmentParts);
        const Currency markupLabour = amount(MarkupAddedLabour) - amount(MarkupAdjustmentLabour);
        const Currency value = parts + labour;
        // Nothing when either date is missing or the later one comes first.
        auto daysBetween = [](std::optional<int> a, std::optional<int> b) -> std::optional<int> {
            if (!a || !b || *b < *a)
                return std::nullopt;
            return *b - *a;
        };

        // Parties and lost quotes count only quotes made in the period. A quote still Quoted is
        // lost if it was closed as lost, or if it is older than lostQuoteDays as of today. With 30
        // lost-quote days, an unclosed quote made 45 days ago counts as lost and as left quoted.
        if (const int m = monthIndex(quoted); m >= 0) {
            DashboardFigures::Month& month = f.months[m];
            ++month.quoted;
            // This relies on the statuses being ordered, so Invoiced and Paid also count as jobs.
            const bool job = status >= JobStatus::Authorised;
            if (job)
                ++month.quotedBecameJobs;
            else if (status == JobStatus::Quoted &&
                     (closedAsLost || today - *quoted > f.lostQuoteDays)) {
                ++month.lost;
                if (!closedAsLost)
                    ++month.lostLeftQuoted;
            }
            const auto days = daysBetween(quoted, authorised);
            addToParty(insurers, row.text(9), job, estimate, value, days);
            addToParty(assessors, row.text(8), job, estimate, value, days);
        }
        // The date alone is not enough, because the status must have reached that stage. The same
        // holds for invoices and payments below, and paid needs Paid exactly.
        if (const int m = monthIndex(authorised); m >= 0 && status >= JobStatus::Authorised) {
            DashboardFigures::Month& month = f.months[m];
            ++month.authorised;
            if (supplementaryLines > 0)
                ++month.jobsWithSupplement;
            month.supplementary += supplementary;
            month.estimate += estimate;
            if (const auto d = daysBetween(quoted, authorised))
                cycleDays[0].push_back(*d);
        }
        if (const int m = monthIndex(invoiced); m >= 0 && status >= JobStatus::Invoiced) {
            DashboardFigures::Month& month = f.months[m];
            ++month.invoiced;
            month.invoicedParts += parts;
            month.invoicedLabour += labour;
            month.markupParts += markupParts;
            month.markupLabour += markupLabour;
            if (const auto d = daysBetween(authorised, invoiced))
                cycleDays[1].push_back(*d);
        }
        if (const int m = monthIndex(paid); m >= 0 && status == JobStatus::Paid) {
            ++f.months[m].paid;
            if (const auto d = daysBetween(invoiced, paid))
                cycleDays[2].push_back(*d);
            if (const auto d = daysBetween(quoted, paid))
                cycleDays[3].push_back(*d);
        }
        // Work in progress is aged to today whatever the period. Its age falls back to the quote
        // date, and then to 0 days.
        if (status == JobStatus::Authorised) {
            const int since = authorised.value_or(quoted.value_or(today));
            auto& bucket = f.workInProgress[size_t(bucketOf(today - since, {7, 14, 30}))];
            ++bucket.jobs;
            bucket.amount += value;
        } else if (status == JobStatus::Invoiced) {
            // Aged from the invoice date, falling back to earlier dates. Columns 6 and 7 are
            // discount and excess.
            invoicedOpen.insert(id, {invoiced.value_or(authorised.value_or(quoted.value_or(today))),
                                     value, row.currency(6), row.currency(7)});
        }
    }
    for (size_t i = 0; i < cycleDays.size(); ++i)
        fillStage(f.cycle[i], cycleDays[i]);
    f.insurers = sortedParties(insurers);
    f.assessors = sortedParties(assessors);

    QHash<QString, int> reasons;
    if (hasLost)
        for (RowReader row = m_db.ReadRows(kLostByReason, {JobStatus::Quoted, start, end});
             row.next();)
            if (const int m = monthIndex(int(row.integer(0))); m >= 0) {
                QString reason = row.text(1).trimmed();
                if (reason.isEmpty())
                    reason = QStringLiteral("(none)");
                const int quotes = int(row.integer(2));
                f.months[m].lostByReason[reason] += quotes;
                reasons[reason] += quotes;
            }
    // Most given first, and ties in locale order.
    f.lostReasons = reasons.keys();
    std::sort(f.lostReasons.begin(), f.lostReasons.end(),
              [&reasons](const QString& a, const QString& b) {
                  if (reasons[a] != reasons[b])
                      return reasons[a] > reasons[b];
                  return a.localeAwareCompare(b) < 0;
              });

    // Without a Payment table, received stays zero and owed treats jobs as unpaid.
    const bool hasPayments = m_db.connection()->table(QStringLiteral("Payment")) != nullptr;
    if (hasPayments) {
        for (RowReader row = m_db.ReadRows(kReceived, {start, end}); row.next();)
            if (const int m = monthIndex(int(row.integer(0))); m >= 0)
                f.months[m].received += row.currency(1);
        for (DashboardFigures::Month& month : f.months)
            month.received = month.received.roundedToCents();
    }

    // What is owed: each invoiced job's total as the quote window works it out, less what each
    // payer has paid; the owner owes the excess, the insurer the rest.
    QHash<qint32, std::array<Currency, 2>> paidBy;
    if (hasPayments)
        for (RowReader row = m_db.ReadRows(kPaidOfInvoiced); row.next();) {
            // Slot 1 holds insurer payments, and slot 0 holds every other payer.
            const int payer = int(row.integer(1)) == Payment::Insurer ? 1 : 0;
            paidBy[qint32(row.integer(0))][size_t(payer)] += row.currency(2);
        }
    // Read once and used for every open job.
    const std::optional<float> gst = QuoteDocument(m_db, m_config).gstPercent();
    for (auto it = invoicedOpen.cbegin(); it != invoicedOpen.cend(); ++it) {
        const Open& job = it.value();
        QuoteTotals totals;
        totals.jobSum = job.value;
        totals.gst = QuoteTotals::gstOn(job.value, gst);
        // The grand total is rebuilt as value plus GST, less the discount and excess, each rounded
        // to the cent.
        totals.grandTotal =
            job.value + totals.gst - job.discount.roundedToCents() - job.excess.roundedToCents();
        const std::array<Currency, 2> paid = paidBy.value(it.key());
        const Currency balance =
            QuotePayments::balance(totals, job.excess.roundedToCents(), paid[0] + paid[1])
                .roundedToCents();
        // Paid or overpaid jobs are left out.
        if (balance <= Currency())
            continue;
        // The owner owes the excess less what non-insurer payers paid, kept between 0 and the
        // balance. With an excess of 500, 200 paid and a balance of 1000, the owner owes 300 and
        // the insurer 700. With a balance of 100, the owner owes 100 and the insurer nothing.
        const Currency ownerShare =
            std::clamp(job.excess.roundedToCents() - paid[0].roundedToCents(), Currency(), balance);
        f.owedByOwner += ownerShare;
        f.owedByInsurer += balance - ownerShare;
        // Aged from the invoice day against 30, 60 and 90 days.
        auto& bucket = f.owedByAge[size_t(bucketOf(today - job.day, {30, 60, 90}))];
        ++bucket.jobs;
        bucket.amount += balance;
    }
    return f;
}
