/*
 * Builds one revision-2 quote database in main, then times three things: a plain SQLite copy of
 * its Quote and QuoteDetail tables, the full upgrade with the time of each stage, and opening the
 * upgraded file again. The benchmarks run in registration order and share results through globals:
 * the upgrade leaves its output at upgradedPath for the open benchmark, and main prints the second
 * counts and the stage text after the run. The copy and upgrade runs each start from a fresh copy
 * of the template.
 */
#include "OldQuoteDatabase.h"
#include "database/Connection.h"
#include "database/Database.h"
#include "database/TavrinUpgrade.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>

// A revision "002.000" quote database of 100,000 quotes (one in a hundred with a linked picture)
// and 1,000,000 quote lines, brought to the current revision; against copying the same two tables
// with plain SQL, and against opening the upgraded file again.
namespace {

// A positive TAVRIN_BENCH_QUOTES sets the quote count; zero, negative or unset gives 100,000.
// Lines are ten per quote, so 5000 quotes make 50,000 lines.
const int kQuotes = qEnvironmentVariableIntValue("TAVRIN_BENCH_QUOTES") > 0
                        ? qEnvironmentVariableIntValue("TAVRIN_BENCH_QUOTES")
                        : 100000;
const int kLines = kQuotes * 10;

// Notes the time of each stage the upgrade reaches.
class StageTimes : public ProgressSink {
public:
    void begin(const QString&, int, int) override { m_timer.start(); }
    void setDetail(const QString&) override {}
    void advance() override {
        m_stages.append(m_timer.nsecsElapsed() / 1e9);
        m_timer.restart();
    }
    bool stopRequested() const override { return false; }
    void end() override {}
    QString text() const {
        QStringList parts;
        for (double s : m_stages)
            parts << QString::number(s, 'f', 2);
        return parts.join(QStringLiteral(" "));
    }

private:
    QElapsedTimer m_timer;
    QList<double> m_stages;
};
QString stageText;

// Points at the QTemporaryDir in main, which outlives every benchmark.
QTemporaryDir* folder = nullptr;
QString templatePath;
QString upgradedPath;
// Zero until the matching benchmark has run; main prints the ratio only when copy and upgrade have
// both set theirs.
double copySeconds = 0;
double upgradeSeconds = 0;
double openSeconds = 0;

// Creates the revision-2 tables and queries, fills them, then replaces the Quote and QuoteDetail
// rows with generated ones in one transaction.
void buildTemplate(const QString& path) {
    Database db = Database::Create(path);
    for (TableDef t : OldQuoteDatabase::tablesAt(2)) {
        if (t.Name() == "QuoteDetail") {
            // A key wider than Integer, as such a table of this size held it.
            TableDef wide(t.Name());
            for (FieldDef f : t.Fields()) {
                // Only QuoteDetailID is redefined, as Double; every other field and index is kept
                // as is.
                if (f.Name == "QuoteDetailID")
                    f = OldQuoteDatabase::fieldDef(f.Name, FieldType::Double, 0, false, false, 32);
                wide.AppendField(f);
            }
            for (const IndexDef& x : t.Indexes())
                wide.AppendIndex(x);
            t = wide;
        }
        db.AppendTableDef(t);
    }
    for (const QString& name : OldQuoteDatabase::queriesAt(2))
        db.CreateQueryDef(name, TavrinSchema::query(name).sql);
    Transaction t = db.BeginTransaction();
    OldQuoteDatabase::fill(db, 2);
    Connection& c = *db.connection();
    c.exec("DELETE FROM Quote");
    c.exec("DELETE FROM QuoteDetail");
    // The recursive CTE counts i from 1 to kQuotes; VehicleID alternates 1 and 2, Status cycles 0
    // to 3, and Pic1 holds the linked object only when i % 100 = 0, so 1,000 of 100,000 quotes.
    c.run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i "
                         "< %1) INSERT INTO Quote (QuoteID, VehicleID, EmployeeID, Date, Revision, "
                         "Status, Excess, Discount, RateClass, LastModifiedDate, Pic1) SELECT i, "
                         "1 + i % 2, 1, 37000.5 + i % 3000, 0, i % 4, 1000000, 0, 'NRMA', 0, "
                         "CASE WHEN i % 100 = 0 THEN ? END FROM n")
              .arg(kQuotes),
          {OldQuoteDatabase::linkedObject("C:\\Photos\\car.jpg")});
    c.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i "
                          "< %1) INSERT INTO QuoteDetail (QuoteDetailID, QuoteID, Revision, Type, "
                          "ItemID, Name, Units, AdjustedCharge, Markup, Freight, Attrib) SELECT "
                          "i * 1.0, 1 + (i - 1) / 10, i % 2, i % 5, CASE WHEN i % 5 < 2 THEN 1 "
                          "END, 'Line ' || i, 1.5, 125000, 0.25, 0.05, 0 FROM n")
               .arg(kLines));
    db.Execute("INSERT INTO Info (Revision) VALUES ('002.000')");
    t.Commit();
    db.Close();
}

