/*
 * Turns rendered report HTML into paged output: PDF, OpenDocument text, or pages on a printer or
 * preview. Each use builds a fresh QTextDocument with the report font and title. paintPages lays
 * that document out on A4 pages minus a footer band, paints the chosen pages through a sliding
 * clip window and adds a page-number footer. paint() sets the page up itself; print() expects the
 * caller to have done so.
 */
#include "output/ReportDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextDocument>
#include <QTextDocumentWriter>

namespace {
constexpr qreal kMarginMm = 15.0;

QFont reportFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9.0);
    font.setStyleHint(QFont::SansSerif);
    return font;
}
} // namespace

ReportDocument::ReportDocument(const QString& html, const QString& title)
    : m_html(html), m_title(title) {}

std::unique_ptr<QTextDocument> ReportDocument::document() const {
    auto doc = std::make_unique<QTextDocument>();
    doc->setDefaultFont(reportFont());
    // A zero margin keeps each layout page exactly one body band tall, so the bands match the clip
    // windows painted below.
    doc->setDocumentMargin(0);
    doc->setMetaInformation(QTextDocument::DocumentTitle, m_title);
    return doc;
}

void ReportDocument::setUpPage(QPagedPaintDevice* device) {
    device->setPageSize(QPageSize(QPageSize::A4));
    device->setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                           QPageLayout::Millimeter);
}

bool ReportDocument::paint(QPagedPaintDevice* device) {
    setUpPage(device);
    return paintPages(device, 0, 0);
}

// Honours a page range chosen in the print dialog; the page size and margins must already be set
// on the printer.
bool ReportDocument::print(QPrinter* printer) {
    if (printer->printRange() == QPrinter::PageRange)
        return paintPages(printer, printer->fromPage(), printer->toPage());
    return paintPages(printer, 0, 0);
}

// Pages are 1-based; 0 and 0 paint them all.
bool ReportDocument::paintPages(QPagedPaintDevice* device, int fromPage, int toPage) {
    QPainter painter;
    if (!painter.begin(device))
        return false;
    const qreal width = device->width();
    const qreal height = device->height();
    const QFont footerFont = reportFont();
    const QFontMetricsF metrics(footerFont, device);
    // Two lines are reserved at the bottom of each sheet; the footer text sits in the lower one.
    const qreal footerHeight = metrics.height() * 2.0;
    const qreal bodyHeight = height - footerHeight;

    // The device and page are set before the HTML goes in, so the text is laid out once.
    std::unique_ptr<QTextDocument> doc = document();
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    layout->setPaintDevice(device);
    doc->setPageSize(QSizeF(width, bodyHeight));
    doc->setHtml(m_html);
    m_pages = doc->pageCount();
    // Both ends are clamped to the page count: 2 to 10 on 3 pages paints 2 to 3, and 0 at either
    // end means the first or last page.
    const int first = fromPage > 0 ? qMin(fromPage, m_pages) : 1;
    const int last = toPage > 0 ? qMin(toPage, m_pages) : m_pages;

    for (int page = first; page <= last; ++page) {
        if (page > first)
            static_cast<QPagedPaintDevice*>(device)->newPage();
        painter.save();
        // Page n shows the layout band that starts at (n - 1) times the body height: with a body
        // height of 4000, page 3 shows 8000 to 12000, moved up to the top of the sheet.
        const QRectF view(0, (page - 1) * bodyHeight, width, bodyHeight);
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        context.palette.setColor(QPalette::Text, Qt::black);
        layout->draw(&painter, context);
        // Restoring drops the translation and clip, so the footer is drawn in sheet coordinates.
        painter.restore();
        painter.setFont(footerFont);
        painter.setPen(Qt::black);
        const QRectF footer(0, height - metrics.height(), width, metrics.height());
        painter.drawText(footer, Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("Page %1 of %2").arg(page).arg(m_pages));
        if (!m_title.isEmpty())
            painter.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter, m_title);
    }
    return painter.end();
}

bool ReportDocument::writePdf(const QString& path, QString* error) {
    {
        // The writer has its own scope, so it is destroyed before the error is set.
        QPdfWriter writer(path);
        writer.setResolution(300);
        writer.setTitle(m_title);
        writer.setCreator(QStringLiteral("Orlenta Tavrin"));
        if (paint(&writer))
            return true;
    }
    *error = QStringLiteral("The PDF document '%1' could not be written.").arg(path);
    return false;
}

bool ReportDocument::writeOdt(const QString& path, QString* error) {
    std::unique_ptr<QTextDocument> doc = document();
    doc->setHtml(m_html);
    // No paging or footer here: the HTML becomes a flowing ODF text document.
    QTextDocumentWriter writer(path, QByteArrayLiteral("odf"));
    if (writer.write(doc.get()))
        return true;
    *error = QStringLiteral("The document '%1' could not be written: %2")
                 .arg(path, writer.device() ? writer.device()->errorString() : QString());
    return false;
}
