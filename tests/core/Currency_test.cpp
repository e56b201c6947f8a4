#include "core/Currency.h"

#include <gtest/gtest.h>

TEST(Currency, ParsesAndPrintsExactly) {
    struct Case {
        const char* text;
        const char* printed;
    };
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

TEST(Currency, RoundsToCentsHalfToEven) {
    EXPECT_EQ(Currency::fromRaw(12350).roundedToCents(), Currency::fromCents(124));
    EXPECT_EQ(Currency::fromRaw(12250).roundedToCents(), Currency::fromCents(122));
    EXPECT_EQ(Currency::fromRaw(12251).roundedToCents(), Currency::fromCents(123));
    EXPECT_EQ(Currency::fromRaw(-12350).roundedToCents(), Currency::fromCents(-124));
    EXPECT_EQ(Currency::fromRaw(-12250).roundedToCents(), Currency::fromCents(-122));
}

TEST(Currency, MultipliesWithOneRounding) {
    EXPECT_EQ(Currency::fromCents(1999).multipliedBy(3.0f), Currency::fromCents(5997));
    EXPECT_EQ(Currency::fromRaw(1).multipliedBy(0.5), Currency::fromRaw(1));
    EXPECT_EQ(Currency::parse("123456.78")->multipliedBy(1.0), *Currency::parse("123456.78"));
}

TEST(Currency, CheckedArithmeticRefusesWhatWouldWrap) {
    const Currency top = Currency::max();
    EXPECT_FALSE(Currency::checkedAdd(top, Currency::fromRaw(1)));
    EXPECT_FALSE(Currency::checkedSubtract(Currency::min(), Currency::fromRaw(1)));
    EXPECT_EQ(Currency::checkedAdd(top, Currency::fromRaw(-1)), Currency::fromRaw(INT64_MAX - 1));
    EXPECT_FALSE(Currency::fromCents(10000).checkedMultipliedBy(1e15));
    EXPECT_FALSE(Currency::fromCents(1).checkedMultipliedBy(NAN));
    EXPECT_EQ(Currency::fromCents(10000).checkedMultipliedBy(1e12),
              Currency::fromCents(10000'00000000'0000LL));
    // Unchecked products stop at the limit, keeping the sign.
    EXPECT_EQ(Currency::fromCents(10000).multipliedBy(1e15), Currency::max());
    EXPECT_EQ(Currency::fromCents(-10000).multipliedBy(1e15), Currency::min());
}
