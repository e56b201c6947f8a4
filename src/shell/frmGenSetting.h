#pragma once

#include <QDialog>
#include <array>

class QCheckBox;
class QLabel;
class QPushButton;

// The general message dialog: a message, an optional "do not show again" check box and up to two
// buttons. The caller sets it up, shows it modally and reads which button was clicked.
class frmGenSetting : public QDialog {
    Q_OBJECT
public:
    explicit frmGenSetting(QWidget* parent = nullptr);

    void SetupMainCaption(const QString& text);
    // `checkedState`: 1 ticked, 0 not.
    void SetupCheckBox(const QString& caption, bool visible, int checkedState);
    void SetupCommandButton(int index, const QString& caption, bool visible, bool isDefault,
                            bool isCancel);
    void SetHideOnUnload() { m_hideOnUnload = true; }
    void ResetHideOnUnload() { m_hideOnUnload = false; }

    bool GetCancelledState() const { return m_cancelled; }
    // The index of the clicked button, or -1.
    int GetCommandButtonValue() const { return m_buttonValue; }
    bool GetCheckBoxValue() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void cmdButton_Click(int index);

    QLabel* lblInfoMessage;
    QCheckBox* chkSetting;
    std::array<QPushButton*, 2> cmdButton;

    bool m_cancelled = true;
    int m_buttonValue = -1;
    int m_cancelButton = -1;
    bool m_hideOnUnload = false;
};
