/*
 * Runs the quote editor's main window: an MDI area of frmQuote windows surrounded by menus, a
 * toolbar and a status line. Menu actions are kept by object name in m_items. The toolbar buttons
 * fire those same actions, and commands carried out elsewhere run through handlers attached by
 * name with SetCommandHandler. The active quote is the area's current, visible sub-window.
 * Activation changes flow through OnSubWindowActivated into QuoteActivated and QuoteDeactivated.
 * RefreshMenus recomputes every command's enabled state from that quote and the attached handlers
 * whenever a menu opens or a command finishes.
 */
#include "quoteeditor/mdiQuoteEd.h"

#include "core/InternalError.h"
#include "core/QuoteCodes.h"
#include "database/Database.h"
#include "quote/QuoteDocument.h"
#include "quote/RecentQuotes.h"
#include "quoteeditor/QuoteLists.h"
#include "quoteeditor/frmFindQuote.h"
#include "quoteeditor/frmQuote.h"
#include "ui/ClipboardHelpers.h"
#include "ui/ErrorReporter.h"
#include "ui/Prompter.h"
#include "ui/RecordsetModel.h"
#include "ui/Session.h"
#include "ui/WindowHelpers.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolBar>

namespace {

const QString kModule = QStringLiteral("mdiQuoteEd");
const QString kReady = QStringLiteral("Ready");
const QString kLabourTip = QStringLiteral("Add labour items to quote");
// Why Labour is not offered on a quote window.
const QString kLabourNeeds =
    QStringLiteral("Labour items need the quote's rate class, and a quote needs an employee who "
                   "prepared it. Choose them in the quote window; a new database has none: add a "
                   "rate class with its rates on the Rate tab and an employee on the Employee tab "
                   "of Tools | Database Browser (F11).");

void ReportError(const RuntimeError& err, const QString& handler) {
    ReportNonCriticalError(kModule, err, handler);
}

// Commands carried out by other parts of the program: enabled only once attached.
const QStringList kAttachedCommands = {QStringLiteral("mnuDeleteQuoteEd"),
                                       QStringLiteral("mnuPrintQuoteEd"),
                                       QStringLiteral("mnuPrintPreviewQuoteEd"),
                                       QStringLiteral("mnuEmailQuoteEd"),
                                       QStringLiteral("mnuSetEmailPasswordQuoteEd"),
                                       QStringLiteral("mnuJobCardQuoteEd"),
                                       QStringLiteral("mnuInvoiceQuoteEd"),
                                       QStringLiteral("mnuPaymentsQuoteEd"),
                                       QStringLiteral("mnuPurgeQuoteEd"),
                                       QStringLiteral("mnuResetJobStatusQuoteEd"),
                                       QStringLiteral("mnuCloseAsLostQuoteEd"),
                                       QStringLiteral("mnuReopenQuoteQuoteEd"),
                                       QStringLiteral("mnuLinkObjectsQuoteEd"),
                                       QStringLiteral("mnuSaveTemplateQuoteEd"),
                                       QStringLiteral("mnuInsertTemplateQuoteEd"),
                                       QStringLiteral("mnuMakeEstimate"),
                                       QStringLiteral("mnuMakeSublet"),
                                       QStringLiteral("mnuMakeAdjustment"),
                                       QStringLiteral("mnuMakeSupplementary"),
                                       QStringLiteral("mnuDeleteItem"),
                                       QStringLiteral("mnuBrowseQuoteEd"),
                                       QStringLiteral("mnuCalculatorQuoteEd"),
                                       QStringLiteral("mnuOptionsQuoteEd"),
                                       QStringLiteral("mnuHelpContentsQuoteEd"),
                                       QStringLiteral("mnuHelpSearchQuoteEd")};

// One row per view: the view code, the action's object name, its caption, and the procedure name
// reported when no quote is active.
struct ViewItem {
    int view;
    const char* name;
    const char* caption;
    const char* procedure;
};
const ViewItem kViewItems[] = {
    {QuoteView::Estimate, "mnuViewEstimateQuoteEd", "E&stimate", "mnuViewEstimateQuoteEd_Click"},
    {QuoteView::Sublet, "mnuViewSubsidiaryQuoteEd", "Su&blet", "mnuViewSubsidiaryQuoteEd_Click"},
    {QuoteView::Adjustment, "mnuViewAdjustmentQuoteEd", "&Adjustment",
     "mnuViewAdjustmentQuoteEd_Click"},
    {QuoteView::Supplementary, "mnuViewSupplementaryQuoteEd", "S&upplementary",
     "mnuViewSupplementaryQuoteEd_Click"}};

} // namespace

// BuildMenus must run before BuildToolbar, because each toolbar button triggers a menu action
// looked up by name, and BuildMenus's own RefreshMenus call tolerates the toolbar not existing
// yet.
mdiQuoteEd::mdiQuoteEd(Session& session, QWidget* parent)
    : QMainWindow(parent), m_area(new QMdiArea(this)), m_session(session) {
    setObjectName(QStringLiteral("mdiQuoteEd"));
    setWindowTitle(QStringLiteral("Quote Editor"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_area->setObjectName(QStringLiteral("mdiArea"));
    m_area->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(m_area);
    m_status = new QLabel(kReady);
    m_status->setObjectName(QStringLiteral("StatusBarPanel1"));
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->setToolTip(QStringLiteral("Displays the current status of the Quote Editor"));
    statusBar()->addWidget(m_status, 1);
    BuildMenus();
    BuildToolbar();
    connect(m_area, &QMdiArea::subWindowActivated, this, &mdiQuoteEd::OnSubWindowActivated);
    resize(1200, 800);
    FitOnScreen(this);
}

mdiQuoteEd::~mdiQuoteEd() {
    // Cuts the MDI area's signals first, so sub-window activation changes raised while child
    // windows are destroyed do not reach this half-destroyed window.
    disconnect(m_area, nullptr, this, nullptr);
    // During program shutdown the session flag is left as it is.
    if (!m_session.IsShuttingDown)
        m_session.QuoteEdActive = false;
}

// Every item is registered by object name, and MenuItem, RunHandler and RefreshMenus all find it
// by that name. WindowShortcut scope means a key works anywhere in this window, including inside a
// quote sub-window.
QAction* mdiQuoteEd::AddItem(QMenu* menu, const QString& name, const QString& caption,
                             const QKeySequence& shortcut) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
    }
    m_items.insert(name, action);
    return action;
}

