// Moving a rate type up over 1,000,000 quote lines (ours: the options window's move with its
// re-pointing of rates and quote lines), against one plain SQL UPDATE of the same rows on the
// same file (baseline). Each run swaps the first two rate types; the next run swaps them back.
#include "database/Connection.h"
#include "database/Database.h"
#include "database/RowReader.h"
#include "database/TavrinSchema.h"
#include "database/Transaction.h"
#include "settings/RateTypes.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kLines = 1000000;

struct QuoteLines {
    QTemporaryDir folder;
    QString path;
    Database db;

    QuoteLines() : path(folder.filePath(QStringLiteral("TAVRIN2.MDB"))) {
        QString error;
        if (!CreateDeliveredTavrinDatabase(path, &error))
            qFatal("%s", qPrintable(error));
        db = Database::Open(path);
        Transaction t = db.BeginTransaction();
        sqlite3* handle = db.connection()->handle();
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(handle,
                           "INSERT INTO QuoteDetail (QuoteDetailID, QuoteID, Revision, Type, Name, "
                           "Units, AdjustedCharge, RateTypeID) VALUES (?1, ?1 / 10 + 1, 0, 2, "
                           "'Labour', 1.5, 550000, ?1 % 3 + 1)",
                           -1, &insert, nullptr);
        for (int line = 1; line <= kLines; ++line) {
            sqlite3_reset(insert);
            sqlite3_bind_int(insert, 1, line);
            sqlite3_step(insert);
        }
        sqlite3_finalize(insert);
        for (int rate = 1; rate <= 300; ++rate)
            db.Execute(QStringLiteral("INSERT INTO Rate (Class, RateTypeID) VALUES ('A', ?)"),
                       {rate % 3 + 1});
        t.Commit();
    }
};

QuoteLines& lines() {
    static QuoteLines l;
    return l;
}

void ours(benchmark::State& state) {
    RateTypes types(lines().db);
    for (auto _ : state) {
        // The move checks the name the user saw; the two types swap names at each move.
        state.PauseTiming();
        RowReader shown =
            lines().db.ReadRows(QStringLiteral("SELECT Name FROM RateType WHERE RateTypeID = 2"));
        const QString name = shown.next() ? shown.text(0) : QString();
        state.ResumeTiming();
        benchmark::DoNotOptimize(types.Move(2, name, -1, lines().path, nullptr));
    }
}

void baseline(benchmark::State& state) {
    sqlite3* handle = lines().db.connection()->handle();
    for (auto _ : state) {
        char* message = nullptr;
        if (sqlite3_exec(handle,
                         "BEGIN; UPDATE QuoteDetail SET RateTypeID = 3 - RateTypeID WHERE "
                         "RateTypeID IN (1, 2); COMMIT;",
                         nullptr, nullptr, &message) != SQLITE_OK) {
            state.SkipWithError(message);
            sqlite3_free(message);
        }
    }
}

} // namespace

BENCHMARK(ours)->Name("RateTypeReorder/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(baseline)->Name("RateTypeReorder/baseline")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
