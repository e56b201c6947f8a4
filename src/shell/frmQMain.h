#pragma once

#include <QHash>
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QToolBar;
struct AppState;
class frmPdfViewer;

// The main window: a bar across the top of the screen with the program's menus and toolbar.
// It works on the program's state, handed over by main() for the life of the program; closing
// it shuts the program down. Commands whose windows live in other parts of the program are
// attached with SetCommandHandler and stay disabled until then.
class frmQMain : public QMainWindow {
    Q_OBJECT
public:
    using ViewQuoteListHandler =
        std::function<void(const QString& caption, int lowStatus, int highStatus,
                           const QString& dateCaption, const QString& dateField)>;

    explicit frmQMain(AppState& state, QWidget* parent = nullptr);
    ~frmQMain() override;

    // The program's state, for the commands attached to this window.
    AppState& State() const { return m_state; }

    // Attaches the action of a menu command, by the item's object name ("mnuOpenDBQMain"); the
    // toolbar button of the same command runs it too. An empty function detaches it.
    void SetCommandHandler(const QString& commandName, std::function<void()> handler);
    // The four View lists open through this.
    void SetViewQuoteListHandler(ViewQuoteListHandler handler);
    // Whether the local archive holds a database to restore (asked when the Tools menu opens).
    void SetRestoreLastWorkingStateProvider(std::function<bool()> provider);
    // Opens the options window on a tab and returns once it is closed; the options attach it.
    void SetOptionsTabOpener(std::function<void(int tab)> open);
    // Empty until the options are attached.
    const std::function<void(int tab)>& OptionsTabOpener() const { return m_openOptionsTab; }

    // Enables every menu item and toolbar button for the present state: who is logged on and
    // whether a quote database is open. Call after either changes.
    void RefreshCommandStates();
    // Puts a widget under the program's name, filling the rest of the window (not owned until
    // then). The window shows it while it is visible.
    void SetHomeScreen(QWidget* home);
    // Puts a page in a tab beside the home screen; the home screen becomes the first tab,
    // captioned `homeCaption`. The home screen is then the tabs.
    void AddHomeTab(const QString& homeCaption, QWidget* page, const QString& caption);
    QWidget* HomeScreen() const { return m_home; }

    // A user has logged on / the user has logged off.
    void LogonComplete(const QString& uid);
    void LogoffComplete();

    // The last-database item: its caption is the path of the last quote database opened.
    void SetLastDatabaseCaption(const QString& path);
    QString LastDatabaseCaption() const { return m_lastDatabase; }

    // "Orlenta Tavrin <version>. [Current User: <uid>. ]<date>. <time>"
    QString BuildCaption() const;
    void RebuildCaption();

    // Gives each plain toolbar button the next image of the toolbar's image list.
    void SetUpToolbarImages();
    // Shows the program's name and version under the toolbar.
    void ShowProgramVersion();

    // The Exit command: refusals, then the backup question.
    void mnuExitQMain_Click();
    // Shows a PDF manual in the program's own viewer (one window per manual: asked again, it comes
    // to the front); a missing file is named in a warning, one that cannot be read reported.
    void LaunchManual(const QString& manualPath);

    QAction* MenuItem(const QString& name) const;
    QAction* ToolbarButton(const QString& key) const;

signals:
    void LogonStateChanged(bool loggedOn);
    // The commands were enabled for the present state (after a logon, an open or a close ...).
    void CommandStatesRefreshed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Need {
        Always,
        LoggedOn,
        LoggedOnNoDatabase,
        Database,
        FileDatabase,
        ServerDatabase,
        Super
    };
    struct Command {
        QAction* action;
        Need need;
        bool builtIn;
    };

    void BuildMenus();
    void BuildToolbar();
    QAction* AddCommand(QMenu* menu, const QString& name, const QString& caption,
                        const QKeySequence& shortcut, Need need, bool builtIn = false);
    void AddToolbarButton(const QString& key, const QString& caption, const QString& toolTip,
                          const QString& command);
    bool IsCommandAvailable(const QString& name) const;
    void RunCommand(const QString& name);
    void ViewQuoteList(const QString& caption, int lowStatus, int highStatus,
                       const QString& dateCaption, const QString& dateField);
    void RunBackupFromExit();
    void ShowAbout();
    void StartCommandPrompt();
    void Shutdown();

    AppState& m_state;
    QHash<QString, Command> m_commands;
    QHash<QString, std::function<void()>> m_handlers;
    QHash<QString, QPointer<frmPdfViewer>> m_manuals;
    QHash<QString, QString> m_toolbarCommand; // toolbar key -> command name
    ViewQuoteListHandler m_viewQuoteList;
    std::function<bool()> m_restoreLastWorkingAvailable;
    std::function<void(int tab)> m_openOptionsTab;
    QString m_lastDatabase;

    QMenu* mnuDatabaseUtilities = nullptr;
    QToolBar* tbrToolbar = nullptr;
    QList<QIcon> imglstToolbar;
    QLabel* lblProgramVersion = nullptr;
    QWidget* m_home = nullptr;
    QTimer tmrTimeUpdate;
};
