#pragma once

#include "settings/frmOptions.h"

#include <QPointer>
#include <functional>

class frmQMain;

// Opens the options window on a tab, or brings forward the one `open` holds; null when it could
// not load. `open` keeps the window while it is open.
frmOptions* ShowOptions(QPointer<frmOptions>& open, const frmOptions::Context& context, int tab);

// Attaches Tools > Options (also opened by the business-settings check after a quote database
// opens) to the main window; the window works on the main window's session as it is when opened.
void AttachSettings(frmQMain& main);
