// The adapter against the same work done with hand-written sqlite3 calls, on a file of 100,000
// quote lines; then the same work on a throw-away PostgreSQL server against plain libpq. Prints
// each pair's ratio (ours / baseline) at the end.
#include "PostgresServer.h"
#include "core/Currency.h"
#include "database/Connection.h"
#include "database/Database.h"
#include "database/SchemaHelpers.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <map>
#include <random>
#include <sqlite3.h>

namespace {

constexpr int kLines = 100000;
// Heap-allocated so the database file outlives every benchmark. main deletes it only after both
// connections to the file are closed, and deleting it removes the file.
QTemporaryDir* tempDir = nullptr;
// The file database the adapter drives. setUp creates it and fills QuoteDetail, and raw then opens
// the same file, so both sides read the same rows.
Database adapterDb;
// A second, hand-driven connection to the adapter's file. It is opened only after the adapter has
// created and committed its tables.
sqlite3* raw = nullptr;
// The adapter's database on the PostgreSQL server. It is only used, and only closed, when
// setUpServer succeeded.
Database serverDb;
// The libpq connection behind every Pg* baseline and the pg helpers, opened on the same server
// database as serverDb.
PGconn* pg = nullptr;

// Runs SQL with no row callback. Any failure prints SQLite's message and aborts, so a broken
// baseline ends the run instead of timing an error path.
void rawExec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(raw, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", message);
        std::abort();
    }
}

// A length of -1 makes SQLite read the SQL up to its terminating NUL. The caller owns the
// statement: RawWalk and RawFindFirst finalize theirs, while rawAddLines keeps its statement
// across calls.
sqlite3_stmt* rawPrepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(raw, sql, -1, &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(raw));
        std::abort();
    }
    return s;
}

// Builds the one column set that setUp uses for QuoteDetail, NewLines and ModLines. Because all
// three share a shape, "INSERT INTO ModLines SELECT * FROM QuoteDetail" can copy column for
// column.
TableDef quoteDetailDef(const QString& name) {
    TableDef t(name);
    FieldDef id = TableDef::CreateField(QStringLiteral("QuoteDetailID"), FieldType::Long);
    // The id is marked auto-increment and addLines never sets it, so the database assigns each
    // line's id.
    id.Attributes |= FieldDef::kAutoIncrement;
    t.AppendField(id);
    t.AppendField(TableDef::CreateField(QStringLiteral("QuoteID"), FieldType::Long));
    t.AppendField(TableDef::CreateField(QStringLiteral("ItemType"), FieldType::Byte));
    // The longest description written, "Front guard panel 99999", is 23 characters, well inside
    // the 100-character limit.
    t.AppendField(TableDef::CreateField(QStringLiteral("Description"), FieldType::Text, 100));
    t.AppendField(TableDef::CreateField(QStringLiteral("Quantity"), FieldType::Single));
    t.AppendField(TableDef::CreateField(QStringLiteral("Cost"), FieldType::Currency));
    t.AppendField(TableDef::CreateField(QStringLiteral("Markup"), FieldType::Single));
    t.AppendField(TableDef::CreateField(QStringLiteral("Freight"), FieldType::Single));
    t.AppendField(TableDef::CreateField(QStringLiteral("ViewCode"), FieldType::Byte));
    t.AppendField(TableDef::CreateField(QStringLiteral("Section"), FieldType::Integer));
    t.AppendField(TableDef::CreateField(QStringLiteral("Selected"), FieldType::Boolean));
    t.AppendField(TableDef::CreateField(QStringLiteral("Updated"), FieldType::DateTime));
    // The primary key is on QuoteDetailID, and a second index on QuoteID matches RawLines_QuoteID
    // and RawMod_QuoteID on the hand-written side.
    t.AppendIndex({QStringLiteral("PrimaryKey"), true, true, {QStringLiteral("QuoteDetailID")}});
    t.AppendIndex({QStringLiteral("QuoteID"), false, false, {QStringLiteral("QuoteID")}});
    return t;
}

