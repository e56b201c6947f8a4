/*
 * The database browser window. It has one tab per record table, where a filterable, sortable list
 * sits beside a RecordFormView, plus a last tab with an editable vehicle type grid. Form_Load
 * builds the menus, toolbar and tabs, then brings up tab 0 through sstBrowse_Click. From then on,
 * every tab change, list click, find, print, delete or close first calls CheckAndSave, so a
 * pending edit is either saved or the action is refused. m_mode is the shown tab (-1 before the
 * first one). UpdateCommandStates enables commands from m_mode and the form's State. m_listStale
 * marks lists to reload on their next visit, and m_listSyncing keeps selection changes made by
 * code from being taken as user choices.
 */
#include "browser/frmBrowse.h"

#include "browser/BrowseListModel.h"
#include "browser/BrowseTabs.h"
#include "browser/BrowserForms.h"
#include "browser/RecordFormView.h"
#include "browser/RecordSelection.h"
#include "catalogue/frmQueryBuilder.h"
#include "database/ConfigStore.h"
#include "database/Database.h"
#include "printing/PrintCrystalReport.h"
#include "printing/ReportEngine.h"
#include "ui/AccessibleNames.h"
#include "ui/ClipboardHelpers.h"
#include "ui/ErrorReporter.h"
#include "ui/Prompter.h"
#include "ui/RecordsetModel.h"
#include "ui/ScrollableContent.h"
#include "ui/frmSelectRec.h"
#include "ui/modPostCodeMgr.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The module name reported with each error raised in this window.
const QString kModule = QStringLiteral("frmBrowse");

// Switching flag: set for the duration of a tab change.
class FlagGuard {
public:
    // The flag is set on construction and cleared in the destructor, so an early return or an
    // exception inside the tab change still clears it.
    explicit FlagGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagGuard() { m_flag = false; }

private:
    bool& m_flag;
};

} // namespace

// m_db refers to the session's quote database and is read from m_session after the session has
// been moved in.
frmBrowse::frmBrowse(BrowserSession session, QWidget* parent)
    : QMainWindow(parent), m_session(std::move(session)), m_db(*m_session.QuoteDB),
      m_vehicleTypes(m_db), m_finder(m_db), m_navigator(m_db) {
    setObjectName(QStringLiteral("frmBrowse"));
    setWindowTitle(QStringLiteral("Database Browser"));
    // The window is deleted once a close is accepted; closeEvent decides whether to accept or just
    // hide.
    setAttribute(Qt::WA_DeleteOnClose);
    // Form_Load runs first because the widgets named below are created there.
    Form_Load();
    SetAccessibleNames(this, {{"lstVehicleInsurers", "Insurers"},
                              {"dblRateTypes", "Rate types"},
                              {"dbgVehicleType", "Vehicle types"}});
}

// The QPointer is null when the query builder has already been destroyed, so it is never deleted
// twice.
frmBrowse::~frmBrowse() {
    if (m_queryBuilder)
        delete m_queryBuilder.data();
}

// ----------------------------------------------------------------------------------------------
// Building the window

