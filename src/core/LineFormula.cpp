#include "core/LineFormula.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace {

using Wide = __int128;

// A number held exactly as digits / 10^scale.
struct Decimal {
    Wide digits = 0;
    int scale = 0;
};

// Scales up to this keep 10^scale, and twice a remainder below it, within 128 bits.
constexpr int kMaxScale = 34;

Wide powerOfTen(int exponent) {
    Wide p = 1;
    for (int i = 0; i < exponent; ++i)
        p *= 10;
    return p;
}

// A single as the decimal it was typed as: the fewest digits that read back as the same single.
// Nothing for one too long to hold.
std::optional<Decimal> convertedDecimal(float value) {
    char text[64];
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (error != std::errc() || end - text > kMaxScale)
        return std::nullopt;
    Decimal d;
    bool negative = false;
    bool fraction = false;
    for (const char* p = text; p != end; ++p) {
        if (*p == '-') {
            negative = true;
        } else if (*p == '.') {
            fraction = true;
        } else if (*p >= '0' && *p <= '9') {
            d.digits = d.digits * 10 + (*p - '0');
            d.scale += fraction ? 1 : 0;
        } else {
            return std::nullopt; // inf, nan
        }
    }
    if (negative)
        d.digits = -d.digits;
    return d;
}

// The same few quantities and markups recur on every line of a quote: each is converted once.
std::optional<Decimal> decimalOf(float value) {
    struct Known {
        std::uint32_t bits = 0;
        bool filled = false;
        std::optional<Decimal> decimal;
    };
    thread_local std::array<Known, 64> known;
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    Known& slot = known[(bits * 2654435761u) >> 26];
    if (!slot.filled || slot.bits != bits)
        slot = {bits, true, convertedDecimal(value)};
    return slot.decimal;
}

std::optional<Decimal> atScale(Decimal d, int scale) {
    if (scale > kMaxScale ||
        __builtin_mul_overflow(d.digits, powerOfTen(scale - d.scale), &d.digits))
        return std::nullopt;
    d.scale = scale;
    return d;
}

std::optional<Decimal> sum(std::optional<Decimal> a, std::optional<Decimal> b) {
    if (!a || !b)
        return std::nullopt;
    const int scale = std::max(a->scale, b->scale);
    a = atScale(*a, scale);
    b = atScale(*b, scale);
    if (!a || !b || __builtin_add_overflow(a->digits, b->digits, &a->digits))
        return std::nullopt;
    return a;
}

std::optional<Decimal> product(std::optional<Decimal> a, std::optional<Decimal> b) {
    if (!a || !b || a->scale + b->scale > kMaxScale ||
        __builtin_mul_overflow(a->digits, b->digits, &a->digits))
        return std::nullopt;
    a->scale += b->scale;
    return a;
}

// An amount times a factor, rounded once to the places (halves away from zero). Nothing when
// the exact product cannot be held or is past the range.
std::optional<Currency> exactProduct(Currency amount, std::optional<Decimal> factor,
                                     LineFormula::Places places) {
    // Ten-thousandths to cents: two more places.
    const int dropped = places == LineFormula::Places::Cents ? 2 : 0;
    Wide n = 0;
    if (!factor || factor->scale + dropped > kMaxScale ||
        __builtin_mul_overflow(Wide(amount.raw()), factor->digits, &n))
        return std::nullopt;
    const Wide d = powerOfTen(factor->scale + dropped);
    Wide rounded = n / d;
    const Wide rest = n % d;
    if (rest * 2 >= d)
        ++rounded;
    else if (rest * 2 <= -d)
        --rounded;
    const Wide high = INT64_MAX / powerOfTen(dropped);
    const Wide low = dropped ? -high : Wide(INT64_MIN);
    if (rounded > high || rounded < low)
        return std::nullopt;
    return dropped ? Currency::fromCents(std::int64_t(rounded))
                   : Currency::fromRaw(std::int64_t(rounded));
}

// The exact product; where it cannot be held (a single of extreme size), the product with the
// factor in double precision to four decimals, then to the places.
std::optional<Currency> productOf(Currency amount, std::optional<Decimal> factor, double approx,
                                  LineFormula::Places places) {
    if (const auto exact = exactProduct(amount, factor, places))
        return exact;
    const auto rounded = amount.checkedMultipliedBy(approx);
    if (rounded && places == LineFormula::Places::Cents)
        return rounded->roundedToCents();
    return rounded;
}

} // namespace

LineFormula::Amounts LineFormula::amounts(Currency charge, float units, float markup, float freight,
                                          Places places) {
    const std::optional<Decimal> one = Decimal{1, 0};
    const std::optional<Decimal> u = decimalOf(units);
    const std::optional<Decimal> m = decimalOf(markup);
    return {productOf(charge, product(u, sum(sum(one, m), decimalOf(freight))),
                      subtotalFactor(units, markup, freight), places),
            productOf(charge, product(u, m), double(units) * double(markup), places)};
}

std::optional<Currency> LineFormula::subtotal(Currency charge, float units, float markup,
                                              float freight, Places places) {
    const std::optional<Decimal> one = Decimal{1, 0};
    return productOf(
        charge, product(decimalOf(units), sum(sum(one, decimalOf(markup)), decimalOf(freight))),
        subtotalFactor(units, markup, freight), places);
}

std::optional<Currency> LineFormula::markup(Currency charge, float units, float markup,
                                            Places places) {
    return productOf(charge, product(decimalOf(units), decimalOf(markup)),
                     double(units) * double(markup), places);
}

std::optional<Currency> LineFormula::percentOf(Currency amount, float percent, Places places) {
    return productOf(amount, product(decimalOf(percent), Decimal{1, 2}), double(percent) / 100.0,
                     places);
}

double LineFormula::subtotalFactor(float units, float markup, float freight) {
    // The singles widen exactly.
    return double(units) * (1.0 + double(markup) + double(freight));
}

Currency LineFormula::limitOf(Currency amount, double factor) {
    return (amount < Currency()) != (factor < 0) ? Currency::min() : Currency::max();
}
