/*
 * Tests frmProgress and the ProgressWindowSink that drives it. When stop and close are both off, a
 * close is refused; lblPanel2 then flashes a warning on tmrFlash and gets back its latest detail.
 * With stop on, a refused close is only recorded, and Escape acts as Stop only while stop is
 * enabled. A sink shows its own window, feeds it text and progress, and passes on stop requests
 * where stopping is allowed. When it ends, the window is deleted, and an inner sink hides the
 * outer one until the inner one ends.
 */
#include "ui/ProgressWindowSink.h"
#include "ui/WindowHelpers.h"
#include "ui/frmProgress.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// Emitting timeout directly runs one flash step without waiting the 1000 ms interval; the
// assertion keeps the test from stepping a timer that has already stopped.
void fire(QTimer* timer) {
    ASSERT_TRUE(timer->isActive());
    QMetaObject::invokeMethod(timer, "timeout");
}

// The key press goes straight to the window, so it does not depend on focus.
void pressEscape(QWidget* window) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window, &press);
}

class ProgressWindow : public testing::Test {};
} // namespace

TEST_F(ProgressWindow, RefusedCloseFlashesTheWarningAndPutsBackTheDetail) {
    frmProgress window;
    window.setProgressStopEnable(false);
    window.setProgressCloseEnable(false);
    window.show();
    window.setStatusPanel2Text("Table 3 of 9");
    auto* panel2 = window.findChild<QLabel*>("lblPanel2");
    auto* timer = window.findChild<QTimer*>("tmrFlash");
    ASSERT_TRUE(panel2 && timer);

    // With stop and close both off, close returns false and the window stays up with the refusal
    // recorded, but this does not count as a stop.
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.UnloadEventCancelled());
    EXPECT_FALSE(window.StopButtonClicked());
    EXPECT_EQ(timer->interval(), 1000);

    // A second close while flashing does not restart the sequence.
    QStringList shown{panel2->text()};
    EXPECT_FALSE(window.close());
    // This detail is set during the flash and is the one restored at the end, not the detail set
    // before it.
    window.setStatusPanel2Text("Table 4 of 9");
    for (int i = 0; i < 5; ++i) {
        fire(timer);
        shown << panel2->text();
    }
    // The first close showed the warning, and five ticks give blank, warning, blank, warning, then
    // the detail: three warnings in all despite the second close.
    EXPECT_EQ(shown, QStringList({"OPERATION CANNOT BE INTERRUPTED!", "",
                                  "OPERATION CANNOT BE INTERRUPTED!", "",
                                  "OPERATION CANNOT BE INTERRUPTED!", "Table 4 of 9"}));
    // The timer stops itself once the detail is back.
    EXPECT_FALSE(timer->isActive());
    EXPECT_TRUE(window.isVisible());

    window.setProgressCloseEnable(true);
    // Once close is enabled, the same call succeeds.
    EXPECT_TRUE(window.close());
}

TEST_F(ProgressWindow, RefusedCloseWithStopEnabledOnlyRecordsIt) {
    frmProgress window;
    window.setProgressStopEnable(true);
    window.setStatusPanel2Text("Copying");
    window.show();
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.UnloadEventCancelled());
    // With stop enabled, no flash starts and the detail text is left as it was.
    EXPECT_FALSE(window.findChild<QTimer*>("tmrFlash")->isActive());
    EXPECT_EQ(window.StatusPanel2Text(), "Copying");
}

TEST_F(ProgressWindow, ClosesWhenTheProgramUnloadsItsWindows) {
    frmProgress window;
    window.setProgressStopEnable(false);
    window.show();
    // Unloading through UnloadAllFormsExcept closes the window even with stop off, and is not
    // recorded as a cancelled close.
    EXPECT_TRUE(UnloadAllFormsExcept(nullptr));
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.UnloadEventCancelled());
}

TEST_F(ProgressWindow, EscapeActsAsStopOnlyWhileStopIsEnabled) {
    frmProgress window;
    window.show();
    // Stop is turned off after showing, and Escape then does nothing.
    window.setProgressStopEnable(false);
    pressEscape(&window);
    EXPECT_FALSE(window.StopButtonClicked());
    EXPECT_TRUE(window.isVisible());

    window.setProgressStopEnable(true);
    pressEscape(&window);
    EXPECT_TRUE(window.StopButtonClicked());
    // Escape records a stop but does not close the window.
    EXPECT_TRUE(window.isVisible());

    frmProgress clicked;
    clicked.findChild<QPushButton*>("cmdStop")->click();
    EXPECT_TRUE(clicked.StopButtonClicked());
    // Clicking cmdStop records the stop and leaves its label as &Stop.
    EXPECT_EQ(clicked.findChild<QPushButton*>("cmdStop")->text(), "&Stop");
}

TEST_F(ProgressWindow, SinkDrivesItsWindowAndStopsOnlyWhereAllowed) {
    // The true argument lets this sink's window stop; the default-constructed sink below cannot.
    ProgressWindowSink sink(nullptr, true);
    sink.begin("Compacting database...", 4, 4);
    QPointer<frmProgress> window = sink.window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->StatusPanel1Text(), "Compacting database...");
    sink.setDetail("Quote");
    sink.advance();
    sink.advance();
    // After two advances, the window's bar shows 2.
    EXPECT_EQ(window->findChild<QProgressBar*>("pbProgressBar")->value(), 2);
    EXPECT_EQ(window->StatusPanel2Text(), "Quote");
    EXPECT_FALSE(sink.stopRequested());
    pressEscape(window);
    // Escape on the sink's window shows up as the sink's stop request.
    EXPECT_TRUE(sink.stopRequested());
    sink.end();
    // end deletes the window later, so deferred deletes are sent before checking the QPointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());

    ProgressWindowSink locked;
    locked.begin("Upgrading", 2, 2);
    EXPECT_FALSE(locked.window()->ProgressStopEnable());
    // Without permission to stop, the window has Stop disabled, refuses to close and raises no
    // stop request.
    EXPECT_FALSE(locked.window()->close());
    EXPECT_FALSE(locked.stopRequested());
}

TEST_F(ProgressWindow, InnerOperationHidesTheOuterWindowUntilItEnds) {
    ProgressWindowSink outer;
    outer.begin("Upgrading database", 9, 9);
    {
        ProgressWindowSink inner;
        inner.begin("Converting field", 3, 3);
        EXPECT_FALSE(outer.window()->isVisible());
        EXPECT_TRUE(inner.window()->isVisible());
        inner.advance();
    }
    EXPECT_TRUE(outer.window()->isVisible());
    outer.end();
    EXPECT_EQ(outer.window(), nullptr);
}