void frmBrowse::Form_Load() {
    // Any RuntimeError leaves the window unloaded. The close is posted rather than called, so it
    // happens only after the constructor has returned.
    try {
        m_formHidden = false;
        // Mode 1 makes mnuFindBrowse_Click run the query builder modally; any other value runs it
        // modelessly.
        m_qbDisplayMode = 1;
        BuildMenus();
        BuildToolbar();
        BuildTabs();
        m_vehicleTypes.EnsureGridSource();
        for (RecordFormView* form : m_views)
            form->Load();
        m_queryBuilder = new frmQueryBuilder(m_session.QuoteDB, this);
        // Every list starts out stale, so each one is read on its first visit rather than during
        // loading.
        m_listStale.fill(true);
        // With no previous tab, the first sstBrowse_Click has nothing to save.
        m_mode = -1;
        // While this is true, closeEvent really closes the window instead of hiding it.
        m_unloadState = true;
        m_loaded = true;
        if (m_session.SetBrowserActive)
            m_session.SetBrowserActive(true);
        // Called directly because currentChanged is connected only after the tabs have been added,
        // so no signal has brought up tab 0.
        sstBrowse_Click(0);
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("Form_Load:LoadError"));
        m_loaded = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

void frmBrowse::BuildMenus() {
    // Each action is kept in m_actions under its object name, which is how UpdateCommandStates and
    // the find code reach it. A shortcut works only while this window is active.
    const auto add = [this](QMenu* menu, const char* name, const QString& caption,
                            const QKeySequence& key = {}) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            action->setShortcut(key);
            action->setShortcutContext(Qt::WindowShortcut);
        }
        m_actions.insert(QString::fromLatin1(name), action);
        return action;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFileBrowse"));
    connect(add(file, "mnuNewBrowse", QStringLiteral("&New"), QKeySequence(Qt::CTRL | Qt::Key_N)),
            &QAction::triggered, this, &frmBrowse::mnuNewBrowse_Click);
    connect(add(file, "mnuCancelNewBrowse", QStringLiteral("Cance&l New")), &QAction::triggered,
            this, &frmBrowse::mnuCancelNewBrowse_Click);
    connect(add(file, "mnuSaveBrowse", QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S)),
            &QAction::triggered, this, &frmBrowse::mnuSaveBrowse_Click);
    connect(add(file, "mnuDeleteBrowse", QStringLiteral("&Delete")), &QAction::triggered, this,
            &frmBrowse::mnuDeleteBrowse_Click);
    file->addSeparator();
    connect(
        add(file, "mnuPrintBrowse", QStringLiteral("&Print"), QKeySequence(Qt::CTRL | Qt::Key_P)),
        &QAction::triggered, this, [this] { PrintRecords(false); });
    connect(add(file, "mnuPrintPreviewBrowse", QStringLiteral("Print Previe&w"),
                QKeySequence(Qt::CTRL | Qt::Key_W)),
            &QAction::triggered, this, [this] { PrintRecords(true); });
    file->addSeparator();
    connect(add(file, "mnuExitBrowse", QStringLiteral("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_E)),
            &QAction::triggered, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("mnuEditBrowse"));
    QAction* cut =
        add(edit, "mnuCutBrowse", QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X));
    QAction* copy =
        add(edit, "mnuCopyBrowse", QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    QAction* paste =
        add(edit, "mnuPasteBrowse", QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
    QAction* del = add(edit, "mnuDeleteTextBrowse", QStringLiteral("&Delete"),
                       QKeySequence(Qt::CTRL | Qt::Key_D));
    edit->addSeparator();
    connect(add(edit, "mnuSelectAllBrowse", QStringLiteral("&Select All"),
                QKeySequence(Qt::CTRL | Qt::Key_A)),
            &QAction::triggered, this, [this] { SelectAll(true); });
    connect(add(edit, "mnuDeselectAllBrowse", QStringLiteral("D&eselect All"),
                QKeySequence(Qt::CTRL | Qt::Key_L)),
            &QAction::triggered, this, [this] { SelectAll(false); });
    connect(cut, &QAction::triggered, this, [] { Clip_CutToClipboard(true); });
    connect(copy, &QAction::triggered, this, [] { Clip_Copy(true); });
    connect(paste, &QAction::triggered, this, [] { Clip_Paste(true); });
    connect(del, &QAction::triggered, this, [] { Clip_Cut(true); });
    // The edit commands are enabled just before the menu opens, so they reflect the focused widget
    // at that moment.
    connect(edit, &QMenu::aboutToShow, this, [this, cut, copy, paste, del] {
        EnableEditMenuItems(cut, copy, paste, del);
        UpdateCommandStates();
    });

    QMenu* find = menuBar()->addMenu(QStringLiteral("Fin&d"));
    find->setObjectName(QStringLiteral("mnuFindMenuBrowse"));
    connect(add(find, "mnuFindBrowse", QStringLiteral("&Find Record"),
                QKeySequence(Qt::CTRL | Qt::Key_F)),
            &QAction::triggered, this, &frmBrowse::mnuFindBrowse_Click);
    // The numbers are FindRecord's modes: 2 is next, 3 is previous, 1 is first.
    connect(add(find, "mnuFindNextBrowse", QStringLiteral("Find &Next Matching Record"),
                QKeySequence(Qt::Key_F2)),
            &QAction::triggered, this, [this] { FindAgain(2); });
    connect(add(find, "mnuFindPreviousBrowse", QStringLiteral("Find P&revious Matching Record"),
                QKeySequence(Qt::Key_F3)),
            &QAction::triggered, this, [this] { FindAgain(3); });
    connect(add(find, "mnuFindFirstBrowse", QStringLiteral("&Go To First Matching Record")),
            &QAction::triggered, this, [this] { FindAgain(1); });

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("mnuToolsBrowse"));
    QAction* calculator = add(tools, "mnuCalculatorBrowse", QStringLiteral("C&alculator"));
    // The calculator command works only when the session supplies a way to show one.
    calculator->setEnabled(bool(m_session.ShowCalculator));
    connect(calculator, &QAction::triggered, this, [this] {
        if (m_session.ShowCalculator)
            m_session.ShowCalculator(this);
    });

    // Not shown: reached by its keys only.
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelpBrowse"));
    const std::pair<const char*, QString> helpEntries[] = {
        {"mnuHelpContentsBrowse", QStringLiteral("&Contents")},
        {"mnuHelpSearchBrowse", QStringLiteral("&Search For Help On...")}};
    for (const auto& [name, caption] : helpEntries) {
        QAction* entry = add(help, name, caption);
        entry->setEnabled(bool(m_session.ShowHelp));
        connect(entry, &QAction::triggered, this, [this] {
            if (m_session.ShowHelp)
                m_session.ShowHelp();
        });
    }
    help->menuAction()->setVisible(false);

    // These start disabled. UpdateCommandStates enables most of them once a record tab shows a
    // record, but the find-next family is enabled only after a successful find.
    for (const char* name :
         {"mnuNewBrowse", "mnuCancelNewBrowse", "mnuSaveBrowse", "mnuDeleteBrowse",
          "mnuPrintBrowse", "mnuPrintPreviewBrowse", "mnuFindBrowse", "mnuFindNextBrowse",
          "mnuFindPreviousBrowse", "mnuFindFirstBrowse"})
        m_actions.value(QString::fromLatin1(name))->setEnabled(false);
}

void frmBrowse::BuildToolbar() {
    QToolBar* bar = addToolBar(QStringLiteral("Toolbar"));
    bar->setObjectName(QStringLiteral("tbrToolbar"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Each button prefers a theme icon and falls back to a standard style icon when given one. Its
    // object name is "tbr" plus the key.
    const auto button = [bar, this](const char* key, const QString& text, const QString& tip,
                                    const char* icon,
                                    std::optional<QStyle::StandardPixmap> fallback) {
        QAction* a = bar->addAction(
            fallback ? QIcon::fromTheme(QString::fromLatin1(icon), style()->standardIcon(*fallback))
                     : QIcon::fromTheme(QString::fromLatin1(icon)),
            text);
        a->setObjectName(QStringLiteral("tbr") + QString::fromLatin1(key));
        a->setToolTip(tip);
        return a;
    };
    tbrNew = button("New", QStringLiteral("New"), QStringLiteral("New record"), "document-new",
                    QStyle::SP_FileIcon);
    tbrCancel = button("Cancel", QStringLiteral("Cancel"), QStringLiteral("Cancel new record"),
                       "edit-undo", QStyle::SP_DialogCancelButton);
    tbrSave = button("Save", QStringLiteral("Save"), QStringLiteral("Save record"), "document-save",
                     QStyle::SP_DialogSaveButton);
    tbrPrint = button("Print", QStringLiteral("Print"), QStringLiteral("Print record"),
                      "document-print", QStyle::SP_DriveNetIcon);
    tbrFind = button("Find", QStringLiteral("Find"), QStringLiteral("Find record"), "edit-find",
                     QStyle::SP_FileDialogContentsView);
    bar->addSeparator();
    QAction* cut =
        button("Cut", QStringLiteral("Cut"), QStringLiteral("Cut"), "edit-cut", std::nullopt);
    QAction* copy =
        button("Copy", QStringLiteral("Copy"), QStringLiteral("Copy"), "edit-copy", std::nullopt);
    QAction* paste = button("Paste", QStringLiteral("Paste"), QStringLiteral("Paste"), "edit-paste",
                            std::nullopt);
    connect(tbrNew, &QAction::triggered, this, &frmBrowse::mnuNewBrowse_Click);
    connect(tbrCancel, &QAction::triggered, this, &frmBrowse::mnuCancelNewBrowse_Click);
    connect(tbrSave, &QAction::triggered, this, &frmBrowse::mnuSaveBrowse_Click);
    connect(tbrPrint, &QAction::triggered, this, [this] { PrintRecords(false); });
    connect(tbrFind, &QAction::triggered, this, &frmBrowse::mnuFindBrowse_Click);
    connect(cut, &QAction::triggered, this, [] { Clip_CutToClipboard(true); });
    connect(copy, &QAction::triggered, this, [] { Clip_Copy(true); });
    connect(paste, &QAction::triggered, this, [] { Clip_Paste(true); });
    // The toolbar never takes the focus from the field being edited.
    for (QAction* a : bar->actions())
        if (QWidget* w = bar->widgetForAction(a))
            w->setFocusPolicy(Qt::NoFocus);
}

void frmBrowse::BuildTabs() {
    // Without a configuration database, or when reading it fails, the insurance flags keep their
    // defaults; the error is reported and loading goes on.
    ConfigStore::InsuranceFields insuranceFields;
    if (m_session.ConfigDB) {
        try {
            insuranceFields = ConfigStore(*m_session.ConfigDB).AdditionalInsuranceFields();
        } catch (const RuntimeError& err) {
            Report(err, QStringLiteral("Form_Load:LoadError"));
        }
    }
    sstBrowse = new QTabWidget(this);
    sstBrowse->setObjectName(QStringLiteral("sstBrowse"));
    // Tabs are added in number order, so a record tab's index equals its BrowseTabs number.
    // m_mode, m_views and the per-tab arrays all depend on this.
    for (int tab = 0; tab < BrowseTabs::kRecordTabs; ++tab) {
        auto* form = new RecordFormView(MakeRecordForm(tab, m_db, insuranceFields), prompter(),
                                        m_session.reporter);
        m_views[size_t(tab)] = form;
        sstBrowse->addTab(BuildListPage(tab, form), BrowseTabs::Caption(tab));
        // Whenever the form shows a record, the list selects that record's row.
        connect(form, &RecordFormView::RecordShown, this,
                [this, tab](const QVariant& key) { SelectListRow(tab, key); });
        // The form asks ListStep for the neighbouring key, so stepping follows the list's visible
        // order.
        form->SetStepper([this, tab](int direction, const QVariant& key) {
            return ListStep(tab, direction, key);
        });
        // The key of a newly added client is kept so that a vehicle created next can be given that
        // client as its owner.
        if (tab == BrowseTabs::Client)
            connect(form, &RecordFormView::Added, this,
                    [this](const QVariant& key) { m_newClient = key; });
        connect(form, &RecordFormView::StateChanged, this, &frmBrowse::UpdateCommandStates);
        // While a record is being added, every other tab is disabled, so the new record cannot be
        // left by switching tabs.
        connect(form, &RecordFormView::AddingChanged, this,
                [this](bool adding) { EnableOtherTabs(!adding); });
        connect(form, &RecordFormView::Written, this, [this, tab] { Changed(tab); });
        // When any form has checked vehicle types, every form refreshes its vehicle type controls.
        connect(form, &RecordFormView::VehicleTypesChecked, this, [this] {
            for (RecordFormView* other : m_views)
                other->RefreshVehicleTypes(false);
        });
    }
    BuildVehicleTypePage();
    connect(sstBrowse, &QTabWidget::currentChanged, this, &frmBrowse::sstBrowse_Click);

    cmdExit = new QPushButton(QStringLiteral("E&xit"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setAutoDefault(false);
    connect(cmdExit, &QPushButton::clicked, this, &QWidget::close);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(sstBrowse, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmdExit);
    layout->addLayout(bottom);
    setCentralWidget(central);
    MakeContentScrollable(central, bottom);
    auto* status = new QLabel(QStringLiteral("Ready"), this);
    status->setObjectName(QStringLiteral("StatusBarPanel1"));
    statusBar()->addWidget(status, 1);
    // Room for the list beside the form, also when a narrower size was kept from before.
    setMinimumWidth(900);
    resize(1200, 680);
}

// Widget names come from the table. For a table named Client this gives splClient,
// txtClientFilter, lstClient and scrClient, with the accessible name "Filter clients".
QWidget* frmBrowse::BuildListPage(int tab, RecordFormView* form) {
    const QString table = BrowseTabs::Table(tab);
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("spl") + table);
    splitter->setChildrenCollapsible(false);

    auto* side = new QWidget(splitter);
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* filter = new QLineEdit(side);
    filter->setObjectName(QStringLiteral("txt") + table + QStringLiteral("Filter"));
    filter->setPlaceholderText(QStringLiteral("Filter"));
    filter->setToolTip(QStringLiteral("Shows only the records containing this text"));
    filter->setClearButtonEnabled(true);
    filter->setAccessibleName(QStringLiteral("Filter ") + table.toLower() + QLatin1Char('s'));
    // eventFilter handles Down and Escape in this box.
    filter->installEventFilter(this);
    layout->addWidget(filter);

    auto* model = new BrowseListModel(m_db, tab, this);
    auto* list = new QTableView(side);
    list->setObjectName(QStringLiteral("lst") + table);
    list->setAccessibleName(table + QLatin1Char('s'));
    list->setModel(model);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setWordWrap(false);
    list->setAlternatingRowColors(true);
    list->verticalHeader()->hide();
    // Fixed row heights and column widths: nothing is measured over all the rows.
    list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each row is one line of text plus 6 pixels.
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 6);
    QHeaderView* header = list->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(0, Qt::AscendingOrder);
    header->setStretchLastSection(true);
    header->setToolTip(QStringLiteral("Click a column's title to sort by it"));
    // A column is its title's width plus 32 pixels, but never under 120. A 60-pixel title gets 120
    // pixels; a 100-pixel title gets 132.
    for (int column = 0; column < model->columnCount(); ++column)
        header->resizeSection(column,
                              qMax(header->fontMetrics().horizontalAdvance(
                                       model->headerData(column, Qt::Horizontal).toString()) +
                                       32,
                                   120));
    layout->addWidget(list, 1);
    // These arrays are indexed by tab number and used by the list and filter methods below.
    m_lists[size_t(tab)] = model;
    m_listViews[size_t(tab)] = list;
    m_filters[size_t(tab)] = filter;

    auto* pane = new QScrollArea(splitter);
    pane->setObjectName(QStringLiteral("scr") + table);
    pane->setAccessibleName(table + QStringLiteral(" record"));
    pane->setFrameShape(QFrame::NoFrame);
    pane->setWidgetResizable(true);
    pane->setWidget(form);
    // The scroll area is kept wide enough for the form plus a vertical scroll bar, so the form
    // never needs to scroll sideways.
    pane->setMinimumWidth(form->sizeHint().width() +
                          pane->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4);
    // Extra width goes to the list while the form keeps its own width.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);

    // The row is taken once the click or key has been handled, so a refused save can put the
    // selection back.
    connect(list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, tab, list] {
                // Rows selected by code while m_listSyncing is set are not treated as user
                // choices.
                if (!m_listSyncing)
                    QTimer::singleShot(
                        0, this, [this, tab, list] { ListRowChosen(tab, list->currentIndex()); });
            });
    // The model reports it is out of date, and the list is reloaded even when it is not marked
    // stale.
    connect(model, &BrowseListModel::outOfDate, this, [this, tab] { RefreshList(tab, true); });
    connect(header, &QHeaderView::sortIndicatorChanged, this,
            [this, tab, model](int column, Qt::SortOrder order) {
                // Sorting resets the rows, which changes the current row; the flag keeps that from
                // opening a record. The shown record's row is then selected again.
                const QScopedValueRollback syncing(m_listSyncing, true);
                try {
                    model->sort(column, order);
                } catch (const RuntimeError& err) {
                    Report(err, QStringLiteral("lstBrowse_Sort:ErrorHandler"));
                }
                SelectListRow(tab, view(tab)->CurrentKey());
            });
    // Each keystroke restarts the 250 ms timer, so the list is filtered once typing pauses.
    auto* typing = new QTimer(filter);
    typing->setSingleShot(true);
    typing->setInterval(250);
    connect(filter, &QLineEdit::textChanged, typing, qOverload<>(&QTimer::start));
    connect(typing, &QTimer::timeout, this, [this, tab] { FilterList(tab); });
    // Enter filters at once, but only when a filter is still waiting; otherwise the list already
    // matches the text.
    connect(filter, &QLineEdit::returnPressed, this, [this, tab, typing] {
        if (typing->isActive()) {
            typing->stop();
            FilterList(tab);
        }
    });
    return splitter;
}

void frmBrowse::BuildVehicleTypePage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabVehicleType"));
    auto* layout = new QVBoxLayout(page);
    auto* caption = new QLabel(QStringLiteral("All Vehicle Types Recorded by the System"), page);
    layout->addWidget(caption);
    dbgVehicleType = new QTableView(page);
    dbgVehicleType->setObjectName(QStringLiteral("dbgVehicleType"));
    m_vehicleTypeModel = new RecordsetModel(this);
    // Every column except the key is editable in the grid.
    m_vehicleTypeModel->setColumns(
        {{QStringLiteral("VehicleTypeID"), QStringLiteral("VehicleTypeID")},
         {QStringLiteral("Make"), QStringLiteral("Make"), RecordsetModel::Format::Plain, true},
         {QStringLiteral("Model"), QStringLiteral("Model"), RecordsetModel::Format::Plain, true},
         {QStringLiteral("Year"), QStringLiteral("Year"), RecordsetModel::Format::Plain, true},
         {QStringLiteral("Body"), QStringLiteral("Body"), RecordsetModel::Format::Plain, true}});
    dbgVehicleType->setModel(m_vehicleTypeModel);
    // The key column is hidden, so column 1 (Make) is the first one shown.
    dbgVehicleType->setColumnHidden(0, true);
    dbgVehicleType->setEditTriggers(QAbstractItemView::DoubleClicked |
                                    QAbstractItemView::EditKeyPressed |
                                    QAbstractItemView::AnyKeyPressed);
    dbgVehicleType->horizontalHeader()->setStretchLastSection(true);
    dbgVehicleType->setToolTip(QStringLiteral(
        "Insert adds a vehicle type; Delete deletes the selected one when nothing uses it."));
    // eventFilter gives the grid its Insert and Delete keys.
    dbgVehicleType->installEventFilter(this);
    // An edited row changes the makes and models on offer, and also the names the record lists
    // show.
    connect(m_vehicleTypeModel, &RecordsetModel::rowWritten, this, [this] {
        UpdateAllMakeAndModelControls();
        Changed(BrowseTabs::VehicleType);
    });
    layout->addWidget(dbgVehicleType, 1);
    auto* tip = new QLabel(
        QStringLiteral("Tip: you can use this grid to modify a vehicle type. The changes you make "
                       "here will be applied to all vehicles of that type stored in your "
                       "database. This is a simple way to correct any mistakes in the vehicle "
                       "types you have previously entered."),
        page);
    tip->setObjectName(QStringLiteral("lblVehicleTypeTip"));
    tip->setWordWrap(true);
    layout->addWidget(tip);
    sstBrowse->addTab(page, BrowseTabs::Caption(BrowseTabs::VehicleType));
}

// ----------------------------------------------------------------------------------------------
// Messages and errors

void frmBrowse::Report(const RuntimeError& err, const QString& handler, const QString& info) const {
    // With no reporter in the session, the error is not shown anywhere.
    if (m_session.reporter)
        m_session.reporter->nonCritical(kModule, err, handler, info);
}

Prompter& frmBrowse::prompter() const {
    // The session's prompter is used when it has one; otherwise the shared instance is.
    return m_session.prompter ? *m_session.prompter : Prompter::instance();
}

// An empty caption becomes the program's caption. The answer comes back as the int form of the
// prompter's result.
int frmBrowse::Message(const QString& text, int icon, int buttons, const QString& caption) const {
    MessageRequest request;
    request.text = text;
    request.caption = caption.isEmpty() ? kProgramCaption : caption;
    request.icon = MsgIcon(icon);
    request.buttons = MsgButtons(buttons);
    return int(prompter().message(request));
}

// ----------------------------------------------------------------------------------------------
// Command states

int frmBrowse::RecordState() const {
    // The vehicle type tab, and the time before any tab is shown, both count as state 0.
    if (!BrowseTabs::IsRecordTab(m_mode))
        return 0;
    return current()->State();
}

// State 1 (a record shown) enables every command except Cancel New. State 2 (adding) enables only
// Save and Cancel New. State 0 enables only New. Off a record tab, everything here is disabled.
void frmBrowse::UpdateCommandStates() {
    const bool recordTab = BrowseTabs::IsRecordTab(m_mode);
    const int state = recordTab ? current()->State() : 0;
    const bool adding = state == 2;
    const auto set = [this](const char* name, bool on) {
        m_actions.value(QString::fromLatin1(name))->setEnabled(on);
    };
    set("mnuSaveBrowse", recordTab && state != 0);
    tbrSave->setEnabled(recordTab && state != 0);
    set("mnuCancelNewBrowse", recordTab && adding);
    for (const char* name : {"mnuDeleteBrowse", "mnuPrintBrowse", "mnuPrintPreviewBrowse",
                             "mnuFindBrowse", "mnuSelectAllBrowse", "mnuDeselectAllBrowse"})
        set(name, recordTab && state == 1);
    tbrPrint->setEnabled(recordTab && state == 1);
    tbrFind->setEnabled(recordTab && state == 1);
    set("mnuNewBrowse", recordTab && !adding);
    tbrNew->setEnabled(recordTab && !adding);
    tbrCancel->setEnabled(recordTab && adding);
    // On a record tab the find-next family is left as the last find set it.
    if (!recordTab) {
        for (const char* name :
             {"mnuFindNextBrowse", "mnuFindPreviousBrowse", "mnuFindFirstBrowse"})
            set(name, false);
    }
}

void frmBrowse::EnableOtherTabs(bool enabled) {
    for (int i = 0; i < sstBrowse->count(); ++i)
        if (i != m_mode)
            sstBrowse->setTabEnabled(i, enabled);
}

// ----------------------------------------------------------------------------------------------
// Editing

bool frmBrowse::CheckAndSave(int tab) {
    // The vehicle type grid, or no tab at all, has nothing pending, so it passes.
    if (!BrowseTabs::IsRecordTab(tab))
        return true;
    return view(tab)->CheckAndSave();
}

void frmBrowse::Changed(int tab) {
    // Each form drops its cached lists drawn from the changed table.
    for (RecordFormView* form : m_views)
        form->ForgetLists(BrowseTabs::Table(tab));
    // The lists show related tables' names too (a vehicle's owner, an item's supplier).
    m_listStale.fill(true);
    // Only the shown list is reloaded now; the others reload on their next visit.
    if (BrowseTabs::IsRecordTab(m_mode))
        RefreshList(m_mode);
    // Other windows learn which tab's data changed.
    emit MasterDataChanged(tab);
}

void frmBrowse::mnuNewBrowse_Click() {
    if (!BrowseTabs::IsRecordTab(m_mode))
        return;
    try {
        // A refused save leaves the current record as it is and starts nothing new.
        if (!CheckAndSave(m_mode))
            return;
        current()->StartNew();
        // A vehicle added right after its owner.
        if (m_mode == BrowseTabs::Vehicle && !m_newClient.isNull() &&
            m_newClient == view(BrowseTabs::Client)->CurrentKey())
            current()->ChooseLookup(QStringLiteral("ClientID"), m_newClient);
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("AddRecord:ErrorHandler"));
    }
}