void mdiQuoteEd::BuildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    connect(AddItem(file, QStringLiteral("mnuNewQuoteEd"), QStringLiteral("&New"),
                    QKeySequence(Qt::CTRL | Qt::Key_N)),
            &QAction::triggered, this, [this] { NewQuote(); });
    connect(AddItem(file, QStringLiteral("mnuOpenQuoteEd"), QStringLiteral("&Open"),
                    QKeySequence(Qt::CTRL | Qt::Key_O)),
            &QAction::triggered, this, [this] { OpenQuote(); });
    connect(AddItem(file, QStringLiteral("mnuCloseQuoteEd"), QStringLiteral("&Close"),
                    QKeySequence(Qt::Key_F12)),
            &QAction::triggered, this, &mdiQuoteEd::mnuCloseQuoteEd_Click);
    connect(AddItem(file, QStringLiteral("mnuSaveQuoteEd"), QStringLiteral("&Save"),
                    QKeySequence(Qt::CTRL | Qt::Key_S)),
            &QAction::triggered, this, [this] { imgSaveAddQuote_MouseUp(); });
    AddItem(file, QStringLiteral("mnuDeleteQuoteEd"), QStringLiteral("&Delete"));
    file->addSeparator();
    AddItem(file, QStringLiteral("mnuPrintQuoteEd"), QStringLiteral("&Print"),
            QKeySequence(Qt::CTRL | Qt::Key_P));
    AddItem(file, QStringLiteral("mnuPrintPreviewQuoteEd"), QStringLiteral("Print Previe&w"),
            QKeySequence(Qt::CTRL | Qt::Key_W));
    AddItem(file, QStringLiteral("mnuEmailQuoteEd"), QStringLiteral("&Email"),
            QKeySequence(Qt::Key_F6));
    AddItem(file, QStringLiteral("mnuSetEmailPasswordQuoteEd"),
            QStringLiteral("Se&t Email Password"));
    file->addSeparator();
    AddItem(file, QStringLiteral("mnuJobCardQuoteEd"),
            QStringLiteral("&Job Card and Parts List..."), QKeySequence(Qt::Key_F7));
    AddItem(file, QStringLiteral("mnuInvoiceQuoteEd"), QStringLiteral("&Invoice and Payment..."),
            QKeySequence(Qt::Key_F8));
    AddItem(file, QStringLiteral("mnuPaymentsQuoteEd"), QStringLiteral("Pa&yments..."),
            QKeySequence(Qt::SHIFT | Qt::Key_F8));
    AddItem(file, QStringLiteral("mnuPurgeQuoteEd"), QStringLiteral("P&urge Quotes"));
    AddItem(file, QStringLiteral("mnuResetJobStatusQuoteEd"),
            QStringLiteral("Rese&t Job Status To Quoted"));
    AddItem(file, QStringLiteral("mnuCloseAsLostQuoteEd"), QStringLiteral("Close as &Lost..."));
    AddItem(file, QStringLiteral("mnuReopenQuoteQuoteEd"), QStringLiteral("Reopen &Quote"));
    // Properties has its own slot rather than a handler, so it is always available when a quote is
    // active.
    connect(AddItem(file, QStringLiteral("mnuPropertiesQuoteEd"), QStringLiteral("P&roperties...")),
            &QAction::triggered, this, &mdiQuoteEd::mnuPropertiesQuoteEd_Click);
    file->addSeparator();
    // Four recent-quote slots are made hidden and empty. BuildQuoteList fills and shows them, and
    // each passes its own index to OpenRecentQuote.
    for (int i = 0; i < 4; ++i) {
        QAction* entry = AddItem(file, QStringLiteral("mnuFileArray%1").arg(i), QString());
        entry->setVisible(false);
        connect(entry, &QAction::triggered, this, [this, i] { OpenRecentQuote(i); });
        mnuFileArray.append(entry);
    }
    // Shown by BuildQuoteList only while at least one recent quote is listed.
    mnuArraySeperator = file->addSeparator();
    mnuArraySeperator->setObjectName(QStringLiteral("mnuArraySeperator"));
    mnuArraySeperator->setVisible(false);
    connect(AddItem(file, QStringLiteral("mnuExitQuoteEd"), QStringLiteral("E&xit"),
                    QKeySequence(Qt::CTRL | Qt::Key_E)),
            &QAction::triggered, this, &QWidget::close);
    // Each top-level menu refreshes enabled states as it opens, so they reflect the moment of
    // opening rather than the last command.
    connect(file, &QMenu::aboutToShow, this, &mdiQuoteEd::mnuFile_Click);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("mnuEditQuote"));
    connect(AddItem(edit, QStringLiteral("mnuCutQuoteEd"), QStringLiteral("C&ut"),
                    QKeySequence(Qt::CTRL | Qt::Key_X)),
            &QAction::triggered, this, [] { Clip_CutToClipboard(true); });
    connect(AddItem(edit, QStringLiteral("mnuCopyQuoteEd"), QStringLiteral("&Copy"),
                    QKeySequence(Qt::CTRL | Qt::Key_C)),
            &QAction::triggered, this, [] { Clip_Copy(true); });
    connect(AddItem(edit, QStringLiteral("mnuPasteQuoteEd"), QStringLiteral("&Paste"),
                    QKeySequence(Qt::CTRL | Qt::Key_V)),
            &QAction::triggered, this, [] { Clip_Paste(true); });
    connect(AddItem(edit, QStringLiteral("mnuDeleteTextQuoteEd"), QStringLiteral("&Delete"),
                    QKeySequence(Qt::CTRL | Qt::Key_D)),
            &QAction::triggered, this, [] { Clip_Cut(true); });
    edit->addSeparator();
    connect(AddItem(edit, QStringLiteral("mnuSelectAllQuoteEd"), QStringLiteral("&Select All"),
                    QKeySequence(Qt::CTRL | Qt::Key_A)),
            &QAction::triggered, this, &mdiQuoteEd::mnuSelectAllQuoteEd_Click);
    connect(AddItem(edit, QStringLiteral("mnuDeselectAllQuoteEd"), QStringLiteral("Deselect &All"),
                    QKeySequence(Qt::CTRL | Qt::Key_L)),
            &QAction::triggered, this, [this] { DeselectAll(false); });
    connect(edit, &QMenu::aboutToShow, this, &mdiQuoteEd::mnuEditQuote_Click);

    QMenu* action = menuBar()->addMenu(QStringLiteral("&Action"));
    action->setObjectName(QStringLiteral("mnuAction"));
    connect(AddItem(action, QStringLiteral("mnuPartsQuoteEd"), QStringLiteral("&Parts and Extras"),
                    QKeySequence(Qt::Key_F3)),
            &QAction::triggered, this, &mdiQuoteEd::mnuPartsQuoteEd_Click);
    connect(AddItem(action, QStringLiteral("mnuRatesQuoteEd"), QStringLiteral("La&bour Items"),
                    QKeySequence(Qt::Key_F4)),
            &QAction::triggered, this, &mdiQuoteEd::mnuRatesQuoteEd_Click);
    AddItem(action, QStringLiteral("mnuLinkObjectsQuoteEd"),
            QStringLiteral("&Link Objects To Quote"), QKeySequence(Qt::Key_F5));
    action->addSeparator();
    AddItem(action, QStringLiteral("mnuSaveTemplateQuoteEd"),
            QStringLiteral("Save as &Template..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
    AddItem(action, QStringLiteral("mnuInsertTemplateQuoteEd"),
            QStringLiteral("&Insert Template..."), QKeySequence(Qt::CTRL | Qt::Key_T));
    action->setToolTipsVisible(true);
    action->addSeparator();
    QMenu* rows = action->addMenu(QStringLiteral("&Selected Rows"));
    rows->setObjectName(QStringLiteral("mnuSelectedRows"));
    // The plain title is saved so RefreshSelectedRowsMenu can restore it before adding the row
    // counts.
    m_selectedRowsCaption = rows->title();
    connect(AddItem(rows, QStringLiteral("mnuEditItem"), QStringLiteral("&Edit"),
                    QKeySequence(Qt::Key_F2)),
            &QAction::triggered, this, &mdiQuoteEd::mnuEditItem_Click);
    rows->addSeparator();
    AddItem(rows, QStringLiteral("mnuMakeEstimate"), QStringLiteral("Move To Es&timate"));
    AddItem(rows, QStringLiteral("mnuMakeSublet"), QStringLiteral("Move To  &Sublet"));
    AddItem(rows, QStringLiteral("mnuMakeAdjustment"), QStringLiteral("Move To &Adjustment"));
    AddItem(rows, QStringLiteral("mnuMakeSupplementary"), QStringLiteral("Move To S&upplementary"));
    rows->addSeparator();
    AddItem(rows, QStringLiteral("mnuDeleteItem"), QStringLiteral("&Delete"),
            QKeySequence(Qt::Key_F9));
    connect(action, &QMenu::aboutToShow, this, &mdiQuoteEd::mnuActionQuoteEd_Click);

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("mnuViewQuoteEd"));
    // The view items are checkable, but ViewCommand sets their checks itself so exactly one view
    // is checked.
    for (const ViewItem& v : kViewItems) {
        QAction* item = AddItem(view, QString::fromLatin1(v.name), QString::fromLatin1(v.caption));
        item->setCheckable(true);
        const int code = v.view;
        const QString procedure = QString::fromLatin1(v.procedure);
        connect(item, &QAction::triggered, this,
                [this, code, procedure] { ViewCommand(code, procedure); });
    }
    view->addSeparator();
    struct ListItem {
        const char* name;
        const char* caption;
    };
    // These list views have no local slot and run only when a handler is attached under the name.
    const ListItem lists[] = {{"mnuEstimatedJobsQuoteEd", "E&stimated Jobs"},
                              {"mnuAuthorisedJobsQuoteEd", "Au&thorised Jobs"},
                              {"mnuInvoicedAccountsQuoteEd", "&Invoiced Accounts"},
                              {"mnuPaidAccountsQuoteEd", "&Paid Accounts"}};
    for (const ListItem& l : lists) {
        const QString name = QString::fromLatin1(l.name);
        connect(AddItem(view, name, QString::fromLatin1(l.caption)), &QAction::triggered, this,
                [this, name] { RunHandler(name); });
    }
    connect(view, &QMenu::aboutToShow, this, &mdiQuoteEd::mnuViewQuoteEd_Click);

    QMenu* window = menuBar()->addMenu(QStringLiteral("&Window"));
    window->setObjectName(QStringLiteral("mnuWindowQuoteEd"));
    connect(AddItem(window, QStringLiteral("mnuTileVerticalQuoteEd"),
                    QStringLiteral("&Tile Vertically")),
            &QAction::triggered, this, [this] { TileWindows(true); });
    connect(AddItem(window, QStringLiteral("mnuTileHorizontalQuoteEd"),
                    QStringLiteral("Tile &Horizontally")),
            &QAction::triggered, this, [this] { TileWindows(false); });
    connect(AddItem(window, QStringLiteral("mnuCascadeQuoteEd"), QStringLiteral("&Cascade")),
            &QAction::triggered, m_area, &QMdiArea::cascadeSubWindows);
    connect(
        AddItem(window, QStringLiteral("mnuArrangeIconsQuoteEd"), QStringLiteral("Arrange &Icons")),
        &QAction::triggered, this, &mdiQuoteEd::ArrangeIcons);
    window->addSeparator();
    connect(AddItem(window, QStringLiteral("mnuCloseAllQuoteEd"), QStringLiteral("C&lose All")),
            &QAction::triggered, this, [this] { mnuCloseAllQuoteEd_Click(); });
    connect(window, &QMenu::aboutToShow, this, &mdiQuoteEd::mnuWindowQuoteEd_Click);

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("mnuToolsQuoteEd"));
    AddItem(tools, QStringLiteral("mnuBrowseQuoteEd"), QStringLiteral("&Database Browser"),
            QKeySequence(Qt::Key_F11));
    AddItem(tools, QStringLiteral("mnuCalculatorQuoteEd"), QStringLiteral("C&alculator"));
    AddItem(tools, QStringLiteral("mnuOptionsQuoteEd"), QStringLiteral("&Options..."));
    connect(tools, &QMenu::aboutToShow, this, &mdiQuoteEd::RefreshMenus);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelpQuoteEd"));
    AddItem(help, QStringLiteral("mnuHelpContentsQuoteEd"), QStringLiteral("&Contents"));
    AddItem(help, QStringLiteral("mnuHelpSearchQuoteEd"), QStringLiteral("&Search For Help On..."));
    // The Help menu is hidden but its items still exist, so lookups by name still succeed.
    help->menuAction()->setVisible(false);

    // Connected after every item exists, because m_items.value would return null for a name not
    // yet added.
    for (const QString& name : kAttachedCommands) {
        QAction* item = m_items.value(name);
        connect(item, &QAction::triggered, this, [this, name] { RunHandler(name); });
    }
    // The recent-quote entries are left off the window's own action list; only the other commands
    // are added there.
    for (QAction* item : std::as_const(m_items))
        if (!item->objectName().startsWith(QLatin1String("mnuFileArray")))
            addAction(item);
    RefreshMenus();
}

