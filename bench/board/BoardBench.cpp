// The job board of 100,000 quotes shown: the window reading the quotes, filling its four columns
// and painting the cards in view (ours), against the plain SQL that fetches what it shows: every
// card's texts, and the lines and payments of the cards in view (baseline). Once as the board
// opens (the jobs paid in the last 30 days) and once with every paid job.
#include "board/frmJobBoard.h"
#include "core/Clock.h"
#include "database/Connection.h"
#include "database/Database.h"
#include "database/TavrinSchema.h"
#include "database/ValueCodec.h"
#include "quote/JobBoardModel.h"
#include "quoteeditor/QuoteEditorHost.h"
#include "ui/ErrorReporter.h"
#include "ui/Prompter.h"
#include "ui/Session.h"

#include <QApplication>
#include <QCheckBox>
#include <QListView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>

namespace {

// 100,000 quotes with six lines each (600,000 QuoteDetail rows), 20,000 clients with one vehicle
// each, and 500 vehicle types.
constexpr int kQuotes = 100000;
constexpr int kLinesPerQuote = 6;
constexpr int kClients = 20000;
constexpr int kVehicleTypes = 500;

// Runs one statement on the raw handle and stops the program with SQLite's message and the SQL if
// it fails, so no benchmark runs on a half-built workshop.
void Run(sqlite3* handle, const QString& sql) {
    char* error = nullptr;
    if (sqlite3_exec(handle, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK)
        qFatal("%s\n%s", error, qPrintable(sql));
}

// A busy workshop's quotes over three years up to today: all but the last 2,000 paid, those in
// every status; with their lines and the payments of the invoiced and paid jobs.
struct Workshop {
    QTemporaryDir folder;
    Session app;
    QuoteEditorHost editors{app};
    std::unique_ptr<frmJobBoard> board;

    Workshop() {
        const QString path = folder.filePath(QStringLiteral("TAVRIN2.MDB"));
        QString error;
        if (!CreateDeliveredTavrinDatabase(path, &error))
            qFatal("%s", qPrintable(error));
        app.TavrinDB = std::make_shared<Database>(Database::Open(path));
        app.TavrinDBName = path;
        // The rows go in through the raw SQLite handle, inside one explicit transaction, rather
        // than through the Database wrapper.
        sqlite3* h = app.TavrinDB->connection()->handle();
        const double today = ValueCodec::toDays(Clock::today().startOfDay());
        Run(h, QStringLiteral("BEGIN"));
        // A recursive CTE yielding the integers 1 to %1, prefixed to each INSERT … SELECT so that
        // one statement makes every row of a table.
        const QString series = QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT "
                                              "i + 1 FROM s WHERE i < %1) ");
        Run(h, series.arg(kVehicleTypes) +
                   QStringLiteral("INSERT INTO VehicleType (VehicleTypeID, Make, Model) SELECT i, "
                                  "'Make ' || (i % 40), 'Model ' || i FROM s"));
        Run(h, series.arg(kClients) +
                   QStringLiteral("INSERT INTO Client (ClientID, ContactFirstName, "
                                  "ContactLastName) SELECT i, 'First' || i, 'Last' || i FROM s"));
        Run(h, series.arg(kClients) +
                   QStringLiteral("INSERT INTO Vehicle (VehicleID, ClientID, VehicleTypeID, Plate, "
                                  "Insurer) SELECT i, i, 1 + i % %1, 'P' || i, 'Insurer ' || (i % "
                                  "12) FROM s")
                       .arg(kVehicleTypes));
        // Quote i is dated 1095 × (100000 − i) / 100000 days before today, so quote 1 is three
        // years old and quote 100,000 is today's; quotes up to 98,000 get status 3, the last 2,000
        // get i % 4, and each gets AuthDate, InvoiceDate and PaidDate of its date plus 1, 5 and 9
        // days.
        Run(h,
            series.arg(kQuotes) +
                QStringLiteral(
                    "INSERT INTO Quote (QuoteID, VehicleID, EmployeeID, Date, Status, AuthDate, "
                    "InvoiceDate, PaidDate, Excess, Discount) SELECT i, 1 + i % %1, 1, d, "
                    "st, d + 1, d + 5, d + 9, (i % 3) * 100, 0 FROM (SELECT i, CASE WHEN i <= %3 - "
                    "2000 THEN 3 ELSE i % 4 END AS st, "
                    "%2 - 1095.0 * (%3 - i) / %3 AS d FROM s)")
                    .arg(kClients)
                    .arg(today, 0, 'f', 1)
                    .arg(kQuotes));
        Run(h, series.arg(kQuotes * kLinesPerQuote) +
                   QStringLiteral("INSERT INTO QuoteDetail (QuoteDetailID, QuoteID, Revision, "
                                  "Type, Name, Units, AdjustedCharge, Markup, Freight) SELECT i, 1 "
                                  "+ (i - 1) / %1, 0, i % 3, 'Line', 1 + i % 4, 1000000 + i % "
                                  "500000, 0.25, 0.05 FROM s")
                       .arg(kLinesPerQuote));
        // Payments go to every quote up to 98,000 and to the later ones of status 2 or 3 (i % 4 ≥
        // 2).
        Run(h, series.arg(kQuotes) +
                   QStringLiteral("INSERT INTO Payment (QuoteID, Amount, PaymentDate) SELECT i, "
                                  "2000000, %1 FROM s WHERE i <= %2 - 2000 OR i % 4 >= 2")
                       .arg(today, 0, 'f', 1)
                       .arg(kQuotes));
        Run(h, QStringLiteral("COMMIT"));
        // ANALYZE gives the query planner statistics on the filled tables before any query is
        // timed.
        Run(h, QStringLiteral("ANALYZE"));

        // Built, sized and shown once, before timing, so grab() below paints the cards at a fixed
        // window size.
        board = std::make_unique<frmJobBoard>(app, editors);
        board->resize(1366, 700);
        board->DatabaseChanged();
        board->show();
    }
};

Workshop& workshop() {
    static Workshop w;
    return w;
}

void BoardOurs(benchmark::State& state, bool allPaid) {
    frmJobBoard& board = *workshop().board;
    // The checkbox picks between the opened view and every paid job; it is set once, before the
    // timed loop.
    board.findChild<QCheckBox*>(QStringLiteral("chkAllPaid"))->setChecked(allPaid);
    int cards = 0;
    for (auto _ : state) {
        board.Reload();
        benchmark::DoNotOptimize(board.grab());
        // Reset each iteration, so the counter reports the cards of the last reload summed over
        // the four columns.
        cards = 0;
        for (int s = 0; s < 4; ++s)
            cards += board.Column(s)->rowCount();
    }
    state.counters["cards"] = cards;
}

// Steps through every row, touching each column as text, then resets the statement so the next
// call runs it again; bound values survive the reset.
int Fetch(sqlite3_stmt* statement) {
    int rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
    }
    sqlite3_reset(statement);
    return rows;
}

