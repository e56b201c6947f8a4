#pragma once

#include "quote/JobWorkflow.h"
#include "quoteeditor/JobWorkflowContext.h"

#include <QDialog>
#include <QPointer>
#include <array>
#include <memory>

class QLabel;
class QPushButton;
class QRadioButton;
class QuoteDocument;
class frmQuote;

// "Job Card" / "Invoice": moves the quote of a quote window through Authorised, Invoiced and
// Paid after a confirmation, stamping each status's date, and prints, previews or e-mails the
// job card, invoice, the owner's excess invoice, payment thank-you note or the parts list by
// supplier. Each status change
// is stored with its date at once; the caller reads the status held back when it closes.
// Recording the invoice as paid first records the payment of what is still owed (frmPayment);
// cancelling it leaves the status as it was.
class frmInvoice : public QDialog {
    Q_OBJECT
public:
    enum FormType { JobCardForm = 0, InvoiceForm = 1 };

    explicit frmInvoice(JobWorkflowContext context, QWidget* parent = nullptr);
    ~frmInvoice() override;

    // The quote window worked for (may be null), the form type, the quote and its status.
    void SetInterfaceData(frmQuote* frmActQuote, int FormType, qint32 QuoteID, int JobStatus);
    // The job status held.
    int GetInterfaceData() const { return m_jobStatus; }

    // The status line; with SetDate, first stores the held status with its date stamped now.
    void ShowStatusInfo(bool SetDate);
    // 1 printer, 0 screen, 2 e-mail, 3 change the job status only.
    int ReturnPrintDestination() const;

    // The first panel of the editor's status bar, showing "Printing..." while a report runs.
    void SetStatusPanel(QLabel* panel);

    QLabel* lblQuoteID;
    QLabel* lblJobStatus;
    QLabel* lblStatusInfo;
    std::array<QRadioButton*, 4> optGroupPrint;
    QPushButton* cmdAction1;
    QPushButton* cmdAction2;
    QPushButton* cmdExcessInvoice; // the invoice form only
    QPushButton* cmdClose;

private:
    void cmdAction1_Click();
    void cmdAction2_Click();
    void cmdExcessInvoice_Click();
    void OfferBusinessDetailsForTaxInvoice();
    void TakeStatusAction(JobWorkflow::Action action, const QString& handler);
    // The payment of the paid road: false when it was cancelled or failed (the status stays).
    bool RecordPayment(const QString& handler);
    // `handler` names the action's error handler; errors while e-mailing the parts list or the
    // thank-you note are reported under "MAPIErrorHandler" (`secondAction`), those of the other
    // documents are left to the e-mail command, which reports its own.
    void OutputDocument(const JobWorkflow::Document& document, int destination,
                        const QString& handler, bool secondAction);
    void EmailDocument(const JobWorkflow::Document& document, const QString& handler,
                       bool secondAction);
    void DestinationChosen();

    JobWorkflowContext m_context;
    // The quote window's own document when there is one, so that the window hears each change.
    QuoteDocument* m_document = nullptr;
    std::unique_ptr<QuoteDocument> m_ownDocument;
    QPointer<frmQuote> m_quoteWindow;
    QPointer<QLabel> m_statusPanel;
    int m_formType = JobCardForm;
    int m_jobStatus = 0;
};
