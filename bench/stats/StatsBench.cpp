// Statistics for a year of 100,000 quotes (about 300,000 lines): the figures the statistics
// window shows for the whole year, and for one month of it.
#include "core/Currency.h"
#include "database/Database.h"
#include "database/TavrinSchema.h"
#include "database/Transaction.h"
#include "utilities/StatsReport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kQuotes = 100000;
const QDate kYearStart(2024, 1, 1);

struct QuoteYear {
    QTemporaryDir folder;
    Database db;

    QuoteYear() {
        const QString path = folder.filePath(QStringLiteral("TAVRIN2.MDB"));
        QString error;
        if (!CreateDeliveredTavrinDatabase(path, &error))
            qFatal("%s", qPrintable(error));
        db = Database::Open(path);
        Transaction t = db.BeginTransaction();
        int lineId = 0;
        for (int q = 1; q <= kQuotes; ++q) {
            // Spread over the 366 days of 2024, at working hours.
            const QDateTime date(kYearStart.addDays(q % 366), QTime(8 + q % 9, q % 60));
            db.Execute(QStringLiteral("INSERT INTO Quote (QuoteID, Status, Revision, VehicleID, "
                                      "[Date]) VALUES (?, ?, 0, 1, ?)"),
                       {q, q % 4, date});
            for (int view : {0, 0, q % 3})
                db.Execute(QStringLiteral("INSERT INTO QuoteDetail (QuoteDetailID, QuoteID, Type, "
                                          "Revision, Name, Units, AdjustedCharge, Markup, "
                                          "Freight) VALUES (?, ?, 0, ?, 'Line', ?, ?, 0.25, 0.05)"),
                           {++lineId, q, view, 1 + q % 3,
                            QVariant::fromValue(Currency::fromCents(1000 + q % 50000))});
        }
        t.Commit();
    }
};

QuoteYear& year() {
    static QuoteYear y;
    return y;
}

void calculate(benchmark::State& state, const QDate& start, const QDate& end) {
    StatsReport report(year().db);
    StatsFigures figures;
    for (auto _ : state)
        benchmark::DoNotOptimize(figures = report.Calculate(start, end));
    state.counters["quotes"] = double(figures.QuotesCompleted);
    state.counters["paid"] = double(figures.JobsPaid);
}

void BM_StatsYear(benchmark::State& state) {
    calculate(state, kYearStart, QDate(2024, 12, 31));
}
void BM_StatsMonth(benchmark::State& state) {
    calculate(state, QDate(2024, 3, 1), QDate(2024, 3, 31));
}

} // namespace

BENCHMARK(BM_StatsYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatsMonth)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
