/*
 * Shared window chores: closing all windows, centring and fitting windows on the screen,
 * event-pumping delays, and path and folder checks. The close-all routine counts its running calls
 * in a file-level counter, which UnloadingAllForms reads so windows can tell a program-wide close
 * from a user's close. Centring and fitting both use the window's screen, falling back to the
 * primary screen, for their default area.
 */
#include "ui/WindowHelpers.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {
// Menus, tool tips and the other transient windows Qt makes for itself are not loaded windows.
bool isProgramWindow(const QWidget* widget) {
    const Qt::WindowType type = widget->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop;
}

// The first top-level window with that object name, or nullptr when none is open.
QWidget* editorFrame() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("mdiQuoteEd"))
            return widget;
    return nullptr;
}

QRect screenArea(const QWidget* window) {
    // Falls back to the primary screen. With no screen at all the rectangle is empty, and
    // FitOnScreen then does nothing.
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// How many UnloadAllFormsExcept calls are running.
int unloadDepth = 0;
} // namespace

bool UnloadingAllForms() {
    return unloadDepth > 0;
}

bool UnloadAllFormsExcept(QWidget* keep) {
    // The scope guard drops the count again on every way out, so nested calls and exceptions leave
    // it balanced.
    ++unloadDepth;
    const auto done = qScopeGuard([] { --unloadDepth; });
    // Taken before any window closes, so windows opened while closing are not visited. QPointer
    // turns a window deleted by an earlier close into null, and that window is skipped.
    QList<QPointer<QWidget>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget != keep && isProgramWindow(widget))
            windows.append(widget);

    bool allClosed = true;
    for (const QPointer<QWidget>& window : windows) {
        if (window && !window->close())
            allClosed = false;
        // Lets the events each close queues run before the next window is closed.
        QCoreApplication::processEvents();
    }
    return allClosed;
}

bool IsFormInFormsCollection(const QWidget* window) {
    if (!window)
        return false;
    const QWidgetList windows = QApplication::topLevelWidgets();
    // The const_cast only serves the lookup in the non-const list.
    return windows.contains(const_cast<QWidget*>(window)) && isProgramWindow(window);
}

void CentreForm(QWidget* window, bool relativeToEditor) {
    if (!window)
        return;
    QWidget* frame = relativeToEditor ? editorFrame() : nullptr;
    const QSize size = window->frameGeometry().size();

    // A window that is a child of the editor frame is positioned in its parent's coordinates. It
    // is clamped at 0 so its top-left corner stays in view. For example, an 800 by 600 area with a
    // 1000 by 400 window gives (0, 100).
    if (frame && !window->isWindow() && frame->isAncestorOf(window)) {
        // Inside the frame the workspace already excludes its menus, toolbar and status bar.
        const QSize area = window->parentWidget()->size();
        window->move(std::max(0, (area.width() - size.width()) / 2),
                     std::max(0, (area.height() - size.height()) / 2));
        return;
    }
    // A top-level window is centred on the whole editor frame, or on the screen's free area,
    // without clamping.
    const QRect area = frame ? frame->frameGeometry() : screenArea(window);
    window->move(area.left() + (area.width() - size.width()) / 2,
                 area.top() + (area.height() - size.height()) / 2);
}

void FitOnScreen(QWidget* window, const QRect& area) {
    if (!window)
        return;
    const QRect room = area.isValid() ? area : screenArea(window);
    if (!room.isValid())
        return;
    // The frame's margins are known once the window manager has framed the window; before, the
    // style's title bar and frame stand in for them.
    QSize margins = window->frameGeometry().size() - window->size();
    if (margins.isNull() && !window->isVisible()) {
        const int frame = window->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        margins =
            QSize(2 * frame, window->style()->pixelMetric(QStyle::PM_TitleBarHeight) + 2 * frame);
    }
    // Shrinks the client size so that the frame fits the room, but never below the minimum size.
    // For example, room 1920 by 1040 and margins 16 by 39 cap a 2000 by 1200 window at 1904 by
    // 1001.
    const QSize fitting =
        window->size().boundedTo(room.size() - margins).expandedTo(window->minimumSize());
    if (fitting != window->size())
        window->resize(fitting);
    const QRect frame = window->frameGeometry();
    // The outer max is applied last. A frame wider or taller than the room therefore keeps its
    // left or top edge on the room and overflows to the right or bottom.
    const int x = std::max(room.left(), std::min(frame.left(), room.right() + 1 - frame.width()));
    const int y = std::max(room.top(), std::min(frame.top(), room.bottom() + 1 - frame.height()));
    if (x != frame.left() || y != frame.top())
        window->move(x, y);
}

void Delay(double seconds) {
    // Rounded to whole milliseconds. Zero or negative seconds only run events once.
    const qint64 wanted = std::llround(seconds * 1000.0);
    QElapsedTimer elapsed;
    elapsed.start();
    QCoreApplication::processEvents();
    // The clock is checked again after each wait, so a timer that fires early is followed by
    // another wait for the remainder.
    while (elapsed.elapsed() < wanted) {
        QEventLoop loop;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(int(wanted - elapsed.elapsed()));
        // Only the timer ends the loop with 0; anything else means the program is quitting.
        if (loop.exec() != 0)
            return;
    }
}

QString GetAbsolutePath(const QString& path) {
    if (path.trimmed().isEmpty())
        return QString();
    // Forward slashes are accepted on input. cleanPath removes "." and ".." parts and doubled
    // separators before conversion back to native separators.
    const QString absolute = QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath();
    return absolute.isEmpty() ? QString() : QDir::toNativeSeparators(QDir::cleanPath(absolute));
}

bool FolderExists(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool CreateFolder(const QString& path) {
    // mkpath also succeeds for a folder that already exists. The final check confirms that the
    // path is a directory and not a file.
    return !path.isEmpty() && QDir().mkpath(path) && FolderExists(path);
}
