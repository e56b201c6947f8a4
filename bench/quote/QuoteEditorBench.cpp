// A quote database of 100,000 quotes and 1,000,000 lines, one quote of 1,000 lines: its totals
// against one SQL aggregate over the same lines, its section numbering against one SQL UPDATE of
// the same rows, adding one line and showing the new totals, and opening it into a filled window.
#include "core/Clock.h"
#include "core/Currency.h"
#include "database/Connection.h"
#include "database/Database.h"
#include "database/TavrinSchema.h"
#include "quote/QuoteDocument.h"
#include "quoteeditor/frmQuote.h"
#include "quoteeditor/mdiQuoteEd.h"
#include "shell/ConfigDatabase.h"
#include "ui/Session.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kQuotes = 100000;
constexpr int kLines = 1000000;
constexpr qint32 kBigQuote = 50000; // holds 1,000 lines; the others share the rest

// Built once through fixture(). Its constructor fills the quote database and ends by creating,
// loading and showing the quote editor that the window benchmarks share.
struct Fixture {
    QTemporaryDir dir;
    Session app;
    mdiQuoteEd* editor = nullptr;

    Fixture() {
        const QString path = dir.filePath(QStringLiteral("TAVRIN2.MDB"));
        QString error;
        if (!CreateDeliveredTavrinDatabase(path, &error))
            qFatal("%s", qPrintable(error));
        app.TavrinDB = std::make_shared<Database>(Database::Open(path));
        app.ConfigDB = std::make_shared<Database>(
            Database::Create(dir.filePath(QStringLiteral("CONFIG.MDB"))));
        UpdateConfigTable(*app.ConfigDB);
        // Sets Config's GST to 10 for the totals.
        app.ConfigDB->Execute(QStringLiteral("UPDATE Config SET GST = 10"));
        Database& db = *app.TavrinDB;
        Transaction t = db.BeginTransaction();
        // One client and one vehicle type, which every vehicle below refers to as id 1.
        db.Execute(QStringLiteral("INSERT INTO Client (ContactLastName) VALUES ('Owner')"));
        db.Execute(
            QStringLiteral("INSERT INTO VehicleType (Make, Model) VALUES ('Make', 'Model')"));
        // arg(v, 5, 10, '0') pads to five digits, so v 7 gives plate P00007.
        for (int v = 0; v < 2000; ++v)
            db.Execute(QStringLiteral("INSERT INTO Vehicle (ClientID, VehicleTypeID, Plate) VALUES "
                                      "(1, 1, ?)"),
                       {QStringLiteral("P%1").arg(v, 5, 10, QLatin1Char('0'))});
        const QDateTime now = Clock::now();
        // Quote q gets vehicle q % 2000 + 1: quote 1999 gets vehicle 2000 and quote 2000 gets
        // vehicle 1.
        for (int q = 1; q <= kQuotes; ++q)
            db.Execute(
                QStringLiteral("INSERT INTO Quote (VehicleID, Status, [Date]) VALUES (?, 0, ?)"),
                {q % 2000 + 1, now});
        // id is shared by both loops, so ids run unbroken from 1 to kLines.
        int id = 1;
        // Ids 1–1000 belong to kBigQuote, with i 0–999 setting their values.
        for (int i = 0; i < 1000; ++i, ++id)
            insertLine(db, id, kBigQuote, i);
        // The remaining ids cycle through quotes 1..kQuotes, and any line for kBigQuote goes to
        // quote 1 instead. The id itself is passed as i. The 999,000 lines give 10 each to quotes
        // 1–99000 and 9 each to the rest.
        for (int q = 1; id <= kLines; ++id, q = q % kQuotes + 1)
            insertLine(db, id, q == kBigQuote ? 1 : q, id);
        t.Commit();
        // The editor is created after the commit, so it opens on the filled database.
        editor = new mdiQuoteEd(app);
        editor->MDIForm_Load();
        editor->show();
    }

    // Type cycles 0–2 and Units 1–4. Attrib is 2 on every seventh i and 0 otherwise. RateTypeID
    // runs 1–3, and cost is 1000 + i % 977 cents.
    static void insertLine(Database& db, int id, qint32 quote, int i) {
        db.Execute(
            QStringLiteral("INSERT INTO QuoteDetail (QuoteDetailID, QuoteID, Type, Revision, "
                           "Units, AdjustedCharge, Markup, Freight, Name, Attrib, RateTypeID) "
                           "VALUES (?, ?, ?, ?, ?, ?, 0.25, 0.05, 'Line', ?, ?)"),
            {id, quote, i % 3, (i % 5 == 4) ? 4 : i % 3, 1 + i % 4,
             QVariant::fromValue(Currency::fromCents(1000 + i % 977)), (i % 7 == 0) ? 2 : 0,
             1 + i % 3});
    }
};

// A function-local static, built by the first benchmark that calls it, before its timed loop.
Fixture& fixture() {
    static Fixture f;
    return f;
}

// Runs one statement in SQLite itself, stepping through every row.
void runInSqlite(const char* sql) {
    // Binds kBigQuote to ?1 in every statement, and steps until there are no more rows.
    sqlite3* handle = fixture().app.TavrinDB->connection()->handle();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) != SQLITE_OK)
        qFatal("%s", sqlite3_errmsg(handle));
    sqlite3_bind_int(statement, 1, kBigQuote);
    // An UPDATE steps once and yields no row, so the loop body runs only for the SELECT.
    while (sqlite3_step(statement) == SQLITE_ROW)
        benchmark::DoNotOptimize(sqlite3_column_int64(statement, 0));
    sqlite3_finalize(statement);
}

