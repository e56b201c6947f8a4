#pragma once

#include "browser/DatabaseBrowserHost.h"

class frmQMain;

// Attaches "Database Browser" of the main window and of the quote editor and the "&Suppliers"
// button of the new catalogue item dialog, and refreshes the quote windows' lists whenever the
// browser changes master data. The host returned belongs to the main window; the windows that
// open the browser are handed it.
DatabaseBrowserHost& AttachDatabaseBrowser(frmQMain& main, BrowserSessionSource session);
