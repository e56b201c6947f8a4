// The user's steps on ten years of a busy workshop's data, each through the program's own code
// (ours) against the plain SQL that fetches exactly what the step shows (baseline): opening a
// quote into its window and its vehicle list, the quote finder's first screen and its last row,
// the browser's moves and finding on clients and vehicles, the browser's vehicle list opened
// and scrolled deep, the statistics for a year and the job board.
#include "ScaleDatabase.h"

#include "board/frmJobBoard.h"
#include "browser/BrowseListModel.h"
#include "browser/BrowseTabs.h"
#include "browser/BrowserSession.h"
#include "browser/RecordFinder.h"
#include "browser/RecordFormView.h"
#include "browser/frmBrowse.h"
#include "core/QuoteCodes.h"
#include "database/Connection.h"
#include "database/Database.h"
#include "database/QueryDef.h"
#include "database/TavrinUpgrade.h"
#include "database/ValueCodec.h"
#include "quote/JobBoardModel.h"
#include "quote/QuoteDocument.h"
#include "quoteeditor/QuoteEditorHost.h"
#include "quoteeditor/frmFindQuote.h"
#include "quoteeditor/frmQuote.h"
#include "quoteeditor/mdiQuoteEd.h"
#include "shell/ConfigDatabase.h"
#include "ui/ErrorReporter.h"
#include "ui/LookupListModel.h"
#include "ui/Prompter.h"
#include "ui/Session.h"
#include "utilities/StatsReport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// Any message during a run is counted and answered OK: the figures of such a run mean nothing.
class CountingPrompter : public Prompter {
public:
    // Read by main after all runs, which prints how many messages were raised.
    int messages = 0;
    MsgAnswer message(const MessageRequest&) override {
        ++messages;
        return MsgAnswer::OK;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString folderName(const QString&, const QString&) override { return {}; }
    bool openDocument(const QString&) override { return false; }
};

// Any error during a run is printed.
class PrintingReporter : public ErrorReporter {
public:
    // Errors are only printed: a run that meets one goes on and is not marked as failed.
    void nonCritical(const QString& module, const RuntimeError& err, const QString& handler,
                     const QString&) override {
        qWarning("%s %s: %s", qPrintable(module), qPrintable(handler),
                 qPrintable(err.description()));
    }
    void internal(const QString& module, const QString& procedure, const QString& details,
                  long) override {
        qWarning("%s %s: %s", qPrintable(module), qPrintable(procedure), qPrintable(details));
    }
    // Printed exactly as a non-critical error, with no further reaction.
    void critical(const QString& module, const RuntimeError& err, const QString& handler) override {
        nonCritical(module, err, handler, QString());
    }
    void startup(const QString& prompt, const QString&, bool, const RuntimeError&) override {
        qWarning("%s", qPrintable(prompt));
    }
};

// The second field of /proc/self/statm is the resident page count. For example, 25,600 pages of
// 4,096 bytes is 104,857,600 bytes, which is 100 MB. The function gives 0 when the file cannot be
// read or has fewer than two fields, as on systems without /proc.
double ResidentMegabytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / 1048576.0 : 0;
}

// One per program. It works on a private copy of the cached generated database in a temporary
// folder, upgraded as the program would upgrade it, with a fresh config database beside it. The
// editor and browser windows are built only when first asked for.
struct Workshop {
    QTemporaryDir folder;
    Session app;
    CountingPrompter prompter;
    PrintingReporter reporter;
    std::unique_ptr<mdiQuoteEd> editor;
    std::unique_ptr<frmBrowse> browser;

    Workshop() {
        // Installed before the database is opened, so anything raised during the upgrade is
        // already counted or printed.
        Prompter::install(&prompter);
        ErrorReporter::install(&reporter);
        const QString path = folder.filePath(QStringLiteral("TAVRIN2.MDB"));
        // The runs work on a copy, so anything they write never reaches the cached file, which
        // later runs copy again.
        if (!QFile::copy(ScaleDatabase::CachedPath(), path))
            qFatal("cannot copy the generated database");
        // Makes the copy readable and writable by its owner, whatever permissions the cached file
        // had.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        app.TavrinDB = std::make_shared<Database>(Database::Open(path));
        // As the program opens a database: whatever the schema has gained since the file was
        // kept (an index, a saved query) is added now.
        const TavrinUpgradeResult upgraded =
            UpgradeTavrinDatabase(*app.TavrinDB, ReadTavrinRevision(*app.TavrinDB), nullptr, {});
        if (!upgraded.ok())
            qFatal("%s", qPrintable(upgraded.error.description()));
        // The config database is created new in the temporary folder; the GST of 10 is written
        // after the config table is brought up to date.
        app.ConfigDB = std::make_shared<Database>(
            Database::Create(folder.filePath(QStringLiteral("CONFIG.MDB"))));
        UpdateConfigTable(*app.ConfigDB);
        app.ConfigDB->Execute(QStringLiteral("UPDATE Config SET GST = 10"));
    }

    // The raw SQLite handle of the same connection the program uses, so baselines read the same
    // file through the same connection and page cache.
    sqlite3* handle() const { return app.TavrinDB->connection()->handle(); }