void frmBrowse::mnuSaveBrowse_Click() {
    CheckAndSave(m_mode);
}

void frmBrowse::mnuCancelNewBrowse_Click() {
    // Cancelling applies only while adding, and only after the user confirms.
    if (!BrowseTabs::IsRecordTab(m_mode) || !current()->IsAdding())
        return;
    if (Message(QStringLiteral("Are you sure you want to abandon this record?"),
                int(MsgIcon::Question), int(MsgButtons::YesNo)) != int(MsgAnswer::Yes))
        return;
    current()->CancelNew();
}

void frmBrowse::mnuDeleteBrowse_Click() {
    // Delete needs a stored record on screen, which is state 1.
    if (!BrowseTabs::IsRecordTab(m_mode) || current()->State() != 1)
        return;
    const int tab = m_mode;
    RecordFormView* form = current();
    int code = frmSelectRec::Cancelled;
    {
        frmSelectRec choice(this);
        choice.SetUp(kProgramCaption,
                     QStringLiteral(
                         "Delete selected records, current record only, or cancel the operation."),
                     frmSelectRec::Trash);
        choice.exec();
        code = choice.SelCode();
    }
    if (code == frmSelectRec::Cancelled)
        return;
    try {
        form->ShowRecord(); // drops any pending edit
        const QVariant key = form->CurrentKey();
        // The neighbour is found before deleting, because Next and Previous give null for a key
        // that no longer exists. Deleting the last record falls back to the one before it.
        QVariant next = m_navigator.Next(tab, key);
        if (next.isNull())
            next = m_navigator.Previous(tab, key);
        const RecordForm::DeleteResult result =
            form->Form().Delete(code == frmSelectRec::SelectedRecords, key);
        // A refusal is shown, but the count of what did get deleted is still reported.
        if (!result.refusal.isEmpty())
            Message(result.refusal, int(MsgIcon::Warning));
        if (result.deleted > 0) {
            form->ShowKey(next);
            // When the neighbour was deleted too (for example, it was also ticked), the form shows
            // the first record left.
            if (!form->Record())
                form->ShowKey(m_navigator.First(tab));
            Changed(tab);
        }
        Message(QString::number(result.deleted) + QStringLiteral(" record(s) deleted."),
                int(MsgIcon::Information));
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("mnuDeleteBrowse_Click:ErrorHandler"));
    }
}

