// The adapter against the same work done with hand-written sqlite3 calls, on a file of 100,000
// quote lines. Prints each pair's ratio (ours / baseline) at the end.
#include "core/Currency.h"
#include "database/Connection.h"
#include "database/Database.h"
#include "database/SchemaHelpers.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <random>
#include <sqlite3.h>

namespace {

constexpr int kLines = 100000;
QTemporaryDir* tempDir = nullptr;
Database adapterDb;
sqlite3* raw = nullptr;

void rawExec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(raw, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", message);
        std::abort();
    }
}

sqlite3_stmt* rawPrepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(raw, sql, -1, &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(raw));
        std::abort();
    }
    return s;
}

TableDef quoteDetailDef(const QString& name) {
    TableDef t(name);
    FieldDef id = TableDef::CreateField(QStringLiteral("QuoteDetailID"), FieldType::Long);
    id.Attributes |= FieldDef::kAutoIncrement;
    t.AppendField(id);
    t.AppendField(TableDef::CreateField(QStringLiteral("QuoteID"), FieldType::Long));
    t.AppendField(TableDef::CreateField(QStringLiteral("ItemType"), FieldType::Byte));
    t.AppendField(TableDef::CreateField(QStringLiteral("Description"), FieldType::Text, 100));
    t.AppendField(TableDef::CreateField(QStringLiteral("Quantity"), FieldType::Single));
    t.AppendField(TableDef::CreateField(QStringLiteral("Cost"), FieldType::Currency));
    t.AppendField(TableDef::CreateField(QStringLiteral("Markup"), FieldType::Single));
    t.AppendField(TableDef::CreateField(QStringLiteral("Freight"), FieldType::Single));
    t.AppendField(TableDef::CreateField(QStringLiteral("ViewCode"), FieldType::Byte));
    t.AppendField(TableDef::CreateField(QStringLiteral("Section"), FieldType::Integer));
    t.AppendField(TableDef::CreateField(QStringLiteral("Selected"), FieldType::Boolean));
    t.AppendField(TableDef::CreateField(QStringLiteral("Updated"), FieldType::DateTime));
    t.AppendIndex({QStringLiteral("PrimaryKey"), true, true, {QStringLiteral("QuoteDetailID")}});
    t.AppendIndex({QStringLiteral("QuoteID"), false, false, {QStringLiteral("QuoteID")}});
    return t;
}

void addLines(Recordset& rs, int count, int first) {
    for (int i = 0; i < count; ++i) {
        rs.AddNew();
        rs.Fields(QStringLiteral("QuoteID")).SetValue((first + i) / 10);
        rs.Fields(QStringLiteral("ItemType")).SetValue(i % 3);
        rs.Fields(QStringLiteral("Description"))
            .SetValue(QStringLiteral("Front guard panel %1").arg(i));
        rs.Fields(QStringLiteral("Quantity")).SetValue(1.5);
        rs.Fields(QStringLiteral("Cost"))
            .SetValue(QVariant::fromValue(Currency::fromCents(12345 + i)));
        rs.Fields(QStringLiteral("Selected")).SetValue(false);
        rs.Update();
    }
}

