#pragma once

#include <QString>

class QComboBox;
class QLineEdit;

// Checks of what the user typed into a box. Each returns -1 (True) when the text is acceptable;
// otherwise it shows a warning with the caption "Tavrin", empties the box, puts the focus into
// it and returns 0 (False). Numbers, amounts and dates are read under the program's locale.

// An empty box or "$" becomes "$0.00". With reformat, an accepted amount is rewritten in the
// locale's currency form.
int ValidateCurrencyField(QLineEdit* box, bool reformat);
int ValidateCurrencyField(QLineEdit* box);
int ValidateNumericField(QLineEdit* box);
// As ValidateNumericField on a string; a refused string is emptied.
int ValidateNumericText(QString& text);
// Refuses a number below zero: the quoted text followed by `reason`. Empty or other text passes
// (the other checks judge it).
int ValidateNotNegativeField(QLineEdit* box, const QString& reason);
// A number no greater than 100 (negative values included).
int ValidatePercentageField(QLineEdit* box);
int ValidateDateField(QLineEdit* box);
int ValidatePostCodeField(QLineEdit* box);

// Refills the combo's list with the body types and keeps the text it showed.
void PopulateBodyTypeList(QComboBox* combo);
