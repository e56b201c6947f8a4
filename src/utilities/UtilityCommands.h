#pragma once

#include <functional>
#include <memory>

class Database;
class QuoteEditorHost;
class frmQMain;
class mdiQuoteEd;

// Attaches the utilities to the main window's Tools menu: the calculator (one window) and the
// statistics of the session's quote database when the command runs (with the GST of its
// configuration, when open); every editor frame `editors` opens gets the calculator too.
void AttachUtilities(frmQMain& main, QuoteEditorHost& editors);
// The quote editor's Tools > Calculator: shows the main window's calculator.
void AttachEditorCalculator(mdiQuoteEd& editor, frmQMain& main);
