/*
 * A top-level PDF viewer that deletes itself when closed. It wraps a QPdfDocument shown in a
 * multi-page QPdfView. The constructor builds every menu command through addCommand and places
 * most of them on the toolbar. Page changes come back from the view's navigator and are mirrored
 * into a 1-based spin box with its signals blocked. The zoom label recomputes the scale actually
 * shown. The viewer can save a copy, print at a fixed resolution, offer an email command once a
 * handler is set, and sit under a dialog until that dialog hides. A temporary file it was given is
 * deleted when it loads another path or when it is destroyed.
 */
#include "ui/frmPdfViewer.h"

#include "ui/FilePrompts.h"
#include "ui/Prompter.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolBar>
#include <array>

namespace {
// In ascending order; zoomBy scans it forwards to zoom in and backwards to zoom out.
constexpr std::array<double, 11> kZoomSteps = {0.25, 0.33, 0.5, 0.67, 0.75, 1.0,
                                               1.25, 1.5,  2.0, 3.0,  4.0};
// Pages are printed from pictures of this resolution.
constexpr double kPrintDpi = 300.0;

// Maps a load error to the text the user sees. A document still incomplete is reported as damaged.
QString loadError(QPdfDocument::Error error) {
    switch (error) {
    case QPdfDocument::Error::FileNotFound:
        return QStringLiteral("The file cannot be found.");
    case QPdfDocument::Error::InvalidFileFormat:
    case QPdfDocument::Error::DataNotYetAvailable:
        return QStringLiteral("The file is not a PDF document or it is damaged.");
    case QPdfDocument::Error::IncorrectPassword:
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return QStringLiteral("The document is protected by a password.");
    default:
        return QStringLiteral("The document cannot be read.");
    }
}
} // namespace

