/*
 * Runs the program's main window, where each menu command and toolbar button is enabled only when
 * it is both attached and allowed by the shared AppState. AddCommand records every menu item with
 * a Need rule and a built-in flag. Toolbar buttons point at those same command names, so they
 * follow the menu items' state. IsCommandAvailable joins the attachment check with the logon and
 * database state, RefreshCommandStates applies the result, and RunCommand runs built-in commands
 * directly and all others through handlers attached from outside. A one-second timer keeps the
 * caption clock current, and closing the window goes through closeEvent into Shutdown, which
 * releases the databases and the password key.
 */
#include "shell/frmQMain.h"

#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "core/RuntimeError.h"
#include "database/ConfigStore.h"
#include "database/Connection.h"
#include "database/Database.h"
#include "shell/AppState.h"
#include "shell/ProgramVersion.h"
#include "shell/modSecurity.h"
#include "ui/ErrorReporter.h"
#include "ui/Prompter.h"
#include "ui/ReportedDuration.h"
#include "ui/WindowHelpers.h"
#include "ui/frmPdfViewer.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Module name passed with every error this window reports.
const QString kModule = QStringLiteral("frmQMain");
// First sentence of the exit prompt when no last backup time can be read or none is recorded.
const QString kNoBackupQuestion = QStringLiteral("Important! Have you backed up?");

// The locale's short date with two-digit day and month and a four-digit year.
QString DateText(const QDate& date) {
    // The locale's short format is widened step by step. For example, "d/M/yy" has no "yyyy", so
    // it becomes "d/M/yyyy", then "dd/M/yyyy", then "dd/MM/yyyy". The year is only widened when
    // "yyyy" is absent, so an existing four-digit year is not turned into eight letters.
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    // The word boundaries match only a lone "d" or "M", so "dd", "ddd", "MM" and "MMM" stay as
    // they are.
    format.replace(QRegularExpression(QStringLiteral("\\bd\\b")), QStringLiteral("dd"));
    format.replace(QRegularExpression(QStringLiteral("\\bM\\b")), QStringLiteral("MM"));
    return QLocale().toString(date, format);
}

// The locale's long time without the time zone.
QString TimeText(const QTime& time) {
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    // 't' is the time-zone letter in Qt formats. Trimming removes the space left in front of it,
    // so "h:mm:ss AP t" becomes "h:mm:ss AP".
    format.remove(QLatin1Char('t'));
    return QLocale().toString(time, format.trimmed());
}

// These four commands are attached through the single view-list handler instead of m_handlers, and
// IsCommandAvailable tests them that way.
bool IsViewList(const QString& name) {
    return name == QLatin1String("mnuEstimatedJobs") ||
           name == QLatin1String("mnuCurrentJobsQMain") ||
           name == QLatin1String("mnuOutstandingAccQMain") ||
           name == QLatin1String("mnuPaidAccQMain");
}

// Uses the desktop theme's icon when the theme has one, otherwise the style's standard pixmap.
QIcon ToolbarIcon(const QString& themeName, QStyle::StandardPixmap fallback) {
    return QIcon::fromTheme(themeName, QApplication::style()->standardIcon(fallback));
}

} // namespace

frmQMain::frmQMain(AppState& state, QWidget* parent) : QMainWindow(parent), m_state(state) {
    setObjectName(QStringLiteral("frmQMain"));
    // Closing this window ends the application's event loop.
    setAttribute(Qt::WA_QuitOnClose);
    // Stored in the shared state before any menu is built, so code holding AppState can reach the
    // window.
    m_state.MainWindow = this;

    // Both must run before RefreshCommandStates in the constructor. It dereferences MenuItem
    // results, mnuDatabaseUtilities and ToolbarButton results without null checks.
    BuildMenus();
    BuildToolbar();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(12, 4, 12, 4);
    lblProgramVersion = new QLabel(central);
    lblProgramVersion->setObjectName(QStringLiteral("lblProgramVersion"));
    // Drawn in the muted placeholder colour.
    lblProgramVersion->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(lblProgramVersion);
    setCentralWidget(central);

    tmrTimeUpdate.setObjectName(QStringLiteral("tmrTimeUpdate"));
    // Ticks once a second so the time in the window caption stays current.
    tmrTimeUpdate.setInterval(1000);
    connect(&tmrTimeUpdate, &QTimer::timeout, this, &frmQMain::RebuildCaption);
    tmrTimeUpdate.start();

    // Sets the caption at once instead of waiting for the first tick.
    RebuildCaption();
    // Nobody is logged on yet, so this disables everything except the commands that Need::Always
    // allows.
    RefreshCommandStates();
}

