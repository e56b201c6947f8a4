/*
 * Returns the system time, unless a fixed moment has been stored; an invalid stored value means
 * nothing is fixed.
 */
#include "core/Clock.h"

namespace {
QDateTime& fixedNow() {
    static QDateTime value;
    return value;
}
} // namespace

QDateTime Clock::now() {
    return fixedNow().isValid() ? fixedNow() : QDateTime::currentDateTime();
}

void Clock::setNow(const QDateTime& fixed) {
    fixedNow() = fixed;
}

void Clock::reset() {
    fixedNow() = QDateTime();
}
