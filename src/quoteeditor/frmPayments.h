#pragma once

#include "core/Currency.h"
#include "quoteeditor/JobWorkflowContext.h"

#include <QDialog>
#include <QPointer>

class QLineEdit;
class QPushButton;
class QTableView;
class QuoteDocument;
class RecordsetModel;
class frmQuote;

// "Payments": the payments received for the quote of a quote window, oldest first, with the
// amount owed, the amount paid and the balance. Add records a payment (frmPayment), Delete removes
// the chosen one after asking. When a payment brings the balance to nothing the job can be
// recorded as paid: the job workflow's question, status, date and thank-you note.
class frmPayments : public QDialog {
    Q_OBJECT
public:
    frmPayments(JobWorkflowContext context, frmQuote& quote, QWidget* parent = nullptr);
    ~frmPayments() override;

    QTableView* dbgPayments;
    QLineEdit* txtAmountOwed;
    QLineEdit* txtPaid;
    QLineEdit* txtBalance;
    QPushButton* cmdAdd;
    QPushButton* cmdDelete;
    QPushButton* cmdClose;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cmdAdd_Click();
    void cmdDelete_Click();
    void Refresh();
    void OfferPaidRoad(Currency balance);

    JobWorkflowContext m_context;
    QPointer<frmQuote> m_quote;
    QuoteDocument& m_document;
    RecordsetModel* m_model;
};
