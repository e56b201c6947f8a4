/*
 * Asks for the password of one server database's user in a small fixed-size dialog whose prompt
 * names the user, database and server from the given address. OK accepts and Cancel rejects;
 * afterwards Password returns the typed text.
 */
#include "shell/frmServerPassword.h"

#include "database/ServerAddress.h"
#include "ui/WindowHelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmServerPassword::frmServerPassword(const ServerAddress& address, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmServerPassword"));
    setWindowTitle(QStringLiteral("Server Password"));

    // An empty user name is shown as "(default)" so the prompt never shows an empty name between
    // the quotes.
    const QString user = address.user.isEmpty() ? QStringLiteral("(default)") : address.user;
    lblPrompt = new QLabel(QStringLiteral("Password of user '%1' for the database '%2' on '%3':")
                               .arg(user, address.database, address.host),
                           this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    lblPrompt->setWordWrap(true);
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    // Password echo mode shows placeholders instead of the typed characters.
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setMinimumWidth(260);
    lblPrompt->setBuddy(txtPassword);

    cmdOk = new QPushButton(QStringLiteral("&OK"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    // cmdOk is the default button, so pressing Enter in the password box accepts.
    connect(cmdOk, &QPushButton::clicked, this, &QDialog::accept);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPrompt);
    layout->addWidget(txtPassword);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    CentreForm(this, false);
    txtPassword->setFocus();
}

// Returns the typed text however the dialog was closed; the dialog's result tells whether it was
// accepted.
QString frmServerPassword::Password() const {
    return txtPassword->text();
}
