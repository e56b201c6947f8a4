// The ten-year workshop (100,000 quotes, 1,000,000 lines) copied onto a server database, with a
// progress display as the window gives it; the goal is under two minutes.

#include "ScaleDatabase.h"

#include "PostgresServer.h"
#include "core/ProgressSink.h"
#include "database/Connection.h"
#include "database/Database.h"
#include "database/DatabaseCopy.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// Counts the stages, as a progress window would show them.
class CountingSink : public ProgressSink {
public:
    void begin(const QString&, int, int stages) override { total = stages; }
    void setDetail(const QString&) override {}
    void advance() override { ++done; }
    bool stopRequested() const override { return false; }
    void end() override {}
    int total = 0;
    int done = 0;
};

void CopyTenYearsToServer(benchmark::State& state) {
    PostgresServer& server = PostgresServer::instance();
    if (!server.isRunning()) {
        state.SkipWithError(server.error().toUtf8().constData());
        return;
    }
    Database source = Database::Open(ScaleDatabase::CachedPath(), false, true);
    qint64 records = 0;
    for (auto _ : state) {
        const QString address = server.newDatabaseAddress();
        CountingSink progress;
        records = DatabaseCopy::Copy(source, address, &progress).records();
        state.PauseTiming();
        if (progress.done < progress.total)
            state.SkipWithError("the progress display did not reach its end");
        Connection::dropServerDatabase(address);
        state.ResumeTiming();
    }
    state.counters["records"] = double(records);
}
BENCHMARK(CopyTenYearsToServer)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
