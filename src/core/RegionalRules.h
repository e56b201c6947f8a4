#pragma once

#include "core/Currency.h"

#include <QDateTime>
#include <QString>
#include <optional>

// Reading and writing what the user types under the program's locale (QLocale()).

// A number: "1234.5", "1,234.5", "-5", "+2", "1e3"; leading and trailing blanks allowed.
std::optional<double> ReadNumber(const QString& text);

// An amount of money, exactly: with or without the currency sign and digit grouping, negative
// as "-$5.00", "$-5.00" or "($5.00)". More than four decimals round half away from zero.
std::optional<Currency> ReadCurrencyAmount(const QString& text);

// The locale's currency form of an amount to the cent ("$30,123.45", "-$5.00"), rounded half
// away from zero.
QString FormatCurrency(Currency amount);

// A stored single-precision number as a box shows it: up to 7 significant digits in the locale's
// decimal sign, without digit grouping ("2.5", "1234.5").
QString FormatNumber(double value);

// A date with an optional time: the locale's day-month-year order with "-", "/" or "." between
// the parts (two-digit years read as 1930-2029), ISO "yyyy-mm-dd", or a day, a month name and a
// year ("13 Apr 1996"). A time follows after a blank (or "T" for ISO): h:mm or h:mm:ss, with an
// optional AM/PM.
std::optional<QDateTime> ReadDate(const QString& text);
