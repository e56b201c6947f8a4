#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
struct ServerAddress;

// Asks for the password of a server database's user. The password is never shown.
class frmServerPassword : public QDialog {
    Q_OBJECT
public:
    explicit frmServerPassword(const ServerAddress& address, QWidget* parent = nullptr);
    QString Password() const;

private:
    QLabel* lblPrompt;
    QLineEdit* txtPassword;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;
};