frmQMain::~frmQMain() = default;

// Registers one menu command under its object name, which is the key MenuItem, IsCommandAvailable
// and RunCommand use. Triggering goes through RunCommand, which checks availability again, so a
// shortcut cannot run a command whose state has changed since the last refresh. A repeated name
// replaces the earlier table entry.
QAction* frmQMain::AddCommand(QMenu* menu, const QString& name, const QString& caption,
                              const QKeySequence& shortcut, Need need, bool builtIn) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    m_commands.insert(name, {action, need, builtIn});
    connect(action, &QAction::triggered, this, [this, name] { RunCommand(name); });
    return action;
}

// Each command's Need rule decides when it is enabled. Commands passed builtIn=true (exit, command
// prompt, both manuals, about) are handled inside this class and need no attached handler.
void frmQMain::BuildMenus() {
    QMenu* mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    AddCommand(mnuFile, QStringLiteral("mnuLogonQMain"), QStringLiteral("&Logon"),
               QKeySequence(Qt::Key_F2), Need::Always);
    AddCommand(mnuFile, QStringLiteral("mnuChangePwd"), QStringLiteral("Change &Password"), {},
               Need::LoggedOn);
    AddCommand(mnuFile, QStringLiteral("mnuUsersQMain"), QStringLiteral("&Users"), {}, Need::Super);
    mnuFile->addSeparator();
    AddCommand(mnuFile, QStringLiteral("mnuOpenDBQMain"), QStringLiteral("&Open Database"),
               QKeySequence(Qt::CTRL | Qt::Key_O), Need::LoggedOnNoDatabase);
    AddCommand(mnuFile, QStringLiteral("mnuOpenServerDBQMain"),
               QStringLiteral("&Server database\u2026"), {}, Need::LoggedOnNoDatabase);
    AddCommand(mnuFile, QStringLiteral("mnuCloseDBQMain"), QStringLiteral("&Close Database"), {},
               Need::Database);
    mnuFile->addSeparator();
    AddCommand(mnuFile, QStringLiteral("mnuQuoteQMain"), QStringLiteral("&Quoting"),
               QKeySequence(Qt::Key_F5), Need::Database);
    mnuFile->addSeparator();
    AddCommand(mnuFile, QStringLiteral("mnuExitQMain"), QStringLiteral("E&xit"),
               QKeySequence(Qt::CTRL | Qt::Key_E), Need::Always, true);
    mnuFile->addSeparator();
    // The last-database item starts with no caption. SetLastDatabaseCaption fills in the path, and
    // RefreshCommandStates hides the item while no path is set.
    AddCommand(mnuFile, QStringLiteral("mnuDatabaseQMain"), QString(), QKeySequence(Qt::Key_F3),
               Need::LoggedOnNoDatabase);

    QMenu* mnuView = menuBar()->addMenu(QStringLiteral("&View"));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    AddCommand(mnuView, QStringLiteral("mnuEstimatedJobs"), QStringLiteral("&Quoted Jobs"), {},
               Need::Database);
    AddCommand(mnuView, QStringLiteral("mnuCurrentJobsQMain"), QStringLiteral("&Authorised Jobs"),
               {}, Need::Database);
    AddCommand(mnuView, QStringLiteral("mnuOutstandingAccQMain"),
               QStringLiteral("&Invoiced Accounts"), {}, Need::Database);
    AddCommand(mnuView, QStringLiteral("mnuPaidAccQMain"), QStringLiteral("&Paid Accounts"), {},
               Need::Database);

    QMenu* mnuTools = menuBar()->addMenu(QStringLiteral("&Tools"));
    mnuTools->setObjectName(QStringLiteral("mnuTools"));
    // Refreshing each time the menu opens asks the restore-last provider again, so the archive
    // state it reports is current.
    connect(mnuTools, &QMenu::aboutToShow, this, &frmQMain::RefreshCommandStates);
    AddCommand(mnuTools, QStringLiteral("mnuBrowseQMain"), QStringLiteral("&Database Browser"),
               QKeySequence(Qt::Key_F4), Need::Database);
    AddCommand(mnuTools, QStringLiteral("mnuQuoteWizardQMain"), QStringLiteral("&Quote Wizard"),
               QKeySequence(Qt::Key_F6), Need::Database);
    AddCommand(mnuTools, QStringLiteral("mnuStatsQMain"), QStringLiteral("&Stats"), {},
               Need::Database);
    AddCommand(mnuTools, QStringLiteral("mnuDashboardQMain"), QStringLiteral("Das&hboard"), {},
               Need::Database);
    mnuTools->addSeparator();
    AddCommand(mnuTools, QStringLiteral("mnuCopyToServerQMain"),
               QStringLiteral("Copy Quote Database to &Server\u2026"), {}, Need::FileDatabase);
    AddCommand(mnuTools, QStringLiteral("mnuCopyToFileQMain"),
               QStringLiteral("Copy to &File\u2026"), {}, Need::ServerDatabase);
    mnuDatabaseUtilities = mnuTools->addMenu(QStringLiteral("Database &Utilities"));
    mnuDatabaseUtilities->setObjectName(QStringLiteral("mnuDatabaseUtilities"));
    AddCommand(mnuDatabaseUtilities, QStringLiteral("mnuBackupDBQMain"), QStringLiteral("&Backup"),
               {}, Need::LoggedOnNoDatabase);
    AddCommand(mnuDatabaseUtilities, QStringLiteral("mnuRestoreDBQMain"),
               QStringLiteral("&Restore"), {}, Need::LoggedOnNoDatabase);
    AddCommand(mnuDatabaseUtilities, QStringLiteral("mnuRepairDBQMain"),
               QStringLiteral("R&epair Database"), {}, Need::LoggedOnNoDatabase);
    AddCommand(mnuDatabaseUtilities, QStringLiteral("mnuCompactDBQMain"),
               QStringLiteral("Co&mpact Database"), {}, Need::LoggedOnNoDatabase);
    AddCommand(mnuDatabaseUtilities, QStringLiteral("mnuDataBaseRecoveryWizardQMain"),
               QStringLiteral("Database Recovery &Wizard"), {}, Need::LoggedOnNoDatabase);
    AddCommand(mnuDatabaseUtilities, QStringLiteral("mnuRestoreLastKnownWorkingDatabase"),
               QStringLiteral("Restore &Last Known Working Database From Local Archive"), {},
               Need::LoggedOnNoDatabase);
    mnuTools->addSeparator();
    AddCommand(mnuTools, QStringLiteral("mnuCalculatorQMain"), QStringLiteral("&Calculator"), {},
               Need::Always);
    AddCommand(mnuTools, QStringLiteral("mnuDOSShellQMain"), QStringLiteral("Command &Prompt"), {},
               Need::Always, true);
    mnuTools->addSeparator();
    AddCommand(mnuTools, QStringLiteral("mnuOptionsQMain"), QStringLiteral("&Options..."), {},
               Need::Database);

    QMenu* mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    AddCommand(mnuHelp, QStringLiteral("mnuUserManual"), QStringLiteral("&User Manual"),
               QKeySequence(Qt::Key_F1), Need::Always, true);
    AddCommand(mnuHelp, QStringLiteral("mnuQuickStartGuide"), QStringLiteral("&Quick Start Guide"),
               {}, Need::Always, true);
    AddCommand(mnuHelp, QStringLiteral("mnuSampleWorkshop"),
               QStringLiteral("Open &Sample Workshop"), {}, Need::LoggedOn);
    mnuHelp->addSeparator();
    AddCommand(mnuHelp, QStringLiteral("mnuAboutQMain"), QStringLiteral("&About Orlenta Tavrin"),
               {}, Need::Always, true);
}

