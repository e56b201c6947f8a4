/*
 * Reads numbers, money amounts and dates typed under the default QLocale, and writes numbers and
 * money back in the locale's form. ReadCurrencyAmount peels brackets, signs and the currency
 * symbol off the text and checks the whole part's grouping with wholeDigits. It then builds the
 * amount digit by digit in ten-thousandths, so no floating point touches it. ReadDate tries
 * named-month forms on the whole text first, then splits a numeric date from an optional time and
 * reads each part on its own. FormatCurrency keeps the locale's sign and symbol patterns per
 * thread and puts its own digits into them.
 */
#include "core/RegionalRules.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <optional>

namespace {

// Fourteen whole digits plus four decimals make at most 18 digits, below 10^18 even after the
// rounding step, so the raw value always fits a signed 64-bit integer and the digit loop cannot
// overflow.
constexpr int kMaxWholeDigits = 14;
constexpr int kTwoDigitYearPivot = 30; // 00-29 are 2000-2029, 30-99 are 1930-1999

// An empty view counts as all digits, so callers that need at least one digit check for emptiness
// themselves; only ASCII 0-9 count.
bool allDigits(QStringView text) {
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Digits of the whole part with optional grouping in threes: "30,123" or "30123".
std::optional<QString> wholeDigits(const QString& whole, const QString& groupSeparator) {
    // With no separator in the text, or none in the locale, the whole part must be plain digits;
    // an empty whole part passes as "", so ".5" can still be read.
    if (groupSeparator.isEmpty() || !whole.contains(groupSeparator))
        return allDigits(whole) ? std::optional<QString>(whole) : std::nullopt;
    // "30,123" splits into "30" and "123": the first group has 1 to 3 digits and each later group
    // exactly 3, so the join gives "30123", while "1,23" and ",123" are refused.
    const QStringList groups = whole.split(groupSeparator);
    if (groups.first().isEmpty() || groups.first().size() > 3 || !allDigits(groups.first()))
        return std::nullopt;
    for (qsizetype i = 1; i < groups.size(); ++i)
        if (groups[i].size() != 3 || !allDigits(groups[i]))
            return std::nullopt;
    return groups.join(QString());
}

// The flag is only ever set, never cleared, so callers start it false. The rest is trimmed, so "-
// $5" reads like "-$5".
QString stripPrefix(const QString& text, const QString& prefix, bool* found) {
    if (!prefix.isEmpty() && text.startsWith(prefix)) {
        *found = true;
        return text.mid(prefix.size()).trimmed();
    }
    return text;
}

QString stripSuffix(const QString& text, const QString& suffix, bool* found) {
    if (!suffix.isEmpty() && text.endsWith(suffix)) {
        *found = true;
        return text.chopped(suffix.size()).trimmed();
    }
    return text;
}

std::optional<QTime> readTime(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{1,2}):(\d{2})(?::(\d{2}))?\s*([AaPp][Mm])?$)"));
    const auto m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int hour = m.captured(1).toInt();
    const QString half = m.captured(4).toUpper();
    // With AM/PM the hour must be 1-12: "12:30 AM" gives 12 % 12 = 0 and so 00:30, and "1:05 PM"
    // gives 1 + 12 = 13:05. Without it the hour range is left to QTime's check, so "24:00" is
    // refused; missing seconds read as 0.
    if (!half.isEmpty()) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        hour = hour % 12 + (half == QLatin1String("PM") ? 12 : 0);
    }
    const QTime time(hour, m.captured(2).toInt(), m.captured(3).toInt());
    if (!time.isValid())
        return std::nullopt;
    return time;
}

// Where day, month and year stand in the locale's short date (0, 1, 2).
struct DateOrder {
    int day = 0;
    int month = 1;
    int year = 2;
};

// Each field's rank is how many of the others come earlier in the format. For "M/d/yy", M is at 0,
// d at 2 and y at 4, which gives month 0, day 1 and year 2. A format that lacks any of d, M or y
// falls back to day-month-year.
DateOrder localeDateOrder() {
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    const qsizetype d = format.indexOf(QLatin1Char('d'));
    const qsizetype m = format.indexOf(QLatin1Char('M'));
    const qsizetype y = format.indexOf(QLatin1Char('y'));
    if (d < 0 || m < 0 || y < 0)
        return {};
    auto rank = [&](qsizetype pos) { return int(pos > d) + int(pos > m) + int(pos > y); };
    return {rank(d), rank(m), rank(y)};
}

