#pragma once

#include <QDialog>
#include <memory>

class Database;
class QLineEdit;
class QPushButton;

// "Change Password": the logged-on user sets a new password, stored as a hash.
class frmChangePwd : public QDialog {
    Q_OBJECT
public:
    frmChangePwd(std::shared_ptr<Database> passwd, const QString& uid, QWidget* parent = nullptr);

    // Makes the Passwd table ready for a hash; on failure reports the error and returns false.
    bool Load();

protected:
    void reject() override;

private:
    void cmdOk_Click();
    void Finish(const QString& message);

    std::shared_ptr<Database> m_passwd;
    QString m_uid;

    QLineEdit* txtNewPwd;
    QLineEdit* txtConfirm;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;
};
