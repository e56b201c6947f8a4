// A quote of 200 lines through the report engine: to PDF, to plain text, to a spreadsheet, and
// the preview window shown with its pages drawn. The PDF against the same quote read with plain
// SQL and written straight with QTextDocument and QPdfWriter (baseline).
#include "core/Clock.h"
#include "core/Currency.h"
#include "core/ProgramFolder.h"
#include "database/Database.h"
#include "database/TavrinSchema.h"
#include "printing/PrintCrystalReport.h"
#include "printing/ReportEngine.h"
#include "report/ReportTemplates.h"
#include "shell/ConfigDatabase.h"
#include "ui/Prompter.h"

#include <QApplication>
#include <QFile>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Number of lines the fixture writes into quote 1.
constexpr int kLines = 200;
// Selects quote 1 and revisions 0, 1, 4 and 2, the same set the baseline's SQL takes with IN (0,
// 1, 2, 4). The fixture's views table uses only these four values, so every line passes.
const QString kFormula =
    QStringLiteral("{Quote.QuoteID}=1 AND ( {QuoteDetail.Revision} = 0 OR  {QuoteDetail.Revision} "
                   "= 1 OR  {QuoteDetail.Revision} = 4 OR  {QuoteDetail.Revision} = 2)");

// Answers every message with its first button and counts them: a shown preview asks nothing.
class SilentPrompter : public Prompter {
public:
    // The preview benchmark compares this count before and after each run; any message marks that
    // run as failed.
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
    int messages = 0;
};

// Set by main before any benchmark runs; the preview benchmark dereferences it.
SilentPrompter* silentPrompter = nullptr;

// Closes each preview window as soon as it has been shown and painted, counting them.
class PreviewCloser : public QObject {
public:
    // Installed on the application, this filter sees the Show event of every object, but only a
    // print preview dialog is counted. The reject is queued with a zero timer so the dialog
    // finishes showing and painting first. Returning false lets the show go ahead.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* preview = qobject_cast<QPrintPreviewDialog*>(watched)) {
                ++shown;
                QTimer::singleShot(0, preview, &QDialog::reject);
            }
        return false;
    }
    int shown = 0;
};

// A temporary folder made the program folder, holding the delivered report templates, a fresh
// quote database with one quote of kLines lines, and a config database with GST and organisation
// details.
struct Fixture {
    QTemporaryDir dir;
    QString quotePath, configPath;

    Fixture() {
        // The path must be set before prepare so that the delivered files land in the temporary
        // folder that run() later reads from.
        ProgramFolder::setPath(dir.path());
        QString error;
        if (!ProgramFolder::prepare(ReportTemplates::DeliveredFiles(), &error))
            qFatal("%s", qPrintable(error));
        quotePath = dir.filePath(QStringLiteral("TAVRIN2.MDB"));
        configPath = dir.filePath(QStringLiteral("CONFIG.MDB"));
        if (!CreateDeliveredTavrinDatabase(quotePath, &error))
            qFatal("%s", qPrintable(error));
        Database config = Database::Create(configPath);
        UpdateConfigTable(config);
        config.Execute(QStringLiteral("UPDATE Config SET GST = 10, Organisation = 'Smith Panels', "
                                      "ABN = '12 345 678 901'"));
        // The keys of 1 in the later inserts rely on each first row getting key 1 in the new
        // database. One transaction covers all the inserts and is committed after the last line.
        Database db = Database::Open(quotePath);
        Transaction t = db.BeginTransaction();
        db.Execute(QStringLiteral("INSERT INTO Client (ContactLastName) VALUES ('Citizen')"));
        db.Execute(QStringLiteral("INSERT INTO VehicleType (Make, Model) VALUES ('Toyota', "
                                  "'Corolla')"));
        db.Execute(QStringLiteral("INSERT INTO Vehicle (ClientID, VehicleTypeID, Plate) VALUES "
                                  "(1, 1, '1ABC234')"));
        db.Execute(QStringLiteral("INSERT INTO Quote (VehicleID, [Date], Status) VALUES (1, ?, 0)"),
                   {QDateTime(QDate(2026, 3, 2), QTime(10, 0))});
        const int views[] = {0, 0, 0, 0, 0, 0, 1, 4, 2};
        for (int i = 1; i <= kLines; ++i) {
            // Trace: i = 3 gives kind 3, a part with attrib 4 in section 4. I = 4 gives kind 4,
            // type 1 in section 5. I = 6 gives kind 6, type 2 with rate type 2 in section 7. I = 8
            // gives kind 0, a part with attrib 0 in section 1.
            const int kind = i % 8; // parts of each attribute, extras, three labour rate types
            const int type = kind < 4 ? 0 : kind == 4 ? 1 : 2;
            const int attrib = kind < 4 ? QList<int>{0, 2, 3, 4}[kind] : 0;
            const int rateType = type == 2 ? kind - 4 : -1;
            const int section = type == 0 ? kind + 1 : type == 1 ? 5 : rateType + 5;
            db.Execute(QStringLiteral("INSERT INTO QuoteDetail (QuoteDetailID, QuoteID, Revision, "
                                      "Type, Name, Units, AdjustedCharge, Markup, Attrib, "
                                      "RateTypeID, SectionPrintNumber, SectionPrintText) VALUES "
                                      "(?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {i, views[i % 9], type, QStringLiteral("Line %1 of the repair").arg(i),
                        1 + i % 3, QVariant::fromValue(Currency::fromCents(1000 + i * 37)),
                        type == 2 ? 0.0 : 0.25, attrib, rateType, section,
                        QStringLiteral("Section %1").arg(section)});
        }
        t.Commit();
    }

