// The parts search of the charge-item dialogs over a catalogue of 100,000 items, against the
// same search written directly in SQLite SQL on the same file.
#include "catalogue/PartsCatalogue.h"
#include "core/Currency.h"
#include "database/Connection.h"
#include "database/Database.h"
#include "database/QueryDef.h"
#include "database/TavrinSchema.h"
#include "database/Transaction.h"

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

// What the parts list does: open the search, move to its last row (which reads every row) and
// read the text of the rows a list shows.
void searchThroughTheDialogs(benchmark::State& state, const QString& make, const QString& model) {
    Database& db = catalogue().db;
    qint64 rows = 0;
    for (auto _ : state) {
        Recordset rs = PartsCatalogue::OpenPartDetails(db, QString(), QString(), make, model,
                                                       QString(), QString());
        rs.MoveLast();
        rows = rs.RecordCount();
        rs.MoveFirst();
        for (int shown = 0; shown < 30 && !rs.IsEOF(); ++shown, rs.MoveNext())
            benchmark::DoNotOptimize(rs.Fields(0).Value());
    }
    state.counters["rows"] = double(rows);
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
void searchInPlainSql(benchmark::State& state, const char* make, const char* model) {
    const char* const values[] = {"%", "%", make, model, "%", "%"};
    runDirectly(state, kPlainSql, values);
}

// The saved query as the engine adapter translates it, run directly: the cost of the dialect's
// functions without the recordset.
void searchInTranslatedSql(benchmark::State& state, const char* make, const char* model) {
    const QString dialect =
        catalogue().db.QueryDefs(QStringLiteral("PartDetailsGivenItemAndVehicleType")).SQL();
    const char* const values[] = {"*", "*", make, model, "*", "*"};
    runDirectly(state, catalogue().db.connection()->translate(dialect).sql.toUtf8(), values);
}

void BM_PartsSearchAllParts(benchmark::State& state) {
    searchThroughTheDialogs(state, QString(), QString());
}
void BM_PlainSqlAllParts(benchmark::State& state) {
    searchInPlainSql(state, "%", "%");
}
void BM_TranslatedSqlAllParts(benchmark::State& state) {
    searchInTranslatedSql(state, "*", "*");
}
void BM_PartsSearchMakeAndModel(benchmark::State& state) {
    searchThroughTheDialogs(state, QStringLiteral("Ford"), QStringLiteral("Model 7"));
}
void BM_PlainSqlMakeAndModel(benchmark::State& state) {
    searchInPlainSql(state, "Ford", "Model 7");
}
void BM_TranslatedSqlMakeAndModel(benchmark::State& state) {
    searchInTranslatedSql(state, "Ford", "Model 7");
}

} // namespace

BENCHMARK(BM_PartsSearchAllParts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSqlAllParts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TranslatedSqlAllParts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartsSearchMakeAndModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSqlMakeAndModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TranslatedSqlMakeAndModel)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