    // The first call builds, loads and shows the editor; later calls reuse it. A benchmark that
    // calls this before its loop therefore keeps the editor's creation out of its timings.
    mdiQuoteEd& Editor() {
        if (!editor) {
            editor = std::make_unique<mdiQuoteEd>(app);
            editor->MDIForm_Load();
            editor->show();
        }
        return *editor;
    }

    // The browser shares the program's quote database, prompter and reporter, so its messages and
    // errors are counted and printed like the editor's.
    frmBrowse& Browser() {
        if (!browser) {
            BrowserSession s;
            s.QuoteDB = app.TavrinDB;
            s.prompter = &prompter;
            s.reporter = &reporter;
            browser = std::make_unique<frmBrowse>(s);
            browser->show();
        }
        return *browser;
    }

    // Written to config, where the quote finder reads it. The finder benchmarks set it before each
    // opening.
    void ShowRecordsReturned(bool show) {
        app.ConfigDB->Execute(QStringLiteral("UPDATE Config SET DisplayRecordsReturned = ?"),
                              {show});
    }
};

// Built on the first call. Baselines call this before their loop so the copy, upgrade and config
// setup are not timed.
Workshop& workshop() {
    static Workshop w;
    return w;
}

// Runs one statement in SQLite itself with its parameters, reading every column of every row;
// returns the number of rows.
int Fetch(const char* sql, std::initializer_list<QVariant> parameters = {}) {
    // Preparing happens on every call and is timed along with the stepping. A statement that fails
    // to prepare aborts the program and prints its SQL.
    sqlite3* handle = workshop().handle();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) != SQLITE_OK)
        qFatal("%s\n%s", sqlite3_errmsg(handle), sql);
    int index = 0;
    // Parameters are bound in order to ?1, ?2 and so on. Strings are bound as copied text, so the
    // temporary UTF-8 array may die at once. Doubles are bound as reals. Every other value, such
    // as integers, booleans and status codes, is bound as a 64-bit integer.
    for (const QVariant& p : parameters) {
        ++index;
        if (p.typeId() == QMetaType::QString) {
            const QByteArray text = p.toString().toUtf8();
            sqlite3_bind_text(statement, index, text.constData(), int(text.size()),
                              SQLITE_TRANSIENT);
        } else if (p.typeId() == QMetaType::Double) {
            sqlite3_bind_double(statement, index, p.toDouble());
        } else {
            sqlite3_bind_int64(statement, index, p.toLongLong());
        }
    }
    int rows = 0;
    // Every column of every row is read as text, so SQLite does the value conversion work a reader
    // of the data would.
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
    }
    sqlite3_finalize(statement);
    return rows;
}

// Recent quotes, as a workshop opens them, a different one each time.
qint32 QuoteToOpen(int i) {
    // Counts down through the newest 1,000 quotes. I = 0 gives kQuotes, i = 1 gives kQuotes - 37,
    // and i = 27 gives kQuotes - 999. Since 37 and 1000 share no factor, 1,000 calls pass every
    // one of those quotes once.
    return ScaleDatabase::kQuotes - (i * 37) % 1000;
}

// --- Opening a quote into its window ---

