#pragma once

#include "browser/BrowserSession.h"

#include <functional>

class frmBrowse;
class frmQMain;
class QWidget;

// The database browser as the rest of the program opens it. It exists once.

// Gives what the browser works with at the moment it is opened.
using BrowserSessionSource = std::function<BrowserSession()>;

// Attaches "Database Browser" of the main window and of the quote editor, the "&Suppliers"
// button of the new catalogue item dialog, and refreshes the quote windows' lists whenever the
// browser changes master data.
void AttachDatabaseBrowser(frmQMain& main, BrowserSessionSource session);

// The open browser, null when there is none.
frmBrowse* DatabaseBrowser();
// Opens the browser on a tab (-1: its first) or brings the open one forward; null when it could
// not load.
frmBrowse* ShowDatabaseBrowser(const BrowserSession& session, int tab, int qbDisplayMode,
                               QWidget* parent = nullptr);
// Opens it application-modal on a tab and returns when the user has left it.
void ShowDatabaseBrowserModal(const BrowserSession& session, int tab, QWidget* parent);