std::optional<QDate> readNumericDate(const QString& text) {
    // ISO is tried first, so a leading four-digit year reads as year-month-day under any locale.
    // The local form needs the same separator twice through the \2 back-reference; text matching
    // neither leaves the date invalid and gives nothing.
    static const QRegularExpression iso(QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})$)"));
    static const QRegularExpression local(
        QStringLiteral(R"(^(\d{1,2}|\d{4})([-/.])(\d{1,2}|\d{4})\2(\d{1,2}|\d{4})$)"));
    QDate date;
    if (const auto m = iso.match(text); m.hasMatch()) {
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    } else if (const auto m = local.match(text); m.hasMatch()) {
        const QString parts[3] = {m.captured(1), m.captured(3), m.captured(4)};
        const DateOrder order = localeDateOrder();
        const QString& yearText = parts[order.year];
        // Only the year may have four digits. Under day-month-year, "13/4/96" gives day 13, month
        // 4 and year 96 + 1900 = 1996, and an impossible date such as 31/2 fails QDate's check.
        if (parts[order.day].size() > 2 || parts[order.month].size() > 2)
            return std::nullopt;
        int year = yearText.toInt();
        if (yearText.size() <= 2)
            year += year < kTwoDigitYearPivot ? 2000 : 1900;
        date = QDate(year, parts[order.month].toInt(), parts[order.day].toInt());
    }
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// The formats are tried in turn with the locale's month names, and the first valid date wins, so
// "13 Apr 1996" matches the first and "13-April-1996" the fourth.
std::optional<QDate> readNamedMonthDate(const QString& text) {
    static const QString formats[] = {QStringLiteral("d MMM yyyy"), QStringLiteral("d MMMM yyyy"),
                                      QStringLiteral("d-MMM-yyyy"), QStringLiteral("d-MMMM-yyyy")};
    const QLocale locale;
    for (const QString& format : formats) {
        const QDate date = locale.toDate(text, format);
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

} // namespace

std::optional<double> ReadNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const QLocale locale;
    double value = locale.toDouble(trimmed, &ok);
    // When the whole text fails, it is tried again without a leading plus sign; infinite or NaN
    // results are refused.
    if (!ok && trimmed.startsWith(locale.positiveSign()))
        value = locale.toDouble(trimmed.mid(locale.positiveSign().size()), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<Currency> ReadCurrencyAmount(const QString& text) {
    const QLocale locale;
    const QString symbol = locale.currencySymbol(QLocale::CurrencySymbol);
    QString rest = text.trimmed();
    bool negative = false;
    // Brackets mark a negative, so "($5.00)" reads as -5.
    if (rest.size() >= 2 && rest.startsWith(QLatin1Char('(')) && rest.endsWith(QLatin1Char(')'))) {
        negative = true;
        rest = rest.mid(1, rest.size() - 2).trimmed();
    }
    bool sign = false;
    bool minus = false;
    // A minus may come before the symbol or, when the symbol leads, right after it ("$-5.00"); a
    // plus is taken only at the very front, and a plus blocks any later minus.
    rest = stripPrefix(rest, locale.negativeSign(), &minus);
    if (!minus)
        rest = stripPrefix(rest, locale.positiveSign(), &sign);
    bool hasSymbol = false;
    rest = stripPrefix(rest, symbol, &hasSymbol);
    if (!hasSymbol)
        rest = stripSuffix(rest, symbol, &hasSymbol);
    if (hasSymbol && !minus && !sign)
        rest = stripPrefix(rest, locale.negativeSign(), &minus);
    // Brackets and a minus together, as in "(-$5)", are refused rather than read as a double
    // negative.
    if (minus && negative)
        return std::nullopt;
    negative = negative || minus;

    // The whole part is what comes before the first decimal point, and everything after it must be
    // digits, so "1.2.3" fails. Text with no digits on either side, such as "$" alone or ".", is
    // refused.
    const QString point = locale.decimalPoint();
    const qsizetype pointAt = rest.indexOf(point);
    const QString fraction = pointAt < 0 ? QString() : rest.mid(pointAt + point.size());
    const auto whole =
        wholeDigits(pointAt < 0 ? rest : rest.left(pointAt), locale.groupSeparator());
    if (!whole || (whole->isEmpty() && fraction.isEmpty()) || !allDigits(fraction))
        return std::nullopt;
    QString digits = *whole;
    // Leading zeros are dropped before the length check, so "00012" counts as two digits; one zero
    // stays, so "0" still reads as 0.
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    if (digits.size() > kMaxWholeDigits)
        return std::nullopt;

    // "12.345" builds raw 12 and then 123450, that is 12.3450 in ten-thousandths; missing decimals
    // add zeros.
    std::int64_t raw = 0;
    for (QChar c : digits)
        raw = raw * 10 + c.digitValue();
    for (int i = 0; i < 4; ++i)
        raw = raw * 10 + (i < fraction.size() ? fraction[i].digitValue() : 0);
    // Only the fifth decimal decides rounding, and it works on the magnitude before the sign is
    // applied, so "0.00005" gives raw 1 and "-0.00005" gives raw -1: halves go away from zero.
    if (fraction.size() > 4 && fraction[4].digitValue() >= 5)
        ++raw;
    return Currency::fromRaw(negative ? -raw : raw);
}

// The 7 significant digits suit a single-precision value, and numbers that need more whole digits
// switch to exponent form.
QString FormatNumber(double value) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 7);
}

