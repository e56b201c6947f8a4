#pragma once

#include <QMetaType>
#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

// The engine's currency type: an exact amount with four decimal places, held as a count of
// ten-thousandths in 64 bits. No floating point is involved in storing, adding or printing it.
class Currency {
public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(std::int64_t tenThousandths) {
        Currency c;
        c.m_raw = tenThousandths;
        return c;
    }
    static constexpr Currency fromCents(std::int64_t cents) {
        std::int64_t raw = 0;
        if (__builtin_mul_overflow(cents, std::int64_t(100), &raw))
            throwOverflow();
        return fromRaw(raw);
    }
    // Nearest amount, halves away from zero; a value past the range (or not a number) raises the
    // overflow error.
    static Currency fromDouble(double value);
    // The same, nothing when the amount is past the range or not a number.
    static std::optional<Currency> checkedFromDouble(double value);
    // Reads "1234.5", "-12", "1,234.5678" (C locale digits, optional grouping commas);
    // nothing when the text is not a plain amount or has more than four decimals.
    static std::optional<Currency> parse(const QString& text);

    // The largest and smallest amounts the type holds (about +-922 trillion).
    static constexpr Currency max() { return fromRaw(INT64_MAX); }
    static constexpr Currency min() { return fromRaw(INT64_MIN); }

    constexpr std::int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / kScale; }
    // Plain form with four decimals, "-1234.5000".
    QString toString() const;

    // The amount times a factor, rounded to four decimals (halves away from zero). A product
    // past the range stops at max() or min(); it never wraps.
    Currency multipliedBy(double factor) const;
    // The same, nothing when the product is past the range or the factor is not a number.
    std::optional<Currency> checkedMultipliedBy(double factor) const;
    // Sum and difference, nothing when the result is past the range.
    static constexpr std::optional<Currency> checkedAdd(Currency a, Currency b) {
        std::int64_t sum = 0;
        if (__builtin_add_overflow(a.m_raw, b.m_raw, &sum))
            return std::nullopt;
        return fromRaw(sum);
    }
    static constexpr std::optional<Currency> checkedSubtract(Currency a, Currency b) {
        std::int64_t difference = 0;
        if (__builtin_sub_overflow(a.m_raw, b.m_raw, &difference))
            return std::nullopt;
        return fromRaw(difference);
    }
    // Rounded to whole cents, halves away from zero. Every amount in range has a result in range.
    Currency roundedToCents() const;

    // Sum, difference and negation. A result past the range raises the overflow error
    // (RuntimeError kOverflow) for the operation's handler to report; it never wraps.
    static constexpr long kOverflow = 6;
    constexpr Currency operator+(Currency o) const {
        const auto sum = checkedAdd(*this, o);
        if (!sum)
            throwOverflow();
        return *sum;
    }
    constexpr Currency operator-(Currency o) const {
        const auto difference = checkedSubtract(*this, o);
        if (!difference)
            throwOverflow();
        return *difference;
    }
    constexpr Currency operator-() const { return Currency() - *this; }
    Currency& operator+=(Currency o) { return *this = *this + o; }
    Currency& operator-=(Currency o) { return *this = *this - o; }
    constexpr auto operator<=>(const Currency&) const = default;

private:
    [[noreturn]] static void throwOverflow();

    std::int64_t m_raw = 0;
};

Q_DECLARE_METATYPE(Currency)
