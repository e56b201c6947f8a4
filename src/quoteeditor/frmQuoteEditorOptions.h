#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QPushButton;

// "Options": the sections (views) a printed, previewed or e-mailed quote includes, as the bit set
// of the editor's QuotePrintOptions (1 estimate, 2 sublet, 4 adjustment, 8 supplementary), and
// whether it shows the workshop's cost and markup.
class frmQuoteEditorOptions : public QDialog {
    Q_OBJECT
public:
    // `shuttingDown` answers whether the program is ending: closing the dialog then closes it
    // even when it is set to hide.
    explicit frmQuoteEditorOptions(std::function<bool()> shuttingDown, QWidget* parent = nullptr);

    bool HideOnUnload() const { return m_hideOnUnload; }
    void SetHideOnUnload(bool bValue) { m_hideOnUnload = bValue; }

    void SetInterfaceData(int CurrentQuotePrintOpions, bool showCostAndMarkup = false);
    // CancelFlag: 0 accepted, -1 cancelled or closed.
    void GetInterfaceData(int& CancelFlag, int& NewQuotePrintOptions) const;
    // The cost-and-markup choice; as it was set when the dialog was cancelled.
    bool ShowCostAndMarkup() const;

    QCheckBox* chkIncludeEstimate;
    QCheckBox* chkIncludeSublet;
    QCheckBox* chkIncludeAdjustment;
    QCheckBox* chkIncludeSupplementary;
    QCheckBox* chkShowCostAndMarkup;
    QPushButton* cmdReset;
    QPushButton* cmdCancel;
    QPushButton* cmdOK;

public slots:
    // Escape and every other way of leaving without OK keep the previous options.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void cmdOK_Click();
    void cmdCancel_Click();

    std::function<bool()> m_shuttingDown;
    int m_cancelFlag = -1;
    int m_options = 1;
    int m_newOptions = 1;
    bool m_showCost = false;
    bool m_newShowCost = false;
    bool m_hideOnUnload = true;
};
