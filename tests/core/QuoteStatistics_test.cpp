/*
 * Checks the statistics helpers: the day count of a period, its start and end times, and the texts
 * for average quotes per day, cash intake and average quote amount.
 */
#include "core/QuoteStatistics.h"

#include <gtest/gtest.h>

namespace {

using namespace QuoteStatistics;

TEST(QuoteStatistics, PeriodsCoverWholeDays) {
    // Both ends count, so one day gives 1 and a leap year 366; the end falls on the last
    // millisecond of its day.
    EXPECT_EQ(NumberOfDays(QDate(2026, 2, 2), QDate(2026, 2, 2)), 1);
    EXPECT_EQ(NumberOfDays(QDate(2026, 2, 5), QDate(2026, 2, 13)), 9);
    EXPECT_EQ(NumberOfDays(QDate(2024, 3, 1), QDate(2024, 3, 31)), 31);
    EXPECT_EQ(NumberOfDays(QDate(2024, 2, 28), QDate(2024, 3, 1)), 3);
    EXPECT_EQ(NumberOfDays(QDate(2024, 1, 1), QDate(2024, 12, 31)), 366);
    EXPECT_EQ(PeriodStart(QDate(2024, 3, 1)), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    EXPECT_EQ(PeriodEnd(QDate(2024, 3, 31)), QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59, 999)));
}

struct AverageCase {
    qint64 quotes;
    qint64 days;
    const char* text;
};

TEST(QuoteStatistics, AverageQuotesPerDayHasTwoDecimalsAndNoGrouping) {
    // No days gives "0"; otherwise two decimals with halves up, 1/8 = 0.125 showing 0.13, and no
    // thousands separator.
    const AverageCase cases[] = {
        {5, 0, "0"},    {0, 30, "0.00"}, {5, 30, "0.17"},         {1, 8, "0.13"},
        {1, 3, "0.33"}, {2, 3, "0.67"},  {100000, 365, "273.97"}, {250000, 100, "2500.00"}};
    for (const AverageCase& c : cases)
        EXPECT_EQ(AverageQuotesPerDayText(c.quotes, c.days), QString::fromLatin1(c.text))
            << c.quotes << "/" << c.days;
}

TEST(QuoteStatistics, MoneyIsShownToTheCentRoundedHalfAwayFromZero) {
    EXPECT_EQ(CashIntakeText({}), "$0.00");
    // Raw units are ten-thousandths, so 12345678901 is 1,234,567.8901; negatives go in brackets.
    EXPECT_EQ(CashIntakeText(Currency::fromRaw(12345678901)), "$1,234,567.89");
    EXPECT_EQ(CashIntakeText(Currency::fromRaw(-50000)), "($5.00)");

    // No quotes gives "0"; 293.36 / 5 = 58.672 shows $58.67, and half a cent either way rounds
    // away from zero.
    EXPECT_EQ(AverageQuoteAmountText(Currency::fromCents(29336), 0), "0");
    EXPECT_EQ(AverageQuoteAmountText(Currency::fromCents(29336), 5), "$58.67");
    EXPECT_EQ(AverageQuoteAmountText(Currency::fromCents(200), 3), "$0.67");
    EXPECT_EQ(AverageQuoteAmountText(Currency::fromCents(1), 2), "$0.01");
    EXPECT_EQ(AverageQuoteAmountText(Currency::fromCents(-1), 2), "($0.01)");
    EXPECT_EQ(AverageQuoteAmountText(Currency::fromCents(123456789), 1), "$1,234,567.89");
}

} // namespace
