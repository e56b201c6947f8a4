#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

// Acts on the next window of type T that is shown (typically a modal dialog in exec()): the
// action runs from the dialog's own event loop, so it can fill controls and click buttons.
class ModalDialogHelper : public QObject {
public:
    template <class T> static void onNextShown(std::function<void(T*)> action) {
        new ModalDialogHelper([action](QWidget* widget) {
            T* typed = qobject_cast<T*>(widget);
            if (!typed)
                return false;
            QPointer<T> guarded(typed);
            QTimer::singleShot(0, typed, [guarded, action] {
                if (guarded)
                    action(guarded.data());
            });
            return true;
        });
    }

private:
    explicit ModalDialogHelper(std::function<bool(QWidget*)> handler)
        : m_handler(std::move(handler)) {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            QWidget* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && m_handler(widget)) {
                qApp->removeEventFilter(this);
                deleteLater();
            }
        }
        return false;
    }

    std::function<bool(QWidget*)> m_handler;
};