void OpenQuoteOurs(benchmark::State& state) {
    mdiQuoteEd& editor = workshop().Editor();
    // Lets the editor finish showing before the first timed opening.
    QApplication::processEvents();
    double growth = 0;
    int lines = 0;
    int i = 0;
    for (auto _ : state) {
        // The memory reading is taken inside the timed part. Growth is kept only for the first
        // opening, since later openings start with memory the first one already took.
        const double before = ResidentMegabytes();
        editor.EditQuote(QuoteToOpen(i++));
        state.PauseTiming();
        if (i == 1)
            growth = ResidentMegabytes() - before;
        if (frmQuote* quote = editor.ActiveQuote())
            lines = quote->ViewLineCount();
        // Every quote is closed, with the timer paused, so each opening starts from an editor with
        // no quote windows.
        editor.mnuCloseAllQuoteEd_Click();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["lines"] = lines;
    state.counters["first_window_MB"] = growth;
}

// The quote, the lines of its view, its vehicle with make and model, the owner and the lists the
// window offers first: employees, rate types and the first screen of vehicles.
void OpenQuoteBaseline(benchmark::State& state) {
    // Only for its setup: the fetches below go through Fetch, which reaches the workshop itself.
    workshop();
    int i = 0;
    for (auto _ : state) {
        const qint32 quote = QuoteToOpen(i++);
        Fetch("SELECT * FROM Quote WHERE QuoteID = ?1", {quote});
        Fetch("SELECT QuoteDetail.*, AdjustedCharge * Units * (1 + Markup + Freight) FROM "
              "QuoteDetail WHERE QuoteID = ?1 AND Revision = 0 ORDER BY QuoteDetailID",
              {quote});
        Fetch("SELECT Vehicle.*, VehicleType.*, Client.* FROM Quote JOIN Vehicle ON "
              "Vehicle.VehicleID = Quote.VehicleID LEFT JOIN VehicleType ON "
              "VehicleType.VehicleTypeID = Vehicle.VehicleTypeID LEFT JOIN Client ON "
              "Client.ClientID = Vehicle.ClientID WHERE Quote.QuoteID = ?1",
              {quote});
        Fetch("SELECT * FROM Employee ORDER BY LastName, FirstName");
        Fetch("SELECT * FROM RateType ORDER BY RateTypeID");
        Fetch("SELECT Vehicle.VehicleID, Vehicle.Plate, VehicleType.Make, VehicleType.Model FROM "
              "Vehicle LEFT JOIN VehicleType ON VehicleType.VehicleTypeID = "
              "Vehicle.VehicleTypeID ORDER BY Vehicle.Plate LIMIT 20");
    }
}

// The data a quote window shows, read through the program's own path with no window: the quote's
// record, the lines of its view (every field, as the grid reads them), its vehicle read by key
// through the shared vehicle list (as the vehicle box shows it before its list is opened) and its
// owner by key.
void OpenQuoteDataOurs(benchmark::State& state) {
    Workshop& w = workshop();
    Database& db = *w.app.TavrinDB;
    // The vehicle list is built and refreshed once, outside the loop, so the timed part only looks
    // values up in it.
    LookupListModel vehicles(w.app.TavrinDB, {QStringLiteral("AllVehicleDetails"),
                                              QStringLiteral("VehicleID"),
                                              {QStringLiteral("VehicleDetails")},
                                              QStringLiteral("Vehicle"),
                                              QStringLiteral("Plate")});
    vehicles.refresh();
    int i = 0;
    int lines = 0;
    for (auto _ : state) {
        // A new document each iteration. A quote that fails to load stops the benchmark, since its
        // figures would mean nothing.
        QuoteDocument document(db, w.app.ConfigDB.get());
        if (!document.LoadQuote(QuoteToOpen(i++))) {
            state.SkipWithError("no quote");
            break;
        }
        QueryDef query = db.QueryDefs(QStringLiteral("QuoteDetailsGivenQuoteIDAndRevision"));
        query.Parameters(QStringLiteral("parQuoteID")).SetValue(document.quoteId());
        // Revision 0 matches the Revision = 0 that the baseline's line query uses.
        query.Parameters(QStringLiteral("parRevision")).SetValue(0);
        Recordset detail = query.OpenRecordset(RecordsetType::Dynaset);
        lines = 0;
        // Counts the view's lines while reading every field of each, so the counter gives the last
        // quote's line count.
        for (; !detail.IsEOF(); detail.MoveNext(), ++lines)
            for (int f = 0; f < detail.FieldCount(); ++f)
                benchmark::DoNotOptimize(detail.Fields(f).Value());
        const QVector<QVariant> vehicle =
            vehicles.valuesOfKey(document.field(QStringLiteral("VehicleID")));
        for (const char* name : {"VehicleDetails", "Chassis", "Body", "Colour", "Insurer"})
            benchmark::DoNotOptimize(vehicles.valueIn(vehicle, QString::fromLatin1(name)));
        Recordset owner = db.OpenRecordset(
            QStringLiteral("SELECT * FROM AllClientDetails2 WHERE ClientID = ?"),
            RecordsetType::Snapshot, {vehicles.valueIn(vehicle, QStringLiteral("ClientID"))});
        // The owner may be missing, in which case no field is read.
        for (int f = 0; !owner.IsEOF() && f < owner.FieldCount(); ++f)
            benchmark::DoNotOptimize(owner.Fields(f).Value());
    }
    state.counters["lines"] = lines;
}

// The same with plain SQL: the record, the lines, and the vehicle with its type and owner.
void OpenQuoteDataBaseline(benchmark::State& state) {
    workshop();
    int i = 0;
    for (auto _ : state) {
        const qint32 quote = QuoteToOpen(i++);
        Fetch("SELECT * FROM Quote WHERE QuoteID = ?1", {quote});
        Fetch("SELECT QuoteDetail.*, AdjustedCharge * Units * (1 + Markup + Freight) FROM "
              "QuoteDetail WHERE QuoteID = ?1 AND Revision = 0 ORDER BY QuoteDetailID",
              {quote});
        Fetch("SELECT Vehicle.*, VehicleType.*, Client.* FROM Quote JOIN Vehicle ON "
              "Vehicle.VehicleID = Quote.VehicleID LEFT JOIN VehicleType ON "
              "VehicleType.VehicleTypeID = Vehicle.VehicleTypeID LEFT JOIN Client ON "
              "Client.ClientID = Vehicle.ClientID WHERE Quote.QuoteID = ?1",
              {quote});
    }
}

// Ten windows open at once: the resident memory of the whole program is printed.
void TenQuoteWindows(benchmark::State& state) {
    // Registered with one iteration, so the figures are those of one set of ten windows. Quotes
    // QuoteToOpen(100) to QuoteToOpen(109) are used, starting at kQuotes - 700, then kQuotes -
    // 737, and so on.
    mdiQuoteEd& editor = workshop().Editor();
    QApplication::processEvents();
    const double before = ResidentMegabytes();
    double after = before;
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i)
            editor.EditQuote(QuoteToOpen(100 + i));
        state.PauseTiming();
        after = ResidentMegabytes();
        editor.mnuCloseAllQuoteEd_Click();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["resident_MB"] = after;
    state.counters["growth_MB"] = after - before;
}