void mdiQuoteEd::BuildToolbar() {
    tbrToolbar = addToolBar(QStringLiteral("Toolbar"));
    tbrToolbar->setObjectName(QStringLiteral("tbrToolbar"));
    tbrToolbar->setMovable(false);
    tbrToolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tbrToolbar->setIconSize(QSize(22, 22));
    struct Button {
        const char* key;
        const char* tip;
        const char* theme;
        QStyle::StandardPixmap fallback;
        const char* command;
    };
    // A row with a null key marks a separator. Each theme icon name falls back to a style icon
    // when the desktop theme lacks it.
    const Button buttons[] = {
        {"New", "New quote", "document-new", QStyle::SP_FileIcon, "mnuNewQuoteEd"},
        {"Open", "Open quote", "document-open", QStyle::SP_DialogOpenButton, "mnuOpenQuoteEd"},
        {"Save", "Save quote", "document-save", QStyle::SP_DialogSaveButton, "mnuSaveQuoteEd"},
        {"Print", "Print quote", "document-print", QStyle::SP_FileDialogDetailedView,
         "mnuPrintQuoteEd"},
        {"Email", "Email quote", "mail-send", QStyle::SP_ArrowForward, "mnuEmailQuoteEd"},
        {nullptr, nullptr, nullptr, QStyle::SP_CustomBase, nullptr},
        {"Parts", "Add parts and extras to quote", "list-add", QStyle::SP_FileDialogNewFolder,
         "mnuPartsQuoteEd"},
        {"Labour", "Add labour items to quote", "preferences-system", QStyle::SP_ComputerIcon,
         "mnuRatesQuoteEd"},
        {nullptr, nullptr, nullptr, QStyle::SP_CustomBase, nullptr},
        {"Link", "Link objects to quote", "insert-link", QStyle::SP_DirLinkIcon,
         "mnuLinkObjectsQuoteEd"},
        {"Properties", "Quote properties", "document-properties", QStyle::SP_FileDialogInfoView,
         "mnuPropertiesQuoteEd"},
        {nullptr, nullptr, nullptr, QStyle::SP_CustomBase, nullptr},
        {"Cut", "Cut selected text to clipboard", "edit-cut", QStyle::SP_DialogDiscardButton,
         "mnuCutQuoteEd"},
        {"Copy", "Copy selected text to clipboard", "edit-copy", QStyle::SP_FileDialogContentsView,
         "mnuCopyQuoteEd"},
        {"Paste", "Paste text from clipboard", "edit-paste", QStyle::SP_DialogApplyButton,
         "mnuPasteQuoteEd"}};
    for (const Button& b : buttons) {
        if (!b.key) {
            tbrToolbar->addSeparator();
            continue;
        }
        const QString key = QString::fromLatin1(b.key);
        QAction* button = tbrToolbar->addAction(
            QIcon::fromTheme(QString::fromLatin1(b.theme), style()->standardIcon(b.fallback)), key);
        button->setObjectName(key);
        button->setToolTip(QString::fromLatin1(b.tip));
        const QString command = QString::fromLatin1(b.command);
        // The button triggers the menu action of the same name, so enabling rules and handlers
        // stay in one place.
        connect(button, &QAction::triggered, this, [this, command] {
            if (QAction* item = MenuItem(command))
                item->trigger();
        });
    }
    // Every quote button starts disabled until a quote is activated. The three explicit calls
    // below repeat this for the handler-backed buttons.
    DisableToolbarButtonsUnconditional();
    ToolbarButton(QStringLiteral("Print"))->setEnabled(false);
    ToolbarButton(QStringLiteral("Email"))->setEnabled(false);
    ToolbarButton(QStringLiteral("Link"))->setEnabled(false);
}

