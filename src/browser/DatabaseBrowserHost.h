#pragma once

#include "browser/BrowserSession.h"

#include <QObject>
#include <QPointer>
#include <functional>

class frmBrowse;
class QWidget;

// Gives what the browser works with at the moment it is opened.
using BrowserSessionSource = std::function<BrowserSession()>;

// The database browser as the rest of the program opens it. The browser exists once: this
// object keeps it, and is handed to every window that opens it (the main window's and the quote
// editor's commands, the e-mail address picker, the quote wizard, the new catalogue item dialog).
class DatabaseBrowserHost : public QObject {
    Q_OBJECT
public:
    explicit DatabaseBrowserHost(BrowserSessionSource session, QObject* parent = nullptr);

    // The open browser, null when there is none.
    frmBrowse* Current() const;
    // Opens the browser on a tab (-1: its first) or brings the open one forward; null when it
    // could not load (or there is no quote database).
    frmBrowse* Show(int tab, int qbDisplayMode, QWidget* parent = nullptr);
    // Opens it application-modal on a tab and returns when the user has left it.
    void ShowModal(int tab, QWidget* parent);

signals:
    // The open browser added, changed or deleted records of the tab.
    void MasterDataChanged(int tab);

private:
    BrowserSessionSource m_session;
    QPointer<frmBrowse> m_browser;
};