// The key becomes the button's object name, which ToolbarButton looks up. The command is a menu
// item name, so the button runs and is enabled exactly like that menu item.
void frmQMain::AddToolbarButton(const QString& key, const QString& caption, const QString& toolTip,
                                const QString& command) {
    QAction* button = tbrToolbar->addAction(caption);
    button->setObjectName(key);
    button->setToolTip(toolTip);
    m_toolbarCommand.insert(key, command);
    connect(button, &QAction::triggered, this, [this, command] { RunCommand(command); });
    // Only a plain left click runs the command.
    if (QWidget* widget = tbrToolbar->widgetForAction(button)) {
        // eventFilter on this window then swallows right, middle and modified clicks on the
        // button.
        widget->installEventFilter(this);
        // A button showing only its picture is announced by its tool tip.
        if (caption.isEmpty())
            widget->setAccessibleName(toolTip);
    }
}

// Buttons are created without pictures; SetUpToolbarImages later assigns imglstToolbar to them.
void frmQMain::BuildToolbar() {
    tbrToolbar = addToolBar(QStringLiteral("Toolbar"));
    tbrToolbar->setObjectName(QStringLiteral("tbrToolbar"));
    tbrToolbar->setMovable(false);
    tbrToolbar->setFloatable(false);
    tbrToolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbrToolbar->setIconSize(QSize(22, 22));
    AddToolbarButton(QStringLiteral("Open"), QStringLiteral("Open"),
                     QStringLiteral("Open database"), QStringLiteral("mnuOpenDBQMain"));
    AddToolbarButton(QStringLiteral("Browser"), QStringLiteral("Database Browser"),
                     QStringLiteral("Launch Database Browser"), QStringLiteral("mnuBrowseQMain"));
    AddToolbarButton(QStringLiteral("Quoting"), QStringLiteral("Quote Editor"),
                     QStringLiteral("Launch Quote Editor"), QStringLiteral("mnuQuoteQMain"));
    AddToolbarButton(QStringLiteral("Stats"), QStringLiteral("Calculate stats"),
                     QStringLiteral("Calculate statistics"), QStringLiteral("mnuStatsQMain"));
    tbrToolbar->addSeparator();
    AddToolbarButton(QStringLiteral("Wizard"), QString(), QStringLiteral("Create Quote Wizard"),
                     QStringLiteral("mnuQuoteWizardQMain"));
    tbrToolbar->addSeparator();
    AddToolbarButton(QStringLiteral("Options"), QString(), QStringLiteral("Launch Tools | Options"),
                     QStringLiteral("mnuOptionsQMain"));
    tbrToolbar->addSeparator();
    AddToolbarButton(QStringLiteral("Help"), QString(), QStringLiteral("Launch user manual"),
                     QStringLiteral("mnuUserManual"));

    // The order matches the seven buttons as added: Open, Browser, Quoting, Stats, Wizard,
    // Options, Help.
    imglstToolbar = {
        ToolbarIcon(QStringLiteral("document-open"), QStyle::SP_DialogOpenButton),
        ToolbarIcon(QStringLiteral("x-office-address-book"), QStyle::SP_FileDialogDetailedView),
        ToolbarIcon(QStringLiteral("accessories-text-editor"), QStyle::SP_FileDialogContentsView),
        ToolbarIcon(QStringLiteral("x-office-spreadsheet"), QStyle::SP_FileDialogInfoView),
        ToolbarIcon(QStringLiteral("tools-wizard"), QStyle::SP_FileDialogNewFolder),
        ToolbarIcon(QStringLiteral("preferences-system"), QStyle::SP_ComputerIcon),
        ToolbarIcon(QStringLiteral("help-contents"), QStyle::SP_DialogHelpButton),
    };
}

