/*
 * Shows the open quote database's jobs as cards in four list columns, one per job status, with
 * filters for insurer, employee, status date range and paid jobs, and one sort for every column.
 * DatabaseChanged follows the session's database through m_watch, builds a JobBoard reader and
 * fills the filter lists. Reload reads the cards afresh with the current filter and hands them to
 * each column's model, keeping the card in hand where it is still shown. Filter changes and saves
 * seen by m_watch only start a zero-interval single-shot timer, so several changes in one pass of
 * the event loop give a single reload. Double-click, Enter and the context menu act on a quote,
 * and the arrow keys move between columns.
 */
#include "board/frmJobBoard.h"

#include "board/JobCardDelegate.h"
#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "core/QuoteCodes.h"
#include "core/RuntimeError.h"
#include "database/Database.h"
#include "database/ServerConnection.h"
#include "quote/JobBoardModel.h"
#include "quote/QuoteDocument.h"
#include "quote/SampleWorkshop.h"
#include "quoteeditor/QuoteEditorHost.h"
#include "quoteeditor/frmQuote.h"
#include "quoteeditor/mdiQuoteEd.h"
#include "ui/ErrorReporter.h"
#include "ui/Session.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString kModule = QStringLiteral("frmJobBoard");
// These are the views' object names, indexed by status in the same order as m_views and m_models.
const char* const kColumnNames[JobBoard::kStatusCount] = {"lstQuoted", "lstAuthorised",
                                                          "lstInvoiced", "lstPaid"};

// The name a header shows for the open database: a file's name, or a server database's name
// without the password its address may hold.
QString DatabaseName(const QString& path) {
    if (ServerConnection::isServerAddress(path))
        return ServerConnection::displayName(path);
    return QFileInfo(path).fileName();
}

// A file shows its full path with native separators, while a server address shows only its display
// name, as in DatabaseName.
QString DatabaseToolTip(const QString& path) {
    if (ServerConnection::isServerAddress(path))
        return ServerConnection::displayName(path);
    return QDir::toNativeSeparators(path);
}

// This is true only for the sample workshop's file name, compared without case, in the program
// folder itself. A file of that name in any other folder does not count.
bool IsSampleWorkshop(const QString& path) {
    const QFileInfo file(path);
    return file.fileName().compare(SampleWorkshop::fileName(), Qt::CaseInsensitive) == 0 &&
           QDir(file.absolutePath()) == QDir(ProgramFolder::path());
}

} // namespace

frmJobBoard::frmJobBoard(Session& session, QuoteEditorHost& editors, QWidget* parent)
    : QWidget(parent), m_session(session), m_editors(editors), m_watch(session) {
    setObjectName(QStringLiteral("frmJobBoard"));
    // Any number of start() calls before control returns to the event loop end in one Reload. A
    // save reported by m_watch starts the same timer.
    m_reload.setSingleShot(true);
    m_reload.setInterval(0);
    connect(&m_reload, &QTimer::timeout, this, &frmJobBoard::Reload);
    connect(&m_watch, &OpenDatabaseWatch::saved, &m_reload, qOverload<>(&QTimer::start));
    BuildControls();
    // The board stays hidden until DatabaseChanged finds a database shown.
    setVisible(false);
}

frmJobBoard::~frmJobBoard() = default;

