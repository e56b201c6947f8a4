#include "shell/AppState.h"

#include <QCoreApplication>
#include <QTimer>

namespace {
// Leaves every running event loop; the queued call also ends a loop that has not started yet.
void quitEventLoop(int returnCode) {
    QCoreApplication::exit(returnCode);
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [returnCode] { QCoreApplication::exit(returnCode); });
}
} // namespace

AppState::AppState() : Quit(quitEventLoop) {}
