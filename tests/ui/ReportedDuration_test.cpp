/*
 * Checks that CDateTimeRangeToDuration measures a past moment against a fixed clock. It also
 * checks that an invalid date gives an empty string and exactly one error report, which names the
 * module and the handler.
 */
#include "RecordingErrorReporter.h"
#include "core/Clock.h"
#include "ui/ReportedDuration.h"

#include <gtest/gtest.h>

TEST(ReportedDuration, AnInvalidDateIsReportedAndGivesEmpty) {
    Clock::setNow(QDateTime(QDate(2026, 3, 15), QTime(9, 30)));
    RecordingErrorReporter reporter;
    // Seven days and thirty minutes before the fixed now comes out as 1.0 week(s), and a valid
    // date produces no report.
    EXPECT_EQ(CDateTimeRangeToDuration(QDateTime(QDate(2026, 3, 8), QTime(9, 0))),
              QStringLiteral("1.0 week(s)"));
    EXPECT_TRUE(reporter.reports().isEmpty());
    EXPECT_EQ(CDateTimeRangeToDuration(QDateTime()), QString());
    ASSERT_EQ(reporter.reports().size(), 1);
    EXPECT_EQ(reporter.reports()[0].moduleName, QStringLiteral("modTavrinProcs"));
    EXPECT_EQ(reporter.reports()[0].handlerOrProcedure,
              QStringLiteral("CDateTimeRangeToDuration:ErrorHandler"));
    Clock::reset();
}
