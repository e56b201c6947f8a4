// The dashboard's figures over the scale benchmarks' 100,000 quotes of 10 lines (ours, through the
// engine adapter), against the same aggregates each written as one statement in SQLite's own SQL
// and read through sqlite3 directly (baseline). "/year" runs both over the last year alone.
#include "ScaleDatabase.h"
#include "core/Clock.h"
#include "database/Connection.h"
#include "database/Database.h"
#include "database/DialectFunctions.h"
#include "insight/DashboardQuery.h"

#include <QCoreApplication>
#include <QDateTime>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Dates in the quote and payment tables are compared as day counts from this day, so each bound
// below is converted with kEpoch.daysTo before it is bound as a double.
const QDate kEpoch(1899, 12, 30);
const QDate kFirst(ScaleDatabase::kFirstYear, 1, 1);
// kFirst to kLast spans the ten calendar years kFirstYear to kFirstYear + 9, and kLastYear is 1
// January of the last of them, so the /year runs cover one year.
const QDate kLast(ScaleDatabase::kFirstYear + 9, 12, 31);
const QDate kLastYear(ScaleDatabase::kFirstYear + 9, 1, 1);

// Opened once, on the first call, and shared by every run of Ours, so no run pays for opening the
// file.
Database& scale() {
    static Database db = Database::Open(ScaleDatabase::CachedPath(), false, true);
    return db;
}

void Ours(benchmark::State& state, const QDate& from) {
    // Pins the program clock to 9:00 on the day after kLast, so whatever the query derives from
    // today is the same in every run and falls just past the range.
    Clock::setNow(QDateTime(kLast.addDays(1), QTime(9, 0)));
    DashboardQuery query(scale(), nullptr);
    qint64 quoted = 0;
    for (auto _ : state) {
        // Each iteration recomputes every figure from the database; the quoted total is kept only
        // so the result is used and can be reported.
        const std::optional<DashboardFigures> f = query.calculate(from, kLast);
        quoted = f->total().quoted;
        benchmark::DoNotOptimize(quoted);
    }
    // Reports the quoted total of the last iteration, so the full and /year runs can be checked
    // against each other.
    state.counters["quotes"] = double(quoted);
}

// The same aggregates, each one plain statement on the same file: each line's amount and markup
// to the cent, summed by view and kind.
const char* const kAmount = "jet_lineamount(d.AdjustedCharge, d.Units, d.Markup, d.Freight)";
const char* const kMarkup = "jet_linemarkup(d.AdjustedCharge, d.Units, d.Markup)";

// Builds one grouped statement returning, per quote, its dates as whole day counts, its header
// fields and thirteen sum columns, one of which counts lines with Revision 4. Each other column
// adds kAmount or kMarkup only for lines whose Revision and Type match its condition, so a single
// pass over the joined lines fills every column.
QByteArray perQuoteSql() {
    // Lines failing the condition add 0; for example, a line with Revision 4 and Type 0 adds its
    // amount to the third sum column and nothing to the fourth.
    auto sum = [](const char* condition, const char* value) {
        return QStringLiteral("SUM(CASE WHEN %1 THEN %2 ELSE 0 END)")
            .arg(QLatin1String(condition), QLatin1String(value));
    };
    const QStringList sums = {
        sum("d.Revision = 0 AND d.Type <= 1", kAmount),
        sum("d.Revision = 0 AND d.Type >= 2", kAmount),
        sum("d.Revision = 4 AND d.Type <= 1", kAmount),
        sum("d.Revision = 4 AND d.Type >= 2", kAmount),
        QStringLiteral("SUM(d.Revision = 4)"),
        sum("d.Revision NOT IN (0, 2, 4) AND d.Type <= 1", kAmount),
        sum("d.Revision NOT IN (0, 2, 4) AND d.Type >= 2", kAmount),
        sum("d.Revision = 2 AND d.Type <= 1", kAmount),
        sum("d.Revision = 2 AND d.Type >= 2", kAmount),
        sum("d.Revision <> 2 AND d.Type <= 1 AND d.Markup <> 0", kMarkup),
        sum("d.Revision <> 2 AND d.Type >= 2 AND d.Markup <> 0", kMarkup),
        sum("d.Revision = 2 AND d.Type <= 1 AND d.Markup <> 0", kMarkup),
        sum("d.Revision = 2 AND d.Type >= 2 AND d.Markup <> 0", kMarkup),
    };
    // A quote is kept if any of its four dates falls in the half-open range [?1, ?2), or if its
    // Status is 1 or 2 whatever its dates. A quote with no lines still gives one row through the
    // LEFT JOIN; its CASE sums come out as 0 and its Revision 4 count as NULL.
    return (QStringLiteral(
                "SELECT q.QuoteID, q.Status, CAST(q.Date AS INTEGER), CAST(q.AuthDate AS "
                "INTEGER), CAST(q.InvoiceDate AS INTEGER), CAST(q.PaidDate AS INTEGER), "
                "q.Discount, q.Excess, q.Assessor, v.Insurer, ") +
            sums.join(QStringLiteral(", ")) +
            QStringLiteral(
                " FROM Quote q LEFT JOIN Vehicle v ON q.VehicleID = v.VehicleID LEFT JOIN "
                "QuoteDetail d ON d.QuoteID = q.QuoteID WHERE (q.Date >= ?1 AND q.Date < ?2) OR "
                "(q.AuthDate >= ?1 AND q.AuthDate < ?2) OR (q.InvoiceDate >= ?1 AND "
                "q.InvoiceDate < ?2) OR (q.PaidDate >= ?1 AND q.PaidDate < ?2) OR q.Status = 1 "
                "OR q.Status = 2 GROUP BY q.QuoteID"))
        .toUtf8();
}

