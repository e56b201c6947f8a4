// The parts search of the charge-item dialogs over a catalogue of 100,000 items, against the
// same search written directly in SQLite SQL on the same file: the first screen of a list over
// every part, and walks through every match of all parts, of one make, of one make and model;
// and the quote grid's entry row completing what was typed from the same catalogue.
#include "catalogue/LineCompletions.h"
#include "catalogue/PartsCatalogue.h"
#include "core/Currency.h"
#include "database/Connection.h"
#include "database/Database.h"
#include "database/LikePattern.h"
#include "database/QueryDef.h"
#include "database/TavrinSchema.h"
#include "database/Transaction.h"
#include "ui/RecordsetModel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kItems = 100000;
constexpr int kVehicleTypes = 500;

const char* const kMakes[] = {"Ford", "Holden", "Toyota", "Mazda", "Nissan"};
const char* const kParts[] = {
    "Bonnet",         "Front Bumper Bar", "Guard Front Left", "Guard Front Right",
    "Headlamp Left",  "Headlamp Right",   "Grille",           "Boot Lid",
    "Tail Lamp Left", "Tail Lamp Right"};

struct Catalogue {
    QTemporaryDir folder;
    Database db;

    Catalogue() {
        const QString path = folder.filePath(QStringLiteral("TAVRIN2.MDB"));
        QString error;
        if (!CreateDeliveredTavrinDatabase(path, &error))
            qFatal("%s", qPrintable(error));
        db = Database::Open(path);
        Transaction t = db.BeginTransaction();
        for (int v = 0; v < kVehicleTypes; ++v)
            db.Execute(QStringLiteral("INSERT INTO VehicleType (Make, Model, [Year], Body) "
                                      "VALUES (?, ?, ?, ?)"),
                       {QString::fromLatin1(kMakes[v % 5]), QStringLiteral("Model %1").arg(v / 5),
                        QString::number(1990 + v % 30), QStringLiteral("Sedan")});
        const QDateTime modified(QDate(2024, 1, 1), QTime(0, 0));
        for (int i = 0; i < kItems; ++i)
            db.Execute(QStringLiteral("INSERT INTO Item (Type, Name, Abbrev, CostPerUnit, "
                                      "VehicleTypeID, RRUnits, LastModified) VALUES "
                                      "(0, ?, ?, ?, ?, 1.5, ?)"),
                       {QStringLiteral("%1 %2").arg(QString::fromLatin1(kParts[i % 10])).arg(i),
                        QStringLiteral("P%1").arg(i),
                        QVariant::fromValue(Currency::fromCents(1000 + i)),
                        1 + (i / 10) % kVehicleTypes, modified});
        t.Commit();
    }
};

Catalogue& catalogue() {
    static Catalogue c;
    return c;
}

// The search as the parts lists run it, scrolled to its end: the list model bound to the search
// reads every match through the engine adapter, and the text of each row is shown.
void walkThroughTheAdapter(benchmark::State& state, const QString& make, const QString& model) {
    Database& db = catalogue().db;
    const PartsCatalogue::PartSearch search{
        QString(), QString(), LikePattern::Literal(make), LikePattern::Literal(model),
        QString(), QString()};
    RecordsetModel list;
    list.setColumns({{QStringLiteral("PartDetails"), QStringLiteral("Part")}});
    list.setFetchBatch(PartsCatalogue::kListBatch);
    for (auto _ : state) {
        list.setRecordset(PartsCatalogue::OpenPartDetails(db, search));
        while (list.canFetchMore({}))
            list.fetchMore({});
        for (int row = 0; row < list.rowCount(); ++row)
            benchmark::DoNotOptimize(list.data(list.index(row, 0)));
    }
    state.counters["rows"] = double(list.rowCount());
}

