#pragma once

#include "quote/QuotePayments.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// "Record Payment": the amount received for a quote, the day, how it was paid, who paid and a
// reference. OK checks the payment against the quote's payments and stays open on a refusal;
// nothing is stored here, the caller records what GetInterfaceData gives.
class frmPayment : public QDialog {
    Q_OBJECT
public:
    explicit frmPayment(QWidget* parent = nullptr);

    // The quote's payments (kept by the caller while the dialog runs), the balance shown and the
    // payment the boxes start with.
    void SetInterfaceData(const QuotePayments* payments, Currency balance, const Payment& proposed);
    // The payment entered; false when the dialog was cancelled.
    bool GetInterfaceData(Payment& payment) const;

    QLabel* lblBalance;
    QLineEdit* txtAmount;
    QDateEdit* dtpPaymentDate;
    QComboBox* cboMethod;
    QComboBox* cboPayer;
    QLineEdit* txtReference;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

private:
    void cmdOK_Click();
    Payment Entered() const;

    const QuotePayments* m_payments = nullptr;
    Payment m_payment;
    bool m_accepted = false;
};
