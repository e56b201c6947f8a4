#pragma once

#include "browser/DatabaseBrowserHost.h"

#include <QString>
#include <functional>

class QWidget;

// Picks an e-mail address in the database browser: opens it on the tab, waits until the user
// leaves it and gives the address of the record it was left on ("" on a tab without one). A
// browser opened for the pick is unloaded again.
std::function<QString(int tab, QWidget* parent)>
BrowserAddressPicker(DatabaseBrowserHost& browsers);