frmPdfViewer::frmPdfViewer(QWidget* parent)
    : QMainWindow(parent, Qt::Window), m_document(new QPdfDocument(this)),
      m_view(new QPdfView(this)), m_pageBox(new QSpinBox(this)), m_pageCount(new QLabel(this)),
      m_zoom(new QLabel(this)) {
    setObjectName(QStringLiteral("frmPdfViewer"));
    // Deleted when closed, so any temporary file goes with the window.
    setAttribute(Qt::WA_DeleteOnClose);
    m_view->setObjectName(QStringLiteral("pdfView"));
    m_view->setDocument(m_document);
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_view->setFocusPolicy(Qt::StrongFocus);
    setCentralWidget(m_view);

    QToolBar* tools = addToolBar(QStringLiteral("Viewer"));
    tools->setObjectName(QStringLiteral("tbrViewer"));
    tools->setMovable(false);

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    tools->addAction(addCommand(file, "mnuSaveAsViewer", QStringLiteral("Save &As..."),
                                {QKeySequence(Qt::CTRL | Qt::Key_S)},
                                QStringLiteral("document-save-as"), [this] { SaveAs(); }));
    tools->addAction(addCommand(file, "mnuPrintViewer", QStringLiteral("&Print..."),
                                {QKeySequence(Qt::CTRL | Qt::Key_P)},
                                QStringLiteral("document-print"), [this] { PrintDocument(); }));
    m_email = addCommand(file, "mnuEmailViewer", QStringLiteral("&Email..."), {},
                         QStringLiteral("mail-send"), [this] { emailDocument(); });
    // Hidden until SetEmailHandler is given a callable.
    m_email->setVisible(false);
    tools->addAction(m_email);
    file->addSeparator();
    // Close is on the menu only. Escape is one of its shortcuts.
    addCommand(file, "mnuCloseViewer", QStringLiteral("&Close"),
               {QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape)},
               QStringLiteral("window-close"), [this] { close(); });

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    tools->addSeparator();
    tools->addAction(addCommand(view, "mnuPreviousPageViewer", QStringLiteral("P&revious Page"),
                                {QKeySequence(Qt::Key_PageUp)}, QStringLiteral("go-previous"),
                                [this] { GoToPage(m_page - 1); }));
    m_pageBox->setObjectName(QStringLiteral("spnPage"));
    m_pageBox->setToolTip(QStringLiteral("Page shown"));
    // With tracking off, typing "12" jumps once when it is confirmed, not first to page 1 and then
    // to page 12.
    m_pageBox->setKeyboardTracking(false);
    tools->addWidget(m_pageBox);
    m_pageCount->setObjectName(QStringLiteral("lblPageCount"));
    tools->addWidget(m_pageCount);
    tools->addAction(addCommand(view, "mnuNextPageViewer", QStringLiteral("&Next Page"),
                                {QKeySequence(Qt::Key_PageDown)}, QStringLiteral("go-next"),
                                [this] { GoToPage(m_page + 1); }));
    addCommand(view, "mnuFirstPageViewer", QStringLiteral("&First Page"),
               {QKeySequence(Qt::CTRL | Qt::Key_Home)}, QStringLiteral("go-first"),
               [this] { GoToPage(0); });
    addCommand(view, "mnuLastPageViewer", QStringLiteral("&Last Page"),
               {QKeySequence(Qt::CTRL | Qt::Key_End)}, QStringLiteral("go-last"),
               [this] { GoToPage(PageCount() - 1); });
    view->addSeparator();
    tools->addSeparator();
    tools->addAction(addCommand(view, "mnuZoomOutViewer", QStringLiteral("Zoom &Out"),
                                {QKeySequence(Qt::CTRL | Qt::Key_Minus)},
                                QStringLiteral("zoom-out"), [this] { zoomBy(-1); }));
    m_zoom->setObjectName(QStringLiteral("lblZoom"));
    m_zoom->setMinimumWidth(m_zoom->fontMetrics().horizontalAdvance(QStringLiteral("8888%")));
    m_zoom->setAlignment(Qt::AlignCenter);
    tools->addWidget(m_zoom);
    tools->addAction(
        addCommand(view, "mnuZoomInViewer", QStringLiteral("Zoom &In"),
                   {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
                   QStringLiteral("zoom-in"), [this] { zoomBy(1); }));
    tools->addAction(addCommand(view, "mnuFitWidthViewer", QStringLiteral("Fit &Width"),
                                {QKeySequence(Qt::CTRL | Qt::Key_1)},
                                QStringLiteral("zoom-fit-width"), [this] { fitWidth(); }));
    tools->addAction(addCommand(view, "mnuFitPageViewer", QStringLiteral("Fit &Page"),
                                {QKeySequence(Qt::CTRL | Qt::Key_0)},
                                QStringLiteral("zoom-fit-best"), [this] { fitPage(); }));

    // Scrolling in the view moves the navigator, and showPage mirrors that page into the spin box.
    connect(m_view->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this,
            &frmPdfViewer::showPage);
    // The spin box counts from 1 and the document from 0.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int page) { GoToPage(page - 1); });
    connect(m_view, &QPdfView::zoomModeChanged, this, &frmPdfViewer::showZoom);
    connect(m_view, &QPdfView::zoomFactorChanged, this, &frmPdfViewer::showZoom);
    // Viewport resizes change the fitting zooms, so eventFilter refreshes the label.
    m_view->viewport()->installEventFilter(this);
    statusBar()->setObjectName(QStringLiteral("sbrViewer"));

    const QRect screen =
        (parent ? parent->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    // The first size is at most 900 wide and 1000 tall, and never beyond the screen's width or 90%
    // of its height.
    resize(qMin(900, screen.width()), qMin(1000, screen.height() * 9 / 10));
}

frmPdfViewer::~frmPdfViewer() {
    // The document is closed before its temporary file is removed.
    m_document->close();
    if (m_temporary && !m_path.isEmpty())
        QFile::remove(m_path);
}

// Joins the parts with blanks trimmed and empty parts left out, then removes characters not
// allowed in file names. For example, ("Quote", " 123 ", "A/B Ltd") gives "Quote 123 - AB
// Ltd.pdf". simplified() then collapses blanks left by the removals.
QString frmPdfViewer::DocumentFileName(const QString& document, const QString& number,
                                       const QString& client) {
    QString name = document;
    if (!number.trimmed().isEmpty())
        name += QLatin1Char(' ') + number.trimmed();
    if (!client.trimmed().isEmpty())
        name += QStringLiteral(" - ") + client.trimmed();
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    name.remove(unsafe);
    return name.simplified() + QStringLiteral(".pdf");
}

bool frmPdfViewer::Open(const QString& path, QString* error) {
    // A temporary file from an earlier path is deleted before the new one is loaded. Reloading the
    // same path keeps it.
    if (m_temporary && !m_path.isEmpty() && m_path != path)
        QFile::remove(m_path);
    // Recorded before the load, so a failed load still leaves this path to be cleaned up and saved
    // from.
    m_path = path;
    const QPdfDocument::Error result = m_document->load(path);
    // On failure the title, page box and zoom label keep their old values.
    if (result != QPdfDocument::Error::None) {
        if (error)
            *error = loadError(result);
        return false;
    }
    QString title = m_document->metaData(QPdfDocument::MetaDataField::Title).toString();
    if (title.trimmed().isEmpty())
        title = QFileInfo(path).fileName();
    setWindowTitle(title);
    const int pages = PageCount();
    // An empty document gives the range 0 to 0, so the box shows 0 instead of a page.
    m_pageBox->setRange(pages > 0 ? 1 : 0, pages);
    m_pageCount->setText(QStringLiteral(" of %1 ").arg(pages));
    showPage(0);
    showZoom();
    return true;
}

void frmPdfViewer::SetEmailHandler(std::function<void()> handler) {
    m_emailHandler = std::move(handler);
    m_email->setVisible(bool(m_emailHandler));
}

void frmPdfViewer::BelongToDialogUntilHidden(QWidget* dialog, QWidget* owner) {
    m_dialog = dialog;
    m_owner = owner;
    // Passing the current flags keeps the viewer a separate window; setParent without them would
    // make it a child widget of the dialog.
    setParent(dialog, windowFlags());
    // The viewer watches the dialog so that it can move back to its owner when the dialog hides or
    // closes.
    dialog->installEventFilter(this);
}

bool frmPdfViewer::eventFilter(QObject* watched, QEvent* event) {
    // The fitting zooms change with the room the pages have.
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        showZoom();
    if (watched == m_dialog && (event->type() == QEvent::Hide || event->type() == QEvent::Close)) {
        // Unhooked first, so the Hide and Close a single dismissal can send do not reparent twice.
        m_dialog->removeEventFilter(this);
        m_dialog = nullptr;
        // Reparenting hides a widget and may move it, so the position and visibility are saved
        // before and put back after.
        const QRect frame = geometry();
        const bool shown = isVisible();
        setParent(m_owner, windowFlags());
        setGeometry(frame);
        if (shown)
            show();
    }
    return QMainWindow::eventFilter(watched, event);
}

int frmPdfViewer::PageCount() const {
    return m_document->pageCount();
}

void frmPdfViewer::GoToPage(int page) {
    // Clamped to the document: with 5 pages, 7 becomes 4 and -1 becomes 0. An empty document gives
    // 0.
    page = qBound(0, page, qMax(0, PageCount() - 1));
    // The spin box is updated here as well as by the navigator signal, so it shows the page even
    // before the view reports it.
    showPage(page);
    // The jump keeps the current zoom factor.
    m_view->pageNavigator()->jump(page, QPointF(), m_view->zoomFactor());
}

void frmPdfViewer::showPage(int page) {
    m_page = page;
    // Blocked so that setting the box does not fire valueChanged and call GoToPage again.
    const QSignalBlocker block(m_pageBox);
    m_pageBox->setValue(page + 1);
}

// In the fitting modes the scale is computed from the current page and the viewport instead of
// being read from zoomFactor.
double frmPdfViewer::effectiveZoom() const {
    if (m_view->zoomMode() == QPdfView::ZoomMode::Custom || PageCount() == 0)
        return m_view->zoomFactor();
    // The view scales a page at 100% to the screen's resolution.
    const double perPoint = m_view->logicalDpiX() / 72.0;
    // At 96 dpi there are 1.333 pixels per point, so an A4 page of 595 by 842 points becomes about
    // 793 by 1123 pixels.
    const QSizeF page = m_document->pagePointSize(m_page) * perPoint;
    const QMargins margins = m_view->documentMargins();
    const QSize room = m_view->viewport()->size().shrunkBy(margins);
    if (page.isEmpty() || room.isEmpty())
        return m_view->zoomFactor();
    const double width = room.width() / page.width();
    if (m_view->zoomMode() == QPdfView::ZoomMode::FitToWidth)
        return width;
    // Fit-page takes the smaller of the two ratios. For example, a 700 by 900 viewport with that
    // A4 page gives min(0.88, 0.80), shown as 80%.
    return qMin(width, room.height() / page.height());
}

void frmPdfViewer::zoomBy(int steps) {
    const double now = effectiveZoom();
    // The default is the far end of the table, so zooming in from 400% stays at 400% and zooming
    // out from 25% stays at 25%.
    double next = steps > 0 ? kZoomSteps.back() : kZoomSteps.front();
    if (steps > 0) {
        for (double step : kZoomSteps)
            if (step > now * 1.01) {
                next = step;
                break;
            }
    } else {
        for (auto it = kZoomSteps.rbegin(); it != kZoomSteps.rend(); ++it)
            if (*it < now * 0.99) {
                next = *it;
                break;
            }
    }
    // The mode is switched to Custom first, so the view uses the factor instead of refitting.
    m_view->setZoomMode(QPdfView::ZoomMode::Custom);
    m_view->setZoomFactor(next);
    showZoom();
}

void frmPdfViewer::fitWidth() {
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    showZoom();
}

void frmPdfViewer::fitPage() {
    m_view->setZoomMode(QPdfView::ZoomMode::FitInView);
    showZoom();
}

void frmPdfViewer::showZoom() {
    // Shown as a whole percentage, for example 0.882 as 88%.
    m_zoom->setText(QStringLiteral("%1%").arg(qRound(effectiveZoom() * 100)));
}

bool frmPdfViewer::SaveAs() {
    // Suggests the given document name, or the loaded file's base name with ".pdf", in the user's
    // documents folder.
    const QString name = m_documentName.isEmpty()
                             ? QFileInfo(m_path).completeBaseName() + QStringLiteral(".pdf")
                             : m_documentName;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString target =
        OpenFile(QStringLiteral("Save As"), QStringLiteral("PDF Files (*.pdf)|*.pdf"), true,
                 QDir(folder).filePath(name));
    if (target.isEmpty())
        return false;
    // Saving onto the loaded file itself has nothing to copy and counts as success.
    if (QFileInfo(target) == QFileInfo(m_path))
        return true;
    QFile source(m_path);
    QSaveFile copy(target);
    // The copy is written through QSaveFile and only commit() replaces the target, so a failed
    // write leaves any existing file at the target as it was.
    const bool written = source.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly) &&
                         copy.write(source.readAll()) == source.size() && copy.commit();
    if (!written) {
        MsgBox(QStringLiteral("The document could not be saved as '%1'.\n\n%2")
                   .arg(QDir::toNativeSeparators(target),
                        copy.errorString().isEmpty() ? source.errorString() : copy.errorString()),
               MsgButtons::OK, MsgIcon::Critical);
        return false;
    }
    statusBar()->showMessage(QStringLiteral("Saved as %1").arg(QDir::toNativeSeparators(target)),
                             5000);
    return true;
}