void frmBrowse::PrintRecords(bool preview) {
    // Printing needs a stored record shown, and that record saved.
    if (!BrowseTabs::IsRecordTab(m_mode) || current()->State() != 1)
        return;
    if (!CheckAndSave(m_mode))
        return;
    const RecordForm& form = current()->Form();
    int code = frmSelectRec::Cancelled;
    {
        frmSelectRec choice(this);
        choice.SetUp(kProgramCaption,
                     (preview ? QStringLiteral("Preview") : QStringLiteral("Print")) +
                         QStringLiteral(" selected records, current record only, or cancel the "
                                        "operation."),
                     preview ? frmSelectRec::Monitor : frmSelectRec::Printer);
        choice.exec();
        code = choice.SelCode();
    }
    if (code == frmSelectRec::Cancelled)
        return;
    try {
        const QString table = form.Table();
        // Gives a report selection formula. For a table Client with key ClientID and current key
        // 42, it is "{Client.ClientID}=42"; otherwise it is "{Client.Selected}=True".
        const QString selection = code == frmSelectRec::SelectedRecords
                                      ? QLatin1Char('{') + table + QStringLiteral(".Selected}=True")
                                      : QLatin1Char('{') + table + QLatin1Char('.') +
                                            form.KeyField() + QStringLiteral("}=") +
                                            current()->CurrentKey().toString();
        ReportEngine rptBrowse;
        rptBrowse.AddOpenDatabase(m_db);
        // The configuration database is added only when the session has one, and its name is
        // passed as empty otherwise.
        if (m_session.ConfigDB)
            rptBrowse.AddOpenDatabase(*m_session.ConfigDB);
        // The template is named after the table in capitals, so Client uses CLIENT.RPT.
        PrintReportTemplate(this, rptBrowse, table.toUpper() + QStringLiteral(".RPT"),
                            preview ? ReportEngine::ToWindow : ReportEngine::ToPrinter, selection,
                            m_db.Name(),
                            m_session.ConfigDB ? m_session.ConfigDB->Name() : QString());
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("PrintRecords:ErrorHandler"));
    }
}

