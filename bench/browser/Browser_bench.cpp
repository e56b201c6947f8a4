// The database browser over 100,000 clients and 200,000 vehicles: opening it, changing tab,
// moving to the next and the last record, finding a client by name, and Select All against one
// plain SQL UPDATE of the same rows.
#include "browser/BrowseTabs.h"
#include "browser/BrowserSession.h"
#include "browser/RecordFinder.h"
#include "browser/RecordSelection.h"
#include "browser/frmBrowse.h"
#include "database/Database.h"
#include "database/TavrinSchema.h"
#include "database/Transaction.h"
#include "ui/ErrorReporter.h"
#include "ui/Prompter.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Each client gets two vehicles: vehicle i belongs to client 1 + i % 100,000.
constexpr int kClients = 100000;
constexpr int kVehicles = 200000;
// Last names cycle through these ten with the row number appended, so every name is unique;
// "O'Brien" carries a quote that SQL literals must double.
const char* const kNames[] = {"Smith",  "Jones",   "Brown",  "Taylor", "Wilson",
                              "Nguyen", "O'Brien", "Walker", "White",  "Martin"};

// Any message during a run is a fault of the benchmark: it answers OK and counts it.
class CountingPrompter : public Prompter {
public:
    int messages = 0;
    // Counts every message and answers OK, so no dialog blocks a run; main reports the count after
    // all benchmarks.
    MsgAnswer message(const MessageRequest&) override {
        ++messages;
        return MsgAnswer::OK;
    }
    // Input and file prompts answer as if cancelled: no value, empty names, no document opened.
    std::optional<QString> input(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString folderName(const QString&, const QString&) override { return {}; }
    bool openDocument(const QString&) override { return false; }
};

// Any error during a run is printed: the figures of a failing run mean nothing.
class PrintingReporter : public ErrorReporter {
public:
    // Prints module, handler and the error's description as a warning; critical errors go through
    // the same path.
    void nonCritical(const QString& module, const RuntimeError& err, const QString& handler,
                     const QString&) override {
        qWarning("%s %s: %s", qPrintable(module), qPrintable(handler),
                 qPrintable(err.description()));
    }
    void internal(const QString& module, const QString& procedure, const QString& details,
                  long) override {
        qWarning("%s %s: %s", qPrintable(module), qPrintable(procedure), qPrintable(details));
    }
    void critical(const QString& module, const RuntimeError& err, const QString& handler) override {
        nonCritical(module, err, handler, QString());
    }
    void startup(const QString& prompt, const QString&, bool, const RuntimeError&) override {
        qWarning("%s", qPrintable(prompt));
    }
};

// Built once on first call: the delivered schema filled with 500 vehicle types, 100,000 clients
// and 200,000 vehicles, all unticked.
struct MasterData {
    QTemporaryDir folder;
    std::shared_ptr<Database> db;
    CountingPrompter prompter;
    PrintingReporter reporter;

    MasterData() {
        // The prompter and reporter are installed before the database is built, so anything raised
        // during setup is counted or printed too.
        Prompter::install(&prompter);
        ErrorReporter::install(&reporter);
        const QString path = folder.filePath(QStringLiteral("TAVRIN2.MDB"));
        QString error;
        if (!CreateDeliveredTavrinDatabase(path, &error))
            qFatal("%s", qPrintable(error));
        db = std::make_shared<Database>(Database::Open(path));
        // All 300,500 inserts share one transaction, committed at the end.
        Transaction t = db->BeginTransaction();
        for (int v = 0; v < 500; ++v)
            db->Execute(QStringLiteral("INSERT INTO VehicleType (Make, Model, [Year], Body) "
                                       "VALUES (?, ?, ?, 'Sedan')"),
                        {QStringLiteral("Make %1").arg(v % 20), QStringLiteral("Model %1").arg(v),
                         QString::number(1990 + v % 30)});
        for (int i = 0; i < kClients; ++i)
            db->Execute(QStringLiteral("INSERT INTO Client (ContactLastName, ContactFirstName, "
                                       "City, PostalCode, Selected) VALUES (?, ?, 'Perth', "
                                       "'6000', False)"),
                        {QStringLiteral("%1 %2").arg(QString::fromLatin1(kNames[i % 10])).arg(i),
                         QStringLiteral("First%1").arg(i)});
        for (int i = 0; i < kVehicles; ++i)
            db->Execute(
                QStringLiteral("INSERT INTO Vehicle (ClientID, VehicleTypeID, Plate, "
                               "Selected) VALUES (?, ?, ?, False)"),
                {1 + i % kClients, 1 + i % 500, QStringLiteral("P%1").arg(i, 6, 10, QChar('0'))});
        t.Commit();
    }

