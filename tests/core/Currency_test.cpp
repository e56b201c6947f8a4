/*
 * Tests an amount type held as a 64-bit count of ten-thousandths, so fromCents(124) equals
 * fromRaw(12400) and the largest amount prints as 922337203685477.5807. The tests cover parsing
 * and printing with four decimals, rounding to cents, and products with a floating factor. They
 * also cover the edges of the range: checked calls return an empty optional, unchecked products
 * saturate, and operators and conversions throw RuntimeError with kOverflow. A reference helper
 * recomputes each product in long double, so fixed and seeded random cases can compare the exact
 * raw result.
 */
#include "core/Currency.h"
#include "core/RuntimeError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

TEST(Currency, ParsesAndPrintsExactly) {
    struct Case {
        const char* text;
        const char* printed;
    };
    // Commas are accepted as thousands grouping, a leading point is allowed, and every printed
    // value has exactly four decimals; more than four typed decimals make the parse fail, as
    // "1.23456" shows.
    for (const Case& c :
         {Case{"1234.5", "1234.5000"}, Case{"-0.0001", "-0.0001"}, Case{"30,123.45", "30123.4500"},
          Case{".5", "0.5000"}, Case{"123456.78", "123456.7800"}}) {
        const auto value = Currency::parse(c.text);
        ASSERT_TRUE(value) << c.text;
        EXPECT_EQ(value->toString(), c.printed) << c.text;
    }
    for (const char* bad : {"", "$", "abc", "1.23456", "1.2.3", "-"})
        EXPECT_FALSE(Currency::parse(bad)) << bad;
}

TEST(Currency, RoundsToCentsHalfAwayFromZero) {
    struct Case {
        std::int64_t raw, cents;
    };
    // Raw 12350 is 1.2350, exactly half a cent, and becomes 124 cents; raw 12250 also goes up, to
    // 123, so ties move away from zero rather than to even, and negatives mirror this.
    for (const Case& c :
         {Case{12350, 124}, Case{12250, 123}, Case{12249, 122}, Case{12251, 123},
          Case{-12350, -124}, Case{-12250, -123}, Case{-12249, -122}, Case{49, 0}, Case{-49, 0}})
        EXPECT_EQ(Currency::fromRaw(c.raw).roundedToCents(), Currency::fromCents(c.cents)) << c.raw;
    // The extremes stay in range.
    EXPECT_EQ(Currency::max().roundedToCents(), Currency::fromRaw(INT64_MAX - 7));
    // INT64_MAX ends in ...807, so the cent below drops 7 raw units; INT64_MIN ends in ...808 and
    // moves toward zero by 8, because rounding it away from zero would leave the range.
    EXPECT_EQ(Currency::min().roundedToCents(), Currency::fromRaw(INT64_MIN + 8));
    // INT64_MAX - 57 ends in ...750, a tie, yet it gives the in-range ...800 instead of
    // overflowing.
    EXPECT_EQ(Currency::fromRaw(INT64_MAX - 57).roundedToCents(), Currency::fromRaw(INT64_MAX - 7));
}

TEST(Currency, MultipliesWithOneRounding) {
    EXPECT_EQ(Currency::fromCents(1999).multipliedBy(3.0f), Currency::fromCents(5997));
    // One raw unit times 0.5 is a tie of half a unit and becomes 1, so the product is rounded
    // once, at the raw scale.
    EXPECT_EQ(Currency::fromRaw(1).multipliedBy(0.5), Currency::fromRaw(1));
    EXPECT_EQ(Currency::parse("123456.78")->multipliedBy(1.0), *Currency::parse("123456.78"));
}

TEST(Currency, CheckedArithmeticRefusesWhatWouldWrap) {
    const Currency top = Currency::max();
    EXPECT_FALSE(Currency::checkedAdd(top, Currency::fromRaw(1)));
    EXPECT_FALSE(Currency::checkedSubtract(Currency::min(), Currency::fromRaw(1)));
    EXPECT_EQ(Currency::checkedAdd(top, Currency::fromRaw(-1)), Currency::fromRaw(INT64_MAX - 1));
    // Raw 1,000,000 times 1e15 is 1e21, far past about 9.22e18, so the checked form is empty; NaN
    // is refused the same way, while 1e12 gives 1e18 raw, still in range.
    EXPECT_FALSE(Currency::fromCents(10000).checkedMultipliedBy(1e15));
    EXPECT_FALSE(Currency::fromCents(1).checkedMultipliedBy(NAN));
    EXPECT_EQ(Currency::fromCents(10000).checkedMultipliedBy(1e12),
              Currency::fromCents(10000'00000000'0000LL));
    // Unchecked products stop at the limit, keeping the sign.
    EXPECT_EQ(Currency::fromCents(10000).multipliedBy(1e15), Currency::max());
    EXPECT_EQ(Currency::fromCents(-10000).multipliedBy(1e15), Currency::min());
}

