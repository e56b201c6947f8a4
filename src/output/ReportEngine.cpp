/*
 * Runs one report from start to end. It loads the template and selection formula, checks that the
 * template's tables are bound to database files, and gathers the data through the quote or
 * record-list source. It then sends that data to a preview, the print dialog or a file. Slot i
 * holds the file of the template's i-th table, and every table but Config must share one database.
 * databaseFor opens that database once and keeps it for later runs. Every failure goes through
 * fail(), which sets the status and reason and shows a message box, so each check can simply
 * return its result.
 */
#include "output/ReportEngine.h"

#include "core/Prompter.h"
#include "core/RuntimeError.h"
#include "output/QuoteReportSource.h"
#include "output/RecordListSource.h"
#include "output/ReportConfig.h"
#include "output/ReportDocument.h"
#include "output/ReportTemplate.h"
#include "output/SelectionFormula.h"
#include "output/SpreadsheetWriter.h"

#include <QDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>

namespace {
const QString kConfigTable = QStringLiteral("Config");

// Canonical paths resolve links and dot segments but are empty for missing files; in that case the
// absolute paths are compared as written.
bool samePath(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

// The padded columns of a text template leave blanks at the ends of lines.
QString withoutTrailingBlanks(const QString& text) {
    // Only spaces are stripped, line by line: the lines "ab  " and "cd " become "ab" and "cd";
    // tabs and the line breaks stay.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        qsizetype end = line.size();
        while (end > 0 && line[end - 1] == QLatin1Char(' '))
            --end;
        line.truncate(end);
    }
    return lines.join(QLatin1Char('\n'));
}

bool writeText(const QString& path, const QString& text, QString* error) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file as it was.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(text.toUtf8());
        if (file.commit())
            return true;
    }
    *error = QStringLiteral("The file '%1' could not be written: %2").arg(path, file.errorString());
    return false;
}
} // namespace

void ReportEngine::SetDataFile(int slot, const QString& path) {
    // Slots outside 0 to kSlots - 1 are ignored; DataFile returns an empty path for them.
    if (slot >= 0 && slot < kSlots)
        m_dataFiles[size_t(slot)] = path;
}

QString ReportEngine::DataFile(int slot) const {
    return slot >= 0 && slot < kSlots ? m_dataFiles[size_t(slot)] : QString();
}

void ReportEngine::AddOpenDatabase(const Database& db) {
    m_open.append(db);
}

void ReportEngine::PrintReport() {
    m_status = Running;
    m_error.clear();
    if (run())
        return;
    // fail() has already set Failed; this only covers a false return that left the status Running.
    if (m_status == Running)
        m_status = Failed;
}

bool ReportEngine::fail(const QString& reason) {
    m_status = Failed;
    m_error = reason;
    MsgBox(QStringLiteral("The report could not be produced.") + QStringLiteral("\n\n") + reason,
           MsgButtons::OK, MsgIcon::Critical);
    return false;
}

// An open database with the same file is reused. Otherwise a missing file gives no database, and a
// newly opened one joins the open list so later slots and runs reuse it.
std::optional<Database> ReportEngine::databaseFor(const QString& path) {
    for (const Database& db : std::as_const(m_open))
        if (db.isOpen() && samePath(db.Name(), path))
            return db;
    if (!QFileInfo::exists(path))
        return std::nullopt;
    Database db = Database::Open(path, false, true);
    m_open.append(db);
    return db;
}

