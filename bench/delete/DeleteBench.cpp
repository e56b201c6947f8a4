// Purging 10,000 quotes with 100,000 lines, one transaction per quote, against the same deletes
// written as plain SQL; and the editor's Delete of 500 selected lines of one quote.
#include "core/Currency.h"
#include "database/Database.h"
#include "database/TavrinSchema.h"
#include "quote/QuoteDeletion.h"
#include "quoteeditor/SelectedLineCommands.h"
#include "quoteeditor/frmQuote.h"
#include "quoteeditor/mdiQuoteEd.h"
#include "shell/ConfigDatabase.h"
#include "ui/Session.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// The purge covers kQuotes × kLinesPerQuote = 100,000 lines; the editor benchmark deletes
// kSelectedLines lines of one quote.
constexpr int kQuotes = 10000;
constexpr int kLinesPerQuote = 10;
constexpr int kSelectedLines = 500;

// Builds a populated template once, then hands out fresh copies, so each purge iteration starts
// from the same 10,000 quotes.
struct PurgeFixture {
    QTemporaryDir dir;
    QString templatePath = dir.filePath(QStringLiteral("FULL.MDB"));
    QString path = dir.filePath(QStringLiteral("TAVRIN2.MDB"));

    PurgeFixture() {
        QString error;
        if (!CreateDeliveredTavrinDatabase(templatePath, &error))
            qFatal("%s", qPrintable(error));
        Database db = Database::Open(templatePath);
        // All 110,000 inserts share one transaction, so building the template commits only once.
        Transaction t = db.BeginTransaction();
        // line keeps counting across quotes, so QuoteDetailIDs run from 1 to 100,000 with no
        // repeats: quote 2 gets 11 to 20.
        int line = 1;
        for (int q = 1; q <= kQuotes; ++q) {
            db.Execute(QStringLiteral("INSERT INTO Quote (QuoteID, Status) VALUES (?, 0)"), {q});
            for (int i = 0; i < kLinesPerQuote; ++i, ++line)
                db.Execute(QStringLiteral("INSERT INTO QuoteDetail (QuoteDetailID, QuoteID, Type, "
                                          "Revision, Units, AdjustedCharge, Name) VALUES (?, ?, "
                                          "0, 0, 1, 10, 'Line')"),
                           {line, q});
        }
        t.Commit();
        // Closed before any copy is taken from templatePath.
        db.Close();
    }
    // A fresh copy of the full database at `path`.
    void reset() {
        // The previous copy's write-ahead log and shared-memory files go too. QFile::copy does not
        // overwrite an existing file, and a leftover log beside the new copy would be read with
        // it.
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
        if (!QFile::copy(templatePath, path))
            qFatal("copy failed");
    }
};

// One fixture per process, built on first use and shared by both purge benchmarks, so they delete
// from identical data.
PurgeFixture& purgeFixture() {
    static PurgeFixture f;
    return f;
}

void BM_PurgeQuotesOurs(benchmark::State& state) {
    PurgeFixture& f = purgeFixture();
    for (auto _ : state) {
        // Copying and opening are kept out of the timing; only PurgeQuotes and the closing of db
        // at the end of the loop body are measured.
        state.PauseTiming();
        f.reset();
        Database db = Database::Open(f.path);
        state.ResumeTiming();
        // Every quote from 1 to kQuotes exists in the copy, so a full purge must report exactly
        // kQuotes deleted.
        const QuoteDeletion::PurgeResult r = QuoteDeletion(db).PurgeQuotes(1, kQuotes);
        if (r.deleted != kQuotes)
            state.SkipWithError("not every quote was deleted");
    }
}

void exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("%s", sqlite3_errmsg(db));
}

// The same deletes as plain SQL: per quote, its lines and its record in one transaction, on a
// connection set up as the program's (write-ahead log, full sync).
void BM_PurgeQuotesBaseline(benchmark::State& state) {
    PurgeFixture& f = purgeFixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.reset();
        sqlite3* db = nullptr;
        sqlite3_open_v2(f.path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        exec(db, "PRAGMA journal_mode=WAL");
        exec(db, "PRAGMA synchronous=FULL");
        sqlite3_stmt* lines = nullptr;
        sqlite3_stmt* quote = nullptr;
        sqlite3_prepare_v2(db, "DELETE FROM QuoteDetail WHERE QuoteID = ?", -1, &lines, nullptr);
        sqlite3_prepare_v2(db, "DELETE FROM Quote WHERE QuoteID = ?", -1, &quote, nullptr);
        state.ResumeTiming();
        // 10,000 BEGIN/COMMIT pairs, each committing under synchronous=FULL; inside each
        // transaction the lines are deleted before their quote.
        for (int q = 1; q <= kQuotes; ++q) {
            exec(db, "BEGIN");
            for (sqlite3_stmt* s : {lines, quote}) {
                sqlite3_bind_int(s, 1, q);
                if (sqlite3_step(s) != SQLITE_DONE)
                    qFatal("%s", sqlite3_errmsg(db));
                // The reset lets the statement be bound and stepped again for the next quote; the
                // new binding replaces the old one.
                sqlite3_reset(s);
            }
            exec(db, "COMMIT");
        }
        // Finalizing and closing are paused as well, so the measurement ends at the last COMMIT.
        state.PauseTiming();
        sqlite3_finalize(lines);
        sqlite3_finalize(quote);
        sqlite3_close(db);
        state.ResumeTiming();
    }
}