const char* const kPlainSql =
    "SELECT Item.Name || '  [' || trim(VehicleType.Make || ' ' || VehicleType.Model || ' ' || "
    "VehicleType.Year || ' ' || VehicleType.Body) || ']' AS PartDetails, Item.Name, Item.Abbrev, "
    "VehicleType.Make, VehicleType.Model, VehicleType.Year, VehicleType.Body, Item.CostPerUnit, "
    "Item.Type, Item.LastModified, Item.ItemID, Item.RRUnits, Item.VehicleTypeID FROM Item LEFT "
    "JOIN VehicleType ON Item.VehicleTypeID = VehicleType.VehicleTypeID WHERE Item.Type = 0 AND "
    "coalesce(Item.Name, '') LIKE ?1 AND coalesce(Item.Abbrev, '') LIKE ?2 AND "
    "coalesce(VehicleType.Make, '') LIKE ?3 AND coalesce(VehicleType.Model, '') LIKE ?4 AND "
    "coalesce(VehicleType.Year, '') LIKE ?5 AND coalesce(VehicleType.Body, '') LIKE ?6 ORDER BY "
    "Item.Name, VehicleType.Make, VehicleType.Model";

// A statement run directly in SQLite, every value of every row fetched.
void runDirectly(benchmark::State& state, const QByteArray& sql, const char* const values[6]) {
    sqlite3* handle = catalogue().db.connection()->handle();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
        state.SkipWithError(sqlite3_errmsg(handle));
    qint64 rows = 0;
    for (auto _ : state) {
        sqlite3_reset(statement);
        for (int p = 0; p < 6; ++p)
            sqlite3_bind_text(statement, p + 1, values[p], -1, SQLITE_STATIC);
        rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                switch (sqlite3_column_type(statement, c)) {
                case SQLITE_INTEGER:
                    benchmark::DoNotOptimize(sqlite3_column_int64(statement, c));
                    break;
                case SQLITE_FLOAT:
                    benchmark::DoNotOptimize(sqlite3_column_double(statement, c));
                    break;
                case SQLITE_TEXT:
                    benchmark::DoNotOptimize(QString::fromUtf8(
                        reinterpret_cast<const char*>(sqlite3_column_text(statement, c)),
                        sqlite3_column_bytes(statement, c)));
                    break;
                default:
                    break;
                }
            }
            ++rows;
        }
    }
    sqlite3_finalize(statement);
    state.counters["rows"] = double(rows);
}

// The same search written in SQLite's own SQL.
void walkInPlainSql(benchmark::State& state, const char* make, const char* model) {
    const char* const values[] = {"%", "%", make, model, "%", "%"};
    runDirectly(state, kPlainSql, values);
}

// The saved query as the engine adapter translates it, run directly: the cost of the dialect's
// functions without the recordset.
void walkTranslatedSql(benchmark::State& state, const char* make, const char* model) {
    const QString dialect =
        catalogue().db.QueryDefs(QStringLiteral("PartDetailsGivenItemAndVehicleType")).SQL();
    const char* const values[] = {"*", "*", make, model, "*", "*"};
    runDirectly(state, catalogue().db.connection()->translate(dialect).sql.toUtf8(), values);
}

constexpr int kScreenRows = 30;

// The list model bound to the search and the rows of its first screen shown, as a part dialog
// opens.
void firstScreen(benchmark::State& state, const PartsCatalogue::PartSearch& search) {
    Database& db = catalogue().db;
    RecordsetModel model;
    model.setColumns({{QStringLiteral("PartDetails"), QStringLiteral("Part")}});
    model.setFetchBatch(PartsCatalogue::kListBatch);
    for (auto _ : state) {
        model.setRecordset(PartsCatalogue::OpenPartDetails(db, search));
        for (int row = 0; row < kScreenRows; ++row)
            benchmark::DoNotOptimize(model.data(model.index(row, 0)));
    }
    state.counters["rows"] = double(model.rowCount());
}

// The first screen of the same search in SQLite's own SQL.
void firstScreenInPlainSql(benchmark::State& state, const char* const values[6]) {
    sqlite3* handle = catalogue().db.connection()->handle();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, kPlainSql, -1, &statement, nullptr) != SQLITE_OK)
        state.SkipWithError(sqlite3_errmsg(handle));
    for (auto _ : state) {
        sqlite3_reset(statement);
        for (int p = 0; p < 6; ++p)
            sqlite3_bind_text(statement, p + 1, values[p], -1, SQLITE_STATIC);
        for (int row = 0; row < kScreenRows && sqlite3_step(statement) == SQLITE_ROW; ++row)
            benchmark::DoNotOptimize(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                                  sqlite3_column_bytes(statement, 0)));
    }
    sqlite3_finalize(statement);
}

