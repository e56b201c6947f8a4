#pragma once

#include <QApplication>
#include <QList>
#include <QObject>
#include <QString>
#include <stdexcept>

// A window's control by its object name, as a user finds it on screen; a test that asks for one
// the window lacks fails.
template <typename T> T* Control(const QObject* window, const QString& name) {
    T* control = window ? window->findChild<T*>(name) : nullptr;
    if (!control)
        throw std::runtime_error("no control named " + name.toStdString());
    return control;
}

// The program's windows of type T that are on screen now, as a user sees them.
template <typename T> QList<T*> ShownWindows() {
    QList<T*> found;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* typed = qobject_cast<T*>(window); typed && typed->isVisible())
            found.append(typed);
    return found;
}