void rawAddLines(int count, int first) {
    static sqlite3_stmt* insert = rawPrepare(
        "INSERT INTO RawLines (QuoteID, ItemType, Description, Quantity, Cost, Selected) "
        "VALUES (?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < count; ++i) {
        sqlite3_bind_int64(insert, 1, (first + i) / 10);
        sqlite3_bind_int64(insert, 2, i % 3);
        const QByteArray d = QStringLiteral("Front guard panel %1").arg(i).toUtf8();
        sqlite3_bind_text(insert, 3, d.constData(), int(d.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 4, double(1.5f));
        sqlite3_bind_int64(insert, 5, (12345 + i) * 100);
        sqlite3_bind_int64(insert, 6, 0);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
}

void setUp() {
    tempDir = new QTemporaryDir;
    const QString path = tempDir->filePath(QStringLiteral("BENCH.MDB"));
    adapterDb = Database::Create(path);
    adapterDb.AppendTableDef(quoteDetailDef(QStringLiteral("QuoteDetail")));
    adapterDb.AppendTableDef(quoteDetailDef(QStringLiteral("NewLines")));
    adapterDb.AppendTableDef(quoteDetailDef(QStringLiteral("ModLines")));
    {
        Transaction t = adapterDb.BeginTransaction();
        Recordset rs = adapterDb.OpenRecordset(QStringLiteral("QuoteDetail"));
        addLines(rs, kLines, 0);
        t.Commit();
    }
    adapterDb.Execute(QStringLiteral("INSERT INTO ModLines SELECT * FROM QuoteDetail"));
    sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    rawExec("PRAGMA synchronous=FULL");
    // The hand-written side keeps its lines in plain tables of the same shape.
    rawExec(
        "CREATE TABLE RawLines (QuoteDetailID INTEGER PRIMARY KEY AUTOINCREMENT, QuoteID "
        "INTEGER, ItemType INTEGER, Description TEXT, Quantity REAL, Cost INTEGER, Markup "
        "REAL, Freight REAL, ViewCode INTEGER, Section INTEGER, Selected INTEGER, Updated REAL)");
    rawExec("CREATE INDEX RawLines_QuoteID ON RawLines (QuoteID)");
    rawExec("CREATE TABLE RawMod AS SELECT * FROM QuoteDetail");
    rawExec("CREATE INDEX RawMod_QuoteID ON RawMod (QuoteID)");
}

void AdapterWalk(benchmark::State& state) {
    for (auto _ : state) {
        Recordset rs =
            adapterDb.OpenRecordset(QStringLiteral("QuoteDetail"), RecordsetType::Dynaset);
        Field description = rs.Fields(QStringLiteral("Description"));
        Field quantity = rs.Fields(QStringLiteral("Quantity"));
        Field cost = rs.Fields(QStringLiteral("Cost"));
        qint64 sum = 0;
        while (!rs.IsEOF()) {
            sum += description.Value().toString().size();
            sum += qint64(quantity.Value().toDouble());
            sum += cost.Value().value<Currency>().raw();
            rs.MoveNext();
        }
        benchmark::DoNotOptimize(sum);
    }
}

void RawWalk(benchmark::State& state) {
    for (auto _ : state) {
        sqlite3_stmt* s = rawPrepare("SELECT Description, Quantity, Cost FROM QuoteDetail");
        qint64 sum = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            sum += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                                     sqlite3_column_bytes(s, 0))
                       .size();
            sum += qint64(sqlite3_column_double(s, 1));
            sum += sqlite3_column_int64(s, 2);
        }
        sqlite3_finalize(s);
        benchmark::DoNotOptimize(sum);
    }
}

void AdapterFindFirst(benchmark::State& state) {
    Recordset rs = adapterDb.OpenRecordset(QStringLiteral("QuoteDetail"), RecordsetType::Dynaset);
    rs.FindFirst(QStringLiteral("QuoteDetailID = ?"), {1});
    std::mt19937 random(7);
    for (auto _ : state) {
        const int key = int(random() % kLines) + 1;
        rs.FindFirst(QStringLiteral("QuoteDetailID = ?"), {key});
        benchmark::DoNotOptimize(rs.Fields(QStringLiteral("Cost")).Value());
    }
}