// The quote window's vehicle list opened on the quote's vehicle, far down the list.
void VehicleListOpenOurs(benchmark::State& state) {
    // The quote is opened once, outside the loop. Only showing the popup and processing its events
    // is timed; hiding it is paused.
    mdiQuoteEd& editor = workshop().Editor();
    editor.EditQuote(QuoteToOpen(0));
    auto* box = editor.ActiveQuote()->findChild<QComboBox*>(QStringLiteral("dbcVehicle"));
    for (auto _ : state) {
        box->showPopup();
        QApplication::processEvents();
        state.PauseTiming();
        box->hidePopup();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    // The row the list's view is on after the last showing, as a check that the list opened at the
    // quote's vehicle.
    state.counters["shown"] = box->view()->currentIndex().row();
    editor.mnuCloseAllQuoteEd_Click();
    QApplication::processEvents();
}

// The vehicle's place in the list and a screen of rows from it.
void VehicleListOpenBaseline(benchmark::State& state) {
    workshop();
    const qint32 quote = QuoteToOpen(0);
    for (auto _ : state) {
        // The count of plates sorting before the quote's vehicle gives its place in the list, and
        // the second query reads the screen starting at it.
        Fetch("SELECT Count(*) FROM Vehicle WHERE Plate < (SELECT Plate FROM Vehicle JOIN Quote ON "
              "Quote.VehicleID = Vehicle.VehicleID WHERE QuoteID = ?1)",
              {quote});
        Fetch("SELECT Vehicle.VehicleID, Vehicle.Plate, VehicleType.Make, VehicleType.Model FROM "
              "Vehicle LEFT JOIN VehicleType ON VehicleType.VehicleTypeID = Vehicle.VehicleTypeID "
              "WHERE Vehicle.Plate >= (SELECT Plate FROM Vehicle JOIN Quote ON Quote.VehicleID = "
              "Vehicle.VehicleID WHERE QuoteID = ?1) ORDER BY Vehicle.Plate LIMIT 20",
              {quote});
    }
}

// --- The quote finder over all quotes ---

// Walks the quotes in key order from the end needed ("+" keeps SQLite off the status index,
// which would sort every quote for one row).
const char* const kFinderRow =
    "SELECT Quote.QuoteID, Client.ContactFirstName, Client.ContactLastName, VehicleType.Make, "
    "VehicleType.Model, Vehicle.Plate, Quote.[Date], Quote.Status FROM Quote LEFT JOIN Vehicle "
    "ON Quote.VehicleID = Vehicle.VehicleID LEFT JOIN Client ON Vehicle.ClientID = "
    "Client.ClientID LEFT JOIN VehicleType ON Vehicle.VehicleTypeID = VehicleType.VehicleTypeID "
    "WHERE +Quote.Status BETWEEN ?1 AND ?2 ORDER BY Quote.QuoteID";

// The finder covers every status from Quoted to Paid and is given a date label and a field name to
// show.
std::unique_ptr<frmFindQuote> OpenFinder() {
    auto finder = std::make_unique<frmFindQuote>(workshop().app);
    finder->SetInterfaceData(JobStatus::Quoted, JobStatus::Paid,
                             QStringLiteral("Date and time of creation:"), QStringLiteral("Date"));
    return finder;
}

// The first quote and the "N records returned" box, closed as soon as it shows.
void FinderFirstScreenOurs(benchmark::State& state) {
    workshop().ShowRecordsReturned(true);
    QTimer closer;
    int boxes = 0;
    // A zero-interval timer fires whenever the event loop is idle, including inside a modal box's
    // own loop, so the records-returned box is closed as soon as it shows. The box count is
    // reported as an average per iteration.
    QObject::connect(&closer, &QTimer::timeout, [&boxes] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            box->close();
            ++boxes;
        }
    });
    closer.start(0);
    QString shown;
    for (auto _ : state) {
        std::unique_ptr<frmFindQuote> finder = OpenFinder();
        state.PauseTiming();
        shown = finder->txtQuoteID->text();
        finder.reset();
        // The flag is set again, with the timer paused, so each opening starts with it on whatever
        // the previous one left.
        workshop().ShowRecordsReturned(true);
        state.ResumeTiming();
    }
    closer.stop();
    // Turned off afterwards, so later benchmarks that open the finder do not meet the box.
    workshop().ShowRecordsReturned(false);
    state.counters["quote"] = shown.toDouble();
    state.counters["count_boxes"] = benchmark::Counter(boxes, benchmark::Counter::kAvgIterations);
}

void FinderFirstScreenBaseline(benchmark::State& state) {
    workshop();
    // The finder's statement cut to its first row.
    const QByteArray first = QByteArray(kFinderRow) + " LIMIT 1";
    for (auto _ : state) {
        Fetch("SELECT COUNT(*) FROM Quote WHERE Status BETWEEN ?1 AND ?2",
              {JobStatus::Quoted, JobStatus::Paid});
        Fetch(first.constData(), {JobStatus::Quoted, JobStatus::Paid});
    }
}