bool ReportEngine::run() {
    QString error;
    const std::optional<ReportTemplate> tmpl = ReportTemplate::load(ReportFileName, &error);
    if (!tmpl)
        return fail(error);
    std::optional<::SelectionFormula> formula = ::SelectionFormula::parse(SelectionFormula, &error);
    if (!formula)
        return fail(error);
    // Checked before any database is opened, so a run with no file name reads no data.
    if (Destination == ToFile && PrintFileName.isEmpty())
        return fail(QStringLiteral("No file name was given for the report."));

    // Each table reads the database file bound to its slot; the quote tables must share one.
    const QStringList& tables = tmpl->tables();
    if (tables.size() > kSlots)
        return fail(QStringLiteral("The report template reads more than %1 tables.").arg(kSlots));
    QString mainPath, configPath;
    // Example: tables Quote, QuoteDetail and Config, with slots 0 and 1 on quote.db and slot 2 on
    // config.db, give mainPath quote.db and configPath config.db; a further table bound to another
    // file fails.
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const QString& path = m_dataFiles[size_t(i)];
        if (path.isEmpty())
            return fail(QStringLiteral("The table '%1' of the report is not bound to a database "
                                       "file.")
                            .arg(tables[i]));
        if (tables[i] == kConfigTable) {
            configPath = path;
        } else if (mainPath.isEmpty()) {
            mainPath = path;
        } else if (!samePath(mainPath, path)) {
            return fail(QStringLiteral("The table '%1' of the report is bound to another database "
                                       "than the report's other tables.")
                            .arg(tables[i]));
        }
    }
    try {
        std::optional<Database> main = databaseFor(mainPath);
        if (!main)
            return fail(QStringLiteral("The database '%1' cannot be found.").arg(mainPath));
        // Every field the formula names must belong to a non-Config table of the template, matched
        // without regard to case, and must exist in the main database's definition of that table.
        for (const ::SelectionFormula::FieldRef& ref : formula->fields()) {
            bool known = false;
            for (const QString& table : tables)
                if (table != kConfigTable && table.compare(ref.table, Qt::CaseInsensitive) == 0)
                    known = main->TableDefs(table).HasField(ref.field);
            if (!known)
                return fail(QStringLiteral("The selection formula names {%1.%2}, which this "
                                           "report does not read.")
                                .arg(ref.table, ref.field));
        }
        // Without a bound Config table the configuration starts empty; the business details of the
        // main database are applied in either case.
        ReportConfig config = ReportConfig::empty();
        std::optional<Database> configDb;
        if (!configPath.isEmpty()) {
            configDb = databaseFor(configPath);
            if (!configDb)
                return fail(QStringLiteral("The database '%1' cannot be found.").arg(configPath));
            config = ReportConfig::read(*configDb);
        }
        config.useBusinessOf(*main);
        ReportData data;
        switch (tmpl->dataKind()) {
        case ReportTemplate::DataKind::Quote:
        case ReportTemplate::DataKind::Parts: {
            QuoteReportSource source(*main, config, Options);
            data = tmpl->dataKind() == ReportTemplate::DataKind::Quote
                       ? source.quotes(tmpl->title(), *formula)
                       : source.partsBySupplier(tmpl->title(), *formula);
            break;
        }
        case ReportTemplate::DataKind::List:
            if (!RecordListSource::knowsTable(tables.first()))
                return fail(
                    QStringLiteral("The report cannot list the table '%1'.").arg(tables.first()));
            data = RecordListSource(*main, config).records(tmpl->title(), tables, *formula);
            break;
        }
        return output(*tmpl, data);
    } catch (const RuntimeError& err) {
        // A RuntimeError from opening or reading a database ends the run as a failure with its
        // description.
        return fail(err.description());
    }
}

bool ReportEngine::output(const ReportTemplate& tmpl, const ReportData& data) {
    QString error;
    // An unset file type counts as 2, which is none of 7, 17 or 19, so a file run without a type
    // writes the template's plain text part.
    const int type = PrintFileType.value_or(2);
    // Spreadsheet output writes the gathered sheet directly and never renders the template.
    if (Destination == ToFile && type == 19) {
        if (!SpreadsheetWriter::write(data.sheet, PrintFileName, &error))
            return fail(error);
        m_status = Completed;
        return true;
    }
    const bool text = Destination == ToFile && type != 7 && type != 17;
    const QString rendered = tmpl.render(
        text ? ReportTemplate::Part::Text : ReportTemplate::Part::Html, data.values, &error);
    // Rendering reports trouble only through the error text, so any non-empty text means failure.
    if (!error.isEmpty())
        return fail(error);
    if (text) {
        if (!writeText(PrintFileName, withoutTrailingBlanks(rendered), &error))
            return fail(error);
        m_status = Completed;
        return true;
    }
    // The data's own title, when present, overrides the template's title for the footer, document
    // name and window.
    const QString title = data.values.value(QStringLiteral("title"), tmpl.title()).toString();
    ReportDocument document(rendered, title);
    switch (Destination) {
    case ToFile:
        if (!(type == 7 ? document.writePdf(PrintFileName, &error)
                        : document.writeOdt(PrintFileName, &error)))
            return fail(error);
        m_status = Completed;
        return true;
    case ToPrinter: {
        QPrinter printer(QPrinter::HighResolution);
        // The page is set before the dialog, so the dialog starts from A4 and the report margins;
        // the page-range option lets print() honour a chosen range.
        ReportDocument::setUpPage(&printer);
        printer.setDocName(title);
        QPrintDialog dialog(&printer, m_parent);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange);
        // Dismissing the dialog is not a failure: the run returns true with status Cancelled and
        // shows no message.
        if (dialog.exec() != QDialog::Accepted) {
            m_status = Cancelled;
            return true;
        }
        if (!document.print(&printer))
            return fail(QStringLiteral("The printer could not be used."));
        m_status = Completed;
        return true;
    }
    default: {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(title);
        ReportDocument::setUpPage(&printer);
        QPrintPreviewDialog preview(&printer, m_parent);
        preview.setObjectName(QStringLiteral("ReportPreview"));
        preview.setWindowTitle(title);
        // Each paint request from the preview draws the document again through print() on the
        // preview's printer.
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                         [&document](QPrinter* p) { document.print(p); });
        // Closing a preview, printed from or not, ends the report; nothing was cancelled.
        preview.exec();
        m_status = Completed;
        return true;
    }
    }
}
