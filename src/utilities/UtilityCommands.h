#pragma once

#include <functional>
#include <memory>

class Database;
class frmQMain;

// Attaches the utilities to the main window's Tools menu: the calculator and the statistics of
// the quote database that `quoteDatabase` gives when the command runs.
void AttachUtilities(frmQMain& main, std::function<std::shared_ptr<Database>()> quoteDatabase);