// Separators are skipped and do not advance the index, so the fifth real button (Wizard) gets
// imglstToolbar[4]. Buttons beyond the list's length keep no icon.
void frmQMain::SetUpToolbarImages() {
    int next = 0;
    for (QAction* button : tbrToolbar->actions()) {
        if (button->isSeparator())
            continue;
        if (next < imglstToolbar.size())
            button->setIcon(imglstToolbar[next]);
        ++next;
    }
}

// update() repaints the window so the new text shows at once.
void frmQMain::ShowProgramVersion() {
    lblProgramVersion->setText(QStringLiteral("Orlenta Tavrin ") + ProgramVersionText());
    update();
}

// Returns nullptr for an unknown name. Callers in this window pass fixed names that BuildMenus
// registers and dereference the result directly.
QAction* frmQMain::MenuItem(const QString& name) const {
    const auto found = m_commands.constFind(name);
    return found == m_commands.constEnd() ? nullptr : found->action;
}

// Looks for the key given in AddToolbarButton among the toolbar's direct children and returns
// nullptr if there is none.
QAction* frmQMain::ToolbarButton(const QString& key) const {
    return tbrToolbar->findChild<QAction*>(key, Qt::FindDirectChildrenOnly);
}

// An empty function removes the handler. The refresh enables or disables the item at once, since
// being attached is the first gate in IsCommandAvailable.
void frmQMain::SetCommandHandler(const QString& commandName, std::function<void()> handler) {
    if (handler)
        m_handlers.insert(commandName, std::move(handler));
    else
        m_handlers.remove(commandName);
    RefreshCommandStates();
}

