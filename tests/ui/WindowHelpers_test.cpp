/*
 * Tests the window helpers. UnloadAllFormsExcept closes every other window and returns false when
 * one refuses. IsFormInFormsCollection accepts windows but not child widgets, destroyed windows or
 * null. CentreForm centres on the screen, on the frame named mdiQuoteEd, or within an MDI area.
 * Delay waits real elapsed time while the clock is frozen. The folder and path helpers handle
 * nested, repeated and empty paths.
 */
#include "core/Clock.h"
#include "ui/WindowHelpers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// A window that ignores every close event, so that UnloadAllFormsExcept has one window it cannot
// close.
class RefusingWindow : public QWidget {
protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};
} // namespace

TEST(WindowHelpers, UnloadAllFormsExceptClosesEveryOtherWindow) {
    QWidget main;
    main.show();
    QPointer<QWidget> tool = new QWidget;
    tool->setAttribute(Qt::WA_DeleteOnClose);
    tool->show();
    QDialog child(&main);
    child.show();
    RefusingWindow stubborn;
    stubborn.show();

    EXPECT_TRUE(IsFormInFormsCollection(&main));
    EXPECT_TRUE(IsFormInFormsCollection(tool));
    // A dialog with a parent still counts as a form because it is its own window, unlike the plain
    // child widget checked at the end.
    EXPECT_TRUE(IsFormInFormsCollection(&child));

    // False because stubborn refused, yet the others are closed anyway. tool has WA_DeleteOnClose
    // and is only queued for deletion, so deferred deletes are sent before its QPointer is
    // checked.
    EXPECT_FALSE(UnloadAllFormsExcept(&main));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(tool.isNull());
    EXPECT_FALSE(child.isVisible());
    EXPECT_TRUE(stubborn.isVisible());
    EXPECT_FALSE(IsFormInFormsCollection(tool));
    EXPECT_FALSE(IsFormInFormsCollection(nullptr));

    QWidget inner(&main);
    EXPECT_FALSE(IsFormInFormsCollection(&inner));
}

TEST(WindowHelpers, CentreFormOnTheScreenAndOnTheEditorFrame) {
    QWidget window;
    window.resize(300, 200);
    CentreForm(&window, false);
    const QRect screen = window.screen()->availableGeometry();
    // The expected position is the centre of the available area; for example, a 1920-wide area
    // starting at 0 gives x = (1920 - 300) / 2 = 810.
    EXPECT_EQ(window.pos(), QPoint(screen.left() + (screen.width() - 300) / 2,
                                   screen.top() + (screen.height() - 200) / 2));

    QMainWindow frame;
    frame.setObjectName("mdiQuoteEd");
    auto* area = new QMdiArea;
    frame.setCentralWidget(area);
    frame.setGeometry(100, 80, 900, 700);
    frame.show();

    QWidget dialog;
    dialog.resize(300, 200);
    // With true and no MDI parent, the widget centres on the outer frame geometry of the
    // mdiQuoteEd window rather than on the screen.
    CentreForm(&dialog, true);
    const QRect outer = frame.frameGeometry();
    EXPECT_EQ(dialog.pos(), QPoint(outer.left() + (outer.width() - 300) / 2,
                                   outer.top() + (outer.height() - 200) / 2));

    QMdiSubWindow* sub = area->addSubWindow(new QWidget);
    sub->resize(200, 100);
    sub->show();
    // A subwindow centres within the area's viewport, in viewport coordinates, so no screen or
    // frame offset is added.
    CentreForm(sub, true);
    EXPECT_EQ(sub->pos(), QPoint((area->viewport()->width() - 200) / 2,
                                 (area->viewport()->height() - 100) / 2));
}

TEST(WindowHelpers, DelayWaitsOnTheMonotonicClockAcrossMidnight) {
    // The frozen clock sits 100 ms before midnight, so Delay can reach 0.3 s only by timing real
    // elapsed time; QElapsedTimer checks that it did.
    Clock::setNow(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 900)));
    QElapsedTimer elapsed;
    elapsed.start();
    Delay(0.3);
    EXPECT_GE(elapsed.elapsed(), 300);
    Clock::reset();
}

TEST(WindowHelpers, FolderHelpers) {
    QTemporaryDir temp;
    const QString nested = temp.path() + "/a/b";
    EXPECT_FALSE(FolderExists(nested));
    EXPECT_TRUE(CreateFolder(nested));
    EXPECT_TRUE(FolderExists(nested));
    // Creating a folder that already exists still returns true.
    EXPECT_TRUE(CreateFolder(nested));
    EXPECT_FALSE(FolderExists(""));
    EXPECT_FALSE(CreateFolder(""));

    // The . and .. segments are resolved, and the result uses native separators; a relative name
    // resolves against the current directory.
    EXPECT_EQ(GetAbsolutePath(temp.path() + "/a/./b/../b"), QDir::toNativeSeparators(nested));
    EXPECT_EQ(GetAbsolutePath(""), QString());
    EXPECT_EQ(GetAbsolutePath("CONFIG.MDB"),
              QDir::toNativeSeparators(QDir::current().absoluteFilePath("CONFIG.MDB")));
}
