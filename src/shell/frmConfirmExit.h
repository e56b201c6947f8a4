#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;

// "Confirm Exit": asks whether to exit without a backup or restore. The answer is left in YesNo
// (6 Yes, 7 No) and the "do not show again" choice in the check box; the caller reads both.
class frmConfirmExit : public QDialog {
    Q_OBJECT
public:
    static constexpr int kYes = 6;
    static constexpr int kNo = 7;

    explicit frmConfirmExit(QWidget* parent = nullptr);

    // The answer; closing the dialog any other way than with Yes leaves No.
    int YesNo = kNo;

    bool DoNotConfirm() const;

protected:
    void reject() override;

private:
    void answer(int yesNo);

    QCheckBox* chkDoNotConfirm;
    QPushButton* cmdYes;
    QPushButton* cmdNo;
};