// QFile::copy does not overwrite, so the old file is removed first; each run gets an unupgraded
// copy of the template.
QString freshCopy(const QString& name) {
    const QString path = folder->filePath(name);
    QFile::remove(path);
    QFile::copy(templatePath, path);
    return path;
}

// The paused copy is excluded; copySeconds times the open, both CREATE TABLE AS statements and the
// close with its own clock.
void BM_PlainCopyOfQuoteTables(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = freshCopy("COPY.MDB");
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_exec(db,
                     "BEGIN; CREATE TABLE QuoteCopy AS SELECT * FROM Quote; CREATE TABLE "
                     "QuoteDetailCopy AS SELECT * FROM QuoteDetail; COMMIT;",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        copySeconds = timer.nsecsElapsed() / 1e9;
    }
}

// upgradeSeconds covers open, upgrade and close; the result is then copied, untimed, to
// upgradedPath for the open benchmark.
void BM_UpgradeRevision002(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = freshCopy("UPGRADE.MDB");
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        Database db = Database::Open(path);
        StageTimes stages;
        const TavrinUpgradeResult result =
            UpgradeTavrinDatabase(db, ReadTavrinRevision(db), &stages, {});
        db.Close();
        stageText = stages.text();
        upgradeSeconds = timer.nsecsElapsed() / 1e9;
        if (!result.ok())
            state.SkipWithError(result.error.description().toUtf8().constData());
        state.PauseTiming();
        QFile::remove(upgradedPath);
        QFile::copy(path, upgradedPath);
        state.ResumeTiming();
    }
}

// Runs the upgrade entry on the already upgraded file, three times by its registration;
// openSeconds keeps the last run.
void BM_OpenCurrentDatabase(benchmark::State& state) {
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        Database db = Database::Open(upgradedPath);
        const TavrinUpgradeResult result =
            UpgradeTavrinDatabase(db, ReadTavrinRevision(db), nullptr, {});
        db.Close();
        openSeconds = timer.nsecsElapsed() / 1e9;
        if (!result.ok())
            state.SkipWithError(result.error.description().toUtf8().constData());
    }
}

BENCHMARK(BM_PlainCopyOfQuoteTables)
    ->Name("UpgradeRevision002/baseline")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_UpgradeRevision002)
    ->Name("UpgradeRevision002/ours")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_OpenCurrentDatabase)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    folder = &dir;
    templatePath = dir.filePath("TEMPLATE.MDB");
    upgradedPath = dir.filePath("CURRENT.MDB");
    QElapsedTimer timer;
    timer.start();
    buildTemplate(templatePath);
    std::printf("template of %d quotes and %d lines built in %.1f s\n", kQuotes, kLines,
                timer.nsecsElapsed() / 1e9);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // For example, an upgrade of 12 s against a copy of 3 s prints 4.00x.
    if (copySeconds > 0 && upgradeSeconds > 0)
        std::printf("upgrade %.2f s / plain copy %.2f s = %.2fx (limit 5x); open of the current "
                    "database %.3f s (limit 1 s)\n",
                    upgradeSeconds, copySeconds, upgradeSeconds / copySeconds, openSeconds);
    std::printf("seconds up to each stage of the upgrade (first: the structure fixes): %s\n",
                qPrintable(stageText));
    return 0;
}
