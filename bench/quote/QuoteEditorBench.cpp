// A quote database of 100,000 quotes and 1,000,000 lines: UpdateTotals of a quote of 1,000 lines
// against one SQL aggregate over the same lines, and opening a quote into a filled window.
#include "core/Clock.h"
#include "core/Currency.h"
#include "database/Database.h"
#include "database/TavrinSchema.h"
#include "quoteeditor/frmQuote.h"
#include "quoteeditor/mdiQuoteEd.h"
#include "shell/AppState.h"
#include "shell/ConfigDatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kQuotes = 100000;
constexpr int kLines = 1000000;
constexpr qint32 kBigQuote = 50000; // holds 1,000 lines; the others share the rest

struct Fixture {
    QTemporaryDir dir;
    mdiQuoteEd* editor = nullptr;

    Fixture() {
        const QString path = dir.filePath(QStringLiteral("TAVRIN2.MDB"));
        QString error;
        if (!CreateDeliveredTavrinDatabase(path, &error))
            qFatal("%s", qPrintable(error));
        App().TavrinDB = std::make_shared<Database>(Database::Open(path));
        App().ConfigDB = std::make_shared<Database>(
            Database::Create(dir.filePath(QStringLiteral("CONFIG.MDB"))));
        UpdateConfigTable(*App().ConfigDB);
        App().ConfigDB->Execute(QStringLiteral("UPDATE Config SET GST = 10"));
        Database& db = *App().TavrinDB;
        Transaction t = db.BeginTransaction();
        db.Execute(QStringLiteral("INSERT INTO Client (ContactLastName) VALUES ('Owner')"));
        db.Execute(
            QStringLiteral("INSERT INTO VehicleType (Make, Model) VALUES ('Make', 'Model')"));
        for (int v = 0; v < 2000; ++v)
            db.Execute(QStringLiteral("INSERT INTO Vehicle (ClientID, VehicleTypeID, Plate) VALUES "
                                      "(1, 1, ?)"),
                       {QStringLiteral("P%1").arg(v, 5, 10, QLatin1Char('0'))});
        const QDateTime now = Clock::now();
        for (int q = 1; q <= kQuotes; ++q)
            db.Execute(
                QStringLiteral("INSERT INTO Quote (VehicleID, Status, [Date]) VALUES (?, 0, ?)"),
                {q % 2000 + 1, now});
        int id = 1;
        for (int i = 0; i < 1000; ++i, ++id)
            insertLine(db, id, kBigQuote, i);
        for (int q = 1; id <= kLines; ++id, q = q % kQuotes + 1)
            insertLine(db, id, q == kBigQuote ? 1 : q, id);
        t.Commit();
        editor = new mdiQuoteEd;
        editor->MDIForm_Load();
        editor->show();
    }

    static void insertLine(Database& db, int id, qint32 quote, int i) {
        db.Execute(
            QStringLiteral("INSERT INTO QuoteDetail (QuoteDetailID, QuoteID, Type, Revision, "
                           "Units, AdjustedCharge, Markup, Freight, Name) VALUES (?, ?, ?, "
                           "?, ?, ?, 0.25, 0.05, 'Line')"),
            {id, quote, i % 3, (i % 5 == 4) ? 4 : i % 3, 1 + i % 4,
             QVariant::fromValue(Currency::fromCents(1000 + i % 977))});
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_UpdateTotalsOf1000Lines(benchmark::State& state) {
    Fixture& f = fixture();
    f.editor->EditQuote(kBigQuote);
    frmQuote* quote = f.editor->ActiveQuote();
    for (auto _ : state)
        quote->UpdateTotals();
    state.counters["total"] = quote->Totals().grandTotal.toDouble();
    f.editor->mnuCloseAllQuoteEd_Click();
}

void BM_SqlAggregateOf1000Lines(benchmark::State& state) {
    fixture();
    Database& db = *App().TavrinDB;
    for (auto _ : state) {
        Recordset rs = db.OpenRecordset(
            QStringLiteral("SELECT Sum(AdjustedCharge * Units * (1 + Markup + Freight)) AS S FROM "
                           "QuoteDetail WHERE QuoteID = ?"),
            RecordsetType::Snapshot, {kBigQuote});
        benchmark::DoNotOptimize(rs.Fields(0).Value());
    }
}

void BM_OpenQuoteIntoAFilledWindow(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        f.editor->EditQuote(kBigQuote - 7);
        state.PauseTiming();
        f.editor->mnuCloseAllQuoteEd_Click();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_SqlAggregateOf1000Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateTotalsOf1000Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenQuoteIntoAFilledWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    App().IsShuttingDown = true;
    delete fixture().editor;
    return 0;
}
