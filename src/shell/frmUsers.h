#pragma once

#include <QDialog>
#include <memory>

class Database;
class QPushButton;
class QTableView;
class UsersModel;

// "Users": the administrator's list of users. A name typed in the empty last row adds a user
// (without a password until they set one); editing a name renames the user; Delete removes the
// selected user after a question. The administrator is never listed.
class frmUsers : public QDialog {
    Q_OBJECT
public:
    explicit frmUsers(std::shared_ptr<Database> passwd, QWidget* parent = nullptr);
    ~frmUsers() override;

    // Reads the users; on failure reports the error and returns false.
    bool Load();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DeleteSelectedUser();

    UsersModel* m_model;
    QTableView* dbgPasswd;
    QPushButton* cmdClose;
};
