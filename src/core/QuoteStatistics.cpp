/*
 * Works out a reporting period's bounds and the texts of its averages without a database. Averages
 * are kept in integer hundredths or cents through roundedQuotient, so no floating rounding enters
 * them.
 */
#include "core/QuoteStatistics.h"

#include "core/RegionalRules.h"

#include <QLocale>

namespace {

// numerator / denominator rounded half away from zero (denominator > 0).
qint64 roundedQuotient(qint64 numerator, qint64 denominator) {
    // Rounds the magnitude and then restores the sign, so -2.5 goes to -3 just as 2.5 goes to 3:
    // (5 + 1) / 2 = 3.
    const qint64 magnitude = (numerator < 0 ? -numerator : numerator);
    const qint64 rounded = (magnitude + denominator / 2) / denominator;
    return numerator < 0 ? -rounded : rounded;
}

} // namespace

namespace QuoteStatistics {

qint64 NumberOfDays(const QDate& start, const QDate& end) {
    return start.daysTo(end) + 1;
}

QDateTime PeriodStart(const QDate& start) {
    return QDateTime(start, QTime(0, 0));
}

QDateTime PeriodEnd(const QDate& end) {
    return QDateTime(end, QTime(23, 59, 59, 999));
}

QString AverageQuotesPerDayText(qint64 quotes, qint64 days) {
    if (days < 1)
        return QStringLiteral("0");
    // 7 quotes in 3 days: 700 / 3 rounds to 233 hundredths, shown as "2.33" with the locale's
    // decimal point.
    const qint64 hundredths = roundedQuotient(quotes * 100, days);
    return QString::number(hundredths / 100) + QLocale().decimalPoint() +
           QStringLiteral("%1").arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

QString CashIntakeText(Currency cash) {
    return FormatCurrency(cash);
}

QString AverageQuoteAmountText(Currency cash, qint64 quotes) {
    if (quotes < 1)
        return QStringLiteral("0");
    // Rounded to the cent here, so the currency form has nothing left to round.
    const qint64 cents = roundedQuotient(cash.raw(), quotes * (Currency::kScale / 100));
    return FormatCurrency(Currency::fromCents(cents));
}

} // namespace QuoteStatistics
