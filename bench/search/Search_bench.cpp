// The search box's first results on ten years of a busy workshop (100,000 clients, 200,000
// vehicles, 100,000 quotes): RecordSearch, which looks up each group and reads the lines that
// show its matches (ours), against the plain full-text query of each group's keys (baseline).
#include "ScaleDatabase.h"

#include "database/Connection.h"
#include "database/Database.h"
#include "database/RecordSearch.h"
#include "database/SearchIndex.h"
#include "database/Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kPerGroup = 8;

Database& workshop() {
    static Database db = [] {
        Database opened = Database::Open(ScaleDatabase::CachedPath());
        // A file kept from before the index existed gets it as the upgrade would build it.
        QElapsedTimer timer;
        timer.start();
        Transaction t = opened.BeginTransaction();
        if (SearchIndex::Ensure(opened))
            std::printf("built the search index in %.1f s\n", timer.nsecsElapsed() / 1e9);
        t.Commit();
        return opened;
    }();
    return db;
}

// What a user types: a common surname, a whole phone number with its spaces, part of a
// registration, a make, part of a chassis number, a quote number, a name that is not there, and
// two letters (compared row by row: the index needs three).
const char* const kTyped[] = {"smith",     "08 9370 5160", "ABC",     "toyota",
                              "CH0012345", "41234",        "zebedee", "ng"};

void Ours(benchmark::State& state) {
    Database& db = workshop();
    const QString typed = QString::fromLatin1(kTyped[state.range(0)]);
    state.SetLabel(kTyped[state.range(0)]);
    qsizetype found = 0;
    for (auto _ : state) {
        const QList<SearchMatch> matches = RecordSearch(db, kPerGroup).Find(typed);
        found = matches.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = double(found);
}

// Each group's keys straight from its index: the typed words as FTS5 phrases (a phone number
// as its digits), two letters by LIKE.
void Baseline(benchmark::State& state) {
    Database& db = workshop();
    Connection& c = *db.connection();
    QString typed = QString::fromLatin1(kTyped[state.range(0)]);
    state.SetLabel(kTyped[state.range(0)]);
    if (typed.front().isDigit())
        typed.remove(QLatin1Char(' '));
    const bool indexed = typed.size() >= 3;
    qsizetype found = 0;
    for (auto _ : state) {
        found = 0;
        for (int kind = 0; kind < SearchIndex::kKinds; ++kind) {
            const QString index = SearchIndex::Index(kind);
            Statement s = c.prepare(
                indexed ? QStringLiteral("SELECT rowid FROM %1 WHERE %1 MATCH ? LIMIT %2")
                              .arg(index)
                              .arg(kPerGroup)
                        : QStringLiteral("SELECT rowid FROM %1 WHERE words LIKE ? LIMIT %2")
                              .arg(index)
                              .arg(kPerGroup));
            s.bindAll({indexed ? QLatin1Char('"') + typed + QLatin1Char('"')
                               : QLatin1Char('%') + typed + QLatin1Char('%')});
            while (s.step())
                ++found;
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = double(found);
}

} // namespace

BENCHMARK(Baseline)
    ->Name("Search/baseline")
    ->DenseRange(0, std::size(kTyped) - 1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Ours)
    ->Name("Search/ours")
    ->DenseRange(0, std::size(kTyped) - 1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
