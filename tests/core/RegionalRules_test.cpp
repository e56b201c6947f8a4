/*
 * Checks the regional parsing and formatting helpers under the English (Australia) locale the
 * tests run in, and under a switched default locale. Each table test feeds Latin-1 text through
 * one helper and compares the result with an expected value, naming the input on failure. Currency
 * amounts are compared as raw integers scaled by 10000, so 12.5 reads as 125000. The locale tests
 * change the process-wide QLocale default and put the saved one back, so later tests keep the
 * Australian rules.
 */
#include "core/RegionalRules.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// The test programs run under English (Australia).
TEST(ReadNumberTest, ReadsLocaleNumbers) {
    const struct {
        const char* text;
        // An empty optional marks text that must be refused: blank text, letters mixed with
        // digits, two decimal points, inf, nan, or digits split by a space.
        std::optional<double> expected;
    } cases[] = {
        {"6000", 6000},
        {" 12.5 ", 12.5},
        {"-5", -5},
        {"+2", 2},
        {"1,234.5", 1234.5},
        {"100.01", 100.01},
        {"1e3", 1000},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"WA6000", std::nullopt},
        {"12.5.1", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1 2", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadNumber(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(ReadCurrencyAmountTest, ReadsAmountsExactly) {
    const struct {
        const char* text;
        // Raw values carry four decimal places, and a fifth rounds half away from zero: "0.12345"
        // is 1234.5 raw and reads as 1235, and "-0.00005" is -0.5 raw and reads as -1.
        // "999999999999999" times 10000 would pass the int64 maximum of about 9.22e18, so it must
        // be refused, while "99999999999999.9999" still fits. A minus sign may stand on either
        // side of the dollar sign, or brackets may stand for it, but not both.
        std::optional<std::int64_t> raw;
    } cases[] = {
        {"12.5", 125000},
        {"$30,123.45", 301234500},
        {"30123.45", 301234500},
        {" $ 7 ", 70000},
        {"-$5.00", -50000},
        {"$-5.00", -50000},
        {"($5.00)", -50000},
        {"(5)", -50000},
        {"-0.01", -100},
        {".5", 5000},
        {"0.1234", 1234},
        {"0.12345", 1235},
        {"0.99995", 10000},
        {"-0.00005", -1},
        {"99999999999999.9999", 999999999999999999},
        {"999999999999999", std::nullopt},
        {"1,23.00", std::nullopt},
        {",123", std::nullopt},
        {"-($5)", std::nullopt},
        {"$", std::nullopt},
        {"abc", std::nullopt},
        {"12a", std::nullopt},
        {"1.2.3", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto read = ReadCurrencyAmount(QString::fromLatin1(c.text));
        // Presence is asserted first, so a missing value stops the test before it is dereferenced.
        ASSERT_EQ(read.has_value(), c.raw.has_value()) << c.text;
        if (read) {
            EXPECT_EQ(read->raw(), *c.raw) << c.text;
        }
    }
}

TEST(FormatCurrencyTest, WritesTheLocaleForm) {
    EXPECT_EQ(FormatCurrency(Currency::fromRaw(301234500)), QStringLiteral("$30,123.45"));
    EXPECT_EQ(FormatCurrency(Currency::fromRaw(125000)), QStringLiteral("$12.50"));
    // Qt's English (Australia) writes negative amounts in brackets; they read back.
    EXPECT_EQ(FormatCurrency(Currency::fromRaw(-50000)), QStringLiteral("($5.00)"));
    EXPECT_EQ(ReadCurrencyAmount(FormatCurrency(Currency::fromRaw(-301234500))),
              Currency::fromRaw(-301234500));
    EXPECT_EQ(FormatCurrency(Currency::fromRaw(0)), QStringLiteral("$0.00"));
    // Display keeps two places and rounds half up: 1235 raw is 0.1235 and shows $0.12, 1250 raw is
    // 0.125 and shows $0.13, and -49 raw rounds to zero and shows without brackets.
    EXPECT_EQ(FormatCurrency(Currency::fromRaw(1235)), QStringLiteral("$0.12"));
    EXPECT_EQ(FormatCurrency(Currency::fromRaw(1250)), QStringLiteral("$0.13"));
    EXPECT_EQ(FormatCurrency(Currency::fromRaw(-49)), QStringLiteral("$0.00"));
    // The largest raw value, 99999999999999.9999, rounds up through every digit to a whole 100
    // trillion.
    EXPECT_EQ(FormatCurrency(Currency::fromRaw(999999999999999999)),
              QStringLiteral("$100,000,000,000,000.00"));
}

TEST(FormatCurrencyTest, FollowsAChangeOfLocale) {
    const QLocale before;
    // FormatCurrency reads the default locale at each call, so the German form follows the switch
    // and the Australian form returns after the restore.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString german = FormatCurrency(Currency::fromRaw(-12345000));
    // The saved default is put back before the checks run, so later tests run under the Australian
    // locale again.
    QLocale::setDefault(before);
    EXPECT_EQ(german, QStringLiteral("-1.234,50\u00a0\u20ac"));
    EXPECT_EQ(FormatCurrency(Currency::fromRaw(-12345000)), QStringLiteral("($1,234.50)"));
}

TEST(ReadDateTest, ReadsDayMonthYearIsoAndNamedMonths) {
    const struct {
        const char* text;
        // Text with only a date reads as midnight of that day.
        QDateTime expected;
    } cases[] = {
        {"13-4-1996", QDateTime(QDate(1996, 4, 13), QTime(0, 0))},
        {"13/04/1996", QDateTime(QDate(1996, 4, 13), QTime(0, 0))},
        {"13.4.1996", QDateTime(QDate(1996, 4, 13), QTime(0, 0))},
        {"1/2/2026", QDateTime(QDate(2026, 2, 1), QTime(0, 0))},
        {"13/4/96", QDateTime(QDate(1996, 4, 13), QTime(0, 0))},
        {"13/4/29", QDateTime(QDate(2029, 4, 13), QTime(0, 0))},
        {"1996-04-13", QDateTime(QDate(1996, 4, 13), QTime(0, 0))},
        {"1996-04-13T10:30", QDateTime(QDate(1996, 4, 13), QTime(10, 30))},
        {"13/4/1996 4:05:06 PM", QDateTime(QDate(1996, 4, 13), QTime(16, 5, 6))},
        {"13/4/1996 12:00 am", QDateTime(QDate(1996, 4, 13), QTime(0, 0))},
        {" 13-4-1996 23:59 ", QDateTime(QDate(1996, 4, 13), QTime(23, 59))},
        {"13 Apr 1996", QDateTime(QDate(1996, 4, 13), QTime(0, 0))},
        {"13-April-1996", QDateTime(QDate(1996, 4, 13), QTime(0, 0))},
        {"29/2/2024", QDateTime(QDate(2024, 2, 29), QTime(0, 0))},
    };
    // Two-digit years are placed as the cases show: 96 reads as 1996 and 29 as 2029. A time may
    // follow, with an AM or PM suffix in either case.
    for (const auto& c : cases)
        EXPECT_EQ(ReadDate(QString::fromLatin1(c.text)), c.expected) << c.text;

    // Refused text includes month-first order under this locale, 29 February in a non-leap year,
    // mixed separators, a missing or three-digit year, hour 25, a 24-hour time with PM, and
    // trailing words.
    for (const char* bad :
         {"", "abc", "4/13/1996", "29/2/2023", "13-4/1996", "13/4", "13/4/199", "13/4/1996 25:00",
          "13/4/1996 13:00 PM", "13/4/1996 later", "1996/4/13/1"})
        EXPECT_FALSE(ReadDate(QString::fromLatin1(bad))) << bad;
}

TEST(ReadDateTest, FollowsTheLocaleDayMonthOrder) {
    const QLocale saved;
    // Under English (United States) the order turns to month first, so the same day is written
    // 4/13/1996 and the Australian form is refused as month 13.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(ReadDate(QStringLiteral("4/13/1996")), QDateTime(QDate(1996, 4, 13), QTime(0, 0)));
    EXPECT_FALSE(ReadDate(QStringLiteral("13/4/1996")));
    QLocale::setDefault(saved);
}

} // namespace
