/*
 * Writes a dashboard table and its chart as PNG, PDF or XLSX, the writer chosen by the file's
 * suffix in write. PNG and PDF go through QSaveFile, which replaces the target only on commit. The
 * PDF is HTML, with the chart as a document resource, printed to an A4 landscape page. The
 * workbook is built from a ReportData sheet handed to SpreadsheetWriter.
 */
#include "dashboard/DashboardExport.h"

#include "insight/DashboardTables.h"
#include "report/ReportData.h"
#include "report/SpreadsheetWriter.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <QUrl>

namespace {

// A failed open, encode or commit returns false with the file's error string, and the old file
// stays as it was.
bool writePng(const QImage& chart, const QString& path, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !chart.save(&file, "PNG") || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

// The first column is left-aligned and the figures right-aligned; each cell's text is
// HTML-escaped, so names holding < or & print as written.
QString htmlRow(const QVariantList& values, const char* cell) {
    QString html = QStringLiteral("<tr>");
    for (qsizetype c = 0; c < values.size(); ++c) {
        const QString align = c == 0 ? QStringLiteral("left") : QStringLiteral("right");
        html += QStringLiteral("<%1 align=\"%2\">%3</%1>")
                    .arg(QLatin1String(cell), align,
                         DashboardTables::cellText(values[c]).toHtmlEscaped());
    }
    return html + QStringLiteral("</tr>");
}

bool writePdf(const DashboardTable& table, const QImage& chart, const QString& path,
              QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    {
        // The writer lives in its own block, so it is destroyed and done with the file before the
        // commit below.
        QPdfWriter writer(&file);
        writer.setTitle(table.title);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                         QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
        QTextDocument document;
        // The chart is registered under the same name the img tag uses, and its width is capped at
        // 520 so a wide chart fits the page.
        document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("chart.png")),
                             chart);
        QVariantList headings;
        for (const QString& heading : table.headings)
            headings.append(heading);
        QString html = QStringLiteral("<h2>%1</h2><p><img src=\"chart.png\" width=\"%2\"></p>")
                           .arg(table.title.toHtmlEscaped())
                           .arg(qMin(chart.width(), 520));
        html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">") +
                htmlRow(headings, "th");
        for (const QVariantList& row : table.rows)
            html += htmlRow(row, "td");
        // The total row uses heading cells, which sets it apart from the data rows.
        if (!table.total.isEmpty())
            html += htmlRow(table.total, "th");
        html += QStringLiteral("</table><p>%1</p>").arg(table.note.toHtmlEscaped());
        document.setHtml(html);
        document.print(&writer);
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

bool writeXlsx(const DashboardTable& table, const QString& path, QString* error) {
    ReportData::Sheet sheet;
    sheet.title = table.title;
    sheet.headings = table.headings;
    // Counts as numbers; the total row last.
    auto cells = [](QVariantList values) {
        for (QVariant& v : values)
            if (v.typeId() == QMetaType::Int)
                v = double(v.toInt());
        return values;
    };
    for (const QVariantList& row : table.rows)
        sheet.rows.append(cells(row));
    if (!table.total.isEmpty())
        sheet.rows.append(cells(table.total));
    return SpreadsheetWriter::write(sheet, path, error);
}

} // namespace

QString DashboardExport::fileFilter() {
    return QStringLiteral("PDF document (*.pdf);;PNG picture (*.png);;Excel workbook (*.xlsx)");
}

bool DashboardExport::write(const DashboardTable& table, const QImage& chart, const QString& path,
                            QString* error) {
    // The suffix is compared in lower case, so "Report.PDF" writes a PDF; any other suffix, or
    // none, gives the message below.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return writePng(chart, path, error);
    if (suffix == QLatin1String("pdf"))
        return writePdf(table, chart, path, error);
    if (suffix == QLatin1String("xlsx"))
        return writeXlsx(table, path, error);
    *error = QStringLiteral("Choose a file name ending in .png, .pdf or .xlsx.");
    return false;
}
