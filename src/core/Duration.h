#pragma once

#include <QDateTime>
#include <QString>

// The elapsed time from `from` to `to` in words: "3 day(s)", "4.4 week(s)", "1.1 month(s)",
// "1.00 year(s)"; an empty (null) `to` means now. Only calendar dates count, not the times of
// day. A `to` before `from` gives the empty string; so does an invalid `from`, which is reported.
QString CDateTimeRangeToDuration(const QDateTime& from, const QDateTime& to = QDateTime());
