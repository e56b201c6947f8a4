// Statistics for a year of 100,000 quotes (about 300,000 lines): the figures the statistics
// window shows for the whole year and for one month of it (ours), against the same counts and
// sums written in SQLite's own SQL on the same file (baseline).
#include "core/Currency.h"
#include "database/Connection.h"
#include "database/Database.h"
#include "database/TavrinSchema.h"
#include "database/Transaction.h"
#include "database/ValueCodec.h"
#include "utilities/StatsReport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Each quote gets exactly three QuoteDetail rows from the loop below, so the constructor writes
// 100,000 quotes and 300,000 lines.
constexpr int kQuotes = 100000;
const QDate kYearStart(2024, 1, 1);

// Owns the temporary folder and the database filled inside it; members are destroyed in reverse
// order, so db goes before the folder holding its file is removed.
struct QuoteYear {
    QTemporaryDir folder;
    Database db;

    QuoteYear() {
        const QString path = folder.filePath(QStringLiteral("TAVRIN2.MDB"));
        QString error;
        if (!CreateDeliveredTavrinDatabase(path, &error))
            qFatal("%s", qPrintable(error));
        db = Database::Open(path);
        Transaction t = db.BeginTransaction();
        int lineId = 0;
        for (int q = 1; q <= kQuotes; ++q) {
            // Spread over the 366 days of 2024, at working hours.
            const QDateTime date(kYearStart.addDays(q % 366), QTime(8 + q % 9, q % 60));
            // q = 367 gives day offset 1 and time 15:07 (8 + 367 % 9, 367 % 60); Status cycles 0
            // to 3 with q % 4, so each status covers a quarter of the quotes.
            db.Execute(QStringLiteral("INSERT INTO Quote (QuoteID, Status, Revision, VehicleID, "
                                      "[Date]) VALUES (?, ?, 0, 1, ?)"),
                       {q, q % 4, date});
            // Two lines at Revision 0 and a third at Revision q % 3, so q = 5 gives 0, 0, 2; units
            // cycle 1 to 3 and the charge is 1000 + q % 50000 cents.
            for (int view : {0, 0, q % 3})
                db.Execute(QStringLiteral("INSERT INTO QuoteDetail (QuoteDetailID, QuoteID, Type, "
                                          "Revision, Name, Units, AdjustedCharge, Markup, "
                                          "Freight) VALUES (?, ?, 0, ?, 'Line', ?, ?, 0.25, 0.05)"),
                           {++lineId, q, view, 1 + q % 3,
                            QVariant::fromValue(Currency::fromCents(1000 + q % 50000))});
        }
        // All 400,000 inserts share this single transaction.
        t.Commit();
    }
};

// Built on the first call and shared by all four benchmarks; whichever runs first pays for it in
// its setup, before its timed loop.
QuoteYear& year() {
    static QuoteYear y;
    return y;
}

// The report is made once and only Calculate is timed; the figures of the last iteration become
// the quotes and paid counters.
void calculate(benchmark::State& state, const QDate& start, const QDate& end) {
    StatsReport report(year().db);
    StatsFigures figures;
    for (auto _ : state)
        benchmark::DoNotOptimize(figures = report.Calculate(start, end));
    state.counters["quotes"] = double(figures.QuotesCompleted);
    state.counters["paid"] = double(figures.JobsPaid);
}

// Each comparison yields 1 or 0 in SQLite, so the three SUMs count the quotes in the range with
// Status 1, 2 and 3.
const char* const kPlainCounts =
    "SELECT COUNT(*), SUM(Status = 1), SUM(Status = 2), SUM(Status = 3) FROM Quote "
    "WHERE Date BETWEEN ?1 AND ?2";
// For revisions 0, 1 and 2, the total of charge times units times the markup-and-freight factor
// over status-3 quotes; with this data the factor is 1 + 0.25 + 0.05 = 1.30.
const char* const kPlainSums =
    "SELECT QuoteDetail.Revision, SUM(QuoteDetail.AdjustedCharge * QuoteDetail.Units * "
    "(1.0 + QuoteDetail.Markup + QuoteDetail.Freight)) FROM QuoteDetail JOIN Quote ON "
    "Quote.QuoteID = QuoteDetail.QuoteID WHERE Quote.Status = 3 AND QuoteDetail.Revision IN "
    "(0, 1, 2) AND Quote.Date BETWEEN ?1 AND ?2 GROUP BY QuoteDetail.Revision";

void calculateInPlainSql(benchmark::State& state, const QDate& start, const QDate& end) {
    sqlite3* handle = year().db.connection()->handle();
    // The bounds are encoded with ValueCodec::toDays and bound as doubles; the end is pushed to
    // the last millisecond so quotes on the final day, up to 16:59, stay inside BETWEEN.
    const double from = ValueCodec::toDays(QDateTime(start, QTime(0, 0)));
    const double to = ValueCodec::toDays(QDateTime(end, QTime(23, 59, 59, 999)));
    // Zero-initialised so a failed prepare leaves a null statement; SkipWithError before the loop
    // keeps it from running, and finalizing a null statement does nothing.
    sqlite3_stmt* statements[2] = {};
    for (int i = 0; i < 2; ++i)
        if (sqlite3_prepare_v2(handle, i == 0 ? kPlainCounts : kPlainSums, -1, &statements[i],
                               nullptr) != SQLITE_OK)
            state.SkipWithError(sqlite3_errmsg(handle));
    // Bindings are set again after each reset; every column of every row passes through
    // DoNotOptimize so the reads are not dropped.
    for (auto _ : state) {
        for (sqlite3_stmt* statement : statements) {
            sqlite3_reset(statement);
            sqlite3_bind_double(statement, 1, from);
            sqlite3_bind_double(statement, 2, to);
            while (sqlite3_step(statement) == SQLITE_ROW)
                for (int c = 0; c < sqlite3_column_count(statement); ++c)
                    benchmark::DoNotOptimize(sqlite3_column_double(statement, c));
        }
    }
    for (sqlite3_stmt* statement : statements)
        sqlite3_finalize(statement);
}

const QDate kYearEnd(2024, 12, 31);
const QDate kMonthStart(2024, 3, 1);
const QDate kMonthEnd(2024, 3, 31);

} // namespace

// BENCHMARK_CAPTURE passes the bounds on to the function; Name replaces the generated name so ours
// and baseline pair up under one prefix.
BENCHMARK_CAPTURE(calculate, year, kYearStart, kYearEnd)
    ->Name("StatsYear/ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(calculateInPlainSql, year, kYearStart, kYearEnd)
    ->Name("StatsYear/baseline")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(calculate, month, kMonthStart, kMonthEnd)
    ->Name("StatsMonth/ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(calculateInPlainSql, month, kMonthStart, kMonthEnd)
    ->Name("StatsMonth/baseline")
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
