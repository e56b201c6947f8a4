#include "shell/AppState.h"

#include <QCoreApplication>

namespace {
void quitEventLoop(int returnCode) {
    QCoreApplication::exit(returnCode);
}
} // namespace

AppState::AppState() : Quit(quitEventLoop) {}

void AppState::reset() {
    *this = AppState();
}

AppState& App() {
    static AppState state;
    return state;
}
