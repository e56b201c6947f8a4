// The quote document's totals of a 1,000-line quote among 1,000,000 lines on a throw-away
// PostgreSQL server, against one SQL aggregate over the same lines sent with plain libpq. The
// server's work is not this program's CPU time: compare the wall times too.
#include "PostgresServer.h"
#include "core/QuoteCodes.h"
#include "database/Database.h"
#include "database/TavrinSchema.h"
#include "quote/QuoteDocument.h"
#include "shell/ConfigDatabase.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <libpq-fe.h>

namespace {

constexpr int kBigQuote = 50000; // holds lines 1 to 1,000; 99,999 others share the rest

struct ServerQuotes {
    QTemporaryDir dir;
    QString address;
    Database quotes;
    Database config;
    PGconn* pg = nullptr;

    void exec(const char* sql) {
        PGresult* r = PQexec(pg, sql);
        if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK)
            qFatal("%s", PQerrorMessage(pg));
        PQclear(r);
    }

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
        exec("INSERT INTO \"QuoteDetail\" (\"QuoteDetailID\", \"QuoteID\", \"Type\", "
             "\"Revision\", \"Units\", \"AdjustedCharge\", \"Markup\", \"Freight\", \"Name\", "
             "\"RateTypeID\") SELECT id, CASE WHEN id <= 1000 THEN 50000 WHEN q = 50000 THEN 1 "
             "ELSE q END, (id - 1) % 3, CASE WHEN (id - 1) % 5 = 4 THEN 4 ELSE (id - 1) % 3 END, "
             "1 + (id - 1) % 4, (1000 + (id - 1) % 977) * 100, 0.25, 0.05, 'Line', 1 + (id - 1) "
             "% 3 FROM (SELECT id, (id - 1) % 100000 + 1 AS q FROM generate_series(1, 1000000) "
             "AS id) AS lines");
        exec("ANALYZE");
        quotes = Database::Open(address);
        config = Database::Create(dir.filePath(QStringLiteral("CONFIG.MDB")));
        UpdateConfigTable(config);
        config.Execute(QStringLiteral("UPDATE Config SET GST = 10"));
    }
    ~ServerQuotes() {
        quotes.Close();
        PQfinish(pg);
    }
};

ServerQuotes& serverQuotes() {
    static ServerQuotes q;
    return q;
}

void ServerDocumentTotalsBaseline(benchmark::State& state) {
    ServerQuotes& q = serverQuotes();
    PQclear(PQprepare(q.pg, "totals",
                      "SELECT sum(\"AdjustedCharge\" * \"Units\" * (1 + \"Markup\" + "
                      "\"Freight\")) FROM \"QuoteDetail\" WHERE \"QuoteID\" = $1",
                      1, nullptr));
    const QByteArray quote = QByteArray::number(kBigQuote);
    const char* values[] = {quote.constData()};
    for (auto _ : state) {
        PGresult* r = PQexecPrepared(q.pg, "totals", 1, values, nullptr, nullptr, 0);
        benchmark::DoNotOptimize(std::strtod(PQgetvalue(r, 0, 0), nullptr));
        PQclear(r);
    }
}

void ServerDocumentTotalsOurs(benchmark::State& state) {
    ServerQuotes& q = serverQuotes();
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