void FinderLastRowOurs(benchmark::State& state) {
    workshop().ShowRecordsReturned(false);
    QString shown;
    for (auto _ : state) {
        state.PauseTiming();
        // Building the finder is paused, so only the click on the button named cmdNavigate3 and
        // what follows from it are timed.
        std::unique_ptr<frmFindQuote> finder = OpenFinder();
        auto* last = finder->findChild<QPushButton*>(QStringLiteral("cmdNavigate3"));
        state.ResumeTiming();
        last->click();
        state.PauseTiming();
        shown = finder->txtQuoteID->text();
        finder.reset();
        state.ResumeTiming();
    }
    state.counters["quote"] = shown.toDouble();
}

// The last row, and the count that gives its position.
void FinderLastRowBaseline(benchmark::State& state) {
    workshop();
    // This text replacement must match kFinderRow's ORDER BY exactly. If it fails to match,
    // nothing is replaced and the statement returns every quote instead of the newest one.
    const QByteArray last =
        QByteArray(kFinderRow)
            .replace("ORDER BY Quote.QuoteID", "ORDER BY Quote.QuoteID DESC LIMIT 1");
    for (auto _ : state) {
        Fetch("SELECT COUNT(*) FROM Quote WHERE Status BETWEEN ?1 AND ?2",
              {JobStatus::Quoted, JobStatus::Paid});
        Fetch(last.constData(), {JobStatus::Quoted, JobStatus::Paid});
    }
}

// --- The browser on clients and vehicles ---

QToolButton* Arrow(int tab, const char* which) {
    // Switches the browser to the tab, then finds the button whose name joins "cmd", the tab's
    // table and which.
    frmBrowse& browser = workshop().Browser();
    browser.findChild<QTabWidget*>(QStringLiteral("sstBrowse"))->setCurrentIndex(tab);
    // The tab's list is read, so each move selects its row as the user sees it.
    QApplication::processEvents();
    return browser.findChild<QToolButton*>(QStringLiteral("cmd") + BrowseTabs::Table(tab) +
                                           QString::fromLatin1(which));
}

// Clicks `which`, each time from the record `from` shows.
void BrowserMove(benchmark::State& state, int tab, const char* which, const char* from) {
    // With a from button, that button is clicked with the timer paused, so each timed click starts
    // from the other end. With no from button, the timed clicks follow one another, each moving on
    // from the last.
    QToolButton* target = Arrow(tab, which);
    QToolButton* start = from ? Arrow(tab, from) : nullptr;
    for (auto _ : state) {
        if (start) {
            state.PauseTiming();
            start->click();
            state.ResumeTiming();
        }
        target->click();
    }
}

void ClientFirstOurs(benchmark::State& state) {
    BrowserMove(state, BrowseTabs::Client, "First", "Last");
}
void ClientLastOurs(benchmark::State& state) {
    BrowserMove(state, BrowseTabs::Client, "Last", "First");
}
void ClientNextOurs(benchmark::State& state) {
    // Starts at the first client, so the Next clicks walk forward from there.
    Arrow(BrowseTabs::Client, "First")->click();
    BrowserMove(state, BrowseTabs::Client, "Next", nullptr);
}
void VehicleFirstOurs(benchmark::State& state) {
    BrowserMove(state, BrowseTabs::Vehicle, "First", "Last");
}
void VehicleLastOurs(benchmark::State& state) {
    BrowserMove(state, BrowseTabs::Vehicle, "Last", "First");
}
void VehicleNextOurs(benchmark::State& state) {
    Arrow(BrowseTabs::Vehicle, "First")->click();
    BrowserMove(state, BrowseTabs::Vehicle, "Next", nullptr);
}

// Ending on ClientID makes the order total, so a row-value comparison with the current row finds
// exactly one next client.
const char* const kClientOrder = " ORDER BY ContactLastName, ContactFirstName, ClientID";
const char* const kClientOrderBack =
    " ORDER BY ContactLastName DESC, ContactFirstName DESC, ClientID DESC";
// A vehicle as its page shows it: the record, its make and model, and its owner's name.
const char* const kVehicleRow =
    "SELECT Vehicle.*, VehicleType.Make, VehicleType.Model, VehicleType.[Year], "
    "VehicleType.Body, Client.ContactLastName, Client.ContactFirstName FROM Vehicle LEFT JOIN "
    "VehicleType ON VehicleType.VehicleTypeID = Vehicle.VehicleTypeID LEFT JOIN Client ON "
    "Client.ClientID = Vehicle.ClientID";

// Runs the same statement with the same parameters on every iteration.
void FetchOnce(benchmark::State& state, const QByteArray& sql,
               std::initializer_list<QVariant> parameters = {}) {
    workshop();
    for (auto _ : state)
        Fetch(sql.constData(), parameters);
}