void frmQMain::SetViewQuoteListHandler(ViewQuoteListHandler handler) {
    m_viewQuoteList = std::move(handler);
    RefreshCommandStates();
}

// Asked only from RefreshCommandStates, and then only when the restore item has already passed its
// logon and database checks.
void frmQMain::SetRestoreLastWorkingStateProvider(std::function<bool()> provider) {
    m_restoreLastWorkingAvailable = std::move(provider);
    RefreshCommandStates();
}

// No refresh here, because no command's enabled state depends on this opener.
void frmQMain::SetOptionsTabOpener(std::function<void(int tab)> open) {
    m_openOptionsTab = std::move(open);
}

// Two gates. First the command must be attached: view lists need m_viewQuoteList, all others need
// builtIn or an entry in m_handlers. Then the state must fit its Need. For example, Copy to Server
// with a handler, a user logged on and a file database open gives isServer() false == (need ==
// ServerDatabase) false, which is true. With a server database open the comparison is false, so
// the command is disabled. Super depends only on the uid "super", whatever database is open.
bool frmQMain::IsCommandAvailable(const QString& name) const {
    const auto found = m_commands.constFind(name);
    if (found == m_commands.constEnd())
        return false;
    const Command& command = *found;
    const bool attached =
        IsViewList(name) ? bool(m_viewQuoteList) : command.builtIn || m_handlers.contains(name);
    if (!attached)
        return false;
    const bool loggedOn = !m_state.UID.isEmpty();
    const bool databaseOpen = m_state.TavrinDB != nullptr;
    switch (command.need) {
    case Need::Always:
        return true;
    case Need::LoggedOn:
        return loggedOn;
    case Need::Super:
        return m_state.UID == QLatin1String("super");
    case Need::LoggedOnNoDatabase:
        return loggedOn && !databaseOpen;
    case Need::Database:
        return loggedOn && databaseOpen;
    case Need::FileDatabase:
    case Need::ServerDatabase:
        return loggedOn && databaseOpen &&
               m_state.TavrinDB->connection()->isServer() == (command.need == Need::ServerDatabase);
    }
    // Reached only by a Need value outside the enumerators.
    return false;
}

// Enables every registered command first; the special cases below then narrow that result.
void frmQMain::RefreshCommandStates() {
    for (auto it = m_commands.cbegin(); it != m_commands.cend(); ++it)
        it->action->setEnabled(IsCommandAvailable(it.key()));

    // LoggedOnNoDatabase would enable this item even without a path, so it is hidden and disabled
    // as well while there is nothing to reopen.
    QAction* lastDatabase = MenuItem(QStringLiteral("mnuDatabaseQMain"));
    lastDatabase->setVisible(!m_lastDatabase.isEmpty());
    if (m_lastDatabase.isEmpty())
        lastDatabase->setEnabled(false);

    // The provider can only switch the item off. With no provider attached the item stays
    // disabled.
    QAction* restoreLast = MenuItem(QStringLiteral("mnuRestoreLastKnownWorkingDatabase"));
    if (restoreLast->isEnabled())
        restoreLast->setEnabled(m_restoreLastWorkingAvailable && m_restoreLastWorkingAvailable());

    const bool loggedOn = !m_state.UID.isEmpty();
    // The submenu itself follows the same LoggedOnNoDatabase rule as the items inside it.
    mnuDatabaseUtilities->menuAction()->setEnabled(loggedOn && m_state.TavrinDB == nullptr);

    // Each button takes the availability of the command it runs, not of its own key.
    for (auto it = m_toolbarCommand.cbegin(); it != m_toolbarCommand.cend(); ++it)
        ToolbarButton(it.key())->setEnabled(IsCommandAvailable(it.value()));
    emit CommandStatesRefreshed();
}

// The previous home widget is deleted later rather than at once, so it may still be in use within
// the current event. The new one goes into the central layout with stretch 1, taking the space
// below the version label.
void frmQMain::SetHomeScreen(QWidget* home) {
    if (m_home)
        m_home->deleteLater();
    m_home = home;
    if (home)
        static_cast<QVBoxLayout*>(centralWidget()->layout())->addWidget(home, 1);
}

