/*
 * Tests DateTimeRangeToDuration, which words the span between two date-times in days, weeks,
 * months or years from whole calendar days; the clock is pinned to one moment so that an omitted
 * To has a known value.
 */
#include "core/Clock.h"
#include "core/Duration.h"

#include <gtest/gtest.h>

namespace {

class DurationTest : public testing::Test {
protected:
    // Pins the clock; TearDown resets it so later tests see the real time.
    void SetUp() override { Clock::setNow(QDateTime(QDate(2026, 3, 15), QTime(9, 30))); }
    void TearDown() override { Clock::reset(); }
};

TEST_F(DurationTest, WordsEachRangeFromTheCalendarDays) {
    const QDateTime to(QDate(2026, 3, 15), QTime(0, 5));
    const struct {
        int daysBefore;
        const char* expected;
    } cases[] = {
        {0, "0 day(s)"},        {6, "6 day(s)"},
        {7, "1.0 week(s)"},     {31, "4.4 week(s)"},
        {32, "1.0 month(s)"},   {34, "1.1 month(s)"},
        {364, "11.7 month(s)"}, {365, "1.00 year(s)"},
        {730, "2.00 year(s)"},  {400000, "1,095.89 year(s)"},
    };
    for (const auto& c : cases) {
        // A later time of day on From must not reduce the count of calendar days.
        const QDateTime from(to.date().addDays(-c.daysBefore), QTime(23, 59));
        EXPECT_EQ(DateTimeRangeToDuration(from, to), QString::fromLatin1(c.expected))
            << c.daysBefore;
    }
}

TEST_F(DurationTest, EmptyToMeansNowFromTheClock) {
    // A From later on the same day still counts as zero days, while a From after now gives an
    // empty string, which differs from the nullopt that an invalid From gives.
    EXPECT_EQ(DateTimeRangeToDuration(QDateTime(QDate(2026, 3, 15), QTime(23, 0))),
              QStringLiteral("0 day(s)"));
    EXPECT_EQ(DateTimeRangeToDuration(QDateTime(QDate(2025, 3, 14), QTime(12, 0))),
              QStringLiteral("1.00 year(s)"));
    EXPECT_EQ(DateTimeRangeToDuration(QDateTime(QDate(2026, 3, 16), QTime(0, 0))), QString());
}

TEST_F(DurationTest, AnInvalidFromGivesNothing) {
    EXPECT_EQ(DateTimeRangeToDuration(QDateTime()), std::nullopt);
}

} // namespace
