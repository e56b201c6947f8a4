#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

// "Close as Lost": the reason a quote was not taken up, chosen from the workshop's list of
// reasons (typed when the list is empty). Nothing is stored here; the caller closes the quote
// with what GetInterfaceData gives.
class frmCloseAsLost : public QDialog {
    Q_OBJECT
public:
    explicit frmCloseAsLost(QWidget* parent = nullptr);

    // The quote's number as shown and the reasons offered, the first one chosen.
    void SetInterfaceData(const QString& quoteNumber, const QStringList& reasons);
    // The reason chosen; false when the dialog was cancelled.
    bool GetInterfaceData(QString& reason) const;

    QLabel* lblQuote;
    QComboBox* cmbLostReason;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

private:
    void cmdOK_Click();

    QString m_reason;
    bool m_accepted = false;
};
