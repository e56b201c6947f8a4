/*
 * A modal dialog in which the user given by uid replaces their stored password with a hash. Load
 * must run before the dialog is shown: it prepares the Passwd table's password field and makes
 * sure the table opens, and it returns false after reporting a failure. On OK, cmdOk_Click finds
 * the user's row, checks the two entries, then writes the hash and the hashed Perms marker in one
 * Edit/Update. Outcomes that show a message end through Finish. Lookup and write errors close
 * through QDialog::reject instead, so they skip the "not changed" message.
 */
#include "shell/frmChangePwd.h"

#include "core/RuntimeError.h"
#include "database/Database.h"
#include "shell/PasswordDatabase.h"
#include "shell/PasswordForm.h"
#include "ui/ErrorReporter.h"
#include "ui/Prompter.h"
#include "ui/WindowHelpers.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kModule = QStringLiteral("frmChangePwd");

// Both entry boxes are built here so they share the same length cap and masking.
QLineEdit* PasswordBox(const QString& name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setMaxLength(kLongestPassword);
    box->setEchoMode(QLineEdit::Password);
    box->setMinimumWidth(200);
    return box;
}
} // namespace

frmChangePwd::frmChangePwd(std::shared_ptr<Database> passwd, const QString& uid, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_passwd(std::move(passwd)), m_uid(uid) {
    setObjectName(kModule);
    setWindowTitle(QStringLiteral("Change Password"));

    // The boxes are created before their labels so that setBuddy has a target for the label's
    // shortcut.
    txtNewPwd = PasswordBox(QStringLiteral("txtNewPwd"), this);
    txtConfirm = PasswordBox(QStringLiteral("txtConfirm"), this);
    auto* lblNewPwd = new QLabel(QStringLiteral("Enter your new password:"), this);
    lblNewPwd->setBuddy(txtNewPwd);
    auto* lblConfirm = new QLabel(QStringLiteral("Confirm new password (enter again):"), this);
    lblConfirm->setBuddy(txtConfirm);

    cmdOk = new QPushButton(QStringLiteral("&OK"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    cmdOk->setToolTip(QStringLiteral("Change password"));
    connect(cmdOk, &QPushButton::clicked, this, &frmChangePwd::cmdOk_Click);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    cmdCancel->setToolTip(QStringLiteral("Do not change password"));
    // Cancel goes to the overridden reject. Esc and the close box reach it too, through QDialog's
    // own handling, so every user cancel clears the boxes and says so.
    connect(cmdCancel, &QPushButton::clicked, this, &frmChangePwd::reject);

    auto* fields = new QFormLayout;
    fields->addRow(lblNewPwd, txtNewPwd);
    fields->addRow(lblConfirm, txtConfirm);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // SetFixedSize locks the dialog to its layout's size, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    CentreForm(this, false);
    txtNewPwd->setFocus();
}

bool frmChangePwd::Load() {
    try {
        if (!m_passwd)
            throw RuntimeError(3420, QStringLiteral("Object invalid or no longer set."), kModule);
        // The field is widened before anything else touches the table, and the open-then-close
        // checks that the table can be opened as a dynaset. A failure therefore shows up here
        // rather than at OK.
        WidenStoredPasswordField(*m_passwd);
        m_passwd->OpenRecordset(kPasswdTable, RecordsetType::Dynaset).Close();
        return true;
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("Form_Load:ErrorHandler"));
        return false;
    }
}

// The dialog is hidden before the message so the message box does not sit over it. The result
// depends on the exact text: if the success string passed in cmdOk_Click changes and this one does
// not, a successful change ends as Rejected.
void frmChangePwd::Finish(const QString& message) {
    hide();
    MsgBox(message, MsgButtons::OK, MsgIcon::Information);
    done(message == QLatin1String("Password changed.") ? Accepted : Rejected);
}

void frmChangePwd::reject() {
    txtNewPwd->clear();
    txtConfirm->clear();
    Finish(QStringLiteral("Password not changed."));
}

void frmChangePwd::cmdOk_Click() {
    Recordset user;
    try {
        user = m_passwd->OpenRecordset(kPasswdTable, RecordsetType::Dynaset);
        user.FindFirst(QStringLiteral("UID = ?"), {m_uid});
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("cmdOk_Click:SearchErrorHandler"));
        // The base reject is used so the overridden one does not add a "Password not changed."
        // message on top of the error.
        QDialog::reject();
        return;
    }
    if (user.NoMatch()) {
        user.Close();
        ReportCriticalError(kModule,
                            RuntimeError(3021, QStringLiteral("No current record."), kModule),
                            QStringLiteral("unknown user"));
        QDialog::reject();
        return;
    }
    QString newPassword = txtNewPwd->text();
    QString confirmation = txtConfirm->text();
    QString problem;
    // The checks run in order and the first failure wins. An empty new password with a filled
    // confirmation reports "not entered".
    if (newPassword.isEmpty())
        problem = QStringLiteral("Change password failed: new password not entered.");
    else if (confirmation.isEmpty())
        problem = QStringLiteral("Change password failed: new password not confirmed.");
    else if (newPassword != confirmation)
        problem = QStringLiteral("Change password failed: password entries are different.");
    else if (HoldsControlCharacters(newPassword))
        // The logon box could never take it back.
        problem =
            QStringLiteral("Change password failed: a password cannot hold control characters.");
    // The confirmation is only needed for the comparison, so it is wiped on both the failure path
    // and the success path.
    WipeText(confirmation);
    if (!problem.isEmpty()) {
        WipeText(newPassword);
        user.Close();
        MsgBox(problem, MsgButtons::OK, MsgIcon::Warning);
        // The dialog stays open for another try. The recordset is closed, so the next click opens
        // it again.
        return;
    }
    txtConfirm->clear();
    txtNewPwd->clear();
    try {
        // The hash is made before Edit, so a hashing error leaves the row untouched.
        const QString hash = MakePasswordHash(newPassword);
        WipeText(newPassword);
        user.Edit();
        user.Fields(QStringLiteral("Perms")).SetValue(PasswordPerms::kHashed);
        user.Fields(QStringLiteral("PID")).SetValue(hash);
        user.Update();
        user.Close();
    } catch (const RuntimeError& err) {
        WipeText(newPassword);
        // The exception can come before or after the Close above, so the recordset is closed only
        // while it is still open.
        if (user.isOpen())
            user.Close();
        ReportNonCriticalError(kModule, err, QStringLiteral("cmdOk_Click:ErrorHandlerPwdUpdate"));
        QDialog::reject();
        return;
    }
    Finish(QStringLiteral("Password changed."));
}