void RawFindFirst(benchmark::State& state) {
    sqlite3_stmt* s = rawPrepare("SELECT * FROM QuoteDetail WHERE QuoteDetailID = ?");
    std::mt19937 random(7);
    for (auto _ : state) {
        const int key = int(random() % kLines) + 1;
        sqlite3_bind_int64(s, 1, key);
        if (sqlite3_step(s) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_int64(s, 5));
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
}

void AdapterAddNew(benchmark::State& state) {
    for (auto _ : state) {
        Transaction t = adapterDb.BeginTransaction();
        Recordset rs = adapterDb.OpenRecordset(QStringLiteral("NewLines"), RecordsetType::Dynaset);
        addLines(rs, 10000, 0);
        t.Commit();
    }
}

void RawAddNew(benchmark::State& state) {
    for (auto _ : state) {
        rawExec("BEGIN");
        rawAddLines(10000, 0);
        rawExec("COMMIT");
    }
}

void AdapterModifyField(benchmark::State& state) {
    bool toDouble = true;
    for (auto _ : state) {
        ModifyFieldInTable(nullptr, adapterDb, QStringLiteral("ModLines"),
                           QStringLiteral("Quantity"),
                           toDouble ? FieldType::Double : FieldType::Single, 0, QVariant(), false,
                           FieldDef::kUpdatable, false);
        toDouble = !toDouble;
    }
}

// By hand: add a column, copy the values row by row, then rebuild the table without the old
// column and with the new one under its name.
void RawModifyField(benchmark::State& state) {
    for (auto _ : state) {
        rawExec("BEGIN");
        rawExec("ALTER TABLE RawMod ADD COLUMN tmp REAL");
        sqlite3_stmt* read = rawPrepare("SELECT rowid, Quantity FROM RawMod");
        std::vector<std::pair<qint64, double>> rows;
        while (sqlite3_step(read) == SQLITE_ROW)
            rows.emplace_back(sqlite3_column_int64(read, 0), sqlite3_column_double(read, 1));
        sqlite3_finalize(read);
        sqlite3_stmt* update = rawPrepare("UPDATE RawMod SET tmp = ? WHERE rowid = ?");
        for (const auto& [key, value] : rows) {
            sqlite3_bind_double(update, 1, value);
            sqlite3_bind_int64(update, 2, key);
            sqlite3_step(update);
            sqlite3_reset(update);
        }
        sqlite3_finalize(update);
        rawExec("CREATE TABLE RawMod2 (QuoteDetailID INTEGER PRIMARY KEY AUTOINCREMENT, QuoteID "
                "INTEGER, ItemType INTEGER, Description TEXT, Cost INTEGER, Markup REAL, Freight "
                "REAL, ViewCode INTEGER, Section INTEGER, Selected INTEGER, Updated REAL, "
                "Quantity REAL)");
        rawExec("INSERT INTO RawMod2 SELECT QuoteDetailID, QuoteID, ItemType, Description, Cost, "
                "Markup, Freight, ViewCode, Section, Selected, Updated, tmp FROM RawMod");
        rawExec("DROP TABLE RawMod");
        rawExec("ALTER TABLE RawMod2 RENAME TO RawMod");
        rawExec("CREATE INDEX RawMod_QuoteID ON RawMod (QuoteID)");
        rawExec("COMMIT");
    }
}

// Keeps every run's time per iteration to print the ratios afterwards.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const std::string name = r.benchmark_name();
            times[name.substr(0, name.find("/iterations"))] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    setUp();
    benchmark::RegisterBenchmark("Walk/ours", AdapterWalk)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Walk/baseline", RawWalk)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FindFirst/ours", AdapterFindFirst);
    benchmark::RegisterBenchmark("FindFirst/baseline", RawFindFirst);
    benchmark::RegisterBenchmark("AddNew10000/ours", AdapterAddNew)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(4);
    benchmark::RegisterBenchmark("AddNew10000/baseline", RawAddNew)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(4);
    benchmark::RegisterBenchmark("ModifyField/ours", AdapterModifyField)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    benchmark::RegisterBenchmark("ModifyField/baseline", RawModifyField)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nours / baseline, hand-written sqlite3 (limit 3.0):\n");
    for (const char* name : {"Walk", "FindFirst", "AddNew10000", "ModifyField"}) {
        const std::string a = std::string(name) + "/ours";
        const std::string r = std::string(name) + "/baseline";
        if (reporter.times.count(a) && reporter.times.count(r))
            std::printf("  %-12s %.2f\n", name, reporter.times[a] / reporter.times[r]);
    }
    sqlite3_close(raw);
    adapterDb.Close();
    delete tempDir;
    return 0;
}
