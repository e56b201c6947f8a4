#pragma once

#include <QString>
#include <functional>
#include <memory>

class Database;
class ErrorReporter;
class Prompter;
class QWidget;

// What the database browser works with, handed over by the window that opens it.
struct BrowserSession {
    std::shared_ptr<Database> QuoteDB;
    std::shared_ptr<Database> ConfigDB; // may be null: no extra insurer details
    Prompter* prompter = nullptr;
    ErrorReporter* reporter = nullptr;
    QString UserName;
    // Told when the browser has finished loading (true) and when it closes (false).
    std::function<void(bool)> SetBrowserActive;
    // Shows the calculator; empty when there is none.
    std::function<void(QWidget* parent)> ShowCalculator;
    // Opens the program's help; empty when there is none.
    std::function<void()> ShowHelp;
};
