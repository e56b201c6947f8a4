/*
 * Tests DatePickerButton::Attach on a form row with a labelled date box. Before each test, the
 * fixture fixes the clock, attaches the picker with the format dd/MM/yyyy and shows the window.
 * pickByKeys opens the calendar with a click on the button, moves the selected day with arrow keys
 * and takes it with Return, so the tests drive the picker as a user would.
 */
#include "ui/DatePickerButton.h"

#include "core/Clock.h"

#include <QCalendarWidget>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class DatePickerTest : public testing::Test {
protected:
    void SetUp() override {
        // A fixed now makes the today fallback predictable, and TearDown resets the clock so other
        // tests see the real time.
        Clock::setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        box = new QLineEdit(&window);
        box->setObjectName(QStringLiteral("txtDateRequired"));
        label = new QLabel(QStringLiteral("Requested Date"), &window);
        label->setBuddy(box);
        form->addRow(label, box);
        form->addRow(QStringLiteral("Notes"), new QLineEdit(&window));
        picker = DatePickerButton::Attach(box, form, QStringLiteral("dd/MM/yyyy"));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override { Clock::reset(); }

    // Opens the calendar by the button, moves by keys and takes the day with Enter.
    void pickByKeys(std::initializer_list<Qt::Key> moves) {
        QTest::mouseClick(picker, Qt::LeftButton);
        QCalendarWidget* calendar = picker->Calendar();
        ASSERT_TRUE(calendar && calendar->isVisible());
        // Keys go to the calendar's day grid, found by its internal Qt object name.
        QWidget* days = calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_calendarview"));
        ASSERT_TRUE(days);
        for (Qt::Key key : moves)
            QTest::keyClick(days, key);
        QTest::keyClick(days, Qt::Key_Return);
    }

    QWidget window;
    QFormLayout* form = new QFormLayout(&window);
    QLineEdit* box = nullptr;
    QLabel* label = nullptr;
    DatePickerButton* picker = nullptr;
};

TEST_F(DatePickerTest, StandsBesideTheBoxInItsRowAndTheBoxKeepsItsLabel) {
    int row = -1;
    QFormLayout::ItemRole role;
    // The box's parent is checked because the test expects it to sit in the field column of row 0,
    // beside the picker.
    form->getWidgetPosition(box->parentWidget(), &row, &role);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(role, QFormLayout::FieldRole);
    EXPECT_EQ(picker->parentWidget(), box->parentWidget());
    EXPECT_EQ(label->buddy(), box);
    EXPECT_EQ(box->accessibleName(), "Requested Date");
    EXPECT_GT(picker->mapTo(&window, QPoint()).x(), box->mapTo(&window, QPoint()).x());
    EXPECT_EQ(picker->focusPolicy(), Qt::NoFocus) << "Tab goes from box to box";
}

TEST_F(DatePickerTest, OpensOnTheTypedDateOrTodayAndWritesThePickAsTyped) {
    QSignalSpy edited(box, &QLineEdit::textEdited);
    box->setText(QStringLiteral("13/04/1996"));
    pickByKeys({Qt::Key_Right});
    // Right moves one day on from the typed date. The pick is written in the attach format and
    // emits textEdited once, as typing would, then the calendar closes and the focus returns to
    // the box.
    EXPECT_EQ(box->text(), "14/04/1996");
    EXPECT_EQ(edited.count(), 1);
    EXPECT_FALSE(picker->Calendar());
    EXPECT_TRUE(box->hasFocus());

    box->setText(QStringLiteral("not a date"));
    pickByKeys({Qt::Key_Down});
    // An unreadable text opens the calendar on the fixed clock's day, and Down moves a week on,
    // giving the expected text.
    EXPECT_EQ(box->text(), "09/03/2026");

    // From the keyboard: Alt+Down in the box; Escape leaves the box as it was.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(picker->Calendar());
    EXPECT_EQ(picker->Calendar()->selectedDate(), QDate(2026, 3, 9));
    QTest::keyClick(picker->Calendar(), Qt::Key_Escape);
    EXPECT_EQ(box->text(), "09/03/2026");

    // A box the user cannot change opens no calendar.
    box->setReadOnly(true);
    QTest::mouseClick(picker, Qt::LeftButton);
    EXPECT_FALSE(picker->Calendar());
}

} // namespace
