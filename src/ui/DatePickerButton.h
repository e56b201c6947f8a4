#pragma once

#include <QPointer>
#include <QToolButton>

class QCalendarWidget;
class QLayout;
class QLineEdit;

// A small button beside a box where a date is typed: it opens a calendar on the date the box
// holds (today when it holds none) and writes the date picked into the box in the box's format,
// as though the user had typed it. Alt+Down in the box opens the calendar too.
class DatePickerButton : public QToolButton {
    Q_OBJECT
public:
    DatePickerButton(QLineEdit* box, const QString& format, QWidget* parent = nullptr);

    // Puts a picker beside `box` in the place the box has in `layout` (none: its parent's
    // layout); the box keeps its name, label and tab order. No format: the locale's short date
    // with a four-digit year.
    static DatePickerButton* Attach(QLineEdit* box, QLayout* layout = nullptr,
                                    const QString& format = QString());

    void ShowCalendar();
    // The calendar while it is open, or null.
    QCalendarWidget* Calendar() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pick(const QDate& date);

    QLineEdit* m_box;
    QString m_format;
    QPointer<QCalendarWidget> m_calendar;
};
