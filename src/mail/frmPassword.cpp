/*
 * Builds the password dialog: two masked boxes, a show/hide toggle, OK and Cancel. OK stays
 * disabled until the first box holds text, and a click on it accepts only when both boxes match;
 * otherwise it warns through the Prompter and leaves the dialog open. Cancel, Escape and closing
 * all pass through the reject override, so Cancelled() tells the caller how the dialog ended. The
 * destructor empties both boxes.
 */
#include "mail/frmPassword.h"

#include "ui/Prompter.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Both boxes get the same setup: masked echo and a 255-character limit, so they accept exactly the
// same input.
QLineEdit* PasswordBox(const char* name, const QString& tip) {
    auto* box = new QLineEdit;
    box->setObjectName(QString::fromLatin1(name));
    box->setEchoMode(QLineEdit::Password);
    box->setMaxLength(255);
    box->setToolTip(tip);
    return box;
}
} // namespace

frmPassword::frmPassword(Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_prompter(prompter) {
    setObjectName(QStringLiteral("frmPassword"));
    setWindowTitle(QStringLiteral("Enter your Email Password"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    txtCPassword = PasswordBox("txtCPassword", QStringLiteral("Enter your password here"));
    txtCPassword2 = PasswordBox("txtCPassword2", QStringLiteral("Repeat your password here"));
    cmdShowPassword = new QPushButton(QStringLiteral("&Show Password"));
    cmdShowPassword->setObjectName(QStringLiteral("cmdShowPassword"));
    cmdShowPassword->setAutoDefault(false);
    cmdOk = new QPushButton(QStringLiteral("&OK"));
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    // Only the first box is watched by the textChanged hookup below, so OK can be enabled while
    // the repeat box is still empty. cmdOk_Click then reports the mismatch.
    cmdOk->setEnabled(false);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Password"), txtCPassword);
    form->addRow(QStringLiteral("Re-enter Password"), txtCPassword2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdShowPassword);
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The fixed-size constraint holds the dialog at its layout's size hint, so it cannot be
    // resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(txtCPassword, &QLineEdit::textChanged, this,
            [this](const QString& text) { cmdOk->setEnabled(!text.isEmpty()); });
    connect(cmdShowPassword, &QPushButton::clicked, this, &frmPassword::cmdShowPassword_Click);
    connect(cmdOk, &QPushButton::clicked, this, &frmPassword::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmPassword::reject);
}

frmPassword::~frmPassword() {
    txtCPassword->clear();
    txtCPassword2->clear();
}

QString frmPassword::Password() const {
    return txtCPassword->text();
}

void frmPassword::cmdShowPassword_Click() {
    // The first box's mode decides which way the toggle goes, and both boxes switch together so
    // they never differ. For example, in Password mode a click shows both boxes and relabels the
    // button "Hide Password".
    const bool show = txtCPassword->echoMode() == QLineEdit::Password;
    cmdShowPassword->setText(show ? QStringLiteral("&Hide Password")
                                  : QStringLiteral("&Show Password"));
    const QLineEdit::EchoMode mode = show ? QLineEdit::Normal : QLineEdit::Password;
    txtCPassword->setEchoMode(mode);
    txtCPassword2->setEchoMode(mode);
}

void frmPassword::cmdOk_Click() {
    if (txtCPassword->text() != txtCPassword2->text()) {
        MessageRequest request;
        request.text = QStringLiteral("Passwords do not match. Please try again.");
        request.caption = QStringLiteral("RedaRizi");
        request.icon = MsgIcon::Warning;
        m_prompter.message(request);
        return;
    }
    // Reset here because an earlier reject on the same dialog would otherwise still report
    // Cancelled.
    m_cancelled = false;
    accept();
}

void frmPassword::reject() {
    m_cancelled = true;
    QDialog::reject();
}
