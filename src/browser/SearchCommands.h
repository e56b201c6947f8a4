#pragma once

#include "browser/DatabaseBrowserHost.h"
#include "ui/SearchBox.h"

class frmQMain;
class QuoteEditorHost;

// Puts the search box on a bar under the main window's toolbar (shown while a database is open) and
// under the quote editor's, and makes Ctrl+K go to it from any window (the quote editor's own box
// in the editor). A client, vehicle or insurer chosen opens in the database browser on that record;
// a quote opens in the quote editor (brought forward when it is open already).
void AttachSearch(frmQMain& main, DatabaseBrowserHost& browsers, QuoteEditorHost& editors,
                  SearchBox::DatabaseSource database);
