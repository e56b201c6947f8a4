/*
 * Turns a date range into words, picking the unit from the whole-day difference between the two
 * calendar dates.
 */
#include "core/Duration.h"

#include "core/Clock.h"

#include <QLocale>

namespace {

// The number is formatted with the user's locale, so the decimal separator can be a comma.
QString withDecimals(double value, int decimals, const char* unit) {
    return QLocale().toString(value, 'f', decimals) + QLatin1Char(' ') + QLatin1String(unit) +
           QStringLiteral("(s)");
}

} // namespace

std::optional<QString> DateTimeRangeToDuration(const QDateTime& from, const QDateTime& to) {
    if (!from.isValid())
        return std::nullopt;
    // Only a null `to` means now; a `to` that is not null but invalid gives nothing.
    const QDateTime end = to.isNull() ? Clock::now() : to;
    if (!end.isValid())
        return std::nullopt;
    const qint64 days = from.date().daysTo(end.date());
    if (days < 0)
        return QString();
    if (days <= 6)
        return QString::number(days) + QStringLiteral(" day(s)");
    // 31 days gives 31/7 = 4.4 weeks, and 40 days gives 40/31 = 1.3 months; a month counts as 31
    // days.
    if (days <= 31)
        return withDecimals(double(days) / 7.0, 1, "week");
    if (days <= 364)
        return withDecimals(double(days) / 31.0, 1, "month");
    return withDecimals(double(days) / 365.0, 2, "year");
}
