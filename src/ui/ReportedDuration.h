#pragma once

#include <QDateTime>
#include <QString>

// DateTimeRangeToDuration as the windows show it: an invalid date is reported as a non-critical
// error ("Type mismatch") and gives the empty string.
QString CDateTimeRangeToDuration(const QDateTime& from, const QDateTime& to = QDateTime());
