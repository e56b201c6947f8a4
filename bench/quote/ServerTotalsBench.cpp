// The quote document's totals of a 1,000-line quote among 1,000,000 lines on a throw-away
// PostgreSQL server, against the same lines read with plain libpq and totalled by hand. The
// server's work is not this program's CPU time: compare the wall times too.
#include "PostgresServer.h"
#include "core/QuoteCodes.h"
#include "core/QuoteLine.h"
#include "core/QuoteTotals.h"
#include "database/Database.h"
#include "database/TavrinSchema.h"
#include "quote/QuoteDocument.h"
#include "shell/ConfigDatabase.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <libpq-fe.h>

namespace {

// The literal 50000 in the QuoteDetail insert below must stay equal to this value. Otherwise the
// benchmarked quote no longer holds exactly the first 1,000 lines, and the two benchmarks would
// total different line counts.
constexpr int kBigQuote = 50000; // holds lines 1 to 1,000; 99,999 others share the rest

// One fresh database on the shared server, reached two ways. The quotes handle goes through the
// program's own Database class, and pg is a raw libpq connection for the baseline. Config is a
// local file database whose only role here is the GST rate.
struct ServerQuotes {
    QTemporaryDir dir;
    QString address;
    Database quotes;
    Database config;
    PGconn* pg = nullptr;

    // Any status other than command-ok or tuples-ok aborts the whole program with the server's
    // message, so setup never goes on over half-written data. Each result is cleared whether it
    // passed or not.
    void exec(const char* sql) {
        PGresult* r = PQexec(pg, sql);
        if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK)
            qFatal("%s", PQerrorMessage(pg));
        PQclear(r);
    }

    // The order matters. The schema must exist before the raw connection's inserts can name its
    // tables, and the program's handle is opened only after the rows are written.
    ServerQuotes() {
        PostgresServer& server = PostgresServer::instance();
        if (!server.isRunning())
            qFatal("No PostgreSQL server: %s", qPrintable(server.error()));
        address = server.newDatabaseAddress();
        QString error;
        if (!CreateDeliveredTavrinDatabase(address, &error))
            qFatal("%s", qPrintable(error));
        pg = PQconnectdb(address.toUtf8().constData());
        if (PQstatus(pg) != CONNECTION_OK)
            qFatal("%s", PQerrorMessage(pg));
        // The same quotes and lines as the file benchmark's, written by the server itself.
        exec("INSERT INTO \"Quote\" (\"Status\") SELECT 0 FROM generate_series(1, 100000)");
        // Trace: id 1 gives QuoteID 50000, Type 0, Revision 0, Units 1 and AdjustedCharge 100000.
        // Id 5 gives Type 1 and Revision 4, because (5 - 1) % 5 = 4. Id 1001 gives q = 1001, so
        // QuoteID 1001. Id 50000 gives q = 50000, which is moved to quote 1, so no line past 1,000
        // lands on the benchmarked quote.
        exec("INSERT INTO \"QuoteDetail\" (\"QuoteDetailID\", \"QuoteID\", \"Type\", "
             "\"Revision\", \"Units\", \"AdjustedCharge\", \"Markup\", \"Freight\", \"Name\", "
             "\"RateTypeID\") SELECT id, CASE WHEN id <= 1000 THEN 50000 WHEN q = 50000 THEN 1 "
             "ELSE q END, (id - 1) % 3, CASE WHEN (id - 1) % 5 = 4 THEN 4 ELSE (id - 1) % 3 END, "
             "1 + (id - 1) % 4, (1000 + (id - 1) % 977) * 100, 0.25, 0.05, 'Line', 1 + (id - 1) "
             "% 3 FROM (SELECT id, (id - 1) % 100000 + 1 AS q FROM generate_series(1, 1000000) "
             "AS id) AS lines");
        // Refreshes the planner's statistics so that its row estimates reflect the million rows
        // just inserted rather than the empty tables the schema created.
        exec("ANALYZE");
        quotes = Database::Open(address);
        config = Database::Create(dir.filePath(QStringLiteral("CONFIG.MDB")));
        UpdateConfigTable(config);
        // GST of 10 here matches the 10.0f the baseline hands to QuoteTotals::calculate, so both
        // benchmarks total with the same rate.
        config.Execute(QStringLiteral("UPDATE Config SET GST = 10"));
    }
    // The program's handle is closed before the raw connection is finished. As a function-local
    // static, this runs at program exit.
    ~ServerQuotes() {
        quotes.Close();
        PQfinish(pg);
    }
};