// The editor with one quote whose estimate view holds the lines to delete.
struct EditorFixture {
    QTemporaryDir dir;
    Session app;
    mdiQuoteEd* editor = nullptr;
    qint32 quoteId = 0;

    EditorFixture() {
        const QString path = dir.filePath(QStringLiteral("TAVRIN2.MDB"));
        QString error;
        if (!CreateDeliveredTavrinDatabase(path, &error))
            qFatal("%s", qPrintable(error));
        app.TavrinDB = std::make_shared<Database>(Database::Open(path));
        app.ConfigDB = std::make_shared<Database>(
            Database::Create(dir.filePath(QStringLiteral("CONFIG.MDB"))));
        UpdateConfigTable(*app.ConfigDB);
        app.ConfigDB->Execute(QStringLiteral("UPDATE Config SET GST = 10"));
        app.TavrinDB->Execute(QStringLiteral("INSERT INTO Quote (QuoteID, Status) VALUES (1, 0)"));
        quoteId = 1;
        // The editor is loaded, given the selected-line commands and shown once, before any
        // benchmark runs; BM_DeleteSelectedLinesOurs then looks up mnuDeleteItem on it.
        editor = new mdiQuoteEd(app);
        editor->MDIForm_Load();
        AttachSelectedLineCommands(*editor);
        editor->show();
    }
    // Re-inserts the lines each iteration with QuoteDetailIDs 1 to 500, so it relies on the
    // previous delete having removed them all. Charges run from 1000 cents for the first line to
    // 1499 cents for the last.
    void addLines() {
        Database& db = *app.TavrinDB;
        Transaction t = db.BeginTransaction();
        for (int i = 0; i < kSelectedLines; ++i)
            db.Execute(QStringLiteral("INSERT INTO QuoteDetail (QuoteDetailID, QuoteID, Type, "
                                      "Revision, Units, AdjustedCharge, Name) VALUES (?, ?, 0, 0, "
                                      "1, ?, 'Line')"),
                       {i + 1, quoteId, QVariant::fromValue(Currency::fromCents(1000 + i))});
        t.Commit();
    }
};

void BM_DeleteSelectedLinesOurs(benchmark::State& state) {
    // Static: the database, configuration and editor are built once and reused by every iteration.
    static EditorFixture f;
    for (auto _ : state) {
        // Untimed setup: open the quote, select every row in its grid and refresh the menus, so
        // the Delete item reflects the 500 selected rows.
        state.PauseTiming();
        f.addLines();
        f.editor->EditQuote(f.quoteId);
        frmQuote* quote = f.editor->ActiveQuote();
        quote->FocusGrid();
        quote->SelectAllRows();
        f.editor->RefreshMenus();
        if (quote->SelectedRowCount() != kSelectedLines)
            state.SkipWithError("the lines are not all selected");
        state.ResumeTiming();
        // The only timed step is the menu action, triggered the way the editor's menu would
        // trigger it.
        f.editor->MenuItem(QStringLiteral("mnuDeleteItem"))->trigger();
        state.PauseTiming();
        if (quote->ViewLineCount() != 0)
            state.SkipWithError("lines left after the delete");
        // Closing every quote and processing events between iterations means the next EditQuote
        // opens the quote afresh.
        f.editor->mnuCloseAllQuoteEd_Click();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

} // namespace

// Iteration counts are fixed, since each purge iteration deletes 100,000 lines across 10,000
// commits.
BENCHMARK(BM_PurgeQuotesOurs)
    ->Name("PurgeQuotes/ours")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_PurgeQuotesBaseline)
    ->Name("PurgeQuotes/baseline")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_DeleteSelectedLinesOurs)
    ->Name("DeleteSelectedLines/ours")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

int main(int argc, char** argv) {
    // Widgets need a platform; offscreen lets them run with no display, unless the caller has
    // already chosen one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A fixed locale keeps number and currency formatting the same on every machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
