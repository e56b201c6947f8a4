// Backing up a large database (1 GB):
// the backup manager's copy of one file into a backup folder (ours: settle, copy under a
// temporary name, write through to the disk, rename) against `cp` of the same file (baseline).
#include "database/Database.h"
#include "database/Maintenance.h"
#include "database/Transaction.h"
#include "utilities/BackupCopier.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// One thousand and twenty-four rows of 1 MiB each, so the database carries 1,024 MiB of blob data;
// the byte counters below use the same figure.
constexpr int kMegabytes = 1024;

struct LargeDatabase {
    QTemporaryDir folder;
    QString path;
    QString backups;

    LargeDatabase() {
        path = folder.filePath(QStringLiteral("TAVRIN2.MDB"));
        backups = folder.filePath(QStringLiteral("backups"));
        QDir().mkpath(backups);
        Database db = Database::Create(path);
        db.Execute(QStringLiteral("CREATE TABLE Photo (Data LONGBINARY)"));
        Transaction t = db.BeginTransaction();
        QByteArray block(1 << 20, '\0');
        for (int i = 0; i < kMegabytes; ++i) {
            // Every 64th byte of the reused 1 MiB block is rewritten from the row number and
            // offset, so consecutive rows never hold the same bytes.
            for (qsizetype b = 0; b < block.size(); b += 64)
                block[b] = char(i * 31 + b);
            db.Execute(QStringLiteral("INSERT INTO Photo (Data) VALUES (?)"), {block});
        }
        t.Commit();
        db.Close();
        SettleDatabaseFile(path);
    }
    QString target() const { return backups + QStringLiteral("/TAVRIN2.MDB"); }
};

// Built on first call and kept for the whole run; main calls it before the benchmarks, so building
// the 1 GiB file is never timed.
LargeDatabase& data() {
    static LargeDatabase instance;
    return instance;
}

void Backup_ours(benchmark::State& state) {
    LargeDatabase& d = data();
    for (auto _ : state) {
        if (!BackupCopier::BackupFiles({d.path}, d.backups, {}))
            state.SkipWithError("backup failed");
        // Removing the copy with the clock paused leaves the backup folder without the target, so
        // each timed copy writes a fresh file.
        state.PauseTiming();
        QFile::remove(d.target());
        state.ResumeTiming();
    }
    // Each iteration copies 1,024 MiB: with 5 iterations that is (5 × 1024) << 20 bytes, 5 GiB.
    state.SetBytesProcessed(state.iterations() * qint64(kMegabytes) << 20);
}

void Backup_baseline(benchmark::State& state) {
    LargeDatabase& d = data();
    for (auto _ : state) {
        if (QProcess::execute(QStringLiteral("cp"), {d.path, d.target()}) != 0)
            state.SkipWithError("cp failed");
        state.PauseTiming();
        QFile::remove(d.target());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * qint64(kMegabytes) << 20);
}

} // namespace

// Real time, because the baseline's work runs in a child process whose CPU time this process would
// not count; five fixed iterations each copy the whole file.
BENCHMARK(Backup_baseline)
    ->Name("Backup/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(Backup_ours)
    ->Name("Backup/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    data();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
