#include "utilities/StatsReport.h"

#include "StatsFixture.h"

#include "database/QueryDef.h"
#include "quote/SampleWorkshop.h"

namespace {

class StatsReportTest : public StatsFixture {};

TEST_F(StatsReportTest, CountsAndSumsTheQuotesOfWholeDays) {
    StatsReport report(db);
    StatsFigures march = report.Calculate(QDate(2024, 3, 1), QDate(2024, 3, 31));
    EXPECT_EQ(march.QuotesCompleted, 5);
    EXPECT_EQ(march.JobsAuthorised, 1);
    EXPECT_EQ(march.JobsInvoiced, 1);
    EXPECT_EQ(march.JobsPaid, 2);
    EXPECT_EQ(march.CashIntake, Currency::fromCents(75336));

    StatsFigures lastDay = report.Calculate(QDate(2024, 3, 31), QDate(2024, 3, 31));
    EXPECT_EQ(lastDay.QuotesCompleted, 1);
    EXPECT_EQ(lastDay.JobsPaid, 1);
    EXPECT_EQ(lastDay.CashIntake, Currency::fromCents(13003));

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
              Currency::fromCents(13003));
}

// The counts are what the database's saved statistics queries give for the same bounds.
TEST_F(StatsReportTest, CountsAgreeWithTheSavedQueries) {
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

    const StatsFigures figures = StatsReport(db).Calculate(QDate(2024, 2, 1), QDate(2024, 3, 31));
    EXPECT_EQ(figures.QuotesCompleted, run("QuoteCountByDate", std::nullopt).toLongLong());
    EXPECT_EQ(figures.JobsAuthorised, run("QuoteCountByRevisionAndDate", 1).toLongLong());
    EXPECT_EQ(figures.JobsInvoiced, run("QuoteCountByRevisionAndDate", 2).toLongLong());
    EXPECT_EQ(figures.JobsPaid, run("QuoteCountByRevisionAndDate", 3).toLongLong());
    EXPECT_EQ(figures.CashIntake, Currency::fromCents(100000 + 75336));
}

// Cash counts when it was received, whatever the quote's date: the insurer's 500.00 for the
// March job and April's job paid on 1-4 make April's intake. A job paid with no payments
// recorded counts what it was owed: its total with GST, the excess added back, sublet work
// counted in (never estimate less sublet, which made a paid job count negative).
TEST_F(StatsReportTest, CashIsTheMoneyReceivedInThePeriod) {
    EXPECT_EQ(StatsReport(db).Calculate(QDate(2024, 4, 1), QDate(2024, 4, 30)).CashIntake,
              Currency::fromCents(50000 + 700));

    Database config = Database::Create(dir.filePath(QStringLiteral("CONFIG.MDB")));
    TableDef table = config.CreateTableDef(QStringLiteral("Config"));
    table.AppendField(TableDef::CreateField(QStringLiteral("GST"), FieldType::Single));
    config.AppendTableDef(table);
    config.Execute(QStringLiteral("INSERT INTO Config (GST) VALUES (10)"));
    db.Execute(QStringLiteral("UPDATE Quote SET Excess = ? WHERE QuoteID = 6"),
               {QVariant::fromValue(Currency::fromCents(5000))});
    // 30.03 + 100.00 sublet = 130.03, GST 13.00: 143.03 owed, 50.00 of it the owner's excess.
    EXPECT_EQ(StatsReport(db, &config).Calculate(QDate(2024, 3, 31), QDate(2024, 3, 31)).CashIntake,
              Currency::fromCents(14303));

    // A payment recorded for that job replaces its total: only the payments count.
    db.Execute(QStringLiteral("INSERT INTO Payment (QuoteID, Amount, PaymentDate) VALUES (6, ?, "
                              "?)"),
               {QVariant::fromValue(Currency::fromCents(5000)),
                QDateTime(QDate(2024, 3, 31), QTime(0, 0))});
    EXPECT_EQ(StatsReport(db, &config).Calculate(QDate(2024, 3, 31), QDate(2024, 3, 31)).CashIntake,
              Currency::fromCents(5000));
}

// Sample quote 4 (paid, 242.00 of estimate and 540.00 of sublet work) counted -276.00 when cash
// was estimate less sublet; its payment of 786.00 counts now, with the owner's excess of 750.00
// paid for quote 11 the same day.
TEST_F(StatsReportTest, TheSampleWorkshopsPaidJobCountsWhatWasPaid) {
    const QString path = dir.filePath(SampleWorkshop::fileName());
    QString error;
    ASSERT_TRUE(SampleWorkshop::Create(path, &error)) << error.toStdString();
    Database sample = Database::Open(path);
    // The jobs of the sample's year of history may be paid on the same day.
    sample.Execute(QStringLiteral("DELETE FROM Payment WHERE QuoteID > 16"));
    sample.Execute(QStringLiteral("DELETE FROM Quote WHERE QuoteID > 16"));
    const QDate paid = sample
                           .OpenRecordset(QStringLiteral("SELECT PaidDate FROM Quote WHERE "
                                                         "QuoteID = 4"),
                                          RecordsetType::Snapshot)
                           .Fields(0)
                           .Value()
                           .toDate();
    EXPECT_EQ(StatsReport(sample).Calculate(paid, paid).CashIntake,
              Currency::fromCents(78600 + 75000));
}

} // namespace
