/*
 * A logon dialog that checks a typed user name and password against the Passwd table. Load opens a
 * snapshot recordset kept in m_users, and each OK click searches it until a logon succeeds. A
 * match is checked with PasswordMatches against the stored PID, PasswordID and Perms. On success,
 * a stored form that is not a hash is replaced by one, LoggedOn is emitted and the dialog accepts.
 * A row whose PID is null logs on after a warning, without a password check.
 */
#include "shell/frmLogon.h"

#include "core/RuntimeError.h"
#include "database/Database.h"
#include "shell/LogonDefaults.h"
#include "shell/PasswordDatabase.h"
#include "shell/PasswordForm.h"
#include "ui/ErrorReporter.h"
#include "ui/Prompter.h"
#include "ui/WindowHelpers.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kModule = QStringLiteral("frmLogon");

// Builds a named, word-wrapped label for the help frame.
QLabel* WrappedLabel(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}
} // namespace

frmLogon::frmLogon(std::shared_ptr<Database> passwd, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_passwd(std::move(passwd)) {
    setObjectName(kModule);
    setWindowTitle(QStringLiteral("Logon"));
    // The defaults read here feed the help text and tooltip. cmdDefaults_Click reads them again,
    // so the boxes get a fresh read.
    const LogonDefaults defaults = LogonDefaults::read();

    txtUserName = new QLineEdit(this);
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    // cmdOk_Click refuses to look up names longer than this same limit.
    txtUserName->setMaxLength(kUserNameLength);
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setMaxLength(kLongestPassword);
    txtPassword->setEchoMode(QLineEdit::Password);
    auto* lblUserName = new QLabel(QStringLiteral("&User name"), this);
    lblUserName->setObjectName(QStringLiteral("lblUserName"));
    lblUserName->setBuddy(txtUserName);
    auto* lblPassword = new QLabel(QStringLiteral("&Password"), this);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    lblPassword->setBuddy(txtPassword);

    cmdOk = new QPushButton(QStringLiteral("&OK"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    // OK is the default and the help buttons are not auto-default, so Enter always tries to log
    // on.
    cmdOk->setDefault(true);
    connect(cmdOk, &QPushButton::clicked, this, &frmLogon::cmdOk_Click);

    auto* fields = new QFormLayout;
    fields->addRow(lblUserName, txtUserName);
    fields->addRow(lblPassword, txtPassword);
    fields->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);

    auto* fraHelp = new QGroupBox(QStringLiteral("Help"), this);
    fraHelp->setObjectName(QStringLiteral("fraHelp"));
    auto* help = new QVBoxLayout(fraHelp);
    help->addWidget(WrappedLabel(
        QStringLiteral("For help logging on please refer to the Tavrin Quick Start Guide by "
                       "clicking the Quick Start button here."),
        QStringLiteral("lblQuickStart"), fraHelp));
    help->addWidget(WrappedLabel(
        QStringLiteral("If this is the first time you have logged on, or you have not changed the "
                       "default password, use the following credentials:"),
        QStringLiteral("lblFirstLogon"), fraHelp));
    auto* credentials = new QVBoxLayout;
    credentials->setContentsMargins(16, 0, 0, 0);
    credentials->addWidget(WrappedLabel(QStringLiteral("User name: ") + defaults.UserName,
                                        QStringLiteral("lblDefaultUserName"), fraHelp));
    credentials->addWidget(WrappedLabel(QStringLiteral("Password: ") + defaults.Password,
                                        QStringLiteral("lblDefaultPassword"), fraHelp));
    help->addLayout(credentials);

    cmdQuickStart = new QPushButton(QStringLiteral("&Quick Start"), fraHelp);
    cmdQuickStart->setObjectName(QStringLiteral("cmdQuickStart"));
    cmdQuickStart->setAutoDefault(false);
    // The dialog only forwards these two clicks as signals; the owner handles them.
    connect(cmdQuickStart, &QPushButton::clicked, this, &frmLogon::QuickStartRequested);
    cmdHelp = new QPushButton(QStringLiteral("User &Manual"), fraHelp);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    cmdHelp->setAutoDefault(false);
    connect(cmdHelp, &QPushButton::clicked, this, &frmLogon::UserManualRequested);
    cmdDefaults = new QPushButton(QStringLiteral("Use &Defaults"), fraHelp);
    cmdDefaults->setObjectName(QStringLiteral("cmdDefaults"));
    cmdDefaults->setAutoDefault(false);
    cmdDefaults->setToolTip(QStringLiteral("Set User name = %1; Password = %2")
                                .arg(defaults.UserName, defaults.Password));
    // When the defaults are not valid, the button is disabled but still carries the tooltip.
    cmdDefaults->setEnabled(defaults.isValid());
    connect(cmdDefaults, &QPushButton::clicked, this, &frmLogon::cmdDefaults_Click);
    auto* helpButtons = new QHBoxLayout;
    helpButtons->addWidget(cmdQuickStart);
    helpButtons->addWidget(cmdHelp);
    helpButtons->addStretch();
    helpButtons->addWidget(cmdDefaults);
    help->addLayout(helpButtons);

    auto* okRow = new QHBoxLayout;
    okRow->addStretch();
    okRow->addWidget(cmdOk);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(okRow);
    layout->addSpacing(4);
    layout->addWidget(fraHelp);
    fraHelp->setMinimumWidth(420);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    CentreForm(this, false);
    txtUserName->setFocus();
}

// cmdOk_Click may already have closed the recordset, so it is closed here only if still open.
frmLogon::~frmLogon() {
    if (m_users.isOpen())
        m_users.Close();
}

bool frmLogon::Load() {
    try {
        if (!m_passwd)
            throw RuntimeError(3420, QStringLiteral("Object invalid or no longer set."), kModule);
        // The recordset is kept open for repeated attempts, so an OK click does not reopen the
        // table.
        m_users = m_passwd->OpenRecordset(kPasswdTable, RecordsetType::Snapshot);
        return true;
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("Form_Load:ErrorHandler"));
        return false;
    }
}

void frmLogon::cmdDefaults_Click() {
    const LogonDefaults defaults = LogonDefaults::read();
    txtUserName->setText(defaults.UserName);
    txtPassword->setText(defaults.Password);
}

// Both boxes are cleared and focus returns to the name, ready for a new attempt.
void frmLogon::Refuse(const QString& message) {
    MsgBox(message, MsgButtons::OK, MsgIcon::Warning);
    txtUserName->clear();
    txtPassword->clear();
    txtUserName->setFocus();
}

void frmLogon::cmdOk_Click() {
    const QString typedName = txtUserName->text();
    QString typedPassword = txtPassword->text();
    // The password box is cleared at once, so the text does not stay in the widget on any exit
    // path.
    txtPassword->clear();
    QString uid;
    QVariant storedForm;
    qint32 passwordID = 0;
    int perms = 0;
    try {
        // No user name holds a control character or is longer than the box; such a name is
        // not looked up (the engine would compare it only up to a NUL).
        const bool possibleName =
            !HoldsControlCharacters(typedName) && typedName.size() <= kUserNameLength;
        if (possibleName)
            m_users.FindFirst(QStringLiteral("UID = ?"), {typedName});
        // The fields are read only on a match. Otherwise uid stays empty and the attempt is
        // treated as an unknown user.
        if (possibleName && !m_users.NoMatch()) {
            uid = m_users.Fields(QStringLiteral("UID")).Value().toString();
            storedForm = m_users.Fields(QStringLiteral("PID")).Value();
            passwordID = m_users.Fields(QStringLiteral("PasswordID")).Value().toInt();
            perms = m_users.Fields(QStringLiteral("Perms")).Value().toInt();
        }
    } catch (const RuntimeError& err) {
        WipeText(typedPassword);
        ReportNonCriticalError(kModule, err, QStringLiteral("cmdOk_Click:SearchErrorHandler"));
        // frmLogon does not override reject, so this closes with Rejected and emits no LoggedOn.
        reject();
        return;
    }
    if (uid.isEmpty()) {
        WipeText(typedPassword);
        Refuse(QStringLiteral("Logon failed: unknown user."));
        return;
    }
    // A null PID means no password has been set. The user gets in after the warning, with no
    // comparison.
    if (storedForm.isNull()) {
        WipeText(typedPassword);
        MsgBox(
            QStringLiteral("Important! A password has not yet been entered for your username (") +
                uid +
                QStringLiteral(")\r\rAfter logging onto Tavrin go immediately to File | Change "
                               "Password and set a password."),
            MsgButtons::OK, MsgIcon::Warning);
    } else {
        QString form = storedForm.toString();
        const bool matches = PasswordMatches(typedPassword, form, passwordID, perms);
        WipeText(form);
        if (!matches) {
            WipeText(typedPassword);
            Refuse(QStringLiteral("Logon failed: incorrect password."));
            return;
        }
        // The snapshot is closed before the stored form is upgraded through m_passwd.
        m_users.Close();
        // form was wiped above, so the check converts storedForm again.
        if (!IsPasswordHash(storedForm.toString()))
            UpgradeStoredPassword(uid, passwordID, typedPassword);
        WipeText(typedPassword);
    }
    // Only the null-PID path still has the recordset open here.
    if (m_users.isOpen())
        m_users.Close();
    // LoggedOn is emitted before accept, so receivers run while the dialog is still open.
    emit LoggedOn(uid);
    accept();
}

// A failed upgrade is reported but does not stop the logon. The old stored form stays and is
// upgraded at a later successful logon.
void frmLogon::UpgradeStoredPassword(const QString& uid, qint32 passwordID,
                                     const QString& password) {
    try {
        StorePasswordHash(*m_passwd, uid, passwordID, password);
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("cmdOk_Click:ErrorHandlerPwdUpdate"));
    }
}
