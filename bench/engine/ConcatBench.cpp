// The saved vehicle list (its text joins plate, make, model, year and body with the dialect's '&')
// over 100,000 vehicles, as it is translated, against the same list joined with SQLite's '||'.
#include "database/Connection.h"
#include "database/Database.h"
#include "database/QueryDef.h"
#include "database/TavrinSchema.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

namespace {

constexpr int kVehicles = 100000;

// Builds a database of 100,000 vehicles once and keeps the engine's translation of the saved
// AllVehicleDetails query. Both benchmarks then read the same rows through the same raw handle.
struct ConcatFixture {
    QTemporaryDir dir;
    Database db;
    sqlite3* handle = nullptr;
    QByteArray ours;

    ConcatFixture() {
        const QString path = dir.filePath(QStringLiteral("CONCAT.MDB"));
        QString error;
        if (!CreateDeliveredTavrinDatabase(path, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            std::abort();
        }
        db = Database::Open(path);
        // The Database's own connection handle, so both statements run on the connection the
        // engine uses.
        handle = db.connection()->handle();
        // 500 vehicle types: Model cycles through 40 values and Year through 35 values from 1990;
        // for example, i = 41 gives 'Corolla 1' and 1996.
        run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
            "INSERT INTO VehicleType (VehicleTypeID, Make, Model, [Year], Body) SELECT i, "
            "'Toyota', 'Corolla ' || (i % 40), 1990 + i % 35, 'Sedan' FROM n");
        // VehicleTypeID is 1 + i % 500, which is always between 1 and 500, so every vehicle joins
        // a type. Plates are zero-padded to at least five digits: 42 gives ABC00042, while 100,000
        // gives ABC100000.
        run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
            "INSERT INTO Vehicle (VehicleID, VehicleTypeID, Plate) SELECT i, 1 + i % 500, "
            "printf('ABC%05d', i) FROM n");
        ours = db.connection()
                   ->translate(db.QueryDefs(QStringLiteral("AllVehicleDetails")).SQL())
                   .sql.toUtf8();
    }

    void run(const char* sql) const {
        char* message = nullptr;
        if (sqlite3_exec(handle, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            std::fprintf(stderr, "%s\n", message);
            std::abort();
        }
    }

    // Steps through every row of the statement, reading its text.
    void readAll(const char* sql) const {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s\n", sqlite3_errmsg(handle));
            std::abort();
        }
        int rows = 0;
        // Fetching column 1 as text, the joined details, on every row means each concatenated
        // value is actually produced.
        while (sqlite3_step(statement) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(statement, 1));
            ++rows;
        }
        sqlite3_finalize(statement);
        // Both statements must return one row per vehicle; any other count ends the process.
        if (rows != kVehicles)
            std::abort();
    }
};

ConcatFixture& concatFixture() {
    static ConcatFixture f;
    return f;
}

void ConcatOurs(benchmark::State& state) {
    const ConcatFixture& f = concatFixture();
    for (auto _ : state)
        f.readAll(f.ours.constData());
}

void ConcatBaseline(benchmark::State& state) {
    const ConcatFixture& f = concatFixture();
    for (auto _ : state)
        f.readAll("SELECT Vehicle.VehicleID, Vehicle.Plate || ' - ' || trim(VehicleType.Make || "
                  "' ' || VehicleType.Model || ' ' || VehicleType.[Year] || ' ' || "
                  "VehicleType.Body) AS VehicleDetails, VehicleType.Make, VehicleType.Model, "
                  "VehicleType.[Year], VehicleType.Body, Vehicle.Chassis, Vehicle.Colour, "
                  "Vehicle.Insurer, Vehicle.ClientID FROM Vehicle LEFT JOIN VehicleType ON "
                  "Vehicle.VehicleTypeID = VehicleType.VehicleTypeID ORDER BY Vehicle.Plate");
}

} // namespace

BENCHMARK(ConcatOurs)->Name("Concat/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ConcatBaseline)->Name("Concat/baseline")->Unit(benchmark::kMillisecond);