// The first call wraps any existing home screen in a new tab widget with homeCaption as its first
// tab. Later calls find m_home is already a QTabWidget and only add the page. If no home screen is
// set, the tabs start with the page. If SetHomeScreen was given a QTabWidget, pages go straight
// into it and homeCaption is ignored.
void frmQMain::AddHomeTab(const QString& homeCaption, QWidget* page, const QString& caption) {
    auto* tabs = qobject_cast<QTabWidget*>(m_home);
    if (!tabs) {
        tabs = new QTabWidget(centralWidget());
        tabs->setObjectName(QStringLiteral("tabHome"));
        tabs->setDocumentMode(true);
        if (m_home) {
            centralWidget()->layout()->removeWidget(m_home);
            tabs->addTab(m_home, homeCaption);
        }
        m_home = tabs;
        static_cast<QVBoxLayout*>(centralWidget()->layout())->addWidget(tabs, 1);
    }
    tabs->addTab(page, caption);
}

// The uid is stored first because both the caption and the refresh read m_state.UID.
void frmQMain::LogonComplete(const QString& uid) {
    m_state.UID = uid;
    MenuItem(QStringLiteral("mnuLogonQMain"))->setText(QStringLiteral("&Logoff"));
    RebuildCaption();
    RefreshCommandStates();
    emit LogonStateChanged(true);
}

// Clearing the uid makes every command that needs a logon fail IsCommandAvailable in the refresh
// below.
void frmQMain::LogoffComplete() {
    m_state.UID.clear();
    MenuItem(QStringLiteral("mnuLogonQMain"))->setText(QStringLiteral("&Logon"));
    RebuildCaption();
    RefreshCommandStates();
    emit LogonStateChanged(false);
}

// m_lastDatabase keeps the raw path. The shown copy doubles each '&' so "A&B.db" is displayed
// literally instead of underlining B as a mnemonic.
void frmQMain::SetLastDatabaseCaption(const QString& path) {
    m_lastDatabase = path;
    QString shown = path;
    MenuItem(QStringLiteral("mnuDatabaseQMain"))
        ->setText(shown.replace(QLatin1Char('&'), QStringLiteral("&&")));
    RefreshCommandStates();
}

// Reads Clock::now once, so the date and time parts come from the same instant. The user part is
// left out while nobody is logged on.
QString frmQMain::BuildCaption() const {
    const QDateTime now = Clock::now();
    QString caption =
        QStringLiteral("Orlenta Tavrin ") + ProgramVersionText() + QStringLiteral(". ");
    if (!m_state.UID.isEmpty())
        caption += QStringLiteral("Current User: ") + m_state.UID + QStringLiteral(". ");
    return caption + DateText(now.date()) + QStringLiteral(". ") + TimeText(now.time());
}

void frmQMain::RebuildCaption() {
    setWindowTitle(BuildCaption());
}

// Unknown or unavailable names are dropped here. This is the check that applies to menu clicks,
// shortcuts and toolbar buttons alike. Each view list passes the same low and high status (0 to 3)
// with its own date column. Any other name runs its attached handler; value() gives an empty
// function for a missing name, and that is tested before the call.
void frmQMain::RunCommand(const QString& name) {
    QAction* action = MenuItem(name);
    if (!action || !IsCommandAvailable(name))
        return;
    if (name == QLatin1String("mnuExitQMain"))
        mnuExitQMain_Click();
    else if (name == QLatin1String("mnuEstimatedJobs"))
        ViewQuoteList(QStringLiteral("Current (Estimated) Jobs"), 0, 0,
                      QStringLiteral("Quotation date and time:"), QStringLiteral("Date"));
    else if (name == QLatin1String("mnuCurrentJobsQMain"))
        ViewQuoteList(QStringLiteral("Current (Authorised) Jobs"), 1, 1,
                      QStringLiteral("Authorisation date and time:"), QStringLiteral("AuthDate"));
    else if (name == QLatin1String("mnuOutstandingAccQMain"))
        ViewQuoteList(QStringLiteral("Outstanding (Invoiced) Accounts"), 2, 2,
                      QStringLiteral("Invoice date and time:"), QStringLiteral("InvoiceDate"));
    else if (name == QLatin1String("mnuPaidAccQMain"))
        ViewQuoteList(QStringLiteral("Paid Accounts"), 3, 3,
                      QStringLiteral("Settlement date and time:"), QStringLiteral("PaidDate"));
    else if (name == QLatin1String("mnuDOSShellQMain"))
        StartCommandPrompt();
    else if (name == QLatin1String("mnuUserManual"))
        LaunchManual(ProgramFolder::filePath(QStringLiteral("Tavrin4-2UM.PDF")));
    else if (name == QLatin1String("mnuQuickStartGuide"))
        LaunchManual(ProgramFolder::filePath(QStringLiteral("Tavrin4-2QS.PDF")));
    else if (name == QLatin1String("mnuAboutQMain"))
        ShowAbout();
    else if (const auto handler = m_handlers.value(name))
        handler();
}