void ClientFirstBaseline(benchmark::State& state) {
    FetchOnce(state, QByteArray("SELECT * FROM Client") + kClientOrder + " LIMIT 1");
}
void ClientLastBaseline(benchmark::State& state) {
    FetchOnce(state, QByteArray("SELECT * FROM Client") + kClientOrderBack + " LIMIT 1");
}
void ClientNextBaseline(benchmark::State& state) {
    // A fixed current row: the next client is the first whose name and key sort after these
    // values.
    FetchOnce(state,
              QByteArray("SELECT * FROM Client WHERE (ContactLastName, ContactFirstName, "
                         "ClientID) > (?1, ?2, ?3)") +
                  kClientOrder + " LIMIT 1",
              {QStringLiteral("Lee"), QStringLiteral("Mia"), 5000});
}
void VehicleFirstBaseline(benchmark::State& state) {
    FetchOnce(state,
              QByteArray(kVehicleRow) + " ORDER BY Vehicle.Plate, Vehicle.VehicleID LIMIT 1");
}
void VehicleLastBaseline(benchmark::State& state) {
    FetchOnce(state, QByteArray(kVehicleRow) +
                         " ORDER BY Vehicle.Plate DESC, Vehicle.VehicleID DESC LIMIT 1");
}
void VehicleNextBaseline(benchmark::State& state) {
    FetchOnce(state,
              QByteArray(kVehicleRow) +
                  " WHERE (Vehicle.Plate, Vehicle.VehicleID) > (?1, ?2) ORDER BY Vehicle.Plate, "
                  "Vehicle.VehicleID LIMIT 1",
              {QStringLiteral("MMM500"), 100000});
}

// --- The browser's list of vehicles ---

// The vehicle list as the browser's tab shows it, its keys read once.
BrowseListModel& VehicleList() {
    // A static model, so the keys are read on the first call only; the comma expression runs
    // reload once during static initialisation. ListScrollOurs reuses those keys, while
    // ListOpenOurs reloads on every iteration.
    static BrowseListModel model(*workshop().app.TavrinDB, BrowseTabs::Vehicle);
    static const bool loaded = (model.reload(), true);
    Q_UNUSED(loaded);
    return model;
}

constexpr int kScreenRows = 30;

void ListOpenOurs(benchmark::State& state) {
    BrowseListModel& model = VehicleList();
    for (auto _ : state) {
        model.reload();
        for (int row = 0; row < kScreenRows; ++row)
            for (int column = 0; column < model.columnCount(); ++column)
                benchmark::DoNotOptimize(model.index(row, column).data());
    }
}

// The count and the first screen, as plain SQL.
void ListOpenBaseline(benchmark::State& state) {
    workshop();
    for (auto _ : state) {
        Fetch("SELECT COUNT(*) FROM Vehicle");
        Fetch("SELECT Vehicle.Plate, Client.ContactLastName, Client.ContactFirstName, "
              "VehicleType.Make, VehicleType.Model, Vehicle.Colour, Vehicle.Chassis FROM Vehicle "
              "LEFT JOIN Client ON Client.ClientID = Vehicle.ClientID LEFT JOIN VehicleType ON "
              "VehicleType.VehicleTypeID = Vehicle.VehicleTypeID ORDER BY Vehicle.Plate, "
              "Vehicle.VehicleID LIMIT 30");
    }
}

// A screen of rows deep in the list (rows 150,000 to 190,000), a new place each time.
int DeepRow(int i) {
    // With 1500 pages as the base, i = 0 gives 1500 * kPageRows + 35, and i = 1 gives 1507 pages
    // plus 35. Since 7 and 400 share no factor, 400 calls visit 400 different pages.
    return (1500 + (i * 7) % 400) * BrowseListModel::kPageRows + 35;
}

void ListScrollOurs(benchmark::State& state) {
    BrowseListModel& model = VehicleList();
    int i = 0;
    for (auto _ : state) {
        const int first = DeepRow(i++);
        for (int row = first; row < first + kScreenRows; ++row)
            for (int column = 0; column < model.columnCount(); ++column)
                benchmark::DoNotOptimize(model.index(row, column).data());
    }
}

// The same screen as plain SQL: the keys at that depth from the plate index, then their rows.
void ListScrollBaseline(benchmark::State& state) {
    workshop();
    int i = 0;
    // OFFSET makes SQLite step over that many index entries before it reaches the 30 keys it
    // joins.
    for (auto _ : state)
        Fetch("SELECT Vehicle.Plate, Client.ContactLastName, Client.ContactFirstName, "
              "VehicleType.Make, VehicleType.Model, Vehicle.Colour, Vehicle.Chassis FROM (SELECT "
              "VehicleID FROM Vehicle ORDER BY Plate, VehicleID LIMIT 30 OFFSET ?1) AS Screen "
              "JOIN Vehicle ON Vehicle.VehicleID = Screen.VehicleID LEFT JOIN Client ON "
              "Client.ClientID = Vehicle.ClientID LEFT JOIN VehicleType ON "
              "VehicleType.VehicleTypeID = Vehicle.VehicleTypeID ORDER BY Vehicle.Plate, "
              "Vehicle.VehicleID",
              {DeepRow(i++)});
}