// ----------------------------------------------------------------------------------------------
// Tabs

void frmBrowse::sstBrowse_Click(int newTab) {
    // setCurrentIndex inside this method emits currentChanged again. The flag makes those nested
    // calls return at once.
    if (m_switching)
        return;
    const FlagGuard guard(m_switching);
    const int previous = m_mode;
    try {
        if (BrowseTabs::IsRecordTab(previous) && previous != newTab) {
            // A refused save puts the previous tab back. That re-entry is ignored, and m_mode
            // still names the previous tab.
            if (!CheckAndSave(previous)) {
                sstBrowse->setCurrentIndex(previous);
                return;
            }
        }
        // The record related to the one left: the vehicles of a client, a vehicle's owner, the
        // items of a supplier, an item's supplier.
        QString relatedField;
        QVariant relatedValue;
        // Example: leaving a vehicle for the Client tab. The client form's relation with the
        // vehicle form names ClientID, and its value comes from the vehicle left. An empty or null
        // value drops the relation.
        if (BrowseTabs::IsRecordTab(previous) && BrowseTabs::IsRecordTab(newTab) &&
            view(previous)->Record()) {
            relatedField = view(newTab)->Form().RelatedField(view(previous)->Form());
            if (!relatedField.isEmpty())
                relatedValue = view(previous)->Record()->value(relatedField);
            if (relatedValue.isNull() || relatedValue.toString().isEmpty())
                relatedField.clear();
        }
        // m_mode changes before the tab index does, so callers that set the index can check m_mode
        // to see whether the switch happened.
        m_mode = newTab;
        if (sstBrowse->currentIndex() != newTab)
            sstBrowse->setCurrentIndex(newTab);
        // The vehicle type grid is reopened on each visit, so edits made elsewhere are shown.
        if (!BrowseTabs::IsRecordTab(newTab)) {
            ShowVehicleTypeGrid();
            UpdateCommandStates();
            return;
        }
        RecordFormView* form = current();
        form->RefreshPickers();
        for (RecordFormView* each : m_views)
            each->SetChecking(true);
        // Matches from an earlier find belong to the previous tab, so they are discarded and the
        // find-next family is disabled.
        m_matches.clear();
        m_matchIndex = -1;
        for (const char* name :
             {"mnuFindNextBrowse", "mnuFindPreviousBrowse", "mnuFindFirstBrowse"})
            m_actions.value(QString::fromLatin1(name))->setEnabled(false);
        if (m_queryBuilder)
            m_queryBuilder->QueryBuilderClear();
        QVariant key;
        // The record chosen is the first one related to the record left. If there is none, the
        // form's current record is kept; if the form shows none, the tab's first record is used.
        if (!relatedField.isEmpty()) {
            key = m_navigator.FirstWhere(newTab, relatedField, relatedValue);
            if (key.isNull())
                key = form->CurrentKey();
        }
        if (key.isNull())
            key = m_navigator.First(newTab);
        form->ShowKey(key);
        // A long list is read once the tab is shown, so the tab does not wait for it.
        if (m_listStale[size_t(newTab)])
            QTimer::singleShot(0, this, [this, newTab] {
                // The deferred read is skipped when the user has already moved to another tab.
                if (m_mode == newTab)
                    RefreshList(newTab);
            });
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("sstBrowse_Click:TabClickError"));
    }
}