// Built on the first call and shared by both benchmarks, so both read the same rows. Each
// benchmark calls this before its timed loop, so the million-row setup is never timed.
ServerQuotes& serverQuotes() {
    static ServerQuotes q;
    return q;
}

// The same work by hand: the quote's lines the totals need, read with plain libpq, and totalled
// exactly by the same rules.
void ServerDocumentTotalsBaseline(benchmark::State& state) {
    ServerQuotes& q = serverQuotes();
    // Prepared once, outside the loop, so each iteration pays only for executing and reading.
    PQclear(PQprepare(q.pg, "lines",
                      "SELECT \"QuoteDetailID\", \"Type\", \"Revision\", \"AdjustedCharge\", "
                      "\"Units\", \"Markup\", \"Freight\" FROM \"QuoteDetail\" WHERE "
                      "\"QuoteID\" = $1",
                      1, nullptr));
    // With no formats given, libpq sends parameters as text, so the quote number goes as its
    // decimal digits.
    const QByteArray quote = QByteArray::number(kBigQuote);
    const char* values[] = {quote.constData()};
    // Results are asked for in text form (the last argument of PQexecPrepared is 0), so every
    // integer and real column is parsed from its string.
    const auto integer = [](PGresult* r, int row, int column) {
        return std::strtoll(PQgetvalue(r, row, column), nullptr, 10);
    };
    const auto real = [](PGresult* r, int row, int column) {
        return std::strtof(PQgetvalue(r, row, column), nullptr);
    };
    QuoteTotals totals;
    for (auto _ : state) {
        PGresult* r = PQexecPrepared(q.pg, "lines", 1, values, nullptr, nullptr, 0);
        QList<QuoteLine> lines;
        const int rows = PQntuples(r);
        lines.reserve(rows);
        for (int row = 0; row < rows; ++row) {
            QuoteLine l;
            l.quoteDetailId = qint32(integer(r, row, 0));
            l.type = int(integer(r, row, 1));
            l.revision = int(integer(r, row, 2));
            l.adjustedCharge = Currency::fromRaw(integer(r, row, 3));
            l.units = real(r, row, 4);
            l.markup = real(r, row, 5);
            l.freight = real(r, row, 6);
            lines.append(l);
        }
        PQclear(r);
        // Takes the same arguments the document's UpdateTotals is given below, plus the GST of 10
        // that the document reads from config.
        totals =
            QuoteTotals::calculate(lines, QuoteView::Estimate, {}, 10.0f, Currency(), Currency());
    }
    // Publishing the grand total lets a reader check that the baseline and the document reached
    // the same figure.
    state.counters["total"] = totals.grandTotal.toDouble();
}

void ServerDocumentTotalsOurs(benchmark::State& state) {
    ServerQuotes& q = serverQuotes();
    // The quote is loaded once, outside the loop, so only UpdateTotals is timed.
    QuoteDocument document(q.quotes, &q.config);
    document.LoadQuote(kBigQuote);
    QuoteTotals totals;
    for (auto _ : state)
        totals = document.UpdateTotals(QuoteView::Estimate, {}, Currency(), Currency());
    state.counters["total"] = totals.grandTotal.toDouble();
}

} // namespace

BENCHMARK(ServerDocumentTotalsBaseline)
    ->Name("Server.DocumentTotals/baseline")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ServerDocumentTotalsOurs)
    ->Name("Server.DocumentTotals/ours")
    ->Unit(benchmark::kMillisecond);