QAction* mdiQuoteEd::MenuItem(const QString& name) const {
    return m_items.value(name);
}

QAction* mdiQuoteEd::ToolbarButton(const QString& key) const {
    // Returns null before BuildToolbar has run. Only buttons added directly to the toolbar are
    // searched.
    return tbrToolbar ? tbrToolbar->findChild<QAction*>(key, Qt::FindDirectChildrenOnly) : nullptr;
}

// An empty handler detaches the command. Menus are refreshed at once, so the item's enabled state
// follows.
void mdiQuoteEd::SetCommandHandler(const QString& name, std::function<void()> handler) {
    if (handler)
        m_handlers.insert(name, std::move(handler));
    else
        m_handlers.remove(name);
    RefreshMenus();
}

// Does nothing when no handler is attached.
void mdiQuoteEd::RunHandler(const QString& name) {
    const auto handler = m_handlers.value(name);
    if (!handler)
        return;
    // The commands that need a quote window, with the procedure name their report carries.
    static const QHash<QString, QString> needQuote = {
        {QStringLiteral("mnuDeleteQuoteEd"), QStringLiteral("mnuDeleteQuote_Click")},
        {QStringLiteral("mnuPrintQuoteEd"), QStringLiteral("PrintQuote")},
        {QStringLiteral("mnuPrintPreviewQuoteEd"), QStringLiteral("PrintQuote")},
        {QStringLiteral("mnuEmailQuoteEd"), QStringLiteral("EmailQuote")},
        {QStringLiteral("mnuJobCardQuoteEd"), QStringLiteral("mnuJobCardQuoteEd_Click")},
        {QStringLiteral("mnuInvoiceQuoteEd"), QStringLiteral("mnuInvoiceQuoteEd_Click")},
        {QStringLiteral("mnuPaymentsQuoteEd"), QStringLiteral("mnuPaymentsQuoteEd_Click")},
        {QStringLiteral("mnuResetJobStatusQuoteEd"),
         QStringLiteral("mnuResetJobStatusToEstimatedQuoteEd_Click")},
        {QStringLiteral("mnuCloseAsLostQuoteEd"), QStringLiteral("mnuCloseAsLostQuoteEd_Click")},
        {QStringLiteral("mnuReopenQuoteQuoteEd"), QStringLiteral("mnuReopenQuoteQuoteEd_Click")},
        {QStringLiteral("mnuLinkObjectsQuoteEd"), QStringLiteral("mnuPhotosQuoteEd_Click")},
        {QStringLiteral("mnuMakeEstimate"), QStringLiteral("ModifyItemType")},
        {QStringLiteral("mnuMakeSublet"), QStringLiteral("ModifyItemType")},
        {QStringLiteral("mnuMakeAdjustment"), QStringLiteral("ModifyItemType")},
        {QStringLiteral("mnuMakeSupplementary"), QStringLiteral("ModifyItemType")},
        {QStringLiteral("mnuDeleteItem"), QStringLiteral("mnuDeleteItem_Click")}};
    // For commands that need a quote, a missing active quote is reported under the mapped
    // procedure name and the handler is not called.
    const auto procedure = needQuote.constFind(name);
    if (procedure != needQuote.constEnd() && !ActiveQuoteOrReport(*procedure))
        return;
    handler();
    // Menus are refreshed after the handler, since it may have changed the quote's status or
    // selection.
    RefreshMenus();
}

// Returns false after reporting the error, and in that case clears QuoteEdActive and closes the
// window. The print options start at 1, the estimate section only.
bool mdiQuoteEd::MDIForm_Load() {
    try {
        QuotePrintOptions = 1;
        m_revisionPrompts = RevisionPromptList();
        // The 3420 error is thrown here so a missing or closed database takes the same
        // report-and-close path as other failures.
        if (!m_session.TavrinDB || !m_session.TavrinDB->isOpen())
            throw RuntimeError(3420, QStringLiteral("Object invalid or no longer set."), kModule);
        BuildQuoteList();
        SetStatusText(kReady);
        m_session.QuoteEdActive = true;
        return true;
    } catch (const RuntimeError& err) {
        ReportError(err, QStringLiteral("MDIForm_Load:ErrorHandler"));
        m_session.QuoteEdActive = false;
        close();
        return false;
    }
}

frmQuote* mdiQuoteEd::ActiveQuote() const {
    QMdiSubWindow* sub = m_area->currentSubWindow();
    // A hidden sub-window counts as no active quote.
    if (!sub || sub->isHidden())
        return nullptr;
    return qobject_cast<frmQuote*>(sub->widget());
}

QuoteDocument* mdiQuoteEd::ActiveDocument() const {
    frmQuote* quote = ActiveQuote();
    return quote ? &quote->Document() : nullptr;
}

// Returns null after reporting a no-active-quote fault named after the calling procedure, so
// callers only need to check for null.
frmQuote* mdiQuoteEd::ActiveQuoteOrReport(const QString& procedureName) const {
    frmQuote* quote = ActiveQuote();
    if (!quote)
        ReportInternalFaults({NoActiveQuoteFault(procedureName)});
    return quote;
}