// ----------------------------------------------------------------------------------------------
// Lists

void frmBrowse::ListRowChosen(int tab, const QModelIndex& index) {
    // Choices made before loading finishes, on another tab, or on no row are ignored, and so is
    // clicking the shown record unless a new one is being added.
    if (!m_loaded || tab != m_mode || !index.isValid())
        return;
    const QVariant key = m_lists[size_t(tab)]->keyAt(index.row());
    RecordFormView* form = view(tab);
    if (key.isNull() || (!form->IsAdding() && key == form->CurrentKey()))
        return;
    try {
        // A refused save moves the selection back to the record still shown, which is why the
        // choice is posted after the click in BuildListPage.
        if (!CheckAndSave(tab)) {
            SelectListRow(tab, form->CurrentKey());
            return;
        }
        form->ShowKey(key);
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("lstBrowse_Click:ErrorHandler"));
    }
}

void frmBrowse::SelectListRow(int tab, const QVariant& key) {
    QTableView* list = m_listViews[size_t(tab)];
    // A stale list is not searched; its row is selected once RefreshList reloads it.
    if (!list || m_listStale[size_t(tab)])
        return;
    const QScopedValueRollback syncing(m_listSyncing, true);
    QItemSelectionModel* selection = list->selectionModel();
    // The current row is passed as a hint for where to look for the key.
    const int row = m_lists[size_t(tab)]->rowOf(key, selection->currentIndex().row());
    // A record filtered out of the list leaves no row selected.
    if (row < 0) {
        selection->clear();
        return;
    }
    const QModelIndex index = m_lists[size_t(tab)]->index(row, 0);
    const bool moved = selection->currentIndex().row() != row;
    if (moved || !selection->isRowSelected(row))
        selection->setCurrentIndex(index,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // A shown list scrolls to its new current row itself.
    if (!moved || !list->isVisible())
        list->scrollTo(index);
}

void frmBrowse::RefreshList(int tab, bool always) {
    BrowseListModel* model = m_lists[size_t(tab)];
    if (!model || (!always && !m_listStale[size_t(tab)]))
        return;
    // The flag is cleared before the reload, so an error does not leave the list marked stale
    // forever.
    m_listStale[size_t(tab)] = false;
    const QScopedValueRollback syncing(m_listSyncing, true);
    try {
        model->reload();
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("RefreshList:ErrorHandler"));
    }
    // Once reloaded, the list selects the record the form is showing.
    SelectListRow(tab, view(tab)->CurrentKey());
}

void frmBrowse::FilterList(int tab) {
    // Setting the filter reloads the rows, so the list is fresh afterwards.
    m_listStale[size_t(tab)] = false;
    const QScopedValueRollback syncing(m_listSyncing, true);
    try {
        m_lists[size_t(tab)]->setFilter(m_filters[size_t(tab)]->text());
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("txtFilter_Change:ErrorHandler"));
    }
    SelectListRow(tab, view(tab)->CurrentKey());
}

std::optional<QVariant> frmBrowse::ListStep(int tab, int direction, const QVariant& key) const {
    const BrowseListModel* model = m_lists[size_t(tab)];
    // A stale list, or one already in navigation order, gives no answer, and the list is not used
    // for the step.
    if (!model || m_listStale[size_t(tab)] || model->isNavigationOrder())
        return std::nullopt;
    const QTableView* list = m_listViews[size_t(tab)];
    const int row = model->rowOf(key, list ? list->currentIndex().row() : -1);
    const int last = model->rowCount() - 1;
    // A shown key missing from the list, or an empty list, also gives no answer.
    if (row < 0 || last < 0)
        return std::nullopt;
    // -2 is the first row, -1 the previous, 1 the next, and anything else the last. Steps stop at
    // the ends: from row 0, -1 stays on row 0.
    switch (direction) {
    case -2:
        return model->keyAt(0);
    case -1:
        return model->keyAt(qMax(row - 1, 0));
    case 1:
        return model->keyAt(qMin(row + 1, last));
    default:
        return model->keyAt(last);
    }
}

// ----------------------------------------------------------------------------------------------
// Find and selection

void frmBrowse::mnuFindBrowse_Click() {
    // Finding needs a stored record on screen and that record saved.
    if (!BrowseTabs::IsRecordTab(m_mode) || current()->State() != 1)
        return;
    const int tab = m_mode;
    QString query;
    bool select = false;
    try {
        if (!CheckAndSave(tab))
            return;
        frmQueryBuilder* builder = m_queryBuilder.data();
        builder->SelectRecordsBox()->setEnabled(true);
        // The "select records" box starts unchecked each time and is read once the builder closes.
        builder->SelectRecordsBox()->setChecked(false);
        builder->SetSearchRecordset(
            m_db.OpenRecordset(RecordFinder::SearchSource(tab), RecordsetType::Dynaset));
        builder->QueryBuilderClear();
        for (const RecordFinder::FieldEntry& entry : m_finder.FieldList(tab))
            builder->AddField(entry.entry, entry.type);
        builder->SetIsHidden(false);
        if (m_qbDisplayMode == 1) {
            builder->exec();
        } else {
            builder->setModal(false);
            builder->show();
            // In modeless mode, events are processed here until the builder hides itself or is
            // closed, so this method still returns only when the user has finished.
            while (!builder->IsHidden() && builder->isVisible())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        query = builder->QueryStr();
        select = builder->SelectRecordsBox()->isChecked();
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("mnuFindBrowse_Click:ErrorHandler"));
        return;
    }
    // An empty query means the builder was cancelled.
    if (query.isEmpty())
        return;
    try {
        // Next, previous and first are enabled only after a find that showed a match.
        if (FindRecord(query, 1, select, false)) {
            for (const char* name :
                 {"mnuFindNextBrowse", "mnuFindPreviousBrowse", "mnuFindFirstBrowse"})
                m_actions.value(QString::fromLatin1(name))->setEnabled(true);
        } else {
            Message(QStringLiteral("No records found matching the query string '") + query +
                        QStringLiteral("'."),
                    int(MsgIcon::Information));
        }
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("mnuFindBrowse_Click:ErrorHandler: the query string built in "
                                   "the QueryBuilder ('") +
                        query + QStringLiteral("') contains an error and cannot be processed."));
    }
}