void frmJobBoard::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* header = new QHBoxLayout;
    lblDatabaseName = new QLabel(this);
    lblDatabaseName->setObjectName(QStringLiteral("lblDatabaseName"));
    QFont big = lblDatabaseName->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.2);
    lblDatabaseName->setFont(big);
    lblSample = new QLabel(QStringLiteral("SAMPLE"), this);
    lblSample->setObjectName(QStringLiteral("lblSample"));
    lblSample->setFont(big);
    lblSample->setStyleSheet(
        QStringLiteral("color: white; background: #c0392b; padding: 1px 6px;"));
    lblSample->setVisible(false);
    header->addWidget(lblDatabaseName);
    header->addWidget(lblSample);
    header->addStretch();
    layout->addLayout(header);

    auto* filters = new QHBoxLayout;
    const auto labelled = [this, filters](const QString& caption, QWidget* control) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(control);
        filters->addWidget(label);
        filters->addWidget(control);
    };
    cmbInsurer = new QComboBox(this);
    cmbInsurer->setObjectName(QStringLiteral("cmbInsurer"));
    cmbInsurer->setMinimumContentsLength(14);
    labelled(QStringLiteral("I&nsurer:"), cmbInsurer);
    cmbEmployee = new QComboBox(this);
    cmbEmployee->setObjectName(QStringLiteral("cmbEmployee"));
    cmbEmployee->setMinimumContentsLength(12);
    labelled(QStringLiteral("E&mployee:"), cmbEmployee);
    // The dates on a row of their own: one row of all the filters is wider than a small screen.
    auto* dates = new QHBoxLayout;
    chkDateRange = new QCheckBox(QStringLiteral("Status &date from"), this);
    chkDateRange->setObjectName(QStringLiteral("chkDateRange"));
    dates->addWidget(chkDateRange);
    dtpFrom = new QDateEdit(this);
    dtpFrom->setObjectName(QStringLiteral("dtpFrom"));
    dtpTo = new QDateEdit(this);
    dtpTo->setObjectName(QStringLiteral("dtpTo"));
    for (QDateEdit* box : {dtpFrom, dtpTo}) {
        box->setCalendarPopup(true);
        box->setEnabled(false);
    }
    dates->addWidget(dtpFrom);
    dates->addWidget(new QLabel(QStringLiteral("to"), this));
    dates->addWidget(dtpTo);
    chkAllPaid = new QCheckBox(QStringLiteral("All paid &jobs"), this);
    chkAllPaid->setObjectName(QStringLiteral("chkAllPaid"));
    // Unchecked, Filter() asks for 30 paid days; checked, it asks for 0.
    chkAllPaid->setToolTip(QStringLiteral("Unchecked: the jobs paid in the last 30 days"));
    dates->addWidget(chkAllPaid);
    dates->addStretch();
    filters->addStretch();
    cmbSort = new QComboBox(this);
    cmbSort->setObjectName(QStringLiteral("cmbSort"));
    // The chosen index is passed to JobBoardModel::sort as its column, so this order must follow
    // the order that sort expects.
    cmbSort->addItems({QStringLiteral("Quote number"), QStringLiteral("Client"),
                       QStringLiteral("Registration"), QStringLiteral("Vehicle"),
                       QStringLiteral("Insurer"), QStringLiteral("Total"),
                       QStringLiteral("Balance owed"), QStringLiteral("Age")});
    labelled(QStringLiteral("S&ort by:"), cmbSort);
    chkDescending = new QCheckBox(QStringLiteral("Desc&ending"), this);
    chkDescending->setObjectName(QStringLiteral("chkDescending"));
    filters->addWidget(chkDescending);
    cmdRefresh = new QPushButton(QStringLiteral("&Refresh"), this);
    cmdRefresh->setObjectName(QStringLiteral("cmdRefresh"));
    filters->addWidget(cmdRefresh);
    layout->addLayout(filters);
    layout->addLayout(dates);

    auto* columns = new QHBoxLayout;
    // One delegate, owned by the board, paints every view; its fixed sizeHint suits
    // setUniformItemSizes below.
    auto* delegate = new JobCardDelegate(this);
    for (int status = 0; status < JobBoard::kStatusCount; ++status) {
        auto* column = new QVBoxLayout;
        auto* caption = new QLabel(this);
        QFont bold = caption->font();
        bold.setBold(true);
        caption->setFont(bold);
        m_captions[size_t(status)] = caption;
        // The status number indexes m_captions, m_models and m_views alike, so the three arrays
        // stay in step.
        auto* model = new JobBoardModel(status, this);
        m_models[size_t(status)] = model;
        connect(model, &JobBoardModel::readFailed, this, [model] {
            ReportNonCriticalError(kModule, model->lastError(),
                                   QStringLiteral("ShowFigures:ErrorHandler"));
        });
        auto* view = new QListView(this);
        view->setObjectName(QString::fromLatin1(kColumnNames[status]));
        view->setModel(model);
        view->setItemDelegate(delegate);
        view->setUniformItemSizes(true);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        view->setMinimumWidth(180);
        // The board filters each view's events to handle Enter, the arrow keys and the menu key;
        // see eventFilter.
        view->installEventFilter(this);
        caption->setBuddy(view);
        m_views[size_t(status)] = view;
        connect(view, &QListView::doubleClicked, this, [this, model](const QModelIndex& index) {
            OpenQuote(model->quoteIdAt(index.row()));
        });
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, status](const QPoint& at) { ShowContextMenu(status, at); });
        column->addWidget(caption);
        column->addWidget(view);
        columns->addLayout(column, 1);
    }
    layout->addLayout(columns, 1);

    const auto reload = [this] { m_reload.start(); };
    connect(cmbInsurer, &QComboBox::currentIndexChanged, this, reload);
    connect(cmbEmployee, &QComboBox::currentIndexChanged, this, reload);
    connect(chkDateRange, &QCheckBox::toggled, this, [this, reload](bool on) {
        dtpFrom->setEnabled(on);
        dtpTo->setEnabled(on);
        reload();
    });
    // Dates only count while the range is checked, so changing them otherwise starts no reload.
    connect(dtpFrom, &QDateEdit::dateChanged, this, [this, reload] {
        if (chkDateRange->isChecked())
            reload();
    });
    connect(dtpTo, &QDateEdit::dateChanged, this, [this, reload] {
        if (chkDateRange->isChecked())
            reload();
    });
    connect(chkAllPaid, &QCheckBox::toggled, this, reload);
    // Sorting reorders the cards already read and does not read the database again.
    connect(cmbSort, &QComboBox::currentIndexChanged, this, &frmJobBoard::ApplySort);
    connect(chkDescending, &QCheckBox::toggled, this, &frmJobBoard::ApplySort);
    // Refresh reloads at once rather than through the timer, after refilling the filter lists in
    // case insurers or employees changed.
    connect(cmdRefresh, &QPushButton::clicked, this, [this] {
        LoadFilterLists();
        Reload();
    });
}