QList<frmQuote*> mdiQuoteEd::QuoteWindows() const {
    QList<frmQuote*> quotes;
    // Collects in stacking order and skips hidden sub-windows and any sub-window whose widget is
    // not a quote.
    for (QMdiSubWindow* sub : m_area->subWindowList(QMdiArea::StackingOrder))
        if (auto* q = qobject_cast<frmQuote*>(sub->widget()); q && !sub->isHidden())
            quotes.append(q);
    return quotes;
}

void mdiQuoteEd::SetStatusText(const QString& text) {
    m_status->setText(text);
    // repaint draws the new text at once rather than on the next event loop pass, so messages such
    // as "Loading quote..." appear before the slow work that follows.
    m_status->repaint();
}

QString mdiQuoteEd::StatusText() const {
    return m_status->text();
}

frmQuote* mdiQuoteEd::CreateQuoteWindow() {
    // The shared lists are rebuilt when the session's database handle has changed since they were
    // made; otherwise every quote window shares one instance.
    if (!m_lists || m_lists->database() != m_session.TavrinDB)
        m_lists = std::make_shared<QuoteLists>(m_session.TavrinDB);
    auto* quote = new frmQuote(m_session, &m_revisionPrompts, m_lists);
    connect(quote, &frmQuote::closeRequested, this, &mdiQuoteEd::mnuCloseQuoteEd_Click);
    connect(quote, &frmQuote::commandsChanged, this, &mdiQuoteEd::RefreshMenus);
    // A closing quote triggers a rebuild of the recent-quote menu only when its close changed that
    // list.
    connect(quote, &frmQuote::closing, this, [this](frmQuote* closing, bool recentQuotesChanged) {
        if (recentQuotesChanged)
            BuildQuoteList();
        QuoteClosed(closing);
    });
    QMdiSubWindow* sub = m_area->addSubWindow(quote);
    // Closing a sub-window deletes it and its quote, so pointers to a closed quote must not be
    // kept.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    GiveFrameKeysToFrame(sub);
    quote->Form_Load();
    sub->showMaximized();
    // Callers such as EditQuote and NewQuoteGivenPlate find the new window through ActiveQuote, so
    // creation waits here for the area to make it current.
    WaitUntilActive(quote);
    return quote;
}

// The sub-window's own commands hold the desktop's keys (Close: Ctrl+W on most Linux desktops);
// a key one of the frame's commands holds stays with that command alone.
void mdiQuoteEd::GiveFrameKeysToFrame(QMdiSubWindow* sub) const {
    // Gathers every key held by the frame's menu items. Any sub-window or system-menu action
    // holding one of those keys has that key removed, keeping its other keys.
    QList<QKeySequence> frameKeys;
    for (const QAction* item : m_items)
        frameKeys.append(item->shortcuts());
    QList<QAction*> own = sub->actions();
    if (QMenu* menu = sub->systemMenu())
        own.append(menu->actions());
    for (QAction* action : std::as_const(own)) {
        QList<QKeySequence> keys = action->shortcuts();
        if (keys.removeIf(
                [&frameKeys](const QKeySequence& key) { return frameKeys.contains(key); }) > 0)
            action->setShortcuts(keys);
    }
}

void mdiQuoteEd::WaitUntilActive(frmQuote* quote) {
    // Tries for at most 2000 ms. Each pass asks the area to activate the quote's sub-window and
    // lets pending events run, because activation completes through the event loop.
    QDeadlineTimer deadline(2000);
    while (ActiveQuote() != quote && !deadline.hasExpired()) {
        m_area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(quote->parentWidget()));
        QApplication::processEvents();
    }
}

void mdiQuoteEd::NewQuote() {
    frmQuote* quote = CreateQuoteWindow();
    // Locking updates stops OnSubWindowActivated from activating the window before its record
    // exists. QuoteActivated is called here only after AddRecord succeeds.
    quote->SetUpdatesLocked(true);
    // A failed AddRecord closes the new window with the unload check off.
    if (!quote->AddRecord()) {
        quote->SetCheckUnload(false);
        quote->parentWidget()->close();
        return;
    }
    QuoteActivated(quote);
}

void mdiQuoteEd::NewQuoteGivenPlate(const QString& sPlate) {
    SetStatusText(QStringLiteral("Creating quote..."));
    NewQuote();
    // The new quote is found through ActiveQuote and given the plate text to select a vehicle by.
    if (frmQuote* quote = ActiveQuote())
        quote->SelectVehicleByPrefix(sPlate);
    RefreshMenus();
    SetStatusText(kReady);
}

void mdiQuoteEd::OpenQuote() {
    frmFindQuote finder(m_session, this);
    finder.setWindowTitle(QStringLiteral("Open"));
    // The finder offers quotes from Quoted to Paid status and shows their creation date. A cancel
    // flag of 0 means a quote was chosen.
    finder.SetInterfaceData(JobStatus::Quoted, JobStatus::Paid,
                            QStringLiteral("Date and time of creation:"), QStringLiteral("Date"));
    finder.exec();
    const frmFindQuote::Result result = finder.GetInterfaceData();
    if (result.CancelFlag == 0)
        EditQuote(result.QuoteID);
}

void mdiQuoteEd::EditQuote(qint32 QuoteID) {
    SetStatusText(QStringLiteral("Loading quote..."));
    // EditRecord works on the active quote, which CreateQuoteWindow has just made current.
    CreateQuoteWindow();
    EditRecord(QuoteID);
    SetStatusText(kReady);
}

void mdiQuoteEd::EditRecord(qint32 QuoteID) {
    frmQuote* quote = ActiveQuote();
    if (!quote)
        return;
    try {
        if (quote->LoadQuote(QuoteID)) {
            QuoteActivated(quote);
            return;
        }
        // When the ID is not found, the error is reported, the recent list is rebuilt while that
        // window is still active, and the empty window is closed with the unload check off.
        ReportInternalError(kModule, QStringLiteral("EditRecord"),
                            QStringLiteral("requested QuoteID '") + QString::number(QuoteID) +
                                QStringLiteral("' not found."),
                            InternalError::QUOTEID_NOT_FOUND);
        quote->SetCheckUnload(false);
        BuildQuoteList();
        quote->parentWidget()->close();
    } catch (const RuntimeError& err) {
        ReportError(err, QStringLiteral("EditRecord:ErrorHandler"));
    }
}

void mdiQuoteEd::imgSaveAddQuote_MouseUp() {
    frmQuote* quote = ActiveQuoteOrReport(QStringLiteral("imgSaveAddQuote_MouseUp"));
    if (!quote)
        return;
    SetStatusText(QStringLiteral("Saving..."));
    // Totals are recomputed before saving so the stored totals match the lines.
    quote->UpdateTotals();
    quote->SaveRecord();
    SetStatusText(kReady);
}

void mdiQuoteEd::mnuCloseQuoteEd_Click() {
    // The close goes through the sub-window, which the quote may refuse; the toolbar is cleared
    // only if no quote is left active.
    if (frmQuote* quote = ActiveQuote())
        quote->parentWidget()->close();
    DisableToolbarButtons();
    RefreshMenus();
}

