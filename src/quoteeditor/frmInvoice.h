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
    void OutputDocument(const JobWorkflow::Document& document, int destination);
    void EmailDocument(const JobWorkflow::Document& document);
    void DestinationChosen();

    JobWorkflowContext m_context;
    std::unique_ptr<QuoteDocument> m_document;
    QPointer<frmQuote> m_quoteWindow;
    QPointer<QLabel> m_statusPanel;
    int m_formType = JobCardForm;
    int m_jobStatus = 0;
};