void frmJobBoard::DatabaseChanged() {
    // When follow() returns false nothing is touched. Otherwise the old board and every column's
    // cards are dropped first.
    if (!m_watch.follow())
        return;
    m_board.reset();
    for (JobBoardModel* model : m_models)
        model->setCards(nullptr, {}, Clock::today());
    if (!m_watch.shown()) {
        setVisible(false);
        return;
    }
    try {
        // If the reader cannot be built, the error is reported and m_board stays empty, so
        // LoadFilterLists and Reload do nothing until the next database change.
        m_board = std::make_unique<JobBoard>(*m_watch.shown(), m_session.ConfigDB.get());
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("DatabaseChanged:ErrorHandler"));
        return;
    }
    lblDatabaseName->setText(DatabaseName(m_session.TavrinDBName));
    lblDatabaseName->setToolTip(IsSampleWorkshop(m_session.TavrinDBName)
                                    ? QStringLiteral("The sample workshop")
                                    : DatabaseToolTip(m_session.TavrinDBName));
    lblSample->setVisible(IsSampleWorkshop(m_session.TavrinDBName));
    const QDate today = Clock::today();
    {
        // Signals are blocked while the default range, from 30 days before today to today, is set,
        // so no reload is queued before the filter lists are loaded.
        const QSignalBlocker fromBlocker(dtpFrom);
        const QSignalBlocker toBlocker(dtpTo);
        dtpFrom->setDate(today.addDays(-30));
        dtpTo->setDate(today);
    }
    // The filter lists must be filled before Reload, which builds its filter from them.
    LoadFilterLists();
    setVisible(true);
    Reload();
    // Ready for the arrows.
    m_views[JobStatus::Quoted]->setFocus(Qt::OtherFocusReason);
    // The first card in the Quoted column becomes current when there is one, so the arrow keys
    // work at once.
    if (m_models[JobStatus::Quoted]->rowCount() > 0)
        m_views[JobStatus::Quoted]->setCurrentIndex(m_models[JobStatus::Quoted]->index(0, 0));
}