// The cards of the first ten quotes of each status, and their lines and payments.
void BoardBaseline(benchmark::State& state, bool allPaid) {
    sqlite3* h = workshop().app.TavrinDB->connection()->handle();
    const QByteArray cardsSql =
        QByteArray("SELECT Quote.QuoteID, Quote.Status, Quote.Date, Quote.AuthDate, "
                   "Quote.InvoiceDate, Quote.PaidDate, Client.ContactFirstName, "
                   "Client.ContactLastName, Vehicle.Plate, VehicleType.Make, VehicleType.Model, "
                   "Vehicle.Insurer, Quote.EmployeeID, Quote.Discount, Quote.Excess FROM Quote "
                   "LEFT JOIN Vehicle ON Vehicle.VehicleID = Quote.VehicleID LEFT JOIN Client ON "
                   "Client.ClientID = Vehicle.ClientID LEFT JOIN VehicleType ON "
                   "VehicleType.VehicleTypeID = Vehicle.VehicleTypeID WHERE Quote.Status BETWEEN "
                   "0 AND 3") +
        (allPaid ? "" : " AND (Quote.Status <> 3 OR Quote.PaidDate >= ?1)") +
        " ORDER BY Quote.Status, Quote.QuoteID";
    // Picks the first ten quote IDs of the bound status, standing for the cards in view in that
    // column.
    const char* inView = " WHERE QuoteID IN (SELECT QuoteID FROM Quote WHERE Status = ?1 ORDER "
                         "BY QuoteID LIMIT 10)";
    sqlite3_stmt* cards = nullptr;
    sqlite3_stmt* lines = nullptr;
    sqlite3_stmt* payments = nullptr;
    sqlite3_prepare_v2(h, cardsSql.constData(), -1, &cards, nullptr);
    sqlite3_prepare_v2(h,
                       (QByteArray("SELECT Type, Revision, AdjustedCharge, Units, Markup, Freight "
                                   "FROM QuoteDetail") +
                        inView)
                           .constData(),
                       -1, &lines, nullptr);
    sqlite3_prepare_v2(h, (QByteArray("SELECT QuoteID, Amount FROM Payment") + inView).constData(),
                       -1, &payments, nullptr);
    // Only the opened view binds ?1, the start of the day 30 days ago, and Fetch's resets keep it.
    // With PaidDate at date + 9, paid quotes fall in that window from about quote 96,439 on, so
    // about 1,562 paid cards plus all of the last 2,000 show, roughly 3,562.
    if (!allPaid)
        sqlite3_bind_double(cards, 1, ValueCodec::toDays(Clock::today().addDays(-30).startOfDay()));
    int shown = 0;
    for (auto _ : state) {
        // Timed per iteration: the whole card query, then the lines and payments of each of the
        // four statuses.
        shown = Fetch(cards);
        for (int status = 0; status < 4; ++status) {
            sqlite3_bind_int(lines, 1, status);
            Fetch(lines);
            sqlite3_bind_int(payments, 1, status);
            Fetch(payments);
        }
    }
    sqlite3_finalize(cards);
    sqlite3_finalize(lines);
    sqlite3_finalize(payments);
    state.counters["cards"] = shown;
}

} // namespace

// Each baseline is registered before its counterpart; the workshop is built on the first call of
// either, before that call's timed loop.
BENCHMARK_CAPTURE(BoardBaseline, opened, false)
    ->Name("Board/baseline")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BoardOurs, opened, false)->Name("Board/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BoardBaseline, allPaid, true)
    ->Name("Board/baseline/all_paid")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BoardOurs, allPaid, true)
    ->Name("Board/ours/all_paid")
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The offscreen platform lets the widgets run without a display, unless the caller already
    // chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Fixes the default locale, so text the board formats does not depend on the machine's
    // settings.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));
    benchmark::Initialize(&argc, argv);
    // Unknown arguments end the run with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The board is destroyed here, while the QApplication still exists, rather than during static
    // destruction after main returns.
    workshop().board.reset();
    return 0;
}
