/*
 * Adds up the month rows and the age buckets into the totals the dashboard shows, and rounds
 * shares and averages the same way everywhere. Each Month field is added one by one, so a new
 * field needs its own line in total().
 */
#include "insight/DashboardFigures.h"

#include <cmath>

DashboardFigures::Month DashboardFigures::total() const {
    Month sum;
    for (const Month& m : months) {
        sum.quoted += m.quoted;
        sum.authorised += m.authorised;
        sum.invoiced += m.invoiced;
        sum.paid += m.paid;
        sum.quotedBecameJobs += m.quotedBecameJobs;
        sum.jobsWithSupplement += m.jobsWithSupplement;
        sum.supplementary += m.supplementary;
        sum.estimate += m.estimate;
        sum.invoicedParts += m.invoicedParts;
        sum.invoicedLabour += m.invoicedLabour;
        sum.markupParts += m.markupParts;
        sum.markupLabour += m.markupLabour;
        sum.received += m.received;
        sum.lost += m.lost;
        sum.lostLeftQuoted += m.lostLeftQuoted;
        // Reasons are merged key by key, so a reason that appears in only some months still shows
        // in the total with the sum of those months.
        for (auto it = m.lostByReason.cbegin(); it != m.lostByReason.cend(); ++it)
            sum.lostByReason[it.key()] += it.value();
    }
    return sum;
}

Currency DashboardFigures::workInProgressTotal() const {
    Currency sum;
    for (const AgeBucket& b : workInProgress)
        sum += b.amount;
    return sum;
}

int DashboardFigures::workInProgressJobs() const {
    int sum = 0;
    for (const AgeBucket& b : workInProgress)
        sum += b.jobs;
    return sum;
}

Currency DashboardFigures::owedTotal() const {
    Currency sum;
    for (const AgeBucket& b : owedByAge)
        sum += b.amount;
    return sum;
}

std::optional<double> DashboardFigures::percent(qint64 part, qint64 whole) {
    if (whole == 0)
        return std::nullopt;
    // Scaling by 1000 before rounding and then dividing by 10 keeps one decimal: 1 of 3 gives
    // 333.33, which rounds to 333 and then becomes 33.3.
    return std::round(1000.0 * double(part) / double(whole)) / 10.0;
}

std::optional<double> DashboardFigures::percent(Currency part, Currency whole) {
    // Both raw amounts are on the same scale, so their ratio equals the ratio of the money
    // amounts.
    return percent(part.raw(), whole.raw());
}

std::optional<Currency> DashboardFigures::average(Currency amount, int count) {
    if (count == 0)
        return std::nullopt;
    // Cents, halves away from zero.
    const qint64 cents = amount.raw() / 100;
    const qint64 q = cents / count;
    const qint64 r = cents % count;
    // A remainder of at least half the count moves the result one cent away from zero: 1002 cents
    // over 4 gives 251, 1001 gives 250, and -1002 gives -251.
    const qint64 rounded = 2 * std::llabs(r) >= count ? q + (cents < 0 ? -1 : 1) : q;
    return Currency::fromCents(rounded);
}
