/*
 * Builds the "Record Payment" dialog: a balance label, amount box, date picker, method and payer
 * lists and a reference box above OK and Cancel. SetInterfaceData keeps the caller's payments
 * object and fills every box from a proposed payment. OK validates the amount, reads the boxes
 * into a Payment and asks the payments object for a refusal. Only an empty refusal stores the
 * payment, marks it accepted and closes the dialog. GetInterfaceData then hands that payment back.
 */
#include "quoteeditor/frmPayment.h"

#include "core/RegionalRules.h"
#include "ui/DialogControls.h"
#include "ui/ErrorReporter.h"
#include "ui/FieldChecks.h"
#include "ui/Prompter.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmPayment::frmPayment(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPayment"));
    setWindowTitle(QStringLiteral("Record Payment"));
    lblBalance = new QLabel(this);
    lblBalance->setObjectName(QStringLiteral("lblBalance"));
    txtAmount = new QLineEdit(this);
    txtAmount->setObjectName(QStringLiteral("txtAmount"));
    txtAmount->setToolTip(QStringLiteral("Amount received"));
    dtpPaymentDate = new QDateEdit(this);
    dtpPaymentDate->setObjectName(QStringLiteral("dtpPaymentDate"));
    dtpPaymentDate->setCalendarPopup(true);
    dtpPaymentDate->setDisplayFormat(QStringLiteral("d/MM/yyyy"));
    dtpPaymentDate->setToolTip(QStringLiteral("Date the payment was received"));
    cboMethod = new QComboBox(this);
    cboMethod->setObjectName(QStringLiteral("cboMethod"));
    // A method's code is its position in this list: Entered reads currentIndex as the method, and
    // SetInterfaceData selects the item by index. The list order must therefore match the codes,
    // and the payer list below works the same way.
    cboMethod->addItems(QuotePayments::methodNames());
    cboMethod->setToolTip(QStringLiteral("How the payment was made"));
    cboPayer = new QComboBox(this);
    cboPayer->setObjectName(QStringLiteral("cboPayer"));
    cboPayer->addItems(QuotePayments::payerNames());
    cboPayer->setToolTip(QStringLiteral("Who made the payment"));
    txtReference = new QLineEdit(this);
    txtReference->setObjectName(QStringLiteral("txtReference"));
    txtReference->setMaxLength(QuotePayments::kReferenceSize);
    txtReference->setToolTip(QStringLiteral("Receipt, cheque or transfer reference"));

    auto* rows = new QFormLayout;
    rows->addRow(QStringLiteral("Balance owing:"), lblBalance);
    rows->addRow(QStringLiteral("&Amount:"), txtAmount);
    rows->addRow(QStringLiteral("&Date:"), dtpPaymentDate);
    rows->addRow(QStringLiteral("&Method:"), cboMethod);
    rows->addRow(QStringLiteral("&Paid by:"), cboPayer);
    rows->addRow(QStringLiteral("&Reference:"), txtReference);

    cmdOK = makeButton(this, QStringLiteral("cmdOK"), QStringLiteral("&OK"),
                       QStringLiteral("Record this payment"));
    cmdCancel = makeButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"),
                           QStringLiteral("Close without recording a payment"));
    QDialogButtonBox* buttons = acceptCancelRow(this, cmdOK, cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rows);
    layout->addWidget(buttons);

    // OK runs cmdOK_Click instead of accepting at once, so the dialog stays open when the amount
    // is invalid or the payment is refused.
    connect(cmdOK, &QPushButton::clicked, this, &frmPayment::cmdOK_Click);
}

void frmPayment::SetInterfaceData(const QuotePayments* payments, Currency balance,
                                  const Payment& proposed) {
    m_payments = payments;
    lblBalance->setText(FormatCurrency(balance));
    txtAmount->setText(FormatCurrency(proposed.amount));
    dtpPaymentDate->setDate(proposed.date);
    cboMethod->setCurrentIndex(proposed.method);
    cboPayer->setCurrentIndex(proposed.payer);
    txtReference->setText(proposed.reference);
    // The proposed amount is selected, so typing replaces it.
    txtAmount->selectAll();
    txtAmount->setFocus();
}

// Leaves the caller's payment untouched and returns false unless OK accepted a payment.
bool frmPayment::GetInterfaceData(Payment& payment) const {
    if (m_accepted)
        payment = m_payment;
    return m_accepted;
}

Payment frmPayment::Entered() const {
    Payment p;
    // Text that cannot be read as an amount becomes a default Currency, not an error.
    p.amount = ReadCurrencyAmount(txtAmount->text()).value_or(Currency());
    p.date = dtpPaymentDate->date();
    p.method = cboMethod->currentIndex();
    p.payer = cboPayer->currentIndex();
    p.reference = txtReference->text().trimmed();
    return p;
}

void frmPayment::cmdOK_Click() {
    if (!ValidateCurrencyField(txtAmount, true))
        return;
    const Payment p = Entered();
    QString refusal;
    try {
        // With no payments object set, the refusal stays empty and any amount that passes
        // validation is accepted.
        refusal = m_payments ? m_payments->refusal(p) : QString();
    } catch (const RuntimeError& err) {
        // A failed check is reported and the dialog stays open with nothing accepted.
        ReportNonCriticalError(QStringLiteral("frmPayment"), err,
                               QStringLiteral("cmdOK_Click:ErrorHandler"));
        return;
    }
    if (!refusal.isEmpty()) {
        MsgBox(refusal, MsgButtons::OK, MsgIcon::Warning);
        txtAmount->selectAll();
        txtAmount->setFocus();
        return;
    }
    // The payment is stored before accept(), so the caller's GetInterfaceData after exec() sees
    // it.
    m_payment = p;
    m_accepted = true;
    accept();
}
