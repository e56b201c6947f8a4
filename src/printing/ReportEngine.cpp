#include "printing/ReportEngine.h"

#include "ui/Prompter.h"

#include <QDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {
// Paints on the paper the printer is set to, the pages of its chosen range only (all when none
// is chosen).
bool print(ReportDocument& document, QPrinter* printer) {
    if (printer->printRange() == QPrinter::PageRange)
        return document.paintPages(printer, printer->fromPage(), printer->toPage());
    return document.paintPages(printer, 0, 0);
}
} // namespace

void ReportEngine::PrintReport() {
    if (Destination == ToFile) {
        WriteFile();
    } else if (std::optional<ReportDocument> document = Document()) {
        show(*document);
    }
    if (Status() == Failed)
        MsgBox(QStringLiteral("The report could not be produced.") + QStringLiteral("\n\n") +
                   LastError(),
               MsgButtons::OK, MsgIcon::Critical);
}

void ReportEngine::show(ReportDocument& document) {
    const QString& title = document.title();
    if (Destination == ToPrinter) {
        QPrinter printer(QPrinter::HighResolution);
        ReportDocument::setUpPage(&printer);
        printer.setDocName(title);
        QPrintDialog dialog(&printer, m_parent);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange);
        if (dialog.exec() != QDialog::Accepted) {
            setStatus(Cancelled);
            return;
        }
        if (!print(document, &printer))
            fail(QStringLiteral("The printer could not be used."));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    ReportDocument::setUpPage(&printer);
    QPrintPreviewDialog preview(&printer, m_parent);
    preview.setObjectName(QStringLiteral("ReportPreview"));
    preview.setWindowTitle(title);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&document](QPrinter* p) { print(document, p); });
    // Closing a preview, printed from or not, ends the report; nothing was cancelled.
    preview.exec();
}