// Appends count rows, each with an AddNew/Update pair. Both callers wrap the call in a
// transaction. QuoteID = (first + i) / 10 puts ten consecutive lines on each quote: with first 0,
// i 0..9 give quote 0 and i 10 gives quote 1. Markup, Freight, ViewCode, Section and Updated are
// never set.
void addLines(Recordset& rs, int count, int first) {
    for (int i = 0; i < count; ++i) {
        rs.AddNew();
        rs.Fields(QStringLiteral("QuoteID")).SetValue((first + i) / 10);
        // ItemType cycles 0, 1, 2, as in rawAddLines and the server insert.
        rs.Fields(QStringLiteral("ItemType")).SetValue(i % 3);
        rs.Fields(QStringLiteral("Description"))
            .SetValue(QStringLiteral("Front guard panel %1").arg(i));
        // 1.5 is exact as a float, so the Single field and the raw side's double(1.5f) hold the
        // same value.
        rs.Fields(QStringLiteral("Quantity")).SetValue(1.5);
        // Row i costs 12345 + i cents, so row 0 costs 123.45.
        rs.Fields(QStringLiteral("Cost"))
            .SetValue(QVariant::fromValue(Currency::fromCents(12345 + i)));
        rs.Fields(QStringLiteral("Selected")).SetValue(false);
        // Update stores the pending row before the next AddNew starts another.
        rs.Update();
    }
}