// Payments received in the range, summed per whole payment day.
const char* const kReceived =
    "SELECT CAST(p.PaymentDate AS INTEGER), SUM(p.Amount) FROM Payment p JOIN Quote q ON "
    "q.QuoteID = p.QuoteID WHERE p.PaymentDate >= ?1 AND p.PaymentDate < ?2 GROUP BY 1";
// Takes no range: it sums payments per quote and payer for every quote with Status 2, so the two
// bounds Run binds have no parameter to go to.
const char* const kPaidOfInvoiced =
    "SELECT p.QuoteID, p.Payer, SUM(p.Amount) FROM Payment p JOIN Quote q ON q.QuoteID = "
    "p.QuoteID WHERE q.Status = 2 GROUP BY p.QuoteID, p.Payer";

// Counts quotes with a LostDate and Status 0, per quote day and reason, for quotes dated in the
// range.
const char* const kLostByReason =
    "SELECT CAST(q.Date AS INTEGER), q.LostReason, COUNT(1) FROM Quote q WHERE q.LostDate IS NOT "
    "NULL AND q.Status = 0 AND q.Date >= ?1 AND q.Date < ?2 GROUP BY 1, 2";

// Prepares, binds both bounds, steps every row and finalizes, all inside the timed loop. Every
// column of every row is read as a 64-bit integer and added up, with NULL as 0, so that every
// value is actually fetched.
qint64 Run(sqlite3* db, const char* sql, double from, double to) {
    sqlite3_stmt* statement = nullptr;
    // qFatal ends the process on a statement that does not compile.
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        qFatal("%s", sqlite3_errmsg(db));
    sqlite3_bind_double(statement, 1, from);
    sqlite3_bind_double(statement, 2, to);
    qint64 sum = 0;
    const int columns = sqlite3_column_count(statement);
    while (sqlite3_step(statement) == SQLITE_ROW)
        for (int c = 0; c < columns; ++c)
            sum += sqlite3_column_int64(statement, c);
    sqlite3_finalize(statement);
    return sum;
}

void Baseline(benchmark::State& state, const QDate& from) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(ScaleDatabase::CachedPath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK)
        qFatal("cannot open the scale database");
    // The per-quote SQL calls jet_lineamount and jet_linemarkup, so this connection needs them
    // registered before perQuote can be prepared.
    registerDialectFunctions(db);
    const QByteArray perQuote = perQuoteSql();
    // A database not yet upgraded has no lost quotes to count.
    sqlite3_stmt* probe = nullptr;
    // Preparing a statement over LostDate fails when the column is absent, and that failure is the
    // test; the statement is never stepped, and finalizing a null statement does nothing.
    const bool hasLost =
        sqlite3_prepare_v2(db, "SELECT LostDate FROM Quote", -1, &probe, nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
    // Every query compares with < ?2, so end is the day after kLast: a range ending on 31 December
    // binds the count for the following 1 January, which keeps the last day in.
    const double start = double(kEpoch.daysTo(from));
    const double end = double(kEpoch.daysTo(kLast.addDays(1)));
    for (auto _ : state) {
        qint64 sum = Run(db, perQuote.constData(), start, end);
        sum += Run(db, kReceived, start, end);
        sum += Run(db, kPaidOfInvoiced, start, end);
        if (hasLost)
            sum += Run(db, kLostByReason, start, end);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_close(db);
}

} // namespace

// The empty capture names are replaced by Name; each side runs once over all ten years and once
// over kLastYear alone.
BENCHMARK_CAPTURE(Ours, , kFirst)->Name("Dashboard/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Baseline, , kFirst)->Name("Dashboard/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, , kLastYear)->Name("Dashboard/ours/year")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Baseline, , kLastYear)
    ->Name("Dashboard/baseline/year")
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Created before any benchmark runs and kept for the whole run, so Qt classes used by the
    // engine have an application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