// Every part (100,000 matches), and the parts of one vehicle type as Part Search opens on the
// vehicle of the quote (200 matches spread through the catalogue).
void BM_FirstScreenAll(benchmark::State& state) {
    firstScreen(state, {});
}
void BM_FirstScreenAllPlainSql(benchmark::State& state) {
    const char* const values[] = {"%", "%", "%", "%", "%", "%"};
    firstScreenInPlainSql(state, values);
}
void BM_FirstScreenVehicle(benchmark::State& state) {
    using LikePattern::Literal;
    firstScreen(state, {QString(), QString(), Literal("Ford"), Literal("Model 7"), Literal("1995"),
                        Literal("Sedan")});
}
void BM_FirstScreenVehiclePlainSql(benchmark::State& state) {
    const char* const values[] = {"%", "%", "Ford", "Model 7", "1995", "Sedan"};
    firstScreenInPlainSql(state, values);
}

// Every part; the parts of one make; the parts of one make and model.
void BM_AllOurs(benchmark::State& state) {
    walkThroughTheAdapter(state, QString(), QString());
}
void BM_AllBaseline(benchmark::State& state) {
    walkInPlainSql(state, "%", "%");
}
void BM_AllTranslated(benchmark::State& state) {
    walkTranslatedSql(state, "*", "*");
}
void BM_MakeOurs(benchmark::State& state) {
    walkThroughTheAdapter(state, QStringLiteral("Ford"), QString());
}
void BM_MakeBaseline(benchmark::State& state) {
    walkInPlainSql(state, "Ford", "%");
}
void BM_MakeTranslated(benchmark::State& state) {
    walkTranslatedSql(state, "Ford", "*");
}
void BM_ModelOurs(benchmark::State& state) {
    walkThroughTheAdapter(state, QStringLiteral("Ford"), QStringLiteral("Model 7"));
}
void BM_ModelBaseline(benchmark::State& state) {
    walkInPlainSql(state, "Ford", "Model 7");
}
void BM_ModelTranslated(benchmark::State& state) {
    walkTranslatedSql(state, "Ford", "Model 7");
}

// The quote grid's entry row offering lines for what was typed, on the vehicle of one make and
// model: a common prefix, a rare one and one that nothing starts with (every name looked at).
void completions(benchmark::State& state, const QString& typed) {
    LineCompletions lines(catalogue().db);
    lines.setSources(true, QStringLiteral("Standard"), QStringLiteral("Ford"),
                     QStringLiteral("Model 7"));
    qsizetype offered = 0;
    for (auto _ : state)
        offered = lines.find(typed).size();
    state.counters["rows"] = double(offered);
}
void BM_CompletionsCommon(benchmark::State& state) {
    completions(state, QStringLiteral("tail lamp r"));
}
void BM_CompletionsRare(benchmark::State& state) {
    completions(state, QStringLiteral("Grille 9999"));
}
void BM_CompletionsNone(benchmark::State& state) {
    completions(state, QStringLiteral("Zz"));
}

} // namespace

// Each ours/baseline pair reads as a ratio in the JSON output; "translated" is the saved query's
// SQL as the adapter makes it, run directly, to tell the engine's share from the adapter's.
BENCHMARK(BM_FirstScreenAll)->Name("PartsSearchFirstScreen/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstScreenAllPlainSql)
    ->Name("PartsSearchFirstScreen/baseline")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstScreenVehicle)
    ->Name("PartsSearchFirstScreenVehicle/ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstScreenVehiclePlainSql)
    ->Name("PartsSearchFirstScreenVehicle/baseline")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllOurs)->Name("PartsSearchAll/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllBaseline)->Name("PartsSearchAll/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllTranslated)->Name("PartsSearchAll/translated")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeOurs)->Name("PartsSearchMake/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeBaseline)->Name("PartsSearchMake/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeTranslated)->Name("PartsSearchMake/translated")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelOurs)->Name("PartsSearchModel/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelBaseline)->Name("PartsSearchModel/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelTranslated)->Name("PartsSearchModel/translated")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompletionsCommon)->Name("EntryCompletions/common")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompletionsRare)->Name("EntryCompletions/rare")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompletionsNone)->Name("EntryCompletions/none")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
