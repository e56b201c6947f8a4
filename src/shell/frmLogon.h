#pragma once

#include "database/Recordset.h"

#include <QDialog>
#include <memory>

class Database;
class QLineEdit;
class QPushButton;

// "Logon": asks for a user name and password and checks them against the Passwd table.
// LoggedOn is emitted with the user's name as stored before the window closes.
class frmLogon : public QDialog {
    Q_OBJECT
public:
    explicit frmLogon(std::shared_ptr<Database> passwd, QWidget* parent = nullptr);
    ~frmLogon() override;

    // Opens the Passwd table; on failure reports the error and returns false.
    bool Load();

signals:
    void LoggedOn(const QString& uid);
    void QuickStartRequested();
    void UserManualRequested();

private:
    void cmdOk_Click();
    void cmdDefaults_Click();
    void Refuse(const QString& message);
    // Replaces an older stored form with a hash once the password has been proved.
    void UpgradeStoredPassword(const QString& uid, qint32 passwordID, const QString& password);

    std::shared_ptr<Database> m_passwd;
    Recordset m_users;

    QLineEdit* txtUserName;
    QLineEdit* txtPassword;
    QPushButton* cmdOk;
    QPushButton* cmdQuickStart;
    QPushButton* cmdHelp;
    QPushButton* cmdDefaults;
};
