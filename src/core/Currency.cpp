#include "core/Currency.h"

#include "core/RuntimeError.h"

#include <cmath>

void Currency::throwOverflow() {
    throw RuntimeError(kOverflow, QStringLiteral("Overflow: an amount went past the largest an "
                                                 "amount can be (%1).")
                                      .arg(max().toString()));
}

std::optional<Currency> Currency::checkedFromDouble(double value) {
    const double scaled = value * double(kScale);
    // Doubles below 2^63 fit; not-a-number fails the test too.
    if (!(std::fabs(scaled) < 9223372036854775808.0))
        return std::nullopt;
    return fromRaw(std::int64_t(std::llround(scaled)));
}

Currency Currency::fromDouble(double value) {
    if (const auto amount = checkedFromDouble(value))
        return *amount;
    throwOverflow();
}

std::optional<Currency> Currency::parse(const QString& input) {
    QString text = input.trimmed();
    bool negative = false;
    if (text.startsWith(QLatin1Char('-'))) {
        negative = true;
        text.remove(0, 1);
    } else if (text.startsWith(QLatin1Char('+'))) {
        text.remove(0, 1);
    }
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point + 1);
    whole.remove(QLatin1Char(','));
    if ((whole.isEmpty() && fraction.isEmpty()) || fraction.size() > 4 || whole.size() > 14)
        return std::nullopt;
    std::int64_t raw = 0;
    for (QChar c : whole) {
        if (!c.isDigit())
            return std::nullopt;
        raw = raw * 10 + c.digitValue();
    }
    std::int64_t decimals = 0;
    for (int i = 0; i < 4; ++i) {
        int digit = 0;
        if (i < fraction.size()) {
            if (!fraction[i].isDigit())
                return std::nullopt;
            digit = fraction[i].digitValue();
        }
        decimals = decimals * 10 + digit;
    }
    raw = raw * kScale + decimals;
    return fromRaw(negative ? -raw : raw);
}

QString Currency::toString() const {
    const std::uint64_t magnitude =
        m_raw < 0 ? std::uint64_t(0) - std::uint64_t(m_raw) : std::uint64_t(m_raw);
    return QStringLiteral("%1%2.%3")
        .arg(m_raw < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / kScale)
        .arg(magnitude % kScale, 4, 10, QLatin1Char('0'));
}

namespace {

// 2^63 as a long double: products at or past it do not fit. Just below it a long double still
// holds halves, and 2^63 - 0.5 rounds up to 2^63.
constexpr long double kLimit = 9223372036854775808.0L;

} // namespace

std::optional<Currency> Currency::checkedMultipliedBy(double factor) const {
    // long double keeps every 64-bit amount exact before the one rounding.
    const long double product = (long double)m_raw * (long double)factor;
    if (!(product < kLimit - 0.5L && product >= -kLimit))
        return std::nullopt;
    // Halves away from zero; the whole part and the fraction are both exact. (roundl gives the
    // same, as a library call several times slower.)
    std::int64_t whole = std::int64_t(product);
    const long double fraction = product - (long double)whole;
    if (fraction >= 0.5L)
        ++whole;
    else if (fraction <= -0.5L)
        --whole;
    return fromRaw(whole);
}

Currency Currency::multipliedBy(double factor) const {
    if (const auto product = checkedMultipliedBy(factor))
        return *product;
    return (m_raw < 0) != (factor < 0) ? min() : max();
}

Currency Currency::roundedToCents() const {
    // The largest and smallest amounts end in ...07 and ...08 ten-thousandths: rounding never
    // leaves the range.
    std::int64_t cents = m_raw / 100;
    const std::int64_t rest = m_raw % 100;
    if (rest >= 50)
        ++cents;
    else if (rest <= -50)
        --cents;
    return fromCents(cents);
}