bool mdiQuoteEd::mnuCloseAllQuoteEd_Click() {
    CloseAllRefused = false;
    // Closes the active quote repeatedly until none is left or one refuses. After each close,
    // pending events run so the next sub-window becomes active. The recent list is rebuilt before
    // each close while that quote is still current.
    while (frmQuote* quote = ActiveQuote()) {
        BuildQuoteList();
        QWidget* sub = quote->parentWidget();
        if (!sub->close()) {
            CloseAllRefused = true;
            break;
        }
        QApplication::processEvents();
    }
    // The result is taken before CloseAllRefused is cleared, so the flag is set only while closing
    // is in progress.
    const bool closed = !CloseAllRefused;
    DisableToolbarButtons();
    RefreshMenus();
    CloseAllRefused = false;
    return closed;
}

void mdiQuoteEd::closeEvent(QCloseEvent* event) {
    // During program shutdown the window closes without asking any quote to close.
    if (m_session.IsShuttingDown) {
        event->accept();
        return;
    }
    // A quote that refuses to close keeps the whole editor open.
    if (!mnuCloseAllQuoteEd_Click()) {
        event->ignore();
        return;
    }
    m_session.QuoteEdActive = false;
    event->accept();
}

QList<qint32> mdiQuoteEd::RecentQuoteIDs() const {
    // Returns an empty list when either database is missing.
    if (!m_session.ConfigDB || !m_session.TavrinDB)
        return {};
    return RecentQuotes(*m_session.ConfigDB, *m_session.TavrinDB).ids();
}

void mdiQuoteEd::BuildQuoteList() {
    // Passes the active quote's ID, or 0 when there is none.
    const qint32 current = ActiveQuote() ? ActiveQuote()->QuoteID() : 0;
    QList<qint32> places;
    const RecentQuotes::Failure failure =
        m_session.ConfigDB && m_session.TavrinDB
            ? RecentQuotes(*m_session.ConfigDB, *m_session.TavrinDB)
                  .BuildQuoteList(current, &places)
            : RecentQuotes::Failure::NoFields;
    // With either database missing, the failure counts as NoFields and is reported the same way.
    if (failure == RecentQuotes::Failure::NoFields) {
        ReportInternalError(kModule, QStringLiteral("BuildQuoteList"),
                            QStringLiteral("searching for first fast quote select field"),
                            InternalError::SEARCH_FIRST_QUOTE_FASTSEL_FIELD);
        return;
    }
    if (failure == RecentQuotes::Failure::Writing) {
        ReportInternalError(kModule, QStringLiteral("BuildQuoteList"),
                            QStringLiteral("building quote fast select list"),
                            InternalError::BUILD_QUOTE_FASTSEL_LIST);
        return;
    }
    // Every slot is cleared first, so entries from a longer earlier list do not remain.
    for (QAction* entry : mnuFileArray) {
        entry->setText(QString());
        entry->setVisible(false);
    }
    for (int place = 0; place < places.size(); ++place) {
        // The text has the form "&2 QuoteID  57", with two spaces before the ID; OpenRecentQuote
        // reads the ID back from this text.
        mnuFileArray[place]->setText(QStringLiteral("&") + QString::number(place + 1) +
                                     QStringLiteral(" QuoteID ") + QLatin1Char(' ') +
                                     QString::number(places[place]));
        mnuFileArray[place]->setVisible(true);
    }
    // The separator appears only when at least one recent quote is listed.
    mnuArraySeperator->setVisible(!places.isEmpty());
}

void mdiQuoteEd::OpenRecentQuote(int index) {
    if (index < 0 || index >= mnuFileArray.size())
        return;
    SetStatusText(QStringLiteral("Loading quote..."));
    // Skips the first ten characters of the entry text and trims the rest. For "&2 QuoteID  57"
    // this leaves "  57", which becomes 57. This works because the slot number is a single digit.
    const qint32 id = mnuFileArray[index]->text().mid(10).trimmed().toInt();
    CreateQuoteWindow();
    EditRecord(id);
    SetStatusText(kReady);
}

void mdiQuoteEd::mnuSelectAllQuoteEd_Click() {
    frmQuote* quote = ActiveQuoteOrReport(QStringLiteral("mnuSelectAllQuoteEd_Click"));
    if (!quote)
        return;
    // An empty grid is reported as an internal error instead of being selected.
    if (quote->ViewLineCount() == 0) {
        ReportInternalError(kModule, QStringLiteral("mnuSelectAllQuoteEd_Click"),
                            QStringLiteral("expected the Assessment of Work grid to contain one or "
                                           "more rows, but the grid is empty"),
                            InternalError::DBGRID_EMPTY);
        return;
    }
    quote->FocusGrid();
    const int previous = quote->SelectedRowCount();
    quote->SelectAllRows();
    const int total = quote->SelectedRowCount();
    setFocus();
    // Reports the rows newly selected and the total. For example, with 2 rows selected before and
    // 10 after, it shows "8 record(s) selected (total records currently selected = 10).".
    MsgBox(QString::number(total - previous) +
               QStringLiteral(" record(s) selected (total records currently selected = ") +
               QString::number(total) + QStringLiteral(")."),
           MsgButtons::OK, MsgIcon::Information);
    quote->SetViewTotalsFrameCaption();
    quote->UpdateTotals();
    RefreshMenus();
}

// bSilent skips the message; the menu item passes false, so the count is shown.
void mdiQuoteEd::DeselectAll(bool bSilent) {
    frmQuote* quote = ActiveQuoteOrReport(QStringLiteral("mnuDeselectAllQuoteEd_Click"));
    if (!quote)
        return;
    const int count = quote->DeselectAllRows();
    // Pending events run after deselecting, before focus returns to the main window.
    QApplication::processEvents();
    setFocus();
    if (!bSilent)
        MsgBox(QString::number(count) + QStringLiteral(" record(s) deselected."), MsgButtons::OK,
               MsgIcon::Information);
    quote->SetViewTotalsFrameCaption();
    quote->UpdateTotals();
    RefreshMenus();
}

void mdiQuoteEd::mnuPartsQuoteEd_Click() {
    frmQuote* quote = ActiveQuoteOrReport(QStringLiteral("mnuPartsQuoteEd_Click"));
    if (!quote)
        return;
    quote->cmdParts_Click();
}

void mdiQuoteEd::mnuRatesQuoteEd_Click() {
    frmQuote* quote = ActiveQuoteOrReport(QStringLiteral("mnuRatesQuoteEd_Click"));
    if (!quote)
        return;
    // Labour runs only when the quote's rates are enabled, which matches the enabled state
    // RefreshMenus gives the item.
    if (quote->RatesEnabled())
        quote->cmdRates_Click();
}

void mdiQuoteEd::mnuEditItem_Click() {
    frmQuote* quote = ActiveQuoteOrReport(QStringLiteral("mnuEditItem_Click"));
    if (!quote)
        return;
    quote->dbgQuoteDetails_DblClick();
}

void mdiQuoteEd::mnuPropertiesQuoteEd_Click() {
    frmQuote* quote = ActiveQuoteOrReport(QStringLiteral("mnuPropertiesQuoteEd_Click"));
    if (!quote)
        return;
    quote->DisplayQuoteProperties();
}

