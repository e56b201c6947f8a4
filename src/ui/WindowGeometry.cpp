/*
 * Saves and restores window layout through a QSettings store, driven by an application-wide event
 * filter. Each Hide of a qualifying window writes its frame, geometry, main-window state, named
 * splitters and named item-view headers under a key built from the object name. The first Show of
 * that window object reads them back and then fits the window to its screen; later shows leave it
 * where it is. Header states come back only while the column count is unchanged.
 */
#include "ui/WindowGeometry.h"

#include "ui/WindowHelpers.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QTableView>
#include <QTreeView>
#include <QWidget>
#include <algorithm>

namespace {

// Dynamic property set on a window once it has been restored, so restoring happens only at its
// first show.
const char* const kRestored = "windowGeometryRestored";

// Windows that share an object name share one record.
QString keyOf(const QWidget* window) {
    return QStringLiteral("Windows/") + window->objectName() + QLatin1Char('/');
}

// The whole frame must lie inside a single screen's free area. A frame straddling two screens
// fails even when both screens are present.
bool fitsOnAScreen(const QRect& frame) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(), [&frame](const QScreen* screen) {
        return screen->availableGeometry().contains(frame);
    });
}

// The header of each named list view in the window, with the view's name.
QList<std::pair<QString, QHeaderView*>> headersOf(const QWidget* window) {
    QList<std::pair<QString, QHeaderView*>> headers;
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
        QHeaderView* header = nullptr;
        if (auto* table = qobject_cast<QTableView*>(view))
            header = table->horizontalHeader();
        else if (auto* tree = qobject_cast<QTreeView*>(view))
            header = tree->header();
        if (header && !view->objectName().isEmpty())
            headers.append({view->objectName(), header});
    }
    return headers;
}

} // namespace

WindowGeometry::WindowGeometry(QSettings* settings, QObject* parent)
    : QObject(parent), m_settings(settings) {
    // Installed on qApp, so Show and Hide of every widget in the program pass through eventFilter.
    qApp->installEventFilter(this);
}

WindowGeometry::~WindowGeometry() {
    qApp->removeEventFilter(this);
}

// Only named top-level windows qualify. For example, "QMessageBox" starts with Q and an upper-case
// M and is skipped, while a class name such as "Qualify", Q followed by a lower-case u, is kept.
bool WindowGeometry::isRemembered(const QWidget* widget) {
    // The program's own windows and dialogs: not Qt's own (message boxes, file dialogs, menus),
    // whose class names are "Q" and a capital, nor pop-ups and splash screens.
    const Qt::WindowType type = widget->windowType();
    if (!widget->isWindow() || widget->objectName().isEmpty() || type == Qt::Popup ||
        type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop)
        return false;
    const QLatin1String className(widget->metaObject()->className());
    return !(className.size() > 1 && className[0] == QLatin1Char('Q') &&
             QChar(className[1]).isUpper());
}

bool WindowGeometry::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) &&
        watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (isRemembered(widget)) {
            // Saved on every hide, so the store holds the last state each window had when it was
            // hidden.
            if (event->type() == QEvent::Hide)
                save(widget);
            else if (!widget->property(kRestored).toBool()) {
                // Marked before restoring, so a Show caused during the restore does not restore a
                // second time.
                widget->setProperty(kRestored, true);
                restore(widget);
                // Runs after restore, so a restored or default size is still shrunk and moved onto
                // the current screen.
                FitOnScreen(widget);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowGeometry::save(const QWidget* window) const {
    const QString key = keyOf(window);
    // The frame is stored as a plain rectangle so that restore can test it against the screens
    // without decoding the geometry blob.
    m_settings->setValue(key + QStringLiteral("frame"), window->frameGeometry());
    m_settings->setValue(key + QStringLiteral("geometry"), window->saveGeometry());
    // Main-window state covers toolbars and dock widgets; other windows have none to save.
    if (const auto* main = qobject_cast<const QMainWindow*>(window))
        m_settings->setValue(key + QStringLiteral("state"), main->saveState());
    for (const QSplitter* splitter : window->findChildren<QSplitter*>())
        if (!splitter->objectName().isEmpty())
            m_settings->setValue(key + QStringLiteral("splitter/") + splitter->objectName(),
                                 splitter->saveState());
    for (const auto& [name, header] : headersOf(window)) {
        m_settings->setValue(key + QStringLiteral("header/") + name, header->saveState());
        // The column count is stored so that restore can refuse a header state saved for a
        // different number of columns.
        m_settings->setValue(key + QStringLiteral("columns/") + name, header->count());
    }
}

void WindowGeometry::restore(QWidget* window) const {
    const QString key = keyOf(window);
    const QRect frame = m_settings->value(key + QStringLiteral("frame")).toRect();
    // A window never saved reads back an invalid rectangle, so it keeps its default geometry.
    if (frame.isValid() && fitsOnAScreen(frame))
        window->restoreGeometry(m_settings->value(key + QStringLiteral("geometry")).toByteArray());
    if (auto* main = qobject_cast<QMainWindow*>(window))
        main->restoreState(m_settings->value(key + QStringLiteral("state")).toByteArray());
    for (QSplitter* splitter : window->findChildren<QSplitter*>())
        if (!splitter->objectName().isEmpty())
            splitter->restoreState(
                m_settings->value(key + QStringLiteral("splitter/") + splitter->objectName())
                    .toByteArray());
    for (const auto& [name, header] : headersOf(window)) {
        const QVariant columns = m_settings->value(key + QStringLiteral("columns/") + name);
        // A missing count also refuses the header state.
        if (columns.isValid() && columns.toInt() == header->count())
            header->restoreState(
                m_settings->value(key + QStringLiteral("header/") + name).toByteArray());
    }
}