// Does nothing without a handler, which RunCommand never reaches because availability already
// requires one.
void frmQMain::ViewQuoteList(const QString& caption, int lowStatus, int highStatus,
                             const QString& dateCaption, const QString& dateField) {
    if (m_viewQuoteList)
        m_viewQuoteList(caption, lowStatus, highStatus, dateCaption, dateField);
}

// Installed only on toolbar button widgets. Press, release and double-click are all consumed
// unless they are a left button with no modifiers, so the button never reacts to them. All other
// events pass through.
bool frmQMain::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
        type == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || mouse->modifiers() != Qt::NoModifier)
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// qVersion() gives the Qt version loaded at run time.
void frmQMain::ShowAbout() {
    MsgBox(QStringLiteral("Orlenta Tavrin ") + ProgramVersionText() +
               QStringLiteral("\n\nQuotes, job cards and invoices for vehicle body repair.\n\n"
                              "Copyright \u00A9 Orlenta. All rights reserved.\n"
                              "Built with Qt %1, SQLite and libsodium.")
                   .arg(QString::fromLatin1(qVersion())),
           MsgButtons::OK, MsgIcon::Information);
}

void frmQMain::StartCommandPrompt() {
    // The desktop's terminal: $TERMINAL names the program alone, never a command line.
    QString program = qEnvironmentVariable("TERMINAL");
    // A value that is empty or only whitespace falls back to the x-terminal-emulator program.
    if (program.trimmed().isEmpty())
        program = QStringLiteral("x-terminal-emulator");
    // Started detached in the program folder with no arguments. A failure is reported as a
    // non-critical error and does not stop the program.
    if (!QProcess::startDetached(program.trimmed(), {}, ProgramFolder::path()))
        ReportNonCriticalError(
            kModule,
            RuntimeError(53, QStringLiteral("Unable to start the terminal '%1'.").arg(program),
                         kModule),
            QStringLiteral("mnuDOSShellQMain_Click:ErrorHandler"));
}

// Shows a warning and returns when the file is missing.
void frmQMain::LaunchManual(const QString& manualPath) {
    if (!QFileInfo(manualPath).isFile()) {
        MsgBox(QStringLiteral("The manual '%1' cannot be found. Install Orlenta Tavrin again to "
                              "restore it.")
                   .arg(QDir::toNativeSeparators(manualPath)),
               MsgButtons::OK, MsgIcon::Warning);
        return;
    }
    // The QPointer becomes null once a viewer is destroyed, so a closed manual's entry yields null
    // here and a new viewer is created. The insert below then overwrites that entry.
    if (QPointer<frmPdfViewer> open = m_manuals.value(manualPath)) {
        open->showNormal();
        open->raise();
        open->activateWindow();
        return;
    }
    // Parented to this window; when opening fails it is deleted before the error is reported, so
    // no empty viewer stays on screen.
    auto* viewer = new frmPdfViewer(this);
    QString error;
    if (!viewer->Open(manualPath, &error)) {
        delete viewer;
        ReportNonCriticalError(kModule,
                               RuntimeError(321,
                                            QStringLiteral("Unable to open '%1'. %2")
                                                .arg(QDir::toNativeSeparators(manualPath), error),
                                            kModule),
                               QStringLiteral("LaunchManual:ErrorHandler"));
        return;
    }
    // From the logon window's buttons: usable while that dialog waits, and open after it.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this)
        viewer->BelongToDialogUntilHidden(modal, this);
    viewer->show();
    m_manuals.insert(manualPath, viewer);
}

