#pragma once

#include "core/RevisionPromptList.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class QuoteLists;
class QuoteDocument;
class frmQuote;
struct Session;

// "Quote Editor": the frame in which quote windows open. It owns the menus, the toolbar and the
// status bar; its commands act on the active quote window. Commands whose windows live in other
// parts of the program are attached with SetCommandHandler and stay disabled until then.
class mdiQuoteEd : public QMainWindow {
    Q_OBJECT
public:
    explicit mdiQuoteEd(Session& session, QWidget* parent = nullptr);
    ~mdiQuoteEd() override;

    // What the frame and the commands attached to it work on.
    Session& session() const { return m_session; }

    // The frame's load; false (and the frame closes) when it fails.
    bool MDIForm_Load();

    // The active child when it is a quote window.
    frmQuote* ActiveQuote() const;
    // The active quote window; with none, the no-active-quote report for the procedure.
    frmQuote* ActiveQuoteOrReport(const QString& procedureName) const;
    QList<frmQuote*> QuoteWindows() const;
    // The quote document of the active quote window, null when there is none. Commands work on
    // the quote through it; the window shows what the document signals.
    QuoteDocument* ActiveDocument() const;

    // File.
    void NewQuote();
    void NewQuoteGivenPlate(const QString& sPlate);
    void OpenQuote();
    void EditQuote(qint32 QuoteID);
    void EditRecord(qint32 QuoteID);
    void imgSaveAddQuote_MouseUp();
    void mnuCloseQuoteEd_Click();
    // True when every quote window closed.
    bool mnuCloseAllQuoteEd_Click();
    void OpenRecentQuote(int index);
    void BuildQuoteList();
    // The four stored recent QuoteIDs, most recent first.
    QList<qint32> RecentQuoteIDs() const;

    // Edit.
    void mnuSelectAllQuoteEd_Click();
    void DeselectAll(bool bSilent);

    // Action and View.
    void mnuPartsQuoteEd_Click();
    void mnuRatesQuoteEd_Click();
    void mnuEditItem_Click();
    void mnuPropertiesQuoteEd_Click();
    void ViewCommand(int view, const QString& procedureName);

    // Grid and sections of the active quote window.
    void SetUpQuoteDetailsGrid();
    void AssignSectionPrintFields();

    // Toolbar enabling.
    void EnableToolbarButtons();
    void DisableToolbarButtons();
    void DisableToolbarButtonsUnconditional();
    // Applies the enabling rules of every menu (as when each menu opens).
    void RefreshMenus();

    // Revision prompts answered during this run of the frame.
    RevisionPromptList& RevisionPrompts() { return m_revisionPrompts; }

    int QuotePrintOptions = 1;
    // The printed quote shows the workshop's charge, markup and freight of each line.
    bool QuoteShowCostAndMarkup = false;
    bool CloseAllRefused = false;

    void SetStatusText(const QString& text);
    QString StatusText() const;

    void SetCommandHandler(const QString& name, std::function<void()> handler);
    QAction* MenuItem(const QString& name) const;
    QAction* ToolbarButton(const QString& key) const;
    QMdiArea* Workspace() const { return m_area; }

    // A quote window became active, stopped being active, or closes.
    void QuoteActivated(frmQuote* quote);
    void QuoteDeactivated();
    void QuoteClosed(frmQuote* quote);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void BuildToolbar();
    QAction* AddItem(QMenu* menu, const QString& name, const QString& caption,
                     const QKeySequence& shortcut = {});
    frmQuote* CreateQuoteWindow();
    void WaitUntilActive(frmQuote* quote);
    void GiveFrameKeysToFrame(QMdiSubWindow* sub) const;
    void mnuFile_Click();
    void mnuEditQuote_Click();
    void mnuActionQuoteEd_Click();
    void mnuViewQuoteEd_Click();
    void mnuWindowQuoteEd_Click();
    void SetHandlerEnabled(const QString& key, bool enabled);
    void RefreshSelectedRowsMenu(frmQuote* quote);
    void RunHandler(const QString& name);
    void OnSubWindowActivated(QMdiSubWindow* window);
    void TileWindows(bool vertically);
    void ArrangeIcons();

    QMdiArea* m_area;
    QLabel* m_status;
    QToolBar* tbrToolbar = nullptr;
    QHash<QString, QAction*> m_items;
    QHash<QString, std::function<void()>> m_handlers;
    QList<QAction*> mnuFileArray;
    QAction* mnuArraySeperator = nullptr;
    QString m_selectedRowsCaption;
    Session& m_session;
    RevisionPromptList m_revisionPrompts;
    // The lists the quote windows choose from, shared by every window on the open database.
    std::shared_ptr<QuoteLists> m_lists;
    frmQuote* m_lastActive = nullptr;
};
