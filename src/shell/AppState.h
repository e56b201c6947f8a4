#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class Database;

// The running program's state, held for the main window and read and written by every window.
struct AppState {
    QString TempPath;

    std::shared_ptr<Database> PasswdDB;
    std::shared_ptr<Database> ConfigDB;
    std::shared_ptr<Database> TavrinDB;
    QString PasswordDBName;
    QString ConfigDBName;
    QString TavrinDBName;

    bool IsShuttingDown = false;
    bool DBBrowserActive = false;
    bool QuoteEdActive = false;
    int SevereErrorCount = 0;

    QString UID;
    QString Password;
    QString HelpFile;
    int PrintReportTimeout = 0;

    QPointer<QWidget> MainWindow;

    // True from the moment the program starts ending: reports and prompts are ignored from then.
    bool EndingProgram = false;
    // True once the event loop has been told to quit.
    bool ProgramEnded = false;
    // The last step of ending the program; tests replace it to stay alive.
    std::function<void(int)> Quit;

    AppState();
    // Back to the state of a program that has just started (tests call it between cases).
    void reset();
};

AppState& App();