// Keeps the chosen insurer and employee across refills. Their data is saved, the lists are
// rebuilt, and the same data is looked up again. A value no longer listed gives findData -1, which
// qMax turns into 0, the "All" item. The blockers last until return, so neither the refill nor the
// final selection starts a reload; both callers reload afterwards.
void frmJobBoard::LoadFilterLists() {
    if (!m_board)
        return;
    const QString insurer = cmbInsurer->currentData().toString();
    const qint32 employee = cmbEmployee->currentData().toInt();
    const QSignalBlocker insurerBlocker(cmbInsurer);
    const QSignalBlocker employeeBlocker(cmbEmployee);
    cmbInsurer->clear();
    cmbEmployee->clear();
    cmbInsurer->addItem(QStringLiteral("(All insurers)"), QString());
    cmbEmployee->addItem(QStringLiteral("(All employees)"), 0);
    // If reading throws partway, the items added so far stay in the lists.
    try {
        for (const QString& name : m_board->insurers())
            cmbInsurer->addItem(name, name);
        for (const auto& [id, name] : m_board->employees())
            cmbEmployee->addItem(name, id);
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("LoadFilterLists:ErrorHandler"));
    }
    cmbInsurer->setCurrentIndex(qMax(0, cmbInsurer->findData(insurer)));
    cmbEmployee->setCurrentIndex(qMax(0, cmbEmployee->findData(employee)));
}

JobBoardFilter frmJobBoard::Filter() const {
    JobBoardFilter filter;
    // The "All" items carry an empty insurer and employee 0.
    filter.insurer = cmbInsurer->currentData().toString();
    filter.employeeId = cmbEmployee->currentData().toInt();
    if (chkDateRange->isChecked()) {
        // With the range unchecked, `from` and `to` keep their defaults.
        filter.from = dtpFrom->date();
        filter.to = dtpTo->date();
    }
    filter.paidDays = chkAllPaid->isChecked() ? 0 : 30;
    return filter;
}

void frmJobBoard::Reload() {
    // A pending timer start is cancelled so that this call is not followed by a second reload.
    m_reload.stop();
    if (!m_board || !m_watch.shown()->isOpen())
        return;
    // The card in hand stays in hand when it is still shown.
    int focusStatus = -1;
    // For each column, this records the quote id of its current card, which column has focus, and
    // which column holds the selection.
    int selectedStatus = -1;
    std::array<qint32, JobBoard::kStatusCount> current{};
    for (int s = 0; s < JobBoard::kStatusCount; ++s) {
        QListView* view = m_views[size_t(s)];
        current[size_t(s)] = m_models[size_t(s)]->quoteIdAt(view->currentIndex().row());
        if (view->hasFocus())
            focusStatus = s;
        if (view->selectionModel()->hasSelection())
            selectedStatus = s;
    }
    // Read afresh each time: the GST may have changed in the options since.
    QList<JobCard> cards;
    // The new reader is built and read before it replaces m_board. A failure therefore leaves the
    // previous board and the cards already shown untouched.
    try {
        auto board = std::make_unique<JobBoard>(*m_watch.shown(), m_session.ConfigDB.get());
        cards = board->cards(Filter());
        m_board = std::move(board);
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("Reload:ErrorHandler"));
        return;
    }
    const QDate today = Clock::today();
    for (int s = 0; s < JobBoard::kStatusCount; ++s) {
        JobBoardModel* model = m_models[size_t(s)];
        // Every model receives the same full card list, the board and today's date.
        model->setCards(m_board.get(), cards, today);
        const int row = model->rowOf(current[size_t(s)]);
        // A card no longer present gives rowOf below 0 and is not restored. Only the column that
        // held the selection selects again; the others just regain a current card, so at most one
        // card stays highlighted.
        if (row >= 0)
            m_views[size_t(s)]->selectionModel()->setCurrentIndex(
                model->index(row, 0), s == selectedStatus ? QItemSelectionModel::ClearAndSelect
                                                          : QItemSelectionModel::NoUpdate);
    }
    // If the focused column lost its current card, its first card is taken instead, so the arrow
    // keys still have a starting point.
    if (focusStatus >= 0 && !m_views[size_t(focusStatus)]->currentIndex().isValid() &&
        m_models[size_t(focusStatus)]->rowCount() > 0)
        m_views[size_t(focusStatus)]->setCurrentIndex(m_models[size_t(focusStatus)]->index(0, 0));
    ShowCounts();
}

