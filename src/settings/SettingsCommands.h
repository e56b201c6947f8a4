#pragma once

#include "settings/frmOptions.h"

#include <QPointer>
#include <functional>

class frmQMain;

// Gives what the options window works with at the moment it is opened.
using OptionsContextSource = std::function<frmOptions::Context()>;

// Opens the options window on a tab, or brings forward the one `open` holds; null when it could
// not load. `open` keeps the window while it is open.
frmOptions* ShowOptions(QPointer<frmOptions>& open, const frmOptions::Context& context, int tab);

// Attaches Tools > Options (also opened by the business-settings check after a quote database
// opens) to the main window.
void AttachSettings(frmQMain& main, OptionsContextSource options);