// The operators raise the overflow error past the range instead of wrapping (two amounts near
// the top once added up to -0.0002, printed as $0.00).
TEST(Currency, OperatorsPastTheRangeRaiseOverflow) {
    const Currency top = Currency::max();
    const Currency one = Currency::fromRaw(1);
    // Each lambda is one way past the range; every one must throw RuntimeError with kOverflow and
    // the fixed message, and reaching ADD_FAILURE means it returned a value instead.
    const std::function<Currency()> past[] = {
        [&] { return top + one; },
        [&] { return Currency::min() - one; },
        [&] { return -Currency::min(); },
        [&] {
            Currency sum = top;
            return sum += top;
        },
        [&] {
            Currency difference = Currency::min();
            return difference -= top;
        },
        [] { return Currency::fromDouble(1e300); },
        [] { return Currency::fromDouble(-1e15); },
        [] { return Currency::fromDouble(NAN); },
        [] { return Currency::fromCents(INT64_MAX / 10); },
    };
    for (const auto& operation : past) {
        try {
            operation();
            ADD_FAILURE() << "no overflow";
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.number(), Currency::kOverflow);
            EXPECT_EQ(error.description(), QStringLiteral("Overflow: an amount went past the "
                                                          "largest an amount can be "
                                                          "(922337203685477.5807)."));
        }
    }
    // Subtracting one before adding one keeps every step in range, and negating max works because
    // min is exactly one below -max.
    EXPECT_EQ(top + Currency::fromRaw(-1) + one, top);
    EXPECT_EQ(-top, Currency::min() + one);
    // fromDouble takes whole units: -9e14 lies inside ±922337203685477 and equals -9e16 cents,
    // whereas -1e15 above lies outside.
    EXPECT_EQ(Currency::fromDouble(-9e14), Currency::fromCents(-90000'00000000'0000LL));
}

namespace {

// The product as roundl of the long double product gives it, checked against the range.
std::optional<std::int64_t> roundlProduct(std::int64_t raw, double factor) {
    // roundl rounds ties away from zero; the bound is exclusive at 2^63 and inclusive at -2^63,
    // and the negated test also rejects a NaN product, which fails every comparison.
    const long double product = std::roundl((long double)raw * (long double)factor);
    if (!(product < 9223372036854775808.0L && product >= -9223372036854775808.0L))
        return std::nullopt;
    return std::int64_t(product);
}

// checkedMultipliedBy must agree with the reference both on whether a result exists and on its raw
// value; ASSERT makes the first disagreement a fatal failure.
void expectRoundlProduct(std::int64_t raw, double factor) {
    const auto product = Currency::fromRaw(raw).checkedMultipliedBy(factor);
    const auto expected = roundlProduct(raw, factor);
    ASSERT_EQ(product.has_value(), expected.has_value()) << raw << " x " << factor;
    if (expected) {
        ASSERT_EQ(product->raw(), *expected) << raw << " x " << factor;
    }
}

} // namespace

TEST(Currency, ProductsRoundAsRoundlOfTheLongDoubleProduct) {
    constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t bottom = std::numeric_limits<std::int64_t>::min();
    constexpr double inf = std::numeric_limits<double>::infinity();
    // 6148914691236517205 x 1.5 is 2^63 - 0.5, which rounds past the range.
    const std::int64_t raws[] = {0,
                                 1,
                                 -1,
                                 3,
                                 -3,
                                 5,
                                 12345,
                                 -12345,
                                 1LL << 52,
                                 (1LL << 53) + 1,
                                 1LL << 62,
                                 (1LL << 62) + 1,
                                 -(1LL << 62) - 3,
                                 top,
                                 top - 1,
                                 bottom,
                                 bottom + 1,
                                 6148914691236517205LL,
                                 -6148914691236517205LL};
    const double factors[] = {0.0,
                              -0.0,
                              0.5,
                              -0.5,
                              1.5,
                              2.5,
                              -2.5,
                              1.0,
                              -1.0,
                              2.0,
                              0.25,
                              0.125,
                              1e-300,
                              -1e-300,
                              1e-5,
                              1.3,
                              4.6,
                              1e12,
                              1e15,
                              -1e15,
                              0.1,
                              1.0 / 3,
                              1 - 1e-16,
                              1 + 2e-16,
                              1e300,
                              inf,
                              -inf,
                              std::numeric_limits<double>::quiet_NaN(),
                              double(3.0f * (1.0f + 0.25f + 0.05f))};
    // Every fixed amount meets every factor, covering signed zeros, exact halves, infinities, NaN,
    // factors just off one and amounts at both ends of the range.
    for (std::int64_t raw : raws)
        for (double factor : factors)
            expectRoundlProduct(raw, factor);

    // A fixed seed makes a failing random case recur on every run.
    std::mt19937_64 random(20261213);
    std::uniform_int_distribution<int> bits(0, 63);
    std::uniform_int_distribution<int> exponent(-60, 60);
    std::uniform_real_distribution<double> unit(-4.0, 4.0);
    for (int i = 0; i < 300000; ++i) {
        // Amounts of every size, with factors of every size, of the quote's own form, and ones
        // aimed at a half.
        const std::int64_t raw = std::int64_t(random() >> bits(random));
        const std::int64_t amount = (i % 2 == 0) ? raw : -raw;
        // ldexp spreads a factor from (-4, 4) over scales from 2^-60 to 2^60.
        expectRoundlProduct(amount, std::ldexp(unit(random), exponent(random)));
        const float units = float(1 + random() % 40) / 4.0f;
        const float markup = float(random() % 100) / 100.0f;
        // Quarter units from 0.25 to 10, times one plus a markup below one plus 0.05; the
        // remainder keeps the amount below 1e11 raw.
        expectRoundlProduct(amount % 100000000000, double(units) * (1.0 + double(markup) + 0.05));
        if (amount != 0)
            expectRoundlProduct(amount, (double(random() % 2000000) + 0.5) / double(amount));
        // Stops at the first fatal failure instead of reporting up to 300000 further ones.
        if (HasFatalFailure())
            return;
    }
}