    // The parent window is static, so it lives for the whole program, while each call builds a new
    // ReportEngine. An empty file name becomes no file, as the window destination is given. The
    // result is PrintCrystalReport's own code.
    int run(int destination, std::optional<int> type, const QString& file) {
        static QWidget window;
        ReportEngine engine;
        return PrintCrystalReport(
            &window, engine, ProgramFolder::filePath("QUOINVFMT2.RPT"), destination, kFormula,
            StandardDataFiles(QStringLiteral("QUOINVFMT2.RPT"), quotePath, configPath), type,
            file.isEmpty() ? std::nullopt : std::optional(file));
    }
};

// Built on first use; every caller reaches it before its timed loop.
Fixture& fixture() {
    static Fixture f;
    return f;
}

// Each iteration overwrites the same file in the temporary folder. Any result other than 3 reports
// the benchmark as failed.
void toFile(benchmark::State& state, int type, const char* name) {
    Fixture& f = fixture();
    const QString path = f.dir.filePath(QString::fromLatin1(name));
    for (auto _ : state)
        if (f.run(ReportEngine::ToFile, type, path) != 3)
            state.SkipWithError("the run failed");
}

void BM_QuoteOf200LinesToPdf(benchmark::State& state) {
    toFile(state, 7, "q.pdf");
}
// Every row of one statement as HTML table rows, each value escaped.
void appendRows(sqlite3* db, const char* sql, QString& html) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        qFatal("%s", sqlite3_errmsg(db));
    while (sqlite3_step(statement) == SQLITE_ROW) {
        html += QStringLiteral("<tr>");
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            html +=
                QStringLiteral("<td>") +
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, c)))
                    .toHtmlEscaped() +
                QStringLiteral("</td>");
        html += QStringLiteral("</tr>");
    }
    sqlite3_finalize(statement);
}

