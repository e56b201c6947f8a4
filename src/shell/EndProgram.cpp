#include "shell/EndProgram.h"

#include "shell/AppState.h"
#include "ui/WindowHelpers.h"

#include <QCoreApplication>
#include <QWidget>

void EndProgram(AppState& app, int returnCode) {
    if (app.EndingProgram)
        return;
    app.EndingProgram = true;
    // Every window closes without its questions, and the main window runs its shutdown.
    app.IsShuttingDown = true;

    UnloadAllFormsExcept(app.MainWindow);
    if (app.MainWindow)
        app.MainWindow->close();
    QCoreApplication::processEvents();

    app.ProgramEnded = true;
    if (app.Quit)
        app.Quit(returnCode);
}
