#pragma once

#include <QString>

class QComboBox;
class QLineEdit;
class QWidget;

// What a user does to a window's controls, for the window tests.

// Clicks into the box, selects what it holds, deletes it and types the text key by key.
void Retype(QLineEdit* box, const QString& text);
// The same for the box of that name in the window.
void Retype(QWidget* window, const QString& box, const QString& text);
// Clicks the push button of that name in the window.
void ClickButton(QWidget* window, const QString& button);
// Opens the combo's list and clicks the row.
void PickRow(QComboBox* combo, int row);
// Opens the combo's list and clicks the row showing the text.
void PickText(QComboBox* combo, const QString& text);
