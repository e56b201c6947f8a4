// Opening one 10-line quote into the quote window on a database of 100,000 clients and 200,000
// vehicles, against the plain SQL that reads what the window shows: the quote, its lines, its
// vehicle, the vehicle's owner and the employee and rate class lists.
#include "core/Clock.h"
#include "core/Currency.h"
#include "database/Connection.h"
#include "database/Database.h"
#include "database/TavrinSchema.h"
#include "quoteeditor/frmQuote.h"
#include "quoteeditor/mdiQuoteEd.h"
#include "shell/ConfigDatabase.h"
#include "ui/Session.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// The number of Client rows the recursive insert generates. Vehicle i is owned by client 1 + i %
// 100000.
constexpr int kClients = 100000;
constexpr int kVehicles = 200000;
// The only quote inserted. Its ten lines and its vehicle are what both benchmarks read.
constexpr int kQuote = 1;
// The quote's vehicle stands in the middle of the vehicle list (plate order).
constexpr int kQuoteVehicle = kVehicles / 2;

// Built once through largeData(): a session holding the quote database filled with bulk master
// data, and a fresh config database.
struct LargeMasterData {
    QTemporaryDir dir;
    Session app;

    LargeMasterData() {
        const QString path = dir.filePath(QStringLiteral("TAVRIN2.MDB"));
        QString error;
        if (!CreateDeliveredTavrinDatabase(path, &error))
            qFatal("%s", qPrintable(error));
        app.TavrinDB = std::make_shared<Database>(Database::Open(path));
        app.ConfigDB = std::make_shared<Database>(
            Database::Create(dir.filePath(QStringLiteral("CONFIG.MDB"))));
        UpdateConfigTable(*app.ConfigDB);
        Database& db = *app.TavrinDB;
        // BEGIN and COMMIT go over the adapter connection's own handle, so the three bulk inserts
        // share one transaction.
        run("BEGIN");
        // The recursive CTE counts 1 to 100000 and writes one client per number.
        run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
            "INSERT INTO Client (ClientID, Title, ContactFirstName, ContactLastName, "
            "BillingAddress, City, PostalCode, PhoneNumber) SELECT i, 'Mr', 'First' || i, "
            "'Last' || (i % 5000), i || ' High Street', 'Town' || (i % 300), '4' || (i % 1000), "
            "'07 ' || (3000000 + i) FROM n");
        run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
            "INSERT INTO VehicleType (VehicleTypeID, Make, Model, [Year], Body) SELECT i, 'Make' "
            "|| (i % 40), 'Model' || i, 1990 + i % 35, 'Sedan' FROM n");
        // Vehicle i gets plate printf('P%06d', i), so vehicle 100000 is P100000. Its owner is 1 +
        // 100000 % 100000 = client 1.
        run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
            "INSERT INTO Vehicle (VehicleID, ClientID, VehicleTypeID, Plate, Colour, Chassis) "
            "SELECT i, 1 + i % 100000, 1 + i % 500, printf('P%06d', i), 'White', 'CH' || i FROM n");
        run("INSERT INTO Employee (EmployeeID, Initials, LastName) VALUES (1, 'AB', 'Smith')");
        run("COMMIT");
        // Inserted through the adapter after COMMIT, with quote id kQuote on vehicle kQuoteVehicle
        // and employee 1.
        db.Execute(QStringLiteral("INSERT INTO Quote (QuoteID, VehicleID, EmployeeID, Status, "
                                  "[Date]) VALUES (?, ?, 1, 0, ?)"),
                   {kQuote, kQuoteVehicle, Clock::now()});
        // Ten lines with ids 1–10, costing 1000 to 1009 cents.
        for (int i = 0; i < 10; ++i)
            db.Execute(QStringLiteral("INSERT INTO QuoteDetail (QuoteDetailID, QuoteID, Type, "
                                      "Revision, Units, AdjustedCharge, Markup, Freight, Name, "
                                      "Attrib) VALUES (?, ?, 0, 0, 1, ?, 0.25, 0.05, 'Line', 0)"),
                       {i + 1, kQuote, QVariant::fromValue(Currency::fromCents(1000 + i))});
    }

    // Runs SQL on the adapter's sqlite3 handle. Any failure is fatal with SQLite's message.
    void run(const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(app.TavrinDB->connection()->handle(), sql, nullptr, nullptr, &message) !=
            SQLITE_OK)
            qFatal("%s", message);
    }
};

