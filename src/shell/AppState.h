#pragma once

#include "shell/DatabaseMaintenance.h"
#include "ui/Session.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

// The running program: the session every window works on, and the shell's own lifecycle state.
// main() owns the one instance and hands it to the main window, which hands it on.
struct AppState : Session {
    int SevereErrorCount = 0;

    // Compaction, repair and recovery of the program's database files.
    DatabaseMaintenance Maintenance;

    QPointer<QWidget> MainWindow;

    // True from the moment the program starts ending: reports and prompts are ignored from then.
    bool EndingProgram = false;
    // True once the event loop has been told to quit.
    bool ProgramEnded = false;
    // The last step of ending the program; tests replace it to stay alive.
    std::function<void(int)> Quit;

    // Passwords of server databases typed in this run, by connection string: in memory only,
    // never stored or shown.
    QHash<QString, QString> ServerPasswords;

    AppState();
};