// Opens the 1000-line quote once and times only the recomputation. All windows are closed
// afterwards, so later benchmarks start from an empty editor.
void UpdateTotalsOurs(benchmark::State& state) {
    Fixture& f = fixture();
    f.editor->EditQuote(kBigQuote);
    frmQuote* quote = f.editor->ActiveQuote();
    for (auto _ : state)
        quote->UpdateTotals();
    state.counters["total"] = quote->Totals().grandTotal.toDouble();
    f.editor->mnuCloseAllQuoteEd_Click();
}

void UpdateTotalsBaseline(benchmark::State& state) {
    // Builds the fixture before the timed loop.
    fixture();
    for (auto _ : state)
        runInSqlite("SELECT Sum(AdjustedCharge * Units * (1 + Markup + Freight)) FROM QuoteDetail "
                    "WHERE QuoteID = ?1");
}

// Resets kBigQuote's lines to -1 and '' with the timing paused, so each iteration's numbering
// writes every line again.
void ClearSections() {
    fixture().app.TavrinDB->Execute(
        QStringLiteral("UPDATE QuoteDetail SET SectionPrintNumber = -1, "
                       "SectionPrintText = '' WHERE QuoteID = ?"),
        {kBigQuote});
}

void SectionNumberingOurs(benchmark::State& state) {
    fixture();
    // A document of its own on the fixture's databases. It needs no window.
    QuoteDocument document(*fixture().app.TavrinDB, fixture().app.ConfigDB.get());
    document.LoadQuote(kBigQuote);
    for (auto _ : state) {
        state.PauseTiming();
        ClearSections();
        state.ResumeTiming();
        document.AssignSectionPrintFields();
    }
}

// The same numbers and texts as the program gives them, in one statement.
void SectionNumberingBaseline(benchmark::State& state) {
    fixture();
    for (auto _ : state) {
        state.PauseTiming();
        ClearSections();
        state.ResumeTiming();
        // Type 0 is numbered by Attrib (0 gives 1, 'New Parts'; 2 gives 2). Type 1 gives 5,
        // 'Miscellaneous'. Any other type gives RateTypeID + 5, so RateTypeID 2 gives 7, with the
        // text taken from RateType's PrintName.
        runInSqlite(
            "UPDATE QuoteDetail SET SectionPrintNumber = CASE Type WHEN 0 THEN CASE Attrib WHEN 0 "
            "THEN 1 WHEN 2 THEN 2 WHEN 3 THEN 3 WHEN 4 THEN 4 END WHEN 1 THEN 5 ELSE RateTypeID + "
            "5 END, SectionPrintText = CASE Type WHEN 0 THEN CASE Attrib WHEN 0 THEN 'New Parts' "
            "WHEN 2 THEN 'Non-genuine Parts' WHEN 3 THEN 'Second hand Parts' WHEN 4 THEN "
            "'Exchange Parts' END WHEN 1 THEN 'Miscellaneous' ELSE (SELECT PrintName FROM "
            "RateType WHERE RateType.RateTypeID = QuoteDetail.RateTypeID) END WHERE QuoteID = ?1");
    }
}

// A part added through the quote window as its dialog's OK adds it; the window shows the line
// and the totals as the document signals the change.
void AddLineOurs(benchmark::State& state) {
    Fixture& f = fixture();
    f.editor->EditQuote(kBigQuote);
    frmQuote* quote = f.editor->ActiveQuote();
    for (auto _ : state) {
        // Adds one part through the window, which also triggers the document's change signal.
        quote->AddPart(-1, QStringLiteral("Bumper bar"), 1, Currency::fromCents(25000), 0.25f,
                       0.05f, 0, 0, true);
        state.PauseTiming();
        // The fixture's ids end at kLines, so this deletes only the added line. RefreshDataSources
        // then reloads the window, and every iteration starts from the same 1000 lines.
        fixture().app.TavrinDB->Execute(
            QStringLiteral("DELETE FROM QuoteDetail WHERE QuoteDetailID > ?"), {kLines});
        quote->RefreshDataSources();
        state.ResumeTiming();
    }
    // The count of lines the window shows after the last refresh.
    state.counters["lines"] = quote->ViewLineCount();
    f.editor->mnuCloseAllQuoteEd_Click();
}

void OpenQuoteIntoAFilledWindow(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        // Quote 49993 holds 10 ordinary lines, given the fixture's spread of lines over quotes.
        f.editor->EditQuote(kBigQuote - 7);
        state.PauseTiming();
        f.editor->mnuCloseAllQuoteEd_Click();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(UpdateTotalsBaseline)->Name("UpdateTotals/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(UpdateTotalsOurs)->Name("UpdateTotals/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(SectionNumberingBaseline)
    ->Name("SectionNumbering/baseline")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SectionNumberingOurs)->Name("SectionNumbering/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(AddLineOurs)->Name("AddLine/ours")->Unit(benchmark::kMillisecond);
// Fixed at 20 iterations.
BENCHMARK(OpenQuoteIntoAFilledWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

// Uses the offscreen platform unless another is set, so the windows need no display.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A fixed locale, so number and currency text does not depend on the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Builds the fixture here if no selected benchmark has built it yet.
    Fixture& f = fixture();
    // Set before the editor is deleted, as OpenQuoteBench does around its own delete.
    f.app.IsShuttingDown = true;
    delete f.editor;
    return 0;
}