void frmPdfViewer::PrintDocument() {
    const int pages = PageCount();
    if (pages == 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(windowTitle());
    // Full-page mode puts the painter's origin at the paper's corner, and the paper is sized to
    // the first page.
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(m_document->pagePointSize(0), QPageSize::Point));
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setMinMax(1, pages);
    if (dialog.exec() != QDialog::Accepted)
        return;
    int from = 1;
    int to = pages;
    if (printer.printRange() == QPrinter::PageRange) {
        // A range from the dialog is clamped to the document, with `to` never before `from`.
        from = qBound(1, printer.fromPage(), pages);
        to = qBound(from, printer.toPage(), pages);
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        MsgBox(QStringLiteral("The printer could not be used."), MsgButtons::OK, MsgIcon::Critical);
        return;
    }
    statusBar()->showMessage(QStringLiteral("Printing..."));
    for (int page = from; page <= to; ++page) {
        // A new sheet is started before every page but the first.
        if (page > from)
            printer.newPage();
        // Each page is rendered at kPrintDpi. For example, a 595 by 842 point page becomes 2479 by
        // 3508 pixels.
        const QSize pixels = (m_document->pagePointSize(page - 1) * kPrintDpi / 72.0).toSize();
        const QImage image = m_document->render(page - 1, pixels);
        const QRect paper = painter.viewport();
        // Scaled to the paper with its aspect ratio kept and anchored at the top-left, so any
        // spare room falls to the right or bottom.
        painter.drawImage(QRect(paper.topLeft(), pixels.scaled(paper.size(), Qt::KeepAspectRatio)),
                          image);
    }
    painter.end();
    statusBar()->showMessage(QStringLiteral("Ready"), 3000);
}

void frmPdfViewer::emailDocument() {
    if (m_emailHandler)
        m_emailHandler();
}

// Creates a named menu action with its shortcuts and theme icon and returns it for the toolbar.
// The tool tip drops "&" and "...", so "Save &As..." becomes "Save As". Connecting with `this` as
// context disconnects the lambda when the viewer is destroyed.
QAction* frmPdfViewer::addCommand(QMenu* menu, const char* name, const QString& text,
                                  const QList<QKeySequence>& keys, const QString& icon,
                                  const std::function<void()>& run) {
    QAction* action = menu->addAction(QIcon::fromTheme(icon), text);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcuts(keys);
    action->setToolTip(QString(text).remove(QLatin1Char('&')).remove(QStringLiteral("...")));
    connect(action, &QAction::triggered, this, run);
    return action;
}