// The exit command refuses while either the Database Browser or the Quote Editor is open. When the
// last backup was today it closes without asking. Otherwise it names the last backup and its age,
// or asks the plain question when no configuration database, no recorded time or a RuntimeError
// leaves it unknown. Cancel leaves the window open.
void frmQMain::mnuExitQMain_Click() {
    if (m_state.DBBrowserActive) {
        MsgBox(QStringLiteral("The Database Browser must be exited before Tavrin can be exited."),
               MsgButtons::OK, MsgIcon::Information, QStringLiteral("Tavrin"));
        return;
    }
    if (m_state.QuoteEdActive) {
        MsgBox(QStringLiteral("The Quote Editor must be exited before Tavrin can be exited."),
               MsgButtons::OK, MsgIcon::Information, QStringLiteral("Tavrin"));
        return;
    }
    QString firstPart = kNoBackupQuestion;
    try {
        if (!m_state.ConfigDB)
            throw RuntimeError(91, QStringLiteral("The configuration database is not open."),
                               kModule);
        const QVariant last =
            ConfigStore(*m_state.ConfigDB).Value(QStringLiteral("LastBackupDateTime"));
        if (!last.isNull()) {
            const QDateTime when = last.toDateTime();
            if (when.date() == Clock::today()) {
                // close() goes through closeEvent, which checks the Browser and Quote Editor flags
                // again.
                close();
                return;
            }
            firstPart = QStringLiteral("Your last backup was performed on: ") +
                        DateText(when.date()) + QLatin1Char(' ') + TimeText(when.time()) +
                        QStringLiteral(" (") + CDateTimeRangeToDuration(when, Clock::now()) +
                        QStringLiteral(" ago).");
        }
    } catch (const RuntimeError&) {
        firstPart = kNoBackupQuestion;
    }
    const MsgAnswer answer = MsgBox(
        firstPart + QStringLiteral("\n\nTo minimise information loss in the event of a power "
                                   "failure or system crash you should backup your work "
                                   "regularly.\n\nWould you like to backup now?"),
        MsgButtons::YesNoCancel, MsgIcon::Question);
    // Yes runs the backup and leaves the window open; No closes.
    if (answer == MsgAnswer::Yes)
        RunBackupFromExit();
    else if (answer == MsgAnswer::No)
        close();
}

// Uses the handler attached for the Backup menu item, bypassing its availability check, and shows
// a message when none is attached.
void frmQMain::RunBackupFromExit() {
    const auto handler = m_handlers.value(QStringLiteral("mnuBackupDBQMain"));
    if (handler)
        handler();
    else
        MsgBox(QStringLiteral("The backup manager is not available in this build."), MsgButtons::OK,
               MsgIcon::Information);
}

// Also reached from the window's own close button, so the refusals are repeated here. Once
// shutting down they are skipped; a refusal ignores the event and the window stays open.
void frmQMain::closeEvent(QCloseEvent* event) {
    if (!m_state.IsShuttingDown) {
        if (m_state.DBBrowserActive) {
            event->ignore();
            MsgBox(
                QStringLiteral("The Database Browser must be exited before Tavrin can be exited."),
                MsgButtons::OK, MsgIcon::Information);
            return;
        }
        if (m_state.QuoteEdActive) {
            event->ignore();
            MsgBox(QStringLiteral("The Quote Editor must be exited before Tavrin can be exited."),
                   MsgButtons::OK, MsgIcon::Information);
            return;
        }
    }
    Shutdown();
    event->accept();
}

void frmQMain::Shutdown() {
    // Set first so any close events raised while other forms are unloaded skip the refusals in
    // closeEvent.
    m_state.IsShuttingDown = true;
    tmrTimeUpdate.stop();
    try {
        if (m_state.TavrinDB) {
            // The attached close handler runs first. If it leaves TavrinDB set, the database is
            // closed and released directly; any exception still releases the pointer.
            if (const auto closeDatabase = m_handlers.value(QStringLiteral("mnuCloseDBQMain")))
                closeDatabase();
            if (m_state.TavrinDB) {
                m_state.TavrinDB->Close();
                m_state.TavrinDB.reset();
            }
        }
    } catch (...) {
        m_state.TavrinDB.reset();
    }
    // The configuration and password databases are closed one by one. A failure in one is ignored
    // and does not keep the other open, and each pointer is reset whatever happens.
    for (auto* database : {&m_state.ConfigDB, &m_state.PasswdDB}) {
        try {
            if (*database)
                (*database)->Close();
        } catch (...) {
        }
        database->reset();
    }
    ClearPasswordKey();
    UnloadAllFormsExcept(this);
    // Handles pending events before the close event is accepted.
    QCoreApplication::processEvents();
}
