#include "core/Duration.h"

#include "core/Clock.h"
#include "core/ErrorReporter.h"
#include "core/RuntimeError.h"

#include <QLocale>

namespace {

const QString kModule = QStringLiteral("modTavrinProcs");
constexpr long kTypeMismatch = 13;

QString withDecimals(double value, int decimals, const char* unit) {
    return QLocale().toString(value, 'f', decimals) + QLatin1Char(' ') + QLatin1String(unit) +
           QStringLiteral("(s)");
}

} // namespace

QString CDateTimeRangeToDuration(const QDateTime& from, const QDateTime& to) {
    try {
        if (!from.isValid())
            throw RuntimeError(kTypeMismatch, QStringLiteral("Type mismatch"));
        const QDateTime end = to.isNull() ? Clock::now() : to;
        if (!end.isValid())
            throw RuntimeError(kTypeMismatch, QStringLiteral("Type mismatch"));
        const qint64 days = from.date().daysTo(end.date());
        if (days < 0)
            return QString();
        if (days <= 6)
            return QString::number(days) + QStringLiteral(" day(s)");
        if (days <= 31)
            return withDecimals(double(days) / 7.0, 1, "week");
        if (days <= 364)
            return withDecimals(double(days) / 31.0, 1, "month");
        return withDecimals(double(days) / 365.0, 2, "year");
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err,
                               QStringLiteral("CDateTimeRangeToDuration:ErrorHandler"));
        return QString();
    }
}