    // Each browser gets the same database, prompter and reporter; these live in the static
    // MasterData until the program exits.
    BrowserSession session() {
        BrowserSession s;
        s.QuoteDB = db;
        s.prompter = &prompter;
        s.reporter = &reporter;
        return s;
    }
};

MasterData& data() {
    static MasterData d;
    return d;
}

void BrowserOpen(benchmark::State& state) {
    for (auto _ : state) {
        // Only construction is timed; closing and deleting happen with the clock paused.
        auto* browser = new frmBrowse(data().session());
        benchmark::DoNotOptimize(browser->IsLoaded());
        state.PauseTiming();
        browser->close();
        delete browser;
        state.ResumeTiming();
    }
}
BENCHMARK(BrowserOpen)->Unit(benchmark::kMillisecond);

void BrowserSwitchTab(benchmark::State& state) {
    auto* browser = new frmBrowse(data().session());
    auto* tabs = browser->findChild<QTabWidget*>(QStringLiteral("sstBrowse"));
    int tab = 0;
    for (auto _ : state) {
        // Flips between the client and vehicle tabs, so consecutive iterations always land on
        // different tabs.
        tab = tab == BrowseTabs::Client ? BrowseTabs::Vehicle : BrowseTabs::Client;
        tabs->setCurrentIndex(tab);
    }
    browser->close();
    delete browser;
}
BENCHMARK(BrowserSwitchTab)->Unit(benchmark::kMillisecond);

void BrowserNextRecord(benchmark::State& state) {
    auto* browser = new frmBrowse(data().session());
    auto* next = browser->findChild<QToolButton*>(QStringLiteral("cmdClientNext"));
    // Each click moves one client on from where the last iteration left it; the browser is created
    // once, outside the timed loop.
    for (auto _ : state)
        next->click();
    browser->close();
    delete browser;
}
BENCHMARK(BrowserNextRecord)->Unit(benchmark::kMillisecond);

// The last client by name, from the first one each time.
void LastClientOurs(benchmark::State& state) {
    auto* browser = new frmBrowse(data().session());
    auto* first = browser->findChild<QToolButton*>(QStringLiteral("cmdClientFirst"));
    auto* last = browser->findChild<QToolButton*>(QStringLiteral("cmdClientLast"));
    for (auto _ : state) {
        // Going back to the first client with the clock paused makes each timed click cross the
        // whole list.
        state.PauseTiming();
        first->click();
        state.ResumeTiming();
        last->click();
    }
    browser->close();
    delete browser;
}
BENCHMARK(LastClientOurs)->Name("LastClient/ours")->Unit(benchmark::kMillisecond);

void LastClientBaseline(benchmark::State& state) {
    Database& db = *data().db;
    for (auto _ : state) {
        // The same answer in one query: the top row in descending name order, read forward-only;
        // in plain character order that is "Wilson 99994".
        Recordset rs = db.OpenRecordset(
            QStringLiteral("SELECT TOP 1 * FROM Client ORDER BY ContactLastName DESC, "
                           "ContactFirstName DESC, ClientID DESC"),
            RecordsetType::ForwardOnly);
        benchmark::DoNotOptimize(rs.Fields(0).Value());
    }
}
BENCHMARK(LastClientBaseline)->Name("LastClient/baseline")->Unit(benchmark::kMillisecond);

// Entering the vehicle owner list, which reads the client list again.
void BrowserOwnerList(benchmark::State& state) {
    auto* browser = new frmBrowse(data().session());
    // The vehicle tab is opened once, untimed, so only the focus handling is measured.
    browser->findChild<QTabWidget*>(QStringLiteral("sstBrowse"))
        ->setCurrentIndex(BrowseTabs::Vehicle);
    auto* owner = browser->findChild<QComboBox*>(QStringLiteral("dbcVehicleOwner"));
    for (auto _ : state) {
        // A synthetic focus-in, delivered synchronously, as tabbing into the combo box would send.
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(owner, &in);
        benchmark::DoNotOptimize(owner->count());
    }
    browser->close();
    delete browser;
}
BENCHMARK(BrowserOwnerList)->Unit(benchmark::kMillisecond);

// What Find Record does with the condition the query builder hands back: the matching keys of
// the search source, then the tab's records moved to the first one.
void BrowserFindByName(benchmark::State& state) {
    Database& db = *data().db;
    Recordset clients = db.OpenRecordset(BrowseTabs::Source(BrowseTabs::Client));
    RecordFinder finder(db);
    int i = 0;
    for (auto _ : state) {
        // Because 997 shares no factor with 100,000, n visits every client before repeating: i = 1
        // gives n = 997, "Walker 997". The product is taken in 64 bits so large iteration counts
        // do not overflow.
        const int n = int(qint64(i) * 997 % kClients);
        const QString name =
            QStringLiteral("%1 %2").arg(QString::fromLatin1(kNames[n % 10])).arg(n);
        ++i;
        const QList<QVariant> keys = finder.MatchingKeys(
            BrowseTabs::Client,
            QStringLiteral("Client.ContactLastName = '%1'").arg(QString(name).replace('\'', "''")));
        // Every generated name exists, so an empty result stops the run with an error rather than
        // timing searches that find nothing.
        if (keys.isEmpty()) {
            state.SkipWithError("no match");
            break;
        }
        // The clients recordset is opened once, outside the loop; each search moves it to the
        // first matching key.
        clients.FindFirst(QStringLiteral("ClientID = ?"), {keys.first()});
        benchmark::DoNotOptimize(clients.NoMatch());
    }
}
BENCHMARK(BrowserFindByName)->Unit(benchmark::kMillisecond);

// Unticks every client; it runs with the clock paused, so each timed Select All starts from all
// 100,000 unticked.
void ClearTicks(Database& db) {
    db.Execute(QStringLiteral("UPDATE Client SET Selected = False"));
}

void SelectAllOurs(benchmark::State& state) {
    Database& db = *data().db;
    RecordSelection selection(db);
    for (auto _ : state) {
        state.PauseTiming();
        ClearTicks(db);
        state.ResumeTiming();
        benchmark::DoNotOptimize(selection.SelectAll(BrowseTabs::Client, true));
    }
}
BENCHMARK(SelectAllOurs)->Name("SelectAll/ours")->Unit(benchmark::kMillisecond);

void SelectAllBaseline(benchmark::State& state) {
    Database& db = *data().db;
    for (auto _ : state) {
        state.PauseTiming();
        ClearTicks(db);
        state.ResumeTiming();
        // The baseline: one statement ticking the same 100,000 rows.
        benchmark::DoNotOptimize(db.Execute(QStringLiteral("UPDATE Client SET Selected = True")));
    }
}
BENCHMARK(SelectAllBaseline)->Name("SelectAll/baseline")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Always offscreen, so the benchmark never needs a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The fixture is built before argument parsing and before any benchmark, so no build time
    // lands in a benchmark.
    data();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A nonzero count means some dialog would have interrupted a run, so those figures need
    // checking.
    if (data().prompter.messages > 0)
        qWarning("%d message(s) were shown during the runs", data().prompter.messages);
    return 0;
}