QString FormatCurrency(Currency amount) {
    const std::int64_t raw = amount.raw();
    // The negation is done in unsigned arithmetic, so the smallest 64-bit value still gives its
    // magnitude without overflow.
    const std::uint64_t magnitude =
        raw < 0 ? std::uint64_t(0) - std::uint64_t(raw) : std::uint64_t(raw);
    // Ten-thousandths are rounded to cents on the magnitude: raw 123450 (12.345) gives (123450 +
    // 50) / 100 = 1235 cents, shown as "12" plus the decimal point plus "35".
    const std::uint64_t cents = (magnitude + 50) / 100;
    const QLocale locale;
    const QString number = locale.toString(qulonglong(cents / 100)) + locale.decimalPoint() +
                           QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
    // The locale's patterns (sign, symbol and their places), shown for one unit: worked out once
    // for the locale in use, as totals show many amounts at a time.
    struct Patterns {
        QLocale locale;
        QString positive;
        QString negative;
        QString unit;
    };
    // The locale's one-unit text (such as "1.00") is replaced by the amount's digits inside the
    // positive or negative currency pattern. The patterns are rebuilt only when the default locale
    // differs from the one cached for this thread.
    thread_local std::optional<Patterns> patterns;
    if (!patterns || patterns->locale != locale)
        patterns =
            Patterns{locale, locale.toCurrencyString(1.0, QString(), 2),
                     locale.toCurrencyString(-1.0, QString(), 2), locale.toString(1.0, 'f', 2)};
    // An amount that rounds to zero cents, such as -0.004, shows without a minus sign.
    const bool negative = raw < 0 && cents != 0;
    QString result = negative ? patterns->negative : patterns->positive;
    return result.replace(patterns->unit, number);
}

std::optional<QDateTime> ReadDate(const QString& text) {
    // The date part runs to the first blank or "T", and anything after it must be a time.
    // Named-month dates are tried on the whole text beforehand, because they contain blanks; a
    // time after a month name therefore fails both readings.
    static const QRegularExpression split(QStringLiteral(R"(^([^\sT]+)(?:(?:\s+|T)(.+))?$)"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (const auto date = readNamedMonthDate(trimmed))
        return QDateTime(*date, QTime(0, 0));
    const auto m = split.match(trimmed);
    if (!m.hasMatch())
        return std::nullopt;
    const auto date = readNumericDate(m.captured(1));
    if (!date)
        return std::nullopt;
    QTime time(0, 0);
    // A date without a time gives midnight.
    if (!m.captured(2).isEmpty()) {
        const auto t = readTime(m.captured(2).trimmed());
        if (!t)
            return std::nullopt;
        time = *t;
    }
    return QDateTime(*date, time);
}
