#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>

class QLabel;
class QPdfDocument;
class QPdfView;
class QSpinBox;

// A window of its own that shows a PDF file (a manual, a report's preview): zoom to the width,
// to the page or in steps (Ctrl++, Ctrl+-), page through (PgUp, PgDn, Home, End, the page box),
// print, save a copy and, when the caller gives a way, e-mail the document. It is not modal and
// deletes itself when closed.
class frmPdfViewer : public QMainWindow {
    Q_OBJECT
public:
    explicit frmPdfViewer(QWidget* parent = nullptr);
    ~frmPdfViewer() override;

    // Shows the file; false, with the reason in `error`, when it cannot be read.
    bool Open(const QString& path, QString* error = nullptr);
    // The viewer owns the file: it is removed when the viewer closes (a rendered preview).
    void SetTemporaryFile(bool temporary) { m_temporary = temporary; }
    // The name Save As offers ("Quote 1042 - Citizen.pdf"); the file's own name when none.
    void SetDocumentName(const QString& name) { m_documentName = name; }
    const QString& DocumentName() const { return m_documentName; }
    // E-mails the document shown; without one the command is hidden.
    void SetEmailHandler(std::function<void()> handler);
    // Opened from a modal dialog: the viewer belongs to the dialog while it is shown, so that it
    // takes input, and passes to `owner` when the dialog goes, staying open.
    void BelongToDialogUntilHidden(QWidget* dialog, QWidget* owner);

    // "Quote 1042 - Citizen.pdf": the document, its number and the client, with the characters a
    // file name cannot hold left out.
    static QString DocumentFileName(const QString& document, const QString& number,
                                    const QString& client);

    const QString& FileName() const { return m_path; }
    int PageCount() const;
    // 0-based.
    int CurrentPage() const { return m_page; }
    void GoToPage(int page);
    QPdfView* View() const { return m_view; }

    // Asks where to save a copy and writes it; false when cancelled or not written.
    bool SaveAs();
    void PrintDocument();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* addCommand(QMenu* menu, const char* name, const QString& text,
                        const QList<QKeySequence>& keys, const QString& icon,
                        const std::function<void()>& run);
    void zoomBy(int steps);
    void fitWidth();
    void fitPage();
    void emailDocument();
    void showPage(int page);
    void showZoom();
    // The factor pages are shown at, in the fitting modes too.
    double effectiveZoom() const;

    QPdfDocument* m_document;
    QPdfView* m_view;
    QSpinBox* m_pageBox;
    QLabel* m_pageCount;
    QLabel* m_zoom;
    QAction* m_email = nullptr;
    QWidget* m_dialog = nullptr;
    QPointer<QWidget> m_owner;
    std::function<void()> m_emailHandler;
    QString m_path;
    QString m_documentName;
    bool m_temporary = false;
    int m_page = 0;
};
