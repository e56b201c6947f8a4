#pragma once

#include <QDialog>
#include <array>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// "Database Recovery Wizard": offers repair, restore from the local archive and restore from a
// backup file, each greyed out when its pre-conditions are not met.
class frmDatabaseRecoveryOptions : public QDialog {
    Q_OBJECT
public:
    explicit frmDatabaseRecoveryOptions(QWidget* parent = nullptr);

    // Disables the options not allowed and selects the default one (above 2 selects 2) when it
    // is allowed. An empty target shows "<auto>".
    void SetInterfaceData(bool repairAllowed, bool archiveRestoreAllowed, bool backupRestoreAllowed,
                          int defaultOption, const QString& targetDatabaseName);
    // `databaseRecoveryOption`: 0 repair, 1 archive, 2 backup; -1 none chosen, -2 cancelled.
    void GetInterfaceData(bool& cancelled, int& databaseRecoveryOption) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void optRecoveryOption_Click(int index);
    void cmdOK_Click();
    void cmdCancel_Click();

    QLabel* lblTargetDatabase;
    std::array<QGroupBox*, 3> fraRecoveryOption;
    std::array<QRadioButton*, 3> optRecoveryOption;
    std::array<QLabel*, 3> lblRestoreOptionDescription;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    bool m_cancelled = true;
    int m_option = -1;
};