// What Find Record does with the condition the query builder hands back: the matching keys of
// the search source, then the first one's record shown on the tab.
void FindOurs(benchmark::State& state, int tab, const QString& criterion) {
    Database& db = *workshop().app.TavrinDB;
    // Called only to switch the browser to the tab; the button it returns is not used.
    Arrow(tab, "First");
    QWidget* page =
        workshop().Browser().findChild<QTabWidget*>(QStringLiteral("sstBrowse"))->currentWidget();
    // The tab's page is either the record view itself or contains one.
    auto* view = qobject_cast<RecordFormView*>(page);
    if (!view)
        view = page->findChild<RecordFormView*>();
    RecordFinder finder(db);
    qsizetype matches = 0;
    for (auto _ : state) {
        // Both the key search and showing the first match's record are timed. An empty result, or
        // a page with no record view, stops the benchmark.
        const QList<QVariant> keys = finder.MatchingKeys(tab, criterion);
        matches = keys.size();
        if (keys.isEmpty() || !view) {
            state.SkipWithError("no match");
            break;
        }
        view->ShowKey(keys.first());
    }
    state.counters["matches"] = double(matches);
}

// A plate that exists, read once.
QString SomePlate() {
    // Read once, on the first call, and reused by both VehicleFind benchmarks, so they search for
    // the same plate.
    static const QString plate =
        workshop()
            .app.TavrinDB
            ->OpenRecordset(QStringLiteral("SELECT Plate FROM Vehicle WHERE VehicleID = 123457"))
            .Fields(0)
            .Value()
            .toString();
    return plate;
}

void ClientFindOurs(benchmark::State& state) {
    FindOurs(state, BrowseTabs::Client, QStringLiteral("Client.ContactLastName = 'Nguyen'"));
}
void VehicleFindOurs(benchmark::State& state) {
    FindOurs(state, BrowseTabs::Vehicle, QStringLiteral("Vehicle.Plate = '%1'").arg(SomePlate()));
}

// The number of matches the message gives, and the first match's record.
void ClientFindBaseline(benchmark::State& state) {
    workshop();
    const QByteArray first =
        QByteArray("SELECT * FROM Client WHERE ContactLastName = ?1") + kClientOrder + " LIMIT 1";
    for (auto _ : state) {
        Fetch("SELECT COUNT(*) FROM Client WHERE ContactLastName = ?1", {QStringLiteral("Nguyen")});
        Fetch(first.constData(), {QStringLiteral("Nguyen")});
    }
}
void VehicleFindBaseline(benchmark::State& state) {
    const QString plate = SomePlate();
    const QByteArray first = QByteArray(kVehicleRow) +
                             " WHERE Vehicle.Plate = ?1 ORDER BY Vehicle.Plate, Vehicle.VehicleID "
                             "LIMIT 1";
    for (auto _ : state) {
        Fetch("SELECT COUNT(*) FROM Vehicle WHERE Plate = ?1", {plate});
        Fetch(first.constData(), {plate});
    }
}

// --- The job board, every paid job shown ---

void BoardOurs(benchmark::State& state) {
    QuoteEditorHost editors{workshop().app};
    frmJobBoard board(workshop().app, editors);
    // A fixed size, so every grab renders the same area.
    board.resize(1366, 700);
    // The board reads the database before All Paid is ticked and it is shown. Reloading and
    // grabbing the whole board, painting included, are the timed work.
    board.DatabaseChanged();
    board.findChild<QCheckBox*>(QStringLiteral("chkAllPaid"))->setChecked(true);
    board.show();
    int cards = 0;
    for (auto _ : state) {
        board.Reload();
        benchmark::DoNotOptimize(board.grab());
    }
    // Counted after the runs, across the columns from Quoted to Paid.
    for (int status = JobStatus::Quoted; status <= JobStatus::Paid; ++status)
        cards += board.Column(status)->rowCount();
    state.counters["cards"] = cards;
}

// Every card's texts, and the lines and payments of the first ten cards of each column.
void BoardBaseline(benchmark::State& state) {
    workshop();
    for (auto _ : state) {
        Fetch("SELECT Quote.QuoteID, Quote.Status, Quote.Date, Quote.AuthDate, "
              "Quote.InvoiceDate, Quote.PaidDate, Client.ContactFirstName, "
              "Client.ContactLastName, Vehicle.Plate, VehicleType.Make, VehicleType.Model, "
              "Vehicle.Insurer, Quote.EmployeeID, Quote.Discount, Quote.Excess FROM Quote LEFT "
              "JOIN Vehicle ON Vehicle.VehicleID = Quote.VehicleID LEFT JOIN Client ON "
              "Client.ClientID = Vehicle.ClientID LEFT JOIN VehicleType ON "
              "VehicleType.VehicleTypeID = Vehicle.VehicleTypeID WHERE Quote.Status BETWEEN 0 "
              "AND 3 ORDER BY Quote.Status, Quote.QuoteID");
        // For each status, the lines and payments of its ten lowest-keyed quotes.
        for (int status = JobStatus::Quoted; status <= JobStatus::Paid; ++status) {
            Fetch("SELECT Type, Revision, AdjustedCharge, Units, Markup, Freight FROM QuoteDetail "
                  "WHERE QuoteID IN (SELECT QuoteID FROM Quote WHERE Status = ?1 ORDER BY "
                  "QuoteID LIMIT 10)",
                  {status});
            Fetch("SELECT QuoteID, Amount FROM Payment WHERE QuoteID IN (SELECT QuoteID FROM "
                  "Quote WHERE Status = ?1 ORDER BY QuoteID LIMIT 10)",
                  {status});
        }
    }
}

