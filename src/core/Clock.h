#pragma once

#include <QDateTime>

// The one source of "now". Tests fix it; production reads the system clock.
class Clock {
public:
    static QDateTime now();
    static QDate today() { return now().date(); }

    // Fixes "now" to the given moment until reset() (tests only).
    static void setNow(const QDateTime& fixed);
    static void reset();
};
