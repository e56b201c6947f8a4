#pragma once

#include "browser/DatabaseBrowserHost.h"

class frmQMain;
class QuoteEditorHost;

// What the browser works with on the main window's session as it is when the browser opens: its
// databases and user, the installed prompter and error reporter, the window's calculator and
// manual, and the session's note that the browser is open.
BrowserSessionSource BrowserSessionOf(frmQMain& main);

// Attaches "Database Browser" of the main window and of the quote editor and, through the
// editor's session, the "&Suppliers" button of the new catalogue item dialog; refreshes the quote
// windows' lists whenever the browser changes master data. The host returned belongs to the main
// window; the windows that open the browser are handed it.
DatabaseBrowserHost& AttachDatabaseBrowser(frmQMain& main, BrowserSessionSource session,
                                           QuoteEditorHost& editors);
