#pragma once

#include <QString>
#include <functional>
#include <memory>

class Database;
class QWidget;

// What the windows work on: the open databases, the logged-on user and the temporary folder.
// The shell builds it at start-up and hands it by reference to each window and command that
// needs it.
struct Session {
    std::shared_ptr<Database> PasswdDB;
    std::shared_ptr<Database> ConfigDB;
    std::shared_ptr<Database> TavrinDB;
    QString PasswordDBName;
    QString ConfigDBName;
    QString TavrinDBName;

    // The logged-on user's name; empty when nobody is logged on.
    QString UID;
    // The temporary folder, ending in a separator.
    QString TempPath;

    // Which of the two large windows are open.
    bool DBBrowserActive = false;
    bool QuoteEdActive = false;

    // True while the program shuts down: windows then close without their questions instead
    // of hiding.
    bool IsShuttingDown = false;

    // Opens the master list of suppliers over `parent` and returns when the user has left it
    // (the new catalogue item's "&Suppliers"); unset while there is none to open.
    std::function<void(QWidget* parent)> ShowSupplierList;
};