// Writes the same values as addLines into RawLines, through one prepared INSERT that is rebound
// and stepped once per row.
void rawAddLines(int count, int first) {
    // static: prepared on the first call and reused by every later call, so preparation is paid
    // once. That first call must come after setUp has created RawLines, because rawPrepare aborts
    // on a missing table.
    static sqlite3_stmt* insert = rawPrepare(
        "INSERT INTO RawLines (QuoteID, ItemType, Description, Quantity, Cost, Selected) "
        "VALUES (?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < count; ++i) {
        sqlite3_bind_int64(insert, 1, (first + i) / 10);
        sqlite3_bind_int64(insert, 2, i % 3);
        // SQLITE_TRANSIENT makes SQLite copy these bytes during the bind, so d may be destroyed at
        // the end of the iteration.
        const QByteArray d = QStringLiteral("Front guard panel %1").arg(i).toUtf8();
        sqlite3_bind_text(insert, 3, d.constData(), int(d.size()), SQLITE_TRANSIENT);
        // The float widened to a double, mirroring what the adapter's Single column holds.
        sqlite3_bind_double(insert, 4, double(1.5f));
        // Cost is stored as the integer (12345 + i) * 100, so row 0 gives 1234500. The server
        // insert uses the same scaling.
        sqlite3_bind_int64(insert, 5, (12345 + i) * 100);
        sqlite3_bind_int64(insert, 6, 0);
        // The step's result is not checked. reset rewinds the statement, and all six parameters
        // are rebound on the next row.
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
}

// The order matters. The adapter creates the file and its three tables, commits 100,000 lines and
// copies them into ModLines. Only then does raw open the file, so it sees the committed
// QuoteDetail and can copy it into RawMod.
void setUp() {
    tempDir = new QTemporaryDir;
    // This same path is later handed to sqlite3_open_v2, so raw works on the adapter's own file.
    const QString path = tempDir->filePath(QStringLiteral("BENCH.MDB"));
    adapterDb = Database::Create(path);
    adapterDb.AppendTableDef(quoteDetailDef(QStringLiteral("QuoteDetail")));
    adapterDb.AppendTableDef(quoteDetailDef(QStringLiteral("NewLines")));
    adapterDb.AppendTableDef(quoteDetailDef(QStringLiteral("ModLines")));
    {
        // One transaction around all 100,000 AddNew/Update pairs, so they commit together.
        Transaction t = adapterDb.BeginTransaction();
        Recordset rs = adapterDb.OpenRecordset(QStringLiteral("QuoteDetail"));
        addLines(rs, kLines, 0);
        t.Commit();
    }
    // ModLines starts as a full copy, so AdapterModifyField has 100,000 rows to convert.
    adapterDb.Execute(QStringLiteral("INSERT INTO ModLines SELECT * FROM QuoteDetail"));
    // Without SQLITE_OPEN_CREATE the file must already exist, and Database::Create above has made
    // it.
    sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    // Makes this connection sync fully on commit, so RawAddNew's COMMIT pays for durable writes.
    rawExec("PRAGMA synchronous=FULL");
    // The hand-written side keeps its lines in plain tables of the same shape.
    rawExec(
        "CREATE TABLE RawLines (QuoteDetailID INTEGER PRIMARY KEY AUTOINCREMENT, QuoteID "
        "INTEGER, ItemType INTEGER, Description TEXT, Quantity REAL, Cost INTEGER, Markup "
        "REAL, Freight REAL, ViewCode INTEGER, Section INTEGER, Selected INTEGER, Updated REAL)");
    rawExec("CREATE INDEX RawLines_QuoteID ON RawLines (QuoteID)");
    // CREATE TABLE AS copies column names and rows but no constraints or indexes, so the next line
    // adds the QuoteID index. RawModifyField reworks this table.
    rawExec("CREATE TABLE RawMod AS SELECT * FROM QuoteDetail");
    rawExec("CREATE INDEX RawMod_QuoteID ON RawMod (QuoteID)");
}

// Each iteration opens a fresh dynaset, so opening is timed just as RawWalk times its prepare. The
// three Field objects are fetched once and read after every MoveNext. The running sum keeps the
// reads from being optimised away.
void AdapterWalk(benchmark::State& state, Database* db) {
    for (auto _ : state) {
        Recordset rs = db->OpenRecordset(QStringLiteral("QuoteDetail"), RecordsetType::Dynaset);
        Field description = rs.Fields(QStringLiteral("Description"));
        Field quantity = rs.Fields(QStringLiteral("Quantity"));
        Field cost = rs.Fields(QStringLiteral("Cost"));
        qint64 sum = 0;
        while (!rs.IsEOF()) {
            sum += description.Value().toString().size();
            sum += qint64(quantity.Value().toDouble());
            // The Currency's raw integer is summed, like RawWalk's int64 Cost column.
            sum += cost.Value().value<Currency>().raw();
            rs.MoveNext();
        }
        benchmark::DoNotOptimize(sum);
    }
}

void RawWalk(benchmark::State& state) {
    for (auto _ : state) {
        // Prepared inside the loop so each iteration includes setup, matching AdapterWalk's
        // OpenRecordset.
        sqlite3_stmt* s = rawPrepare("SELECT Description, Quantity, Cost FROM QuoteDetail");
        qint64 sum = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            // Taking the text first and the byte count after gives the length of that UTF-8 text.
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

// The recordset is opened once, outside the timing, and each iteration times one lookup of a
// random id. The search before the loop makes sure the first timed search is not the first on this
// recordset.
void AdapterFindFirst(benchmark::State& state, Database* db) {
    Recordset rs = db->OpenRecordset(QStringLiteral("QuoteDetail"), RecordsetType::Dynaset);
    rs.FindFirst(QStringLiteral("QuoteDetailID = ?"), {1});
    // Seed 7 here, in RawFindFirst and in PgFindFirst, so all three look up the same sequence of
    // keys.
    std::mt19937 random(7);
    for (auto _ : state) {
        // random() % kLines + 1 gives keys from 1 to 100000.
        const int key = int(random() % kLines) + 1;
        rs.FindFirst(QStringLiteral("QuoteDetailID = ?"), {key});
        // Reading Cost makes the lookup produce the found row's value.
        benchmark::DoNotOptimize(rs.Fields(QStringLiteral("Cost")).Value());
    }
}

void RawFindFirst(benchmark::State& state) {
    // Prepared once, then bound, stepped and reset per key. Column 5 of SELECT * is Cost in
    // setUp's column order.
    sqlite3_stmt* s = rawPrepare("SELECT * FROM QuoteDetail WHERE QuoteDetailID = ?");
    std::mt19937 random(7);
    for (auto _ : state) {
        const int key = int(random() % kLines) + 1;
        sqlite3_bind_int64(s, 1, key);
        if (sqlite3_step(s) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_int64(s, 5));
        // reset is needed before the next bind can be stepped again.
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
}

// Each iteration appends 10,000 lines to NewLines in one transaction. The table is never emptied,
// so the fixed iteration counts in main bound its growth: 4 × 10,000 = 40,000 rows on the file.
void AdapterAddNew(benchmark::State& state, Database* db) {
    for (auto _ : state) {
        Transaction t = db->BeginTransaction();
        Recordset rs = db->OpenRecordset(QStringLiteral("NewLines"), RecordsetType::Dynaset);
        addLines(rs, 10000, 0);
        t.Commit();
    }
}

// The same 10,000 rows into RawLines. rawAddLines reuses its cached INSERT inside an explicit
// BEGIN/COMMIT.
void RawAddNew(benchmark::State& state) {
    for (auto _ : state) {
        rawExec("BEGIN");
        rawAddLines(10000, 0);
        rawExec("COMMIT");
    }
}

// Flips Quantity to Double, then back to Single, so every iteration is a real type change. With
// main's two iterations, ModLines ends in its starting type.
void AdapterModifyField(benchmark::State& state, Database* db) {
    bool toDouble = true;
    for (auto _ : state) {
        ModifyFieldInTable(nullptr, *db, QStringLiteral("ModLines"), QStringLiteral("Quantity"),
                           toDouble ? FieldType::Double : FieldType::Single, 0, QVariant(), false,
                           FieldDef::kUpdatable, false);
        toDouble = !toDouble;
    }
}

// By hand: add a column, copy the values row by row, then rebuild the table without the old
// column and with the new one under its name.
void RawModifyField(benchmark::State& state) {
    // The whole rebuild runs in one transaction, so the table is never seen half converted.
    for (auto _ : state) {
        rawExec("BEGIN");
        rawExec("ALTER TABLE RawMod ADD COLUMN tmp REAL");
        // Every rowid/Quantity pair is read into memory and the read statement is finalized before
        // any UPDATE runs, so no read is open while the rows change.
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
        // Quantity is placed last because the INSERT below copies tmp into the last position. The
        // SELECT's column order must match this table's.
        rawExec("CREATE TABLE RawMod2 (QuoteDetailID INTEGER PRIMARY KEY AUTOINCREMENT, QuoteID "
                "INTEGER, ItemType INTEGER, Description TEXT, Cost INTEGER, Markup REAL, Freight "
                "REAL, ViewCode INTEGER, Section INTEGER, Selected INTEGER, Updated REAL, "
                "Quantity REAL)");
        rawExec("INSERT INTO RawMod2 SELECT QuoteDetailID, QuoteID, ItemType, Description, Cost, "
                "Markup, Freight, ViewCode, Section, Selected, Updated, tmp FROM RawMod");
        // Dropping RawMod also drops RawMod_QuoteID, which is why the index is created again after
        // the rename.
        rawExec("DROP TABLE RawMod");
        // RawMod2 has no tmp column, so after the rename the next iteration's ADD COLUMN tmp
        // succeeds again.
        rawExec("ALTER TABLE RawMod2 RENAME TO RawMod");
        rawExec("CREATE INDEX RawMod_QuoteID ON RawMod (QuoteID)");
        rawExec("COMMIT");
    }
}

// --- The same work on a PostgreSQL server, by hand with libpq ---

PGresult* pgRun(const char* sql, int count = 0, const char* const* values = nullptr) {
    // Parameters go as text. A null type array lets the server infer their types, and format 0
    // asks for text results. Any status other than COMMAND_OK or TUPLES_OK aborts. The caller must
    // PQclear the result.
    PGresult* r = PQexecParams(pg, sql, count, nullptr, values, nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "%s\n", PQerrorMessage(pg));
        std::abort();
    }
    return r;
}

// For statements whose rows are not wanted: the result is cleared at once.
void pgExec(const char* sql) {
    PQclear(pgRun(sql));
}

// Creates a named prepared statement on the server without checking the result, so a failed
// prepare only shows when pgPrepared runs it and aborts.
void pgPrepare(const char* name, const char* sql) {
    PQclear(PQprepare(pg, name, sql, 0, nullptr));
}

// Same error rule as pgRun, for a statement made by pgPrepare. The caller clears the result.
PGresult* pgPrepared(const char* name, int count, const char* const* values) {
    PGresult* r = PQexecPrepared(pg, name, count, values, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "%s\n", PQerrorMessage(pg));
        std::abort();
    }
    return r;
}

// Empty when the server cannot be started (the reason is printed).
bool setUpServer() {
    // When the server is not running, the reason is printed and main registers no Server pairs.
    PostgresServer& server = PostgresServer::instance();
    if (!server.isRunning()) {
        std::fprintf(stderr, "No PostgreSQL server: %s\n", qPrintable(server.error()));
        return false;
    }
    // One connection string for both the adapter and libpq, so both sides work on the same
    // database.
    const QString address = server.newDatabaseAddress();
    serverDb = Database::Create(address);
    serverDb.AppendTableDef(quoteDetailDef(QStringLiteral("QuoteDetail")));
    serverDb.AppendTableDef(quoteDetailDef(QStringLiteral("NewLines")));
    serverDb.AppendTableDef(quoteDetailDef(QStringLiteral("ModLines")));
    // PQconnectdb returns a connection object even on failure, so its status decides.
    pg = PQconnectdb(address.toUtf8().constData());
    if (PQstatus(pg) != CONNECTION_OK) {
        std::fprintf(stderr, "%s\n", PQerrorMessage(pg));
        return false;
    }
    // The same lines as on the file, written by the server itself.
    pgExec("INSERT INTO \"QuoteDetail\" (\"QuoteID\", \"ItemType\", \"Description\", "
           "\"Quantity\", \"Cost\", \"Selected\") SELECT i / 10, i % 3, 'Front guard panel ' || "
           "i, 1.5, (12345 + i) * 100, 0 FROM generate_series(0, 99999) AS i");
    // A copy of all 100,000 lines, ids included, for AdapterModifyField on the server.
    pgExec("INSERT INTO \"ModLines\" SELECT * FROM \"QuoteDetail\"");
    // Unquoted names fold to lower case in PostgreSQL, so these plain names need no quotes, unlike
    // the adapter's mixed-case tables.
    pgExec("CREATE TABLE raw_lines (quote_detail_id integer GENERATED BY DEFAULT AS IDENTITY "
           "PRIMARY KEY, quote_id integer, item_type smallint, description text, quantity double "
           "precision, cost bigint, markup double precision, freight double precision, view_code "
           "smallint, section smallint, selected smallint, updated double precision)");
    pgExec("CREATE INDEX raw_lines_quote_id ON raw_lines (quote_id)");
    // raw_mod keeps the adapter's quoted column names, so its index and PgModifyField must quote
    // "QuoteID" and "Quantity".
    pgExec("CREATE TABLE raw_mod AS SELECT * FROM \"QuoteDetail\"");
    pgExec("CREATE INDEX raw_mod_quote_id ON raw_mod (\"QuoteID\")");
    // Gathers statistics on the freshly loaded tables before anything is timed.
    pgExec("ANALYZE");
    // Prepared once, then reused by each PgFindFirst iteration and each PgAddNew row.
    pgPrepare("find", "SELECT * FROM \"QuoteDetail\" WHERE \"QuoteDetailID\" = $1");
    pgPrepare("insert", "INSERT INTO raw_lines (quote_id, item_type, description, quantity, cost, "
                        "selected) VALUES ($1, $2, $3, $4, $5, $6)");
    return true;
}

// One call brings the whole result into client memory, and each value is parsed from text, as the
// sqlite3 side reads its columns.
void PgWalk(benchmark::State& state) {
    for (auto _ : state) {
        PGresult* r = pgRun("SELECT \"Description\", \"Quantity\", \"Cost\" FROM \"QuoteDetail\"");
        qint64 sum = 0;
        for (int row = 0, rows = PQntuples(r); row < rows; ++row) {
            sum += QString::fromUtf8(PQgetvalue(r, row, 0), PQgetlength(r, row, 0)).size();
            sum += qint64(std::strtod(PQgetvalue(r, row, 1), nullptr));
            sum += std::strtoll(PQgetvalue(r, row, 2), nullptr, 10);
        }
        PQclear(r);
        benchmark::DoNotOptimize(sum);
    }
}

void PgFindFirst(benchmark::State& state) {
    std::mt19937 random(7);
    for (auto _ : state) {
        // The key is sent as decimal text from the same seed-7 sequence the sqlite3 side uses.
        const QByteArray key = QByteArray::number(int(random() % kLines) + 1);
        const char* values[] = {key.constData()};
        PGresult* r = pgPrepared("find", 1, values);
        if (PQntuples(r) > 0)
            benchmark::DoNotOptimize(std::strtoll(PQgetvalue(r, 0, 5), nullptr, 10));
        PQclear(r);
    }
}

// One round trip per row, 10,000 per iteration, inside one BEGIN/COMMIT. The values mirror
// rawAddLines in text form.
void PgAddNew(benchmark::State& state) {
    for (auto _ : state) {
        pgExec("BEGIN");
        for (int i = 0; i < 10000; ++i) {
            const QByteArray quote = QByteArray::number(i / 10);
            const QByteArray type = QByteArray::number(i % 3);
            const QByteArray description = QStringLiteral("Front guard panel %1").arg(i).toUtf8();
            // Row i gives (12345 + i) * 100, so row 0 is 1234500, computed in 64 bits.
            const QByteArray cost = QByteArray::number(qint64(12345 + i) * 100);
            // The pointers point into QByteArrays that live until the end of the loop body, so
            // they stay valid through pgPrepared.
            const char* values[] = {quote.constData(),       type.constData(),
                                    description.constData(), "1.5",
                                    cost.constData(),        "0"};
            PQclear(pgPrepared("insert", 6, values));
        }
        pgExec("COMMIT");
    }
}

// By hand on a server the type changes in place, the values converted by the server.
void PgModifyField(benchmark::State& state) {
    // Alternates double precision and real, so each iteration is a real type change that the
    // server carries out on raw_mod itself.
    bool toDouble = true;
    for (auto _ : state) {
        pgExec(toDouble ? "ALTER TABLE raw_mod ALTER COLUMN \"Quantity\" TYPE double precision"
                        : "ALTER TABLE raw_mod ALTER COLUMN \"Quantity\" TYPE real");
        toDouble = !toDouble;
    }
}

// Keeps every run's CPU time per iteration to print the ratios afterwards (the machine may be
// shared: wall time also counts the others' work).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Stores each run's CPU and wall time per iteration under its work name, then forwards the
    // runs so the console output is unchanged.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // With repetitions the median stands for the work.
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median")
                continue;
            const std::string name = r.benchmark_name();
            // A fixed iteration count adds "/iterations:N" to the name. Cutting at that point
            // gives back "AddNew10000/ours" for printRatios to find. When the text is absent, find
            // returns npos and substr keeps the whole name.
            const std::string work = name.substr(0, name.find("/iterations"));
            // Both members of a pair are registered with the same unit, so the unit cancels in the
            // ratio.
            times[work] = r.GetAdjustedCPUTime();
            wall[work] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // CPU time per iteration, by work name.
    std::map<std::string, double> times;
    // Wall time per iteration, by work name. Only the Server pairs' ratios read it.
    std::map<std::string, double> wall;
};

// Registers "<work>/ours" and "<work>/baseline". Only the adapter side gets db, so one function
// runs against the file or the server. An iterations value of 0 leaves the count to the library.
void registerPair(const std::string& work, void (*ours)(benchmark::State&, Database*), Database* db,
                  void (*baseline)(benchmark::State&), int iterations, benchmark::TimeUnit unit) {
    auto* a = benchmark::RegisterBenchmark((work + "/ours").c_str(), ours, db)->Unit(unit);
    auto* b = benchmark::RegisterBenchmark((work + "/baseline").c_str(), baseline)->Unit(unit);
    if (iterations > 0) {
        a->Iterations(iterations);
        b->Iterations(iterations);
    }
}

// prefix is "" or "Server.". A pair whose two sides were not both recorded is left out. For
// example, ours 30 ms over baseline 15 ms prints 2.00, which meets the printed goal.
void printRatios(RatioReporter& reporter, const char* prefix, const char* against) {
    std::printf("\nours / baseline in CPU time, %s (goal 2.0):\n", against);
    for (const char* name : {"Walk", "FindFirst", "AddNew10000", "ModifyField"}) {
        const std::string work = std::string(prefix) + name;
        const std::string a = work + "/ours";
        const std::string r = work + "/baseline";
        if (reporter.times.count(a) && reporter.times.count(r))
            std::printf("  %-18s %.2f\n", work.c_str(), reporter.times[a] / reporter.times[r]);
    }
}

} // namespace

