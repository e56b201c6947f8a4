#pragma once

#include <QDialog>

class Prompter;
class QLineEdit;
class QPushButton;

// "Enter your Email Password": the password typed twice, with a button that shows it.
class frmPassword : public QDialog {
    Q_OBJECT
public:
    explicit frmPassword(Prompter& prompter, QWidget* parent = nullptr);
    ~frmPassword() override;

    // The text of the first box; the caller takes it into a MailPassword, which wipes it.
    QString Password() const;
    bool Cancelled() const { return m_cancelled; }

protected:
    void reject() override;

private:
    void cmdShowPassword_Click();
    void cmdOk_Click();

    Prompter& m_prompter;
    bool m_cancelled = false;
    QLineEdit* txtCPassword;
    QLineEdit* txtCPassword2;
    QPushButton* cmdShowPassword;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;
};
