#pragma once

#include <QObject>

class QSettings;
class QWidget;

// Remembers, per user, the size and position of each of the program's windows and dialogs and
// the state of their splitters and list headers, and brings them back the next time the window
// is shown. A window is known by its object name; the size and position come back only when the
// saved frame lies wholly on one of the present screens (a screen since unplugged leaves the
// window where the program puts it), the splitters and headers always, a header only while it
// has as many columns as when it was saved. A window shown the first time is then made to fit
// its screen.
class WindowGeometry : public QObject {
    Q_OBJECT
public:
    // Watches every window of the application from now on; keeps the values in `settings` (not
    // owned) under "Windows/<object name>/...".
    explicit WindowGeometry(QSettings* settings, QObject* parent = nullptr);
    ~WindowGeometry() override;

    void save(const QWidget* window) const;
    void restore(QWidget* window) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool isRemembered(const QWidget* widget);
    QSettings* m_settings;
};
