#pragma once

#include <QString>
#include <memory>

class QPagedPaintDevice;
class QTextDocument;

// One run's rich-text document: the HTML a template gave, laid out on A4 pages (15 mm margins)
// with "Page n of N" under every page. The same HTML feeds the preview, the printer, PDF and the
// OpenDocument text export; each device gets a document laid out once for its own metrics.
class ReportDocument {
public:
    ReportDocument(const QString& html, const QString& title);

    // A4 with the program's margins.
    static void setUpPage(QPagedPaintDevice* device);
    // Sets up the page and paints every page. False when the device could not be painted on.
    bool paint(QPagedPaintDevice* device);
    // Paints the pages fromPage to toPage (1-based; 0 and 0 all of them) on a device already set
    // up. False when the device could not be painted on.
    bool paintPages(QPagedPaintDevice* device, int fromPage, int toPage);
    // Pages of the last layout (0 before the first paint).
    int pageCount() const { return m_pages; }
    const QString& title() const { return m_title; }

    bool writePdf(const QString& path, QString* error);
    bool writeOdt(const QString& path, QString* error);

private:
    std::unique_ptr<QTextDocument> document() const;

    QString m_html;
    QString m_title;
    int m_pages = 0;
};