// The Qt application exists before any adapter use. setUp runs before registration, so file pairs
// exist whatever the filter. Server pairs are added only when setUpServer succeeds.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    setUp();
    const auto ms = benchmark::kMillisecond;
    registerPair("Walk", AdapterWalk, &adapterDb, RawWalk, 0, ms);
    // Nanoseconds, because a single lookup on the file is far below a millisecond.
    registerPair("FindFirst", AdapterFindFirst, &adapterDb, RawFindFirst, 0,
                 benchmark::kNanosecond);
    // Four iterations of 10,000 rows each cap NewLines and RawLines at 40,000 added rows.
    registerPair("AddNew10000", AdapterAddNew, &adapterDb, RawAddNew, 4, ms);
    // Two iterations convert to Double and back, leaving ModLines' Quantity a Single.
    registerPair("ModifyField", AdapterModifyField, &adapterDb, RawModifyField, 2, ms);
    // The server's CPU time is not this program's: its pairs compare wall time too.
    const bool server = setUpServer();
    if (server) {
        registerPair("Server.Walk", AdapterWalk, &serverDb, PgWalk, 0, ms);
        // Microseconds, because each server lookup includes a round trip.
        registerPair("Server.FindFirst", AdapterFindFirst, &serverDb, PgFindFirst, 0,
                     benchmark::kMicrosecond);
        registerPair("Server.AddNew10000", AdapterAddNew, &serverDb, PgAddNew, 2, ms);
        registerPair("Server.ModifyField", AdapterModifyField, &serverDb, PgModifyField, 2, ms);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter, "", "hand-written sqlite3");
    if (server) {
        printRatios(reporter, "Server.", "plain libpq, this program's CPU");
        std::printf("\nours / baseline in wall time, plain libpq (server's work included):\n");
        for (const char* name : {"Walk", "FindFirst", "AddNew10000", "ModifyField"}) {
            const std::string work = std::string("Server.") + name;
            if (reporter.wall.count(work + "/ours") && reporter.wall.count(work + "/baseline"))
                std::printf("  %-18s %.2f\n", work.c_str(),
                            reporter.wall[work + "/ours"] / reporter.wall[work + "/baseline"]);
        }
        // The server side is closed first, then the file connections, and the temporary directory
        // holding their file is deleted last.
        PQfinish(pg);
        serverDb.Close();
    }
    sqlite3_close(raw);
    adapterDb.Close();
    delete tempDir;
    return 0;
}
