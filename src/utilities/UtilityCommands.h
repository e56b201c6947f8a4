#pragma once

#include <functional>
#include <memory>

class Database;
class QuoteEditorHost;
class frmQMain;
class mdiQuoteEd;

// Attaches the utilities to the main window's Tools menu: the calculator (one window) and the
// statistics of the quote database that `quoteDatabase` gives when the command runs (with the
// GST of the configuration `configDatabase` gives, when given); every editor frame `editors` opens
// gets the calculator too.
void AttachUtilities(frmQMain& main, QuoteEditorHost& editors,
                     std::function<std::shared_ptr<Database>()> quoteDatabase,
                     std::function<std::shared_ptr<Database>()> configDatabase = {});
// The quote editor's Tools > Calculator: shows the main window's calculator.
void AttachEditorCalculator(mdiQuoteEd& editor, frmQMain& main);
