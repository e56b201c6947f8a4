#pragma once

#include "browser/DatabaseBrowserHost.h"
#include "settings/frmOptions.h"

#include <functional>

class frmQMain;

// Gives what the options window works with at the moment it is opened.
using OptionsContextSource = std::function<frmOptions::Context()>;

// Opens the options window on a tab or brings the open one forward on it; null when it could not
// load.
frmOptions* ShowOptions(const frmOptions::Context& context, int tab);

// Attaches Tools > Options (also opened by the business-settings check after a quote database
// opens) and Tools > Quote Wizard to the main window.
void AttachSettings(frmQMain& main, OptionsContextSource options, DatabaseBrowserHost& browser);
