/*
 * Factories for dialog controls that set each one's object name and shared behaviour: buttons that
 * Enter does not press unless they are the default, an accept/cancel row, read-only value boxes,
 * and a length cap for plain-text boxes enforced after each change.
 */
#include "ui/DialogControls.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text,
                        const QString& tip) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    // Without this a dialog's push button becomes the default while it has the focus, so Enter
    // would press whichever button was focused last.
    button->setAutoDefault(false);
    return button;
}

QDialogButtonBox* acceptCancelRow(QDialog* dialog, QPushButton* accept, QPushButton* cancel) {
    // Only cancel is connected here; what accept does is left to the caller.
    accept->setDefault(true);
    auto* row = new QDialogButtonBox(dialog);
    row->addButton(accept, QDialogButtonBox::AcceptRole);
    row->addButton(cancel, QDialogButtonBox::RejectRole);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

QLineEdit* readOnlyBox(QWidget* parent, const QString& name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    // Click focus keeps the box out of the Tab order but still lets its text be selected and
    // copied.
    box->setFocusPolicy(Qt::ClickFocus);
    return box;
}

void limitLength(QPlainTextEdit* box, int maxLength) {
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, maxLength] {
        const int excess = int(box->toPlainText().size()) - maxLength;
        if (excess <= 0)
            return;
        QTextCursor cursor = box->textCursor();
        const int end = cursor.position();
        // The excess is cut just before the cursor: with maxLength 10, 13 characters and the
        // cursor at 8, characters 5 to 7 go.
        if (end >= excess) {
            // The characters just typed or pasted end at the cursor.
            cursor.setPosition(end - excess);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
        } else {
            // When the cursor sits before fewer characters than the excess, everything past
            // maxLength is cut instead.
            cursor.setPosition(maxLength);
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        }
        // The removal fires textChanged again; the excess is then zero and the handler returns at
        // once.
        cursor.removeSelectedText();
        box->setTextCursor(cursor);
    });
}