// --- Statistics for a year ---

const QDate kStatsStart(2024, 1, 1);
const QDate kStatsEnd(2024, 12, 31);

void StatsYearOurs(benchmark::State& state) {
    StatsReport report(*workshop().app.TavrinDB);
    StatsFigures figures;
    for (auto _ : state)
        benchmark::DoNotOptimize(figures = report.Calculate(kStatsStart, kStatsEnd));
    state.counters["quotes"] = double(figures.QuotesCompleted);
    state.counters["paid"] = double(figures.JobsPaid);
}

void StatsYearBaseline(benchmark::State& state) {
    workshop();
    // The year's ends are converted into the day numbers stored in the Date column. The end is
    // 23:59:59.999, so the whole last day is included. Both are bound as reals through Fetch.
    const double from = ValueCodec::toDays(QDateTime(kStatsStart, QTime(0, 0)));
    const double to = ValueCodec::toDays(QDateTime(kStatsEnd, QTime(23, 59, 59, 999)));
    for (auto _ : state) {
        Fetch("SELECT COUNT(*), SUM(Status = 1), SUM(Status = 2), SUM(Status = 3) FROM Quote "
              "WHERE Date BETWEEN ?1 AND ?2",
              {from, to});
        Fetch("SELECT QuoteDetail.Revision, SUM(QuoteDetail.AdjustedCharge * QuoteDetail.Units * "
              "(1.0 + QuoteDetail.Markup + QuoteDetail.Freight)) FROM QuoteDetail JOIN Quote ON "
              "Quote.QuoteID = QuoteDetail.QuoteID WHERE Quote.Status = 3 AND "
              "QuoteDetail.Revision IN (0, 1, 2) AND Quote.Date BETWEEN ?1 AND ?2 GROUP BY "
              "QuoteDetail.Revision",
              {from, to});
    }
}

} // namespace

// Each step's baseline is registered just before its ours, so the two run one after the other and
// are listed as name/baseline and name/ours.
#define STEP(name, ours, baseline)                                                                 \
    BENCHMARK(baseline)->Name(name "/baseline")->Unit(benchmark::kMillisecond);                    \
    BENCHMARK(ours)->Name(name "/ours")->Unit(benchmark::kMillisecond)

STEP("OpenQuote", OpenQuoteOurs, OpenQuoteBaseline);
STEP("OpenQuoteData", OpenQuoteDataOurs, OpenQuoteDataBaseline);
BENCHMARK(TenQuoteWindows)->Unit(benchmark::kMillisecond)->Iterations(1);
STEP("VehicleListOpen", VehicleListOpenOurs, VehicleListOpenBaseline);
STEP("FinderFirstScreen", FinderFirstScreenOurs, FinderFirstScreenBaseline);
STEP("FinderLastRow", FinderLastRowOurs, FinderLastRowBaseline);
STEP("ClientFirst", ClientFirstOurs, ClientFirstBaseline);
STEP("ClientLast", ClientLastOurs, ClientLastBaseline);
STEP("ClientNext", ClientNextOurs, ClientNextBaseline);
STEP("ClientFind", ClientFindOurs, ClientFindBaseline);
STEP("VehicleFirst", VehicleFirstOurs, VehicleFirstBaseline);
STEP("VehicleLast", VehicleLastOurs, VehicleLastBaseline);
STEP("VehicleNext", VehicleNextOurs, VehicleNextBaseline);
STEP("VehicleFind", VehicleFindOurs, VehicleFindBaseline);
STEP("ListOpen", ListOpenOurs, ListOpenBaseline);
STEP("ListScroll", ListScrollOurs, ListScrollBaseline);
STEP("StatsYear", StatsYearOurs, StatsYearBaseline);
STEP("Board", BoardOurs, BoardBaseline);

int main(int argc, char** argv) {
    // Unless a platform is chosen, windows use the offscreen platform, so they can be shown and
    // grabbed without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));
    benchmark::Initialize(&argc, argv);
    // An unknown flag stops the program before anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Reports any messages raised, since a run that raised one has figures that mean nothing.
    Workshop& w = workshop();
    if (w.prompter.messages > 0)
        std::printf("%d message(s) were shown during the runs\n", w.prompter.messages);
    w.app.IsShuttingDown = true;
    // The windows are destroyed here, while the QApplication local to main still exists. The
    // static Workshop outlives main's locals, and its windows would otherwise be destroyed after
    // the application is gone.
    w.browser.reset();
    w.editor.reset();
    return 0;
}
