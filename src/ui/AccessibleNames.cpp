/*
 * For each pair, finds the window's descendant widget with that object name and sets its
 * accessible name. A name that is not found triggers an assertion in debug builds and is skipped
 * otherwise.
 */
#include "ui/AccessibleNames.h"

#include <QWidget>

void SetAccessibleNames(QWidget* window,
                        std::initializer_list<std::pair<const char*, const char*>> names) {
    for (const auto& [objectName, name] : names) {
        QWidget* control = window->findChild<QWidget*>(QString::fromLatin1(objectName));
        Q_ASSERT_X(control, "SetAccessibleNames", objectName);
        if (control)
            control->setAccessibleName(QString::fromUtf8(name));
    }
}
