#include "report/ReportDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextDocumentWriter>
#include <QTextTable>

namespace {
constexpr qreal kMarginMm = 15.0;

QFont reportFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9.0);
    font.setStyleHint(QFont::SansSerif);
    return font;
}
// The rows of a list that a moved tail takes with it at most when they start with a section
// heading; otherwise the last two lines and the subtotal go.
constexpr int kShortSection = 6;
constexpr int kTailRows = 3;

// A section heading row: its cells are shaded.
bool isHeadingRow(QTextTable* table, int row) {
    for (int c = 0; c < table->columns(); ++c)
        if (table->cellAt(row, c).format().background().style() != Qt::NoBrush)
            return true;
    return false;
}

// Copies a row of `from` into row `to` of `into`, spans, cell formats and text.
void copyRow(QTextTable* from, int row, QTextTable* into, int to) {
    for (int c = 0; c < from->columns();) {
        const QTextTableCell source = from->cellAt(row, c);
        const int span = qMax(1, source.columnSpan());
        if (span > 1)
            into->mergeCells(to, c, 1, span);
        QTextTableCell target = into->cellAt(to, c);
        target.setFormat(source.format());
        QTextCursor text(from->document());
        text.setPosition(source.firstPosition());
        text.setPosition(source.lastPosition(), QTextCursor::KeepAnchor);
        QTextCursor at = target.firstCursorPosition();
        at.setBlockFormat(source.firstCursorPosition().blockFormat());
        at.insertFragment(text.selection());
        c += span;
    }
}

// Moves the rows of `table` from `first` on into a table of their own that starts a new page
// under the same heading rows.
void moveRowsToNewPage(QTextTable* table, int first) {
    const int headers = table->format().headerRowCount();
    const int moved = table->rows() - first;
    QTextTableFormat format = table->format();
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    QTextCursor after(table->document());
    after.setPosition(table->lastPosition() + 1);
    QTextTable* tail = after.insertTable(headers + moved, table->columns(), format);
    for (int r = 0; r < headers; ++r)
        copyRow(table, r, tail, r);
    for (int r = 0; r < moved; ++r)
        copyRow(table, first + r, tail, headers + r);
    table->removeRows(first, moved);
}

// A list (a table with heading rows) followed by its totals (the next table, without heading
// rows): when the totals would end on a later page than the list's last two rows, the list's
// last rows move to the totals' page so the totals never stand alone. True when it
// moved rows.
bool keepOneTotalsBlockWithItsLines(QTextDocument* doc, qreal pageHeight) {
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    const QList<QTextFrame*> frames = doc->rootFrame()->childFrames();
    for (qsizetype i = 0; i + 1 < frames.size(); ++i) {
        auto* lines = qobject_cast<QTextTable*>(frames[i]);
        auto* totals = qobject_cast<QTextTable*>(frames[i + 1]);
        if (!lines || !totals || lines->format().headerRowCount() <= 0 ||
            totals->format().headerRowCount() > 0)
            continue;
        const int headers = lines->format().headerRowCount();
        const int rows = lines->rows();
        // The last two rows: a section's last line and its subtotal.
        const int kept = qMax(headers, rows - 2);
        const qreal lastRow =
            layout->blockBoundingRect(lines->cellAt(kept, 0).firstCursorPosition().block()).top();
        const QRectF block = layout->frameBoundingRect(totals);
        const int page = int(lastRow / pageHeight);
        if (block.height() >= pageHeight / 2 || int((block.bottom() - 1) / pageHeight) == page)
            continue;
        int first = qMax(headers, rows - kTailRows);
        for (int r = rows - 1; r >= qMax(headers, rows - kShortSection); --r)
            if (isHeadingRow(lines, r)) {
                first = r;
                break;
            }
        if (first > headers && isHeadingRow(lines, first - 1))
            --first;
        if (first <= headers) {
            QTextTableFormat format = lines->format();
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            lines->setFormat(format);
        } else {
            moveRowsToNewPage(lines, first);
        }
        return true;
    }
    return false;
}
} // namespace

ReportDocument::ReportDocument(const QString& html, const QString& title)
    : m_html(html), m_title(title) {}

std::unique_ptr<QTextDocument> ReportDocument::document() const {
    auto doc = std::make_unique<QTextDocument>();
    doc->setDefaultFont(reportFont());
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

bool ReportDocument::paintPages(QPagedPaintDevice* device, int fromPage, int toPage) {
    QPainter painter;
    if (!painter.begin(device))
        return false;
    const qreal width = device->width();
    const qreal height = device->height();
    const QFont footerFont = reportFont();
    const QFontMetricsF metrics(footerFont, device);
    const qreal footerHeight = metrics.height() * 2.0;
    const qreal bodyHeight = height - footerHeight;

    // The device and page are set before the HTML goes in, so the text is laid out once.
    std::unique_ptr<QTextDocument> doc = document();
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    layout->setPaintDevice(device);
    doc->setPageSize(QSizeF(width, bodyHeight));
    doc->setHtml(m_html);
    // Each move settles one list; a list already moved is not looked at again.
    for (int moves = doc->rootFrame()->childFrames().size(); moves > 0; --moves)
        if (!keepOneTotalsBlockWithItsLines(doc.get(), bodyHeight))
            break;
    m_pages = doc->pageCount();
    const int first = fromPage > 0 ? qMin(fromPage, m_pages) : 1;
    const int last = toPage > 0 ? qMin(toPage, m_pages) : m_pages;

    for (int page = first; page <= last; ++page) {
        if (page > first)
            static_cast<QPagedPaintDevice*>(device)->newPage();
        painter.save();
        const QRectF view(0, (page - 1) * bodyHeight, width, bodyHeight);
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        context.palette.setColor(QPalette::Text, Qt::black);
        layout->draw(&painter, context);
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
    QTextDocumentWriter writer(path, QByteArrayLiteral("odf"));
    if (writer.write(doc.get()))
        return true;
    *error = QStringLiteral("The document '%1' could not be written: %2")
                 .arg(path, writer.device() ? writer.device()->errorString() : QString());
    return false;
}