void mdiQuoteEd::ViewCommand(int view, const QString& procedureName) {
    frmQuote* quote = ActiveQuoteOrReport(procedureName);
    if (!quote)
        return;
    // Checks only the chosen view's item before switching, so exactly one view is checked.
    for (const ViewItem& v : kViewItems)
        MenuItem(QString::fromLatin1(v.name))->setChecked(v.view == view);
    quote->SwitchView(view);
    SetUpQuoteDetailsGrid();
    RefreshMenus();
}

void mdiQuoteEd::SetUpQuoteDetailsGrid() {
    if (frmQuote* quote = ActiveQuote())
        quote->SetUpQuoteDetailsGrid();
}

void mdiQuoteEd::EnableToolbarButtons() {
    if (!ActiveQuote())
        return;
    // These four buttons need only an active quote. Print, Email and Link below also need their
    // handlers attached.
    for (const char* key : {"Save", "Parts", "Labour", "Properties"})
        ToolbarButton(QString::fromLatin1(key))->setEnabled(true);
    SetHandlerEnabled(QStringLiteral("Print"),
                      m_handlers.contains(QStringLiteral("mnuPrintQuoteEd")));
    SetHandlerEnabled(QStringLiteral("Email"),
                      m_handlers.contains(QStringLiteral("mnuEmailQuoteEd")));
    SetHandlerEnabled(QStringLiteral("Link"),
                      m_handlers.contains(QStringLiteral("mnuLinkObjectsQuoteEd")));
}

void mdiQuoteEd::SetHandlerEnabled(const QString& key, bool enabled) {
    ToolbarButton(key)->setEnabled(enabled);
}

void mdiQuoteEd::DisableToolbarButtons() {
    // Does nothing while a quote is still active, so closing one quote of several keeps the
    // buttons.
    if (!ActiveQuote())
        DisableToolbarButtonsUnconditional();
}

void mdiQuoteEd::DisableToolbarButtonsUnconditional() {
    for (const char* key : {"Save", "Print", "Email", "Parts", "Labour", "Link", "Properties"})
        ToolbarButton(QString::fromLatin1(key))->setEnabled(false);
}

void mdiQuoteEd::QuoteActivated(frmQuote* quote) {
    // m_lastActive lets OnSubWindowActivated ignore repeated activation of the same quote.
    m_lastActive = quote;
    for (const ViewItem& v : kViewItems)
        MenuItem(QString::fromLatin1(v.name))->setChecked(v.view == quote->View());
    // A view code outside the four known views is reported but the quote still activates.
    if (!IsValidView(quote->View()))
        ReportInternalError(QStringLiteral("frmQuote"), QStringLiteral("Form_Activate"),
                            QStringLiteral("'Revision' refers to a revision other than estimate, "
                                           "supplementary, sublet or adjustment, - value = '") +
                                QString::number(quote->View()) + QLatin1Char('\''),
                            InternalError::INVALID_QUOTEDETAIL_REVISION);
    EnableToolbarButtons();
    RefreshMenus();
}

void mdiQuoteEd::QuoteDeactivated() {
    m_lastActive = nullptr;
    for (const ViewItem& v : kViewItems)
        MenuItem(QString::fromLatin1(v.name))->setChecked(false);
    DisableToolbarButtons();
    RefreshMenus();
}

void mdiQuoteEd::QuoteClosed(frmQuote* quote) {
    if (m_lastActive == quote)
        m_lastActive = nullptr;
    const QList<frmQuote*> open = QuoteWindows();
    // The list may still contain the closing quote, so a single remaining window that is the
    // closing one counts as none left.
    if (open.isEmpty() || (open.size() == 1 && open.first() == quote)) {
        for (const ViewItem& v : kViewItems)
            MenuItem(QString::fromLatin1(v.name))->setChecked(false);
        DisableToolbarButtonsUnconditional();
    }
    RefreshMenus();
}

void mdiQuoteEd::OnSubWindowActivated(QMdiSubWindow* window) {
    frmQuote* quote = window ? qobject_cast<frmQuote*>(window->widget()) : nullptr;
    // A repeat activation of the current quote does nothing, which avoids redundant refreshes.
    if (quote == m_lastActive)
        return;
    if (m_lastActive)
        QuoteDeactivated();
    // A quote still locked, such as one being created by NewQuote, is not activated here; NewQuote
    // activates it once its record exists.
    if (quote && !quote->UpdatesLocked())
        QuoteActivated(quote);
    else
        RefreshMenus();
}

void mdiQuoteEd::mnuFile_Click() {
    RefreshMenus();
}

void mdiQuoteEd::mnuEditQuote_Click() {
    RefreshMenus();
    // The clipboard items' enabled state is set as the Edit menu opens.
    EnableEditMenuItems(MenuItem(QStringLiteral("mnuCutQuoteEd")),
                        MenuItem(QStringLiteral("mnuCopyQuoteEd")),
                        MenuItem(QStringLiteral("mnuPasteQuoteEd")),
                        MenuItem(QStringLiteral("mnuDeleteTextQuoteEd")));
}

void mdiQuoteEd::mnuActionQuoteEd_Click() {
    RefreshMenus();
    SetStatusText(kReady);
}

void mdiQuoteEd::mnuViewQuoteEd_Click() {
    RefreshMenus();
}

void mdiQuoteEd::mnuWindowQuoteEd_Click() {
    RefreshMenus();
}

