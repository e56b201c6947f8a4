#pragma once

#include <QString>

class QDialog;
class QDialogButtonBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// Controls the dialogs make alike; each carries its name as its object name.

// A button that Enter does not press unless it is the dialog's default.
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text,
                        const QString& tip = QString());
// The row of buttons under a dialog's fields: `accept` (the dialog's default; the dialog runs its
// check on it) and `cancel`, which closes the dialog unanswered.
QDialogButtonBox* acceptCancelRow(QDialog* dialog, QPushButton* accept, QPushButton* cancel);
// A box that shows a value: readable and copyable, not typed into, not a Tab stop.
QLineEdit* readOnlyBox(QWidget* parent, const QString& name);
// Keeps a box of several lines to at most `maxLength` characters, as a one-line box's maximum
// length does: what is typed or pasted beyond it is cut at the cursor.
void limitLength(QPlainTextEdit* box, int maxLength);