void frmJobBoard::ShowCounts() {
    for (int s = 0; s < JobBoard::kStatusCount; ++s) {
        // The leading '&' gives each caption a mnemonic, which moves focus to the view set as the
        // caption's buddy. For example, "&Quoted: 5".
        QString caption = QLatin1Char('&') + ReturnJobStatus(s);
        if (s == JobStatus::Paid && !chkAllPaid->isChecked())
            caption += QStringLiteral(" (last 30 days)");
        m_captions[size_t(s)]->setText(caption + QStringLiteral(": ") +
                                       QString::number(m_models[size_t(s)]->rowCount()));
    }
}

void frmJobBoard::ApplySort() {
    // Each model is sorted in turn, so an error partway leaves the earlier columns sorted and the
    // rest unsorted.
    const Qt::SortOrder order =
        chkDescending->isChecked() ? Qt::DescendingOrder : Qt::AscendingOrder;
    try {
        for (JobBoardModel* model : m_models)
            model->sort(cmbSort->currentIndex(), order);
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("ApplySort:ErrorHandler"));
    }
}

void frmJobBoard::OpenQuote(qint32 quoteId) {
    // Ids that are zero or negative are ignored.
    if (quoteId > 0)
        m_editors.OpenQuote(quoteId);
}

// Opens the quote, then acts only if the current editor has that same quote active. Its menus are
// refreshed so their enabled states fit the quote, and the named item is triggered only if it
// exists and is enabled. In every other case nothing happens.
void frmJobBoard::RunEditorCommand(qint32 quoteId, const QString& itemName) {
    OpenQuote(quoteId);
    mdiQuoteEd* editor = m_editors.Current();
    if (!editor || !editor->ActiveQuote() || editor->ActiveQuote()->QuoteID() != quoteId)
        return;
    editor->RefreshMenus();
    QAction* item = editor->MenuItem(itemName);
    if (item && item->isEnabled())
        item->trigger();
}

