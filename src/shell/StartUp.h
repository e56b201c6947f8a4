#pragma once

#include <QSize>
#include <QString>
#include <functional>

class frmQMain;
class QWidget;

// How a start-up ended: the program runs, failed (the failure was reported), or was shut down
// in order (after a restore, or when the user chose to end it).
enum class StartUpResult { Ready, Failed, ShutDown };

struct StartUpOptions {
    // Runs the backup manager to restore one database file into the program folder and returns
    // when it has finished. Empty while the program has no backup manager: a restore then finds
    // the file still missing and start-up ends in order.
    std::function<void(const QString& fileName)> restoreFromBackup;
    // Deletes what a backup that was stopped half way left in the backup folders; run at start-up
    // when no other running program uses the program folder.
    std::function<void()> removeIncompleteBackups;
    // The screen size in pixels; empty for the main window's screen.
    std::function<QSize()> screenSize;
    // The system's folder for temporary files, used where TEMP names no usable folder; empty for
    // QDir::tempPath().
    QString systemTempFolder;
    // The pause on "Launching..." before the splash goes.
    double launchDelaySeconds = 1.0;
};

// Brings the program up in the program folder: the splash with its progress, the folder for
// temporary files (where what a stopped run left is put right first), the security library, the
// password and configuration databases, the Config table and the Archive folder. Nobody is logged
// on afterwards.
StartUpResult RunStartUp(frmQMain& main, const StartUpOptions& options = {});

// Warns (through the start-up error report, with the choice to go on) when the screen is smaller
// than 800 x 600 pixels.
void CheckScreenResolution(const QSize& screenPixels);

// Tells the user that the program will shut down and must be restarted, then closes the main
// window.
void ShowRestartNotice(frmQMain& main);
