// The quote document's totals of a 1,000-line quote among 1,000,000 lines, with no window,
// against one SQL aggregate over the same lines.
#include "core/Currency.h"
#include "core/QuoteCodes.h"
#include "database/Connection.h"
#include "database/Database.h"
#include "database/TavrinSchema.h"
#include "quote/QuoteDocument.h"
#include "shell/ConfigDatabase.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// The number of Quote rows inserted. The line loop cycles its quote ids through 1 to kQuotes.
constexpr int kQuotes = 100000;
constexpr int kLines = 1000000;
constexpr qint32 kBigQuote = 50000; // holds 1,000 lines; the others share the rest

// Builds the quote and config databases once, in the constructor, and inserts the data in one
// transaction. quotes() hands out the single instance.
struct Quotes {
    QTemporaryDir dir;
    Database quotes;
    Database config;

    Quotes() {
        const QString path = dir.filePath(QStringLiteral("TAVRIN2.MDB"));
        QString error;
        if (!CreateDeliveredTavrinDatabase(path, &error))
            qFatal("%s", qPrintable(error));
        quotes = Database::Open(path);
        config = Database::Create(dir.filePath(QStringLiteral("CONFIG.MDB")));
        UpdateConfigTable(config);
        // Sets Config's GST to 10 for the document's totals.
        config.Execute(QStringLiteral("UPDATE Config SET GST = 10"));
        Transaction t = quotes.BeginTransaction();
        for (int q = 1; q <= kQuotes; ++q)
            quotes.Execute(QStringLiteral("INSERT INTO Quote (Status) VALUES (0)"));
        // q runs 1..kQuotes, and q % kQuotes + 1 takes 100000 back to 1. Ids 1–1000 go to
        // kBigQuote. A later line whose q equals kBigQuote goes to quote 1 instead, so kBigQuote
        // keeps exactly 1000 lines: id 50000 has q 50000 and lands on quote 1.
        for (int id = 1, q = 1; id <= kLines; ++id, q = q % kQuotes + 1) {
            const int i = id - 1;
            quotes.Execute(
                QStringLiteral("INSERT INTO QuoteDetail (QuoteDetailID, QuoteID, Type, Revision, "
                               "Units, AdjustedCharge, Markup, Freight, Name, RateTypeID) VALUES "
                               "(?, ?, ?, ?, ?, ?, 0.25, 0.05, 'Line', ?)"),
                {id, id <= 1000 ? kBigQuote : (q == kBigQuote ? 1 : q), i % 3,
                 (i % 5 == 4) ? 4 : i % 3, 1 + i % 4,
                 QVariant::fromValue(Currency::fromCents(1000 + i % 977)), 1 + i % 3});
        }
        t.Commit();
    }
};

// A function-local static, built on first use. The benchmark that calls it first pays the build
// before its timed loop starts.
Quotes& quotes() {
    static Quotes q;
    return q;
}

// Prepared once. Each iteration binds kBigQuote, steps through the single aggregate row and
// resets.
void DocumentTotalsBaseline(benchmark::State& state) {
    sqlite3* handle = quotes().quotes.connection()->handle();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle,
                           "SELECT Sum(AdjustedCharge * Units * (1 + Markup + Freight)) FROM "
                           "QuoteDetail WHERE QuoteID = ?1",
                           -1, &statement, nullptr) != SQLITE_OK)
        qFatal("%s", sqlite3_errmsg(handle));
    for (auto _ : state) {
        sqlite3_bind_int(statement, 1, kBigQuote);
        while (sqlite3_step(statement) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_int64(statement, 0));
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
}

// The quote is loaded once, outside the timing, and each iteration times only UpdateTotals. The
// last grand total is reported as the "total" counter.
void DocumentTotalsOurs(benchmark::State& state) {
    Quotes& q = quotes();
    QuoteDocument document(q.quotes, &q.config);
    document.LoadQuote(kBigQuote);
    QuoteTotals totals;
    for (auto _ : state)
        totals = document.UpdateTotals(QuoteView::Estimate, {}, Currency(), Currency());
    state.counters["total"] = totals.grandTotal.toDouble();
}

} // namespace

BENCHMARK(DocumentTotalsBaseline)->Name("DocumentTotals/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(DocumentTotalsOurs)->Name("DocumentTotals/ours")->Unit(benchmark::kMillisecond);
