/*
 * A reusable message dialog with up to two buttons and a check box. The caller sets it up through
 * the Setup methods before exec and reads the results afterwards. A button click stores that
 * button's index and clears m_cancelled. The close box ends the dialog with m_cancelled and the
 * index unchanged. Esc is passed to whichever button SetupCommandButton marked as the cancel one.
 */
#include "shell/frmGenSetting.h"

#include "ui/Prompter.h"
#include "ui/WindowHelpers.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmGenSetting::frmGenSetting(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmGenSetting"));
    setWindowTitle(kProgramCaption);

    lblInfoMessage = new QLabel(this);
    lblInfoMessage->setObjectName(QStringLiteral("lblInfoMessage"));
    lblInfoMessage->setWordWrap(true);
    lblInfoMessage->setMinimumWidth(340);

    chkSetting = new QCheckBox(this);
    chkSetting->setObjectName(QStringLiteral("chkSetting"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (int index = 0; index < 2; ++index) {
        cmdButton[index] = new QPushButton(this);
        cmdButton[index]->setObjectName(QStringLiteral("cmdButton(%1)").arg(index));
        // Neither button is auto-default, so Enter reaches only the button that is explicitly made
        // default.
        cmdButton[index]->setAutoDefault(false);
        connect(cmdButton[index], &QPushButton::clicked, this,
                [this, index] { cmdButton_Click(index); });
        buttons->addWidget(cmdButton[index]);
    }
    cmdButton[1]->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblInfoMessage);
    layout->addSpacing(6);
    layout->addWidget(chkSetting);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    CentreForm(this, false);
}

void frmGenSetting::SetupMainCaption(const QString& text) {
    lblInfoMessage->setText(text);
    // The fixed-size layout changes size with the text, so the dialog is re-centred after
    // adjustSize.
    adjustSize();
    CentreForm(this, false);
}

void frmGenSetting::SetupCheckBox(const QString& caption, bool visible, int checkedState) {
    chkSetting->setText(caption);
    chkSetting->setVisible(visible);
    // Only 1 ticks the box; 2, for example, leaves it unticked.
    chkSetting->setChecked(checkedState == 1);
}

void frmGenSetting::SetupCommandButton(int index, const QString& caption, bool visible,
                                       bool isDefault, bool isCancel) {
    // An index outside 0 to 1 is ignored.
    if (index < 0 || index > 1)
        return;
    QPushButton* button = cmdButton[index];
    button->setText(caption);
    button->setVisible(visible);
    if (isDefault) {
        // Making one button default clears the other, so at most one is default.
        for (QPushButton* other : cmdButton)
            other->setDefault(other == button);
    } else {
        button->setDefault(false);
    }
    // The cancel role is cleared only from the button that holds it. Setting button 0 as
    // not-cancel leaves button 1's role intact.
    if (isCancel)
        m_cancelButton = index;
    else if (m_cancelButton == index)
        m_cancelButton = -1;
}

bool frmGenSetting::GetCheckBoxValue() const {
    return chkSetting->isChecked();
}

void frmGenSetting::cmdButton_Click(int index) {
    m_buttonValue = index;
    m_cancelled = false;
    done(QDialog::Accepted);
}

// The close box leaves the dialog cancelled; while HideOnUnload is set it is only hidden.
void frmGenSetting::closeEvent(QCloseEvent* event) {
    if (m_hideOnUnload)
        event->ignore();
    else
        event->accept();
    // done runs whether the event was ignored or accepted, so exec returns Rejected either way.
    done(QDialog::Rejected);
}

// Esc clicks the cancel button when there is a visible one, and does nothing otherwise.
void frmGenSetting::reject() {
    // isHidden reflects setVisible(false) from SetupCommandButton, so a hidden cancel button is
    // not clicked.
    if (m_cancelButton >= 0 && !cmdButton[m_cancelButton]->isHidden() &&
        cmdButton[m_cancelButton]->isEnabled())
        cmdButton[m_cancelButton]->click();
}