bool frmBrowse::FindRecord(const QString& criterion, int mode, bool select, bool quiet) {
    if (criterion.isEmpty() || !BrowseTabs::IsRecordTab(m_mode))
        return false;
    const int tab = m_mode;
    RecordFormView* form = current();
    if (!CheckAndSave(tab))
        return false;
    // Mode 1 runs a new search and remembers the criterion for FindAgain. Modes 2 and 3 step
    // through the matches kept from that search.
    if (mode == 1) {
        try {
            // A failing criterion clears the matches, so the later steps find nothing.
            m_matches = m_finder.MatchingKeys(tab, criterion);
            m_findCriterion = criterion;
        } catch (const RuntimeError& err) {
            m_matches.clear();
            Report(err, QStringLiteral("FindRecord:FindErrorHandler: the query string built in the "
                                       "QueryBuilder ('") +
                            criterion +
                            QStringLiteral("') contains an error and cannot be processed."));
            return false;
        }
        if (select && !m_matches.isEmpty()) {
            try {
                // Ticking uses the same criterion through RecordSelection. The shown record is
                // read again so its tick appears.
                const qint64 ticked = RecordSelection(m_db).SelectMatches(tab, criterion);
                if (form->Record())
                    form->ShowRecord();
                Message(QString::number(ticked) + QStringLiteral(" record(s) selected."),
                        int(MsgIcon::Information));
            } catch (const RuntimeError& err) {
                Report(err, QStringLiteral("FindRecord:ErrorHandler"));
            }
        }
    }
    if (m_matches.isEmpty())
        return false;
    // Example: with 3 matches and index 2, mode 2 gives 3, which is out of range. No record
    // changes, and FindAgain reports "Next match not found."
    int index = m_matchIndex;
    switch (mode) {
    case 2:
        index = m_matchIndex + 1;
        break;
    case 3:
        index = m_matchIndex - 1;
        break;
    default:
        index = 0;
        break;
    }
    if (index < 0 || index >= m_matches.size())
        return false;
    try {
        // A tab with no record shown reports its empty source instead of moving.
        if (!form->Record()) {
            Message(QStringLiteral("Dataset '") + form->Form().Source() +
                        QStringLiteral("' does not contain any records."),
                    int(MsgIcon::Information));
            return false;
        }
        // The count is shown only for a new, visible search. With select on, the tick message has
        // already been shown.
        if (mode == 1 && !quiet && !select)
            Message(QString::number(m_matches.size()) + QStringLiteral(" record(s) returned."),
                    int(MsgIcon::Information));
        m_matchIndex = index;
        // The index is stored only once the match is actually shown.
        form->ShowKey(m_matches.at(index));
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("FindRecord:ErrorHandler"));
        return false;
    }
    return true;
}

void frmBrowse::FindAgain(int mode) {
    // The builder's current string is preferred; when it is empty, the criterion of the last
    // search is used.
    const QString criterion = m_queryBuilder ? m_queryBuilder->QueryStr() : m_findCriterion;
    // Mode 1 here repeats the search quietly, without the count message.
    if (FindRecord(criterion.isEmpty() ? m_findCriterion : criterion, mode, false, mode == 1))
        return;
    Message(mode == 2   ? QStringLiteral("Next match not found.")
            : mode == 3 ? QStringLiteral("Previous match not found.")
                        : QStringLiteral("First match not found."),
            int(MsgIcon::Information));
}

void frmBrowse::SelectAll(bool selected) {
    if (!BrowseTabs::IsRecordTab(m_mode) || current()->State() != 1)
        return;
    const int tab = m_mode;
    // The current record is saved before ticks change under it.
    if (!CheckAndSave(tab))
        return;
    try {
        const QString message = RecordSelection(m_db).SelectAll(tab, selected);
        current()->ShowRecord(); // reads the ticks again
        Message(message, int(MsgIcon::Information));
    } catch (const RuntimeError& err) {
        // Selection errors are reported under a module name and handler of their own, not this
        // window's.
        if (m_session.reporter)
            m_session.reporter->nonCritical(QStringLiteral("modTavrinProcs"), err,
                                            QStringLiteral("SetRecordsSelectState:ErrorHandler"),
                                            QString());
    }
}

// ----------------------------------------------------------------------------------------------
// Vehicle types

void frmBrowse::ShowVehicleTypeGrid() {
    // The grid gets a fresh recordset from the saved query, in make, model, year and body order.
    m_vehicleTypeModel->setRecordset(m_vehicleTypes.OpenGrid());
    dbgVehicleType->setColumnHidden(0, true);
}

void frmBrowse::UpdateAllMakeAndModelControls() {
    for (RecordFormView* form : m_views)
        form->RefreshVehicleTypes(true);
}

void frmBrowse::DeleteVehicleTypeRow() {
    const QModelIndex index = dbgVehicleType->currentIndex();
    // An empty grid, or no current cell, has nothing to delete.
    if (!index.isValid() || m_vehicleTypeModel->rowCount() == 0)
        return;
    const qint32 id =
        m_vehicleTypeModel->value(index.row(), QStringLiteral("VehicleTypeID")).toInt();
    try {
        // A vehicle or item that still uses the type blocks the delete, and the message names it.
        if (const auto refusal = m_vehicleTypes.DeleteRefusal(id)) {
            Message(*refusal, int(MsgIcon::Warning));
            return;
        }
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("dbgVehicleType_BeforeDelete:SearchErrorHandler"));
        return;
    }
    try {
        m_vehicleTypes.Delete(id);
        // After deleting, the grid is reopened and the makes and models are refreshed everywhere.
        ShowVehicleTypeGrid();
        UpdateAllMakeAndModelControls();
        Changed(BrowseTabs::VehicleType);
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("dbgVehicleType_BeforeDelete:CloneErrorHandler"));
    }
}

void frmBrowse::InsertVehicleTypeRow() {
    try {
        const qint32 id = m_vehicleTypes.InsertEmpty();
        ShowVehicleTypeGrid();
        // The new row is found by its ID in the reopened grid, and editing starts in its Make
        // cell.
        const int row = m_vehicleTypeModel->findRow(QStringLiteral("VehicleTypeID"), id);
        if (row >= 0) {
            const QModelIndex make = m_vehicleTypeModel->index(row, 1);
            dbgVehicleType->setCurrentIndex(make);
            dbgVehicleType->edit(make);
        }
        UpdateAllMakeAndModelControls();
        Changed(BrowseTabs::VehicleType);
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("dbgVehicleType_AfterInsert:ErrorHandler"));
    }
}

