/*
 * Attach wraps a line edit in a row widget with the button beside it, gives the row the box's
 * place in the layout and gives the box an accessible name from its caption. The button's click
 * and Alt+Down, caught by an event filter on the box, both reach ShowCalendar, which opens a popup
 * calendar on the box's date and places it below or above the box within the screen. A click or
 * activation on a day goes to pick, which closes the popup and writes the date into the box.
 * m_calendar is a guarded pointer, so it reads null once the popup, deleted on close, is gone.
 */
#include "ui/DatePickerButton.h"

#include "core/Clock.h"
#include "core/RegionalRules.h"

#include <QCalendarWidget>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>

DatePickerButton::DatePickerButton(QLineEdit* box, const QString& format, QWidget* parent)
    : QToolButton(parent), m_box(box), m_format(format) {
    if (m_format.isEmpty()) {
        m_format = QLocale().dateFormat(QLocale::ShortFormat);
        // A format that already holds "yyyy" is left alone: "yy" occurs twice in it, so replacing
        // would give "yyyyyyyy"; "d/M/yy" becomes "d/M/yyyy".
        if (!m_format.contains(QStringLiteral("yyyy")))
            m_format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    }
    setObjectName(box->objectName() + QStringLiteral("Picker"));
    setIcon(QIcon::fromTheme(QStringLiteral("x-office-calendar")));
    // With no theme icon the button shows "..." rather than being blank.
    if (icon().isNull())
        setText(QStringLiteral("..."));
    setToolTip(QStringLiteral("Choose the date from a calendar (Alt+Down)"));
    setAccessibleName(QStringLiteral("Calendar for ") +
                      (box->accessibleName().isEmpty() ? box->toolTip() : box->accessibleName()));
    // The box keeps the keyboard; Alt+Down opens the calendar from it.
    setFocusPolicy(Qt::NoFocus);
    // The filter sees the box's key presses before the box does; see eventFilter.
    box->installEventFilter(this);
    connect(this, &QToolButton::clicked, this, &DatePickerButton::ShowCalendar);
}

DatePickerButton* DatePickerButton::Attach(QLineEdit* box, QLayout* layout, const QString& format) {
    QWidget* parent = box->parentWidget();
    if (!layout && parent)
        layout = parent->layout();
    // Read out by its caption as before: the caption no longer stands beside the box itself.
    const QLabel* caption = nullptr;
    // A form layout's own label for the field comes first; otherwise the first label in the parent
    // whose buddy is the box is used.
    if (auto* form = qobject_cast<QFormLayout*>(layout))
        caption = qobject_cast<QLabel*>(form->labelForField(box));
    for (const QLabel* label : parent ? parent->findChildren<QLabel*>() : QList<QLabel*>())
        if (!caption && label->buddy() == box)
            caption = label;
    if (caption && box->accessibleName().isEmpty())
        box->setAccessibleName(caption->text().remove(QLatin1Char('&')));
    auto* row = new QWidget(parent);
    row->setObjectName(box->objectName() + QStringLiteral("Row"));
    if (layout)
        delete layout->replaceWidget(box, row);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(2);
    line->addWidget(box);
    auto* picker = new DatePickerButton(box, format, row);
    line->addWidget(picker);
    // Focus given to the row is passed on to the box.
    row->setFocusProxy(box);
    return picker;
}

QCalendarWidget* DatePickerButton::Calendar() const {
    return m_calendar && m_calendar->isVisible() ? m_calendar.data() : nullptr;
}

void DatePickerButton::ShowCalendar() {
    // A box that cannot be edited gets no calendar, whether from the button or from Alt+Down.
    if (m_box->isReadOnly() || !m_box->isEnabled())
        return;
    // Closing also deletes the earlier calendar, so at most one is open per button.
    if (m_calendar)
        m_calendar->close();
    auto* calendar = new QCalendarWidget(this);
    calendar->setObjectName(QStringLiteral("calDatePicker"));
    calendar->setWindowFlags(Qt::Popup);
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    calendar->setGridVisible(true);
    const std::optional<QDateTime> typed = ReadDate(m_box->text());
    // An empty or unreadable box opens the calendar on today.
    calendar->setSelectedDate(typed && typed->date().isValid() ? typed->date() : Clock::today());
    connect(calendar, &QCalendarWidget::activated, this, &DatePickerButton::pick);
    connect(calendar, &QCalendarWidget::clicked, this, &DatePickerButton::pick);
    m_calendar = calendar;

    // Below the box, kept on its screen.
    calendar->adjustSize();
    QPoint at = m_box->mapToGlobal(QPoint(0, m_box->height()));
    const QRect screen =
        (m_box->screen() ? m_box->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    // When the calendar would run past the screen's bottom, it goes above the box, its bottom edge
    // at the box's top.
    if (at.y() + calendar->height() > screen.bottom())
        at.setY(m_box->mapToGlobal(QPoint(0, 0)).y() - calendar->height());
    // qMax keeps the upper bound no lower than the left edge when the calendar is wider than the
    // screen; on a screen spanning 0..1919 a calendar 300 wide may start anywhere from 0 to 1619.
    at.setX(qBound(screen.left(), at.x(), qMax(screen.left(), screen.right() - calendar->width())));
    // Keeping the top on screen wins over the bottom when there is not enough room above either.
    at.setY(qMax(screen.top(), at.y()));
    calendar->move(at);
    calendar->show();
    calendar->setFocus();
}

void DatePickerButton::pick(const QDate& date) {
    if (m_calendar)
        m_calendar->close();
    // As though typed: the window sees the box edited.
    m_box->selectAll();
    // Selecting all first makes the insertion replace the whole text rather than add at the caret.
    m_box->insert(QLocale().toString(date, m_format));
    // Focus returns to the box, since the button never takes it.
    m_box->setFocus();
}

bool DatePickerButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_box && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only Alt alone counts, so Alt+Shift+Down reaches the box as usual; returning true keeps
        // the box from acting on the key.
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier) {
            ShowCalendar();
            return true;
        }
    }
    return QToolButton::eventFilter(watched, event);
}