// The quote's heading, its lines in their sections and the totals, read with plain SQL and
// written straight to a PDF.
void BM_QuoteOf200LinesToPdfBaseline(benchmark::State& state) {
    Fixture& f = fixture();
    const QString path = f.dir.filePath(QStringLiteral("plain.pdf"));
    sqlite3* db = nullptr;
    // Opened read-only, once and outside the loop, so the timed work is querying, layout and
    // writing.
    if (sqlite3_open_v2(QFile::encodeName(f.quotePath).constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK)
        qFatal("cannot open the quote database");
    for (auto _ : state) {
        // The heading repeats the organisation and ABN written into config by the fixture, instead
        // of reading them.
        QString html = QStringLiteral("<h1>Smith Panels</h1><p>ABN 12 345 678 901</p><table>");
        appendRows(db,
                   "SELECT Quote.QuoteID, Client.ContactLastName, VehicleType.Make, "
                   "VehicleType.Model, Vehicle.Plate, Quote.Date FROM Quote JOIN Vehicle ON "
                   "Vehicle.VehicleID = Quote.VehicleID JOIN Client ON Client.ClientID = "
                   "Vehicle.ClientID JOIN VehicleType ON VehicleType.VehicleTypeID = "
                   "Vehicle.VehicleTypeID WHERE Quote.QuoteID = 1",
                   html);
        html += QStringLiteral("</table><table>");
        // Each line's amount is AdjustedCharge times Units times (1 + Markup + Freight), divided
        // by 10000 and printed with two decimals. Lines are ordered by section and then by key, so
        // each section's lines sit together.
        appendRows(db,
                   "SELECT SectionPrintText, Name, Units, printf('%.2f', AdjustedCharge / "
                   "10000.0), printf('%.2f', AdjustedCharge * Units * (1 + Markup + Freight) / "
                   "10000.0) FROM QuoteDetail WHERE QuoteID = 1 AND Revision IN (0, 1, 2, 4) "
                   "ORDER BY SectionPrintNumber, QuoteDetailID",
                   html);
        // One subtotal row per section, in the same section order as the lines above.
        appendRows(db,
                   "SELECT SectionPrintText, printf('%.2f', SUM(AdjustedCharge * Units * (1 + "
                   "Markup + Freight)) / 10000.0) FROM QuoteDetail WHERE QuoteID = 1 AND Revision "
                   "IN (0, 1, 2, 4) GROUP BY SectionPrintNumber ORDER BY SectionPrintNumber",
                   html);
        html += QStringLiteral("</table>");
        // A new document and writer each iteration, so every run lays out the HTML again and
        // writes a whole new PDF.
        QTextDocument document;
        document.setHtml(html);
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        document.print(&writer);
    }
    sqlite3_close(db);
}

void BM_QuoteOf200LinesToText(benchmark::State& state) {
    toFile(state, 2, "q.txt");
}
void BM_QuoteOf200LinesToSpreadsheet(benchmark::State& state) {
    toFile(state, 19, "q.xlsx");
}

void BM_QuoteOf200LinesPreviewShown(benchmark::State& state) {
    Fixture& f = fixture();
    PreviewCloser closer;
    // Installed only for this benchmark and removed after it, so the file benchmarks never meet
    // the filter.
    qApp->installEventFilter(&closer);
    // Closing the preview finishes the report; it asks nothing on the way.
    for (auto _ : state) {
        const int shownBefore = closer.shown;
        const int messagesBefore = silentPrompter->messages;
        // A run counts only if it completed, exactly one preview was shown, and no message was
        // raised. The first run that fails any of these stops the benchmark with an error.
        if (f.run(ReportEngine::ToWindow, std::nullopt, QString()) != PrintOutcome::Completed ||
            closer.shown != shownBefore + 1 || silentPrompter->messages != messagesBefore) {
            state.SkipWithError("the preview was not shown and closed as a finished report");
            break;
        }
    }
    qApp->removeEventFilter(&closer);
}

} // namespace

// Registration order is run order, so each baseline runs just before its ours counterpart and the
// two are listed side by side.
BENCHMARK(BM_QuoteOf200LinesToPdfBaseline)
    ->Name("QuoteOf200LinesToPdf/baseline")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuoteOf200LinesToPdf)
    ->Name("QuoteOf200LinesToPdf/ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuoteOf200LinesToText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuoteOf200LinesToSpreadsheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuoteOf200LinesPreviewShown)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Unless a platform is chosen, windows use the offscreen platform, so the preview can be shown
    // and painted without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Set before any report runs, so numbers and dates are formatted the same way on every
    // machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));
    SilentPrompter prompter;
    silentPrompter = &prompter;
    // Uninstalled after the runs, while the prompter on main's stack still exists.
    Prompter::install(&prompter);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Prompter::install(nullptr);
    return 0;
}