// A function-local static, so the large data is built on first use, before either benchmark's
// timed loop.
LargeMasterData& largeData() {
    static LargeMasterData f;
    return f;
}

// The second field of /proc/self/statm is the resident page count. For example, 25,000 pages ×
// 4096 bytes / 1e6 = 102.4 MB. It returns 0 when the file cannot be read.
double residentMegabytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / 1e6 : 0;
}

// The editor is created once. Each iteration times only EditQuote. The owner check, closing all
// windows and event processing run with the timing paused.
void OpenQuoteOurs(benchmark::State& state) {
    LargeMasterData& f = largeData();
    auto* editor = new mdiQuoteEd(f.app);
    editor->MDIForm_Load();
    editor->show();
    for (auto _ : state) {
        editor->EditQuote(kQuote);
        state.PauseTiming();
        // Marks the run as failed when no quote window is active or its owner text is empty.
        if (!editor->ActiveQuote() || editor->ActiveQuote()->OwnerText().isEmpty())
            state.SkipWithError("the quote's owner is not shown");
        editor->mnuCloseAllQuoteEd_Click();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    // After timing, ten windows on the same quote are opened and the growth in resident memory is
    // reported.
    const double before = residentMegabytes();
    for (int i = 0; i < 10; ++i)
        editor->EditQuote(kQuote);
    state.counters["MB_ten_windows"] = residentMegabytes() - before;
    state.counters["MB_resident"] = residentMegabytes();
    editor->mnuCloseAllQuoteEd_Click();
    // Set only while the editor is deleted, then cleared so the shared session is left as it was
    // for any later benchmark.
    f.app.IsShuttingDown = true;
    delete editor;
    f.app.IsShuttingDown = false;
}

// Each call prepares, binds, steps and finalizes its statement, reading every column as text. Bind
// results are not checked, so the key 0 given to the two list queries has no parameter to fill.
void OpenQuoteBaseline(benchmark::State& state) {
    sqlite3* handle = largeData().app.TavrinDB->connection()->handle();
    auto readAll = [handle](const char* sql, int key) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) != SQLITE_OK)
            qFatal("%s", sqlite3_errmsg(handle));
        sqlite3_bind_int(statement, 1, key);
        while (sqlite3_step(statement) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
        sqlite3_finalize(statement);
    };
    for (auto _ : state) {
        readAll("SELECT * FROM Quote WHERE QuoteID = ?1", kQuote);
        readAll("SELECT * FROM QuoteDetail WHERE QuoteID = ?1 ORDER BY QuoteDetailID", kQuote);
        readAll("SELECT Vehicle.*, VehicleType.* FROM Vehicle LEFT JOIN VehicleType ON "
                "Vehicle.VehicleTypeID = VehicleType.VehicleTypeID WHERE VehicleID = ?1",
                kQuoteVehicle);
        // Reaches the owner through the vehicle: kQuoteVehicle 100000 gives client 1.
        readAll("SELECT * FROM Client WHERE ClientID = (SELECT ClientID FROM Vehicle WHERE "
                "VehicleID = ?1)",
                kQuoteVehicle);
        readAll("SELECT EmployeeID, Initials FROM Employee ORDER BY Initials", 0);
        readAll("SELECT DISTINCT Class FROM Rate ORDER BY Class", 0);
    }
}

} // namespace

BENCHMARK(OpenQuoteBaseline)->Name("OpenQuote/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(OpenQuoteOurs)->Name("OpenQuote/ours")->Unit(benchmark::kMillisecond)->Iterations(10);
