/*
 * Drives widgets through simulated keyboard and mouse events, as a user would, looking controls up
 * by name through Control.
 */
#include "UserInput.h"

#include "FindControl.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

void Retype(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    // Delete with everything selected empties the box through a key event, so the box reacts as it
    // does to a user's keystroke.
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

void Retype(QWidget* window, const QString& box, const QString& text) {
    Retype(Control<QLineEdit>(window, box), text);
}

void ClickButton(QWidget* window, const QString& button) {
    QTest::mouseClick(Control<QPushButton>(window, button), Qt::LeftButton);
}

void PickRow(QComboBox* combo, int row) {
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    // The popup must be exposed before its row geometry is valid for the click.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

void PickText(QComboBox* combo, const QString& text) {
    const int row = combo->findText(text);
    ASSERT_GE(row, 0) << "no row " << text.toStdString();
    PickRow(combo, row);
}