void mdiQuoteEd::RefreshMenus() {
    frmQuote* quote = ActiveQuote();
    const bool has = quote != nullptr;
    // MenuItem must find each name; every name passed here is registered by BuildMenus.
    auto set = [this](const char* name, bool enabled) {
        MenuItem(QString::fromLatin1(name))->setEnabled(enabled);
    };
    auto attached = [this](const char* name) {
        return m_handlers.contains(QString::fromLatin1(name));
    };
    // File.
    set("mnuCloseQuoteEd", has);
    set("mnuSaveQuoteEd", has);
    set("mnuPropertiesQuoteEd", has);
    // These commands need both an active quote and an attached handler.
    for (const char* name :
         {"mnuDeleteQuoteEd", "mnuPrintQuoteEd", "mnuPrintPreviewQuoteEd", "mnuEmailQuoteEd",
          "mnuJobCardQuoteEd", "mnuInvoiceQuoteEd", "mnuPaymentsQuoteEd"})
        set(name, has && attached(name));
    set("mnuPurgeQuoteEd", !has && attached("mnuPurgeQuoteEd"));
    set("mnuResetJobStatusQuoteEd",
        has && quote->Status() != JobStatus::Quoted && attached("mnuResetJobStatusQuoteEd"));
    // Close as Lost needs a quote still at Quoted status that is not already lost. Reopen needs a
    // lost quote. So at most one of the two is enabled.
    const bool lost = has && quote->IsLost();
    set("mnuCloseAsLostQuoteEd",
        has && quote->Status() == JobStatus::Quoted && !lost && attached("mnuCloseAsLostQuoteEd"));
    set("mnuReopenQuoteQuoteEd", lost && attached("mnuReopenQuoteQuoteEd"));
    set("mnuSetEmailPasswordQuoteEd", attached("mnuSetEmailPasswordQuoteEd"));
    // Edit.
    const int lines = has ? quote->ViewLineCount() : 0;
    // Select All needs at least one unselected row, and Deselect All at least one selected row.
    // For example, with 5 lines and 5 selected only Deselect All is enabled.
    const int selected = has ? quote->SelectedRowCount() : 0;
    set("mnuSelectAllQuoteEd", has && lines > 0 && selected < lines);
    set("mnuDeselectAllQuoteEd", has && lines > 0 && selected > 0);
    // Action.
    set("mnuPartsQuoteEd", has);
    set("mnuRatesQuoteEd", has && quote->RatesEnabled());
    set("mnuLinkObjectsQuoteEd", has && attached("mnuLinkObjectsQuoteEd"));
    set("mnuSaveTemplateQuoteEd", has && attached("mnuSaveTemplateQuoteEd"));
    set("mnuInsertTemplateQuoteEd", has && attached("mnuInsertTemplateQuoteEd"));
    // The Selected Rows submenu is recomputed on every refresh.
    RefreshSelectedRowsMenu(quote);
    // View and Window.
    for (const ViewItem& v : kViewItems) {
        set(v.name, has);
        if (!has)
            MenuItem(QString::fromLatin1(v.name))->setChecked(false);
    }
    for (const char* name : {"mnuTileVerticalQuoteEd", "mnuTileHorizontalQuoteEd",
                             "mnuCascadeQuoteEd", "mnuArrangeIconsQuoteEd", "mnuCloseAllQuoteEd"})
        set(name, has);
    // Tools and Help.
    for (const char* name : {"mnuBrowseQuoteEd", "mnuCalculatorQuoteEd", "mnuOptionsQuoteEd",
                             "mnuHelpContentsQuoteEd", "mnuHelpSearchQuoteEd"})
        set(name, attached(name));
    // The Labour tooltip explains what is missing when an active quote lacks rates, and shows the
    // plain tip otherwise.
    const QString labourTip = has && !quote->RatesEnabled() ? kLabourNeeds : kLabourTip;
    MenuItem(QStringLiteral("mnuRatesQuoteEd"))->setToolTip(labourTip);
    MenuItem(QStringLiteral("mnuRatesQuoteEd"))->setStatusTip(labourTip);
    // The toolbar may not exist yet during BuildMenus, so the Parts button is checked first.
    if (ToolbarButton(QStringLiteral("Parts"))) {
        ToolbarButton(QStringLiteral("Parts"))->setEnabled(has);
        ToolbarButton(QStringLiteral("Labour"))->setEnabled(has && quote->RatesEnabled());
        ToolbarButton(QStringLiteral("Labour"))->setToolTip(labourTip);
    }
}

// Action | Selected Rows follows the grid's selection while the grid has the focus.
void mdiQuoteEd::RefreshSelectedRowsMenu(frmQuote* quote) {
    // Pairs each move command with the view it moves rows into.
    struct Move {
        const char* name;
        int view;
    };
    const Move moves[] = {{"mnuMakeEstimate", QuoteView::Estimate},
                          {"mnuMakeSublet", QuoteView::Sublet},
                          {"mnuMakeAdjustment", QuoteView::Adjustment},
                          {"mnuMakeSupplementary", QuoteView::Supplementary}};
    QMenu* rows = menuBar()->findChild<QMenu*>(QStringLiteral("mnuSelectedRows"));
    // Everything is reset to the plain title and disabled first, so each early return leaves the
    // submenu off.
    rows->setTitle(m_selectedRowsCaption);
    rows->menuAction()->setEnabled(false);
    MenuItem(QStringLiteral("mnuEditItem"))->setEnabled(false);
    MenuItem(QStringLiteral("mnuDeleteItem"))->setEnabled(false);
    for (const Move& m : moves)
        MenuItem(QString::fromLatin1(m.name))->setEnabled(false);
    // The submenu is offered only while the grid has focus and at least one row is selected.
    if (!quote || !quote->GridHasFocus())
        return;
    const int selected = quote->SelectedRowCount();
    if (selected == 0)
        return;
    MenuItem(QStringLiteral("mnuDeleteItem"))
        ->setEnabled(m_handlers.contains(QStringLiteral("mnuDeleteItem")));
    rows->menuAction()->setEnabled(true);
    // Edit needs exactly one selected row.
    MenuItem(QStringLiteral("mnuEditItem"))->setEnabled(selected == 1);
    const int lines = quote->ViewLineCount();
    if (lines == 0) {
        ReportInternalError(kModule, QStringLiteral("mnuActionQuoteEd_Click"),
                            QStringLiteral("expected the Assessment of Work grid to contain one or "
                                           "more rows, but the grid is empty"),
                            InternalError::DBGRID_EMPTY);
        return;
    }
    // With 3 of 10 rows selected, the title becomes "&Selected Rows (3 rows selected. Total number
    // of grid rows = 10).".
    rows->setTitle(m_selectedRowsCaption + QStringLiteral(" (") + QString::number(selected) +
                   QStringLiteral(" rows selected. Total number of grid rows = ") +
                   QString::number(lines) + QStringLiteral(")."));
    // The grid holds the lines of the view shown.
    const int view = quote->View();
    for (const Move& m : moves) {
        const QString name = QString::fromLatin1(m.name);
        // Moving into the view already shown is disabled, as is any move without an attached
        // handler.
        MenuItem(name)->setEnabled(m.view != view && m_handlers.contains(name));
    }
}

void mdiQuoteEd::TileWindows(bool vertically) {
    const QList<QMdiSubWindow*> windows = m_area->subWindowList();
    if (windows.isEmpty())
        return;
    const QRect area = m_area->viewport()->rect();
    const int n = int(windows.size());
    // Splits the viewport into n equal strips by integer division. For example, with width 900 and
    // 3 windows, window 1 is placed at x 300 with width 300.
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* w = windows[i];
        w->showNormal();
        if (vertically)
            w->setGeometry(area.x() + area.width() * i / n, area.y(), area.width() / n,
                           area.height());
        else
            w->setGeometry(area.x(), area.y() + area.height() * i / n, area.width(),
                           area.height() / n);
    }
}

// Lines the minimized windows up along the bottom of the viewport from the left, each placed at
// the right edge of the one before; other windows are left alone.
void mdiQuoteEd::ArrangeIcons() {
    int x = 0;
    const int bottom = m_area->viewport()->height();
    for (QMdiSubWindow* w : m_area->subWindowList()) {
        if (!w->isMinimized())
            continue;
        w->move(x, bottom - w->height());
        x += w->width();
    }
}

void mdiQuoteEd::AssignSectionPrintFields() {
    // Reports and returns when no quote is active, so ActiveDocument below is not null.
    if (!ActiveQuoteOrReport(QStringLiteral("AssignSectionPrintFields")))
        return;
    try {
        // Faults returned by the document are reported as a batch. A RuntimeError is reported as
        // non-critical instead.
        ReportInternalFaults(ActiveDocument()->AssignSectionPrintFields().faults);
    } catch (const RuntimeError& err) {
        ReportError(err, QStringLiteral("AssignSectionPrintFields:ErrorHandler"));
    }
}
