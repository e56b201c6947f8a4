#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// The elapsed time from `from` to `to` in words: "3 day(s)", "4.4 week(s)", "1.1 month(s)",
// "1.00 year(s)"; an empty (null) `to` means now. Only calendar dates count, not the times of
// day. A `to` before `from` gives the empty string; an invalid date gives nothing.
std::optional<QString> DateTimeRangeToDuration(const QDateTime& from,
                                               const QDateTime& to = QDateTime());
