/*
 * Runs one report. gather() loads the template and parses the selection formula. It then checks
 * that each template table is bound to a database file in its slot and opens those files, reusing
 * any already open. It confirms that every field the formula names exists, builds the
 * configuration, and lets the source that fits the template's data kind gather the data.
 * WriteFile() turns that data into a spreadsheet, text, PDF or OpenDocument file, while Document()
 * renders the HTML for preview or printing. Each run starts as Running and ends as Completed, or
 * as Failed with its error kept.
 */
#include "report/ReportRun.h"

#include "core/RuntimeError.h"
#include "report/QuoteReportSource.h"
#include "report/RecordListSource.h"
#include "report/ReportConfig.h"
#include "report/ReportData.h"
#include "report/ReportTemplate.h"
#include "report/SelectionFormula.h"
#include "report/SpreadsheetWriter.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {
// The one table read for configuration rather than from the shared quote database.
const QString kConfigTable = QStringLiteral("Config");

// Canonical paths resolve links and "..", but they are empty for files that do not exist. In that
// case the absolute paths are compared as spelled.
bool samePath(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

// The padded columns of a text template leave blanks at the ends of lines.
QString withoutTrailingBlanks(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        qsizetype end = line.size();
        while (end > 0 && line[end - 1] == QLatin1Char(' '))
            --end;
        line.truncate(end);
    }
    return lines.join(QLatin1Char('\n'));
}

// QSaveFile replaces the target only on commit, so a failed write leaves any existing file as it
// was. The text is written as UTF-8.
bool writeText(const QString& path, const QString& text, QString* error) {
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

void ReportRun::SetDataFile(int slot, const QString& path) {
    // Slots outside 0 to kSlots-1 are ignored.
    if (slot >= 0 && slot < kSlots)
        m_dataFiles[size_t(slot)] = path;
}

QString ReportRun::DataFile(int slot) const {
    return slot >= 0 && slot < kSlots ? m_dataFiles[size_t(slot)] : QString();
}

void ReportRun::AddOpenDatabase(const Database& db) {
    // Databases added here are reused by databaseFor before any file is opened.
    m_open.append(db);
}

// Returns false so that callers can write `return fail(...)`.
bool ReportRun::fail(const QString& reason) {
    m_status = Failed;
    m_error = reason;
    return false;
}

// A file already open under the same path is reused. Otherwise it is opened only if it exists,
// then kept in m_open for later lookups.
std::optional<Database> ReportRun::databaseFor(const QString& path) {
    for (const Database& db : std::as_const(m_open))
        if (db.isOpen() && samePath(db.Name(), path))
            return db;
    if (!QFileInfo::exists(path))
        return std::nullopt;
    Database db = Database::Open(path, false, true);
    m_open.append(db);
    return db;
}

bool ReportRun::gather(bool toFile, std::optional<ReportTemplate>& tmpl, ReportData& data) {
    m_status = Running;
    m_error.clear();
    QString error;
    tmpl = ReportTemplate::load(ReportFileName, &error);
    if (!tmpl)
        return fail(error);
    std::optional<::SelectionFormula> formula = ::SelectionFormula::parse(SelectionFormula, &error);
    if (!formula)
        return fail(error);
    // Only file output needs a name, so Document() passes false here.
    if (toFile && PrintFileName.isEmpty())
        return fail(QStringLiteral("No file name was given for the report."));

    // Each table reads the database file bound to its slot; the quote tables must share one.
    const QStringList& tables = tmpl->tables();
    if (tables.size() > kSlots)
        return fail(QStringLiteral("The report template reads more than %1 tables.").arg(kSlots));
    QString mainPath, configPath;
    // Table i reads the file in slot i. The Config table's file is kept apart, and the first other
    // table fixes the main file that every later one must match. For example, tables Quote, Config
    // and Client bound to a, b and a give main a and config b.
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
        // Every {table.field} in the formula must name a field of one of the template's non-Config
        // tables. The table is matched without regard to case and looked up in the main database,
        // so a mistyped field fails here before any data is read.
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
        // With no Config table bound, every configured value stays empty.
        ReportConfig config = ReportConfig::empty();
        std::optional<Database> configDb;
        if (!configPath.isEmpty()) {
            configDb = databaseFor(configPath);
            if (!configDb)
                return fail(QStringLiteral("The database '%1' cannot be found.").arg(configPath));
            config = ReportConfig::read(*configDb);
        }
        // Always applied, so the quote database's own business details win over the configured
        // ones.
        config.useBusinessOf(*main);
        switch (tmpl->dataKind()) {
        case ReportTemplate::DataKind::Quote:
        case ReportTemplate::DataKind::Parts: {
            QuoteReportSource source(*main, config, Options, QuoteLines);
            data = tmpl->dataKind() == ReportTemplate::DataKind::Quote
                       ? source.quotes(tmpl->title(), *formula)
                       : source.partsBySupplier(tmpl->title(), *formula);
            break;
        }
        case ReportTemplate::DataKind::List:
            // List reports need a first table that RecordListSource can list.
            if (!RecordListSource::knowsTable(tables.first()))
                return fail(
                    QStringLiteral("The report cannot list the table '%1'.").arg(tables.first()));
            data = RecordListSource(*main, config).records(tmpl->title(), tables, *formula);
            break;
        }
        return true;
    } catch (const RuntimeError& err) {
        return fail(err.description());
    }
}

bool ReportRun::WriteFile() {
    std::optional<ReportTemplate> tmpl;
    ReportData data;
    if (!gather(true, tmpl, data))
        return false;
    QString error;
    // With no type set, 2 is used, which falls through to the text output below.
    const int type = PrintFileType.value_or(2);
    if (type == 19) {
        if (!SpreadsheetWriter::write(data.sheet, PrintFileName, &error))
            return fail(error);
        m_status = Completed;
        return true;
    }
    // Apart from 19, handled above, only 7 and 17 render the HTML part. Every other type renders
    // the text part.
    const bool text = type != 7 && type != 17;
    const QString rendered = tmpl->render(
        text ? ReportTemplate::Part::Text : ReportTemplate::Part::Html, data.values, &error);
    // A non-empty error marks a failed render, whatever text came back.
    if (!error.isEmpty())
        return fail(error);
    if (text) {
        if (!writeText(PrintFileName, withoutTrailingBlanks(rendered), &error))
            return fail(error);
        m_status = Completed;
        return true;
    }
    // The document title is the data's "title", or the template's title when the data has none.
    ReportDocument document(rendered,
                            data.values.value(QStringLiteral("title"), tmpl->title()).toString());
    // Type 7 is written as PDF and 17 as OpenDocument text.
    if (!(type == 7 ? document.writePdf(PrintFileName, &error)
                    : document.writeOdt(PrintFileName, &error)))
        return fail(error);
    m_status = Completed;
    return true;
}

std::optional<ReportDocument> ReportRun::Document() {
    std::optional<ReportTemplate> tmpl;
    ReportData data;
    if (!gather(false, tmpl, data))
        return std::nullopt;
    QString error;
    // Preview and printing always use the HTML part, whatever file type is set.
    const QString rendered = tmpl->render(ReportTemplate::Part::Html, data.values, &error);
    if (!error.isEmpty()) {
        fail(error);
        return std::nullopt;
    }
    m_status = Completed;
    return ReportDocument(rendered,
                          data.values.value(QStringLiteral("title"), tmpl->title()).toString());
}