// Only on the vehicle tab with keys waiting. The keys are cleared before typing, so a second timer
// that fires types nothing.
void frmBrowse::TypeOwnerKeys() {
    if (m_ownerKeys.isEmpty() || m_mode != BrowseTabs::Vehicle)
        return;
    const QString keys = m_ownerKeys;
    m_ownerKeys.clear();
    current()->TypeIntoLookup(keys);
}

void frmBrowse::Unload() {
    // Unload always closes rather than hides, and drops a new record without asking.
    m_unloadState = true;
    if (BrowseTabs::IsRecordTab(m_mode))
        current()->DropNew();
    // m_closing makes closeEvent skip the save check.
    m_closing = true;
    close();
}

// ----------------------------------------------------------------------------------------------
// Events

bool frmBrowse::eventFilter(QObject* watched, QEvent* event) {
    // Down in a filter box goes on to its list; Escape empties it first.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Only a filter box's Down and Escape keys are handled here.
        for (int tab = 0; tab < BrowseTabs::kRecordTabs; ++tab) {
            QLineEdit* filter = m_filters[size_t(tab)];
            if (watched != filter || (key != Qt::Key_Down && key != Qt::Key_Escape))
                continue;
            if (key == Qt::Key_Escape) {
                // An empty filter lets Escape pass on as usual.
                if (filter->text().isEmpty())
                    break;
                filter->clear();
                FilterList(tab);
                return true;
            }
            QTableView* list = m_listViews[size_t(tab)];
            list->setFocus();
            // When nothing is current, moving into the list makes row 0 current.
            if (!list->currentIndex().isValid() && list->model()->rowCount() > 0)
                list->setCurrentIndex(list->model()->index(0, 0));
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && watched == dbgVehicleType) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Delete and Insert on the grid delete or add a vehicle type instead of going to the grid.
        if (key->key() == Qt::Key_Delete) {
            DeleteVehicleTypeRow();
            return true;
        }
        if (key->key() == Qt::Key_Insert) {
            InsertVehicleTypeRow();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Escape is the E&xit button's key, as a dialog's cancel button.
void frmBrowse::keyPressEvent(QKeyEvent* event) {
    // Only a bare Escape counts; an Escape with any modifier goes on to the window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdExit->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void frmBrowse::showEvent(QShowEvent* event) {
    m_formHidden = false;
    QMainWindow::showEvent(event);
}

void frmBrowse::changeEvent(QEvent* event) {
    // On activation of the vehicle tab with owner keys waiting, the owner lookup gets the focus,
    // and the keys are typed one second later.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
        m_mode == BrowseTabs::Vehicle && !m_ownerKeys.isEmpty()) {
        current()->FocusLookup();
        QTimer::singleShot(1000, this, &frmBrowse::TypeOwnerKeys);
    }
    QMainWindow::changeEvent(event);
}

void frmBrowse::closeEvent(QCloseEvent* event) {
    // The record being edited is saved first; a refused check keeps the browser open on it, so
    // it is never left hidden with a record it cannot save.
    if (m_loaded && !m_closing && !CheckAndSave(m_mode)) {
        event->ignore();
        return;
    }
    // Marked hidden before deciding, because when m_unloadState is false the window is only
    // hidden.
    m_formHidden = true;
    if (!m_unloadState) {
        event->ignore();
        hide();
        return;
    }
    // From here on the window really closes. It tells the session the browser is inactive and
    // closes the query builder, the grid's recordset and each form.
    m_closing = true;
    if (m_loaded && m_session.SetBrowserActive)
        m_session.SetBrowserActive(false);
    try {
        if (m_queryBuilder)
            m_queryBuilder->close();
        m_vehicleTypeModel->clear();
        for (RecordFormView* form : m_views)
            if (form)
                form->Close();
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("Form_Unload:CloseRecorsetErrorHandler"));
    }
    m_loaded = false;
    event->accept();
}

// ----------------------------------------------------------------------------------------------
// For other windows

bool frmBrowse::SetInitialTab(int iTabNumber) {
    // Returns whether the tab is now shown. A save refused on the old tab keeps m_mode on that
    // tab.
    if (!m_loaded || iTabNumber < 0 || iTabNumber > 7)
        return false;
    sstBrowse->setCurrentIndex(iTabNumber);
    return m_mode == iTabNumber;
}

bool frmBrowse::ShowRecord(int tab, const QVariant& key) {
    if (!m_loaded || !BrowseTabs::IsRecordTab(tab))
        return false;
    // The tab switch may be refused by the save check, which leaves m_mode unchanged, and then no
    // record is shown.
    if (m_mode != tab) {
        sstBrowse->setCurrentIndex(tab);
        if (m_mode != tab)
            return false;
    }
    try {
        if (!CheckAndSave(tab))
            return false;
        current()->ShowKey(key);
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("ShowRecord:ErrorHandler"));
        return false;
    }
    return true;
}

void frmBrowse::ClickNewButton() {
    mnuNewBrowse_Click();
}

QString frmBrowse::GetClientFirstName() const {
    // These names are read from the client form's current texts, so they include unsaved typing,
    // and they are empty off the client tab.
    if (m_mode != BrowseTabs::Client)
        return QString();
    return current()->Texts().value(QStringLiteral("ContactFirstName"));
}

QString frmBrowse::GetClientLastName() const {
    if (m_mode != BrowseTabs::Client)
        return QString();
    return current()->Texts().value(QStringLiteral("ContactLastName"));
}

QString frmBrowse::GetClientNameFormatted() const {
    if (m_mode != BrowseTabs::Client)
        return QString();
    const RecordForm::Texts texts = current()->Texts();
    // Gives "Last, First" followed by the title when there is one, so last "L", first "F" and
    // title "T" make "L, F T".
    QString name = texts.value(QStringLiteral("ContactLastName")) + QStringLiteral(", ") +
                   texts.value(QStringLiteral("ContactFirstName"));
    const QString title = texts.value(QStringLiteral("Title"));
    if (!title.isEmpty())
        name += QLatin1Char(' ') + title;
    return name;
}

QString frmBrowse::GetVehiclePlateFormatted() const {
    if (m_mode != BrowseTabs::Vehicle)
        return QString();
    // Only a stored vehicle: the plate as saved, never one being added.
    const RecordFormView* form = current();
    if (form->IsAdding() || !form->Record())
        return QString();
    const QVariant plate = form->Record()->value(QStringLiteral("Plate"));
    return plate.isNull() ? QString() : plate.toString();
}

QString frmBrowse::GetEmailAddress() const {
    if (!BrowseTabs::IsRecordTab(m_mode))
        return QString();
    // The client, supplier and insurer have an e-mail address.
    return current()->Texts().value(QStringLiteral("EmailAddress"));
}
