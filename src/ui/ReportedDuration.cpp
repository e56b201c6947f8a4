/*
 * Passes on the text DateTimeRangeToDuration produces. When it produces none, the failure is
 * reported through ReportNonCriticalError under this module and handler name, and an empty QString
 * is returned.
 */
#include "ui/ReportedDuration.h"

#include "core/Duration.h"
#include "core/RuntimeError.h"
#include "ui/ErrorReporter.h"

QString CDateTimeRangeToDuration(const QDateTime& from, const QDateTime& to) {
    if (const std::optional<QString> duration = DateTimeRangeToDuration(from, to))
        return *duration;
    ReportNonCriticalError(QStringLiteral("modTavrinProcs"),
                           RuntimeError(13, QStringLiteral("Type mismatch")),
                           QStringLiteral("CDateTimeRangeToDuration:ErrorHandler"));
    return QString();
}
