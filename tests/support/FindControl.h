#pragma once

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
