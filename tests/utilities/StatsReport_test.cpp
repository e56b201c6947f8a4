#include "utilities/StatsReport.h"

#include "StatsFixture.h"

#include "database/QueryDef.h"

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

// The two passes give what the database's saved statistics queries give for the same bounds.
TEST_F(StatsReportTest, AgreesWithTheSavedQueries) {
    const QVariant from = QuoteStatistics::PeriodStart(QDate(2024, 2, 1));
    const QVariant to = QuoteStatistics::PeriodEnd(QDate(2024, 3, 31));
    auto run = [&](const char* name, std::optional<int> first) {
        QueryDef query = db.QueryDefs(QString::fromLatin1(name));
        if (first)
            query.Parameters(query.Parameters().first().Name).SetValue(*first);
        query.Parameters(QStringLiteral("parStartDate")).SetValue(from);
        query.Parameters(QStringLiteral("parEndDate")).SetValue(to);
        return query.OpenRecordset(RecordsetType::Snapshot).Fields(0).Value();
    };
    auto sum = [&](int view) {
        const QVariant value = run("SumOfQuoteDetailsByRevisionAndQuoteDate", view);
        return value.isNull() ? Currency() : value.value<Currency>();
    };

    const StatsFigures figures = StatsReport(db).Calculate(QDate(2024, 2, 1), QDate(2024, 3, 31));
    EXPECT_EQ(figures.QuotesCompleted, run("QuoteCountByDate", std::nullopt).toLongLong());
    EXPECT_EQ(figures.JobsAuthorised, run("QuoteCountByRevisionAndDate", 1).toLongLong());
    EXPECT_EQ(figures.JobsInvoiced, run("QuoteCountByRevisionAndDate", 2).toLongLong());
    EXPECT_EQ(figures.JobsPaid, run("QuoteCountByRevisionAndDate", 3).toLongLong());
    EXPECT_EQ(figures.CashIntake, sum(0) - sum(1) + sum(2));
    EXPECT_EQ(figures.CashIntake, Currency::fromCents(129336));
}

} // namespace