// The menu opens only over a card, which then becomes current. It holds Open plus five items, each
// running the quote editor menu item named in its third field. The quote id is captured when the
// menu is built.
void frmJobBoard::ShowContextMenu(int status, const QPoint& at) {
    QListView* view = m_views[size_t(status)];
    const QModelIndex index = view->indexAt(at);
    if (!index.isValid())
        return;
    view->setCurrentIndex(index);
    const qint32 quoteId = m_models[size_t(status)]->quoteIdAt(index.row());
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnuJobBoard"));
    QAction* open = menu.addAction(QStringLiteral("&Open Quote"));
    open->setObjectName(QStringLiteral("mnuOpenQuoteBoard"));
    menu.setDefaultAction(open);
    connect(open, &QAction::triggered, this, [this, quoteId] { OpenQuote(quoteId); });
    menu.addSeparator();
    struct Item {
        const char* name;
        const char* caption;
        const char* editorItem;
    };
    static const Item kItems[] = {
        {"mnuJobCardBoard", "&Job Card and Parts List...", "mnuJobCardQuoteEd"},
        {"mnuInvoiceBoard", "&Invoice and Payment...", "mnuInvoiceQuoteEd"},
        {"mnuPaymentsBoard", "Pa&yments...", "mnuPaymentsQuoteEd"},
        {"mnuResetJobStatusBoard", "Rese&t Job Status To Quoted", "mnuResetJobStatusQuoteEd"},
        {"mnuCloseAsLostBoard", "Close as &Lost...", "mnuCloseAsLostQuoteEd"},
    };
    for (const Item& item : kItems) {
        QAction* action = menu.addAction(QString::fromLatin1(item.caption));
        action->setObjectName(QString::fromLatin1(item.name));
        const QString editorItem = QString::fromLatin1(item.editorItem);
        connect(action, &QAction::triggered, this,
                [this, quoteId, editorItem] { RunEditorCommand(quoteId, editorItem); });
    }
    // Reset is enabled only outside the Quoted column, and Close as Lost only inside it.
    menu.findChild<QAction*>(QStringLiteral("mnuResetJobStatusBoard"))
        ->setEnabled(status != JobStatus::Quoted);
    menu.findChild<QAction*>(QStringLiteral("mnuCloseAsLostBoard"))
        ->setEnabled(status == JobStatus::Quoted);
    menu.exec(view->viewport()->mapToGlobal(at));
}

void frmJobBoard::MoveToColumn(int from, int to) {
    // A move past either end, such as Left from the first column, changes nothing, not even focus.
    if (to < 0 || to >= JobBoard::kStatusCount)
        return;
    QListView* target = m_views[size_t(to)];
    const int rows = m_models[size_t(to)]->rowCount();
    if (rows > 0) {
        // The card at the same height in the next column, or its last.
        const QListView* source = m_views[size_t(from)];
        const QModelIndex here = source->currentIndex();
        // The target card is the one found at the vertical centre of the source's current card.
        // For example, a centre at y=150 over 74-pixel cards gives row 2. With no current card in
        // the source, the first card is taken; with nothing at that height, the last one.
        int row = here.isValid()
                      ? target->indexAt(QPoint(4, source->visualRect(here).center().y())).row()
                      : 0;
        if (row < 0)
            row = rows - 1;
        target->setCurrentIndex(m_models[size_t(to)]->index(row, 0));
        // One card in hand on the whole board.
        m_views[size_t(from)]->selectionModel()->clearSelection();
    }
    // Focus moves even into an empty column.
    target->setFocus(Qt::OtherFocusReason);
}

bool frmJobBoard::eventFilter(QObject* watched, QEvent* event) {
    const auto it = std::find(m_views.begin(), m_views.end(), watched);
    // Events of any object other than the four views go to the base class unchanged.
    if (it == m_views.end())
        return QWidget::eventFilter(watched, event);
    const int status = int(it - m_views.begin());
    QListView* view = *it;
    // The menu key: on the card in hand, not under the mouse.
    const auto menuOnCurrent = [this, view, status] {
        if (view->currentIndex().isValid()) {
            view->scrollTo(view->currentIndex());
            ShowContextMenu(status, view->visualRect(view->currentIndex()).center());
        }
        return true;
    };
    // A context menu from the keyboard opens over the current card, scrolled into view, rather
    // than at the mouse position.
    if (event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard)
        return menuOnCurrent();
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Only the keypad modifier is allowed, so keypad Enter and arrows count, while Shift, Ctrl and
    // the like leave the view's own handling in place.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return QWidget::eventFilter(watched, event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (view->currentIndex().isValid())
            OpenQuote(m_models[size_t(status)]->quoteIdAt(view->currentIndex().row()));
        // The handled keys are consumed even when no card is current.
        return true;
    case Qt::Key_Left:
        MoveToColumn(status, status - 1);
        return true;
    case Qt::Key_Right:
        MoveToColumn(status, status + 1);
        return true;
    case Qt::Key_Menu:
        return menuOnCurrent();
    default:
        return QWidget::eventFilter(watched, event);
    }
}
