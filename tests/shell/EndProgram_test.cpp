#include "shell/AppState.h"
#include "shell/EndProgram.h"

#include <QApplication>
#include <QTimer>
#include <cstdlib>
#include <gtest/gtest.h>

// Quitting leaves Qt unable to run event loops again, so each case runs in a child process that
// runs the program's main loop and exits with its result (99 if nothing ended the loop).
namespace {
[[noreturn]] void runMainLoop() {
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
    std::exit(QApplication::exec());
}
} // namespace

TEST(EndProgramDeathTest, LeavesTheRunningMainLoopWithTheReturnCode) {
    EXPECT_EXIT(
        {
            AppState app;
            QTimer::singleShot(0, [&app] { EndProgram(app, 3); });
            runMainLoop();
        },
        testing::ExitedWithCode(3), "");
}

TEST(EndProgramDeathTest, EndedBeforeTheMainLoopStartsTheLoopEndsAtOnce) {
    EXPECT_EXIT(
        {
            AppState app;
            EndProgram(app, 4);
            EndProgram(app, 5); // a second call changes nothing
            runMainLoop();
        },
        testing::ExitedWithCode(4), "");
}
