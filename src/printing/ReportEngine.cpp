#include "printing/ReportEngine.h"

#include "ui/Prompter.h"
#include "ui/frmPdfViewer.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryFile>

namespace {
// Paints on the paper the printer is set to, the pages of its chosen range only (all when none
// is chosen).
bool print(ReportDocument& document, QPrinter* printer) {
    if (printer->printRange() == QPrinter::PageRange)
        return document.paintPages(printer, printer->fromPage(), printer->toPage());
    return document.paintPages(printer, 0, 0);
}
} // namespace

frmPdfViewer* ReportEngine::Preview() const {
    return m_preview;
}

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
    preview(document);
}

void ReportEngine::preview(ReportDocument& document) {
    // Readable by the user alone: the document holds the clients' details.
    QTemporaryFile file(QDir::temp().filePath(QStringLiteral("tavrin-preview-XXXXXX.pdf")));
    file.setAutoRemove(false);
    if (!file.open()) {
        fail(QStringLiteral("The preview file could not be written: ") + file.errorString());
        return;
    }
    const QString path = file.fileName();
    file.close();
    QString error;
    if (!document.writePdf(path, &error)) {
        QFile::remove(path);
        fail(error);
        return;
    }
    // A dialog waiting for its answer would keep the user out of any other window: the viewer
    // belongs to it while it is shown, then to the window beneath.
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* owner = m_parent ? m_parent->window() : nullptr;
    if (modal && owner == modal)
        owner = modal->parentWidget() ? modal->parentWidget()->window() : nullptr;
    auto* viewer = new frmPdfViewer(owner);
    viewer->SetTemporaryFile(true);
    if (!viewer->Open(path, &error)) {
        delete viewer;
        fail(error);
        return;
    }
    viewer->setWindowTitle(document.title());
    viewer->SetDocumentName(DocumentName.isEmpty()
                                ? frmPdfViewer::DocumentFileName(document.title(), {}, {})
                                : DocumentName);
    if (EmailDocument)
        viewer->SetEmailHandler([viewer, mail = EmailDocument] { mail(viewer); });
    if (modal)
        viewer->BelongToDialogUntilHidden(modal, owner);
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    m_preview = viewer;
}
