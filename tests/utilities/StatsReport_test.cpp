#include "utilities/StatsReport.h"

#include "StatsFixture.h"

namespace {

class StatsReportTest : public StatsFixture {};

TEST_F(StatsReportTest, CountsAndSumsTheQuotesOfWholeDays) {
    StatsReport report(db);
    StatsFigures march = report.Calculate(QDate(2024, 3, 1), QDate(2024, 3, 31));
    EXPECT_EQ(march.QuotesCompleted, 5);
    EXPECT_EQ(march.JobsAuthorised, 1);
    EXPECT_EQ(march.JobsInvoiced, 1);
    EXPECT_EQ(march.JobsPaid, 2);
    EXPECT_EQ(march.CashIntake, Currency::fromCents(29336));

    StatsFigures lastDay = report.Calculate(QDate(2024, 3, 31), QDate(2024, 3, 31));
    EXPECT_EQ(lastDay.QuotesCompleted, 1);
    EXPECT_EQ(lastDay.JobsPaid, 1);
    EXPECT_EQ(lastDay.CashIntake, Currency::fromCents(3003));

    StatsFigures leapDay = report.Calculate(QDate(2024, 2, 29), QDate(2024, 2, 29));
    EXPECT_EQ(leapDay.QuotesCompleted, 1);
    EXPECT_EQ(leapDay.CashIntake, Currency::fromCents(100000));

    StatsFigures none = report.Calculate(QDate(2024, 3, 2), QDate(2024, 3, 9));
    EXPECT_EQ(none.QuotesCompleted, 0);
    EXPECT_EQ(none.JobsPaid, 0);
    EXPECT_EQ(none.CashIntake, Currency());
}

TEST_F(StatsReportTest, TheSummaryTableKeepsOneRowOfTheLastFigures) {
    StatsReport report(db);
    EXPECT_EQ(summaryRows(), 0);
    report.SaveSummary(report.Calculate(QDate(2024, 3, 1), QDate(2024, 3, 31)));
    report.SaveSummary(report.Calculate(QDate(2024, 3, 31), QDate(2024, 3, 31)));
    ASSERT_EQ(summaryRows(), 1);
    Recordset row = db.OpenRecordset(QStringLiteral("StatsSummaryTable"), RecordsetType::Snapshot);
    EXPECT_EQ(row.Fields(QStringLiteral("QuotesCompleted")).Value().toInt(), 1);
    EXPECT_EQ(row.Fields(QStringLiteral("JobsAuthorised")).Value().toInt(), 0);
    EXPECT_EQ(row.Fields(QStringLiteral("JobsPaid")).Value().toInt(), 1);
    EXPECT_EQ(row.Fields(QStringLiteral("CashIntake")).Value().value<Currency>(),
              Currency::fromCents(3003));
}

} // namespace
