/*
 * Drives one step of a quote's job workflow from either the job card form or the invoice form. It
 * shows the quote's status and the date of that status step, changes the status on confirmation,
 * and outputs the matching document to printer, screen or e-mail. SetInterfaceData picks the form
 * from kForms and uses the open quote window's document when it holds the same quote, otherwise it
 * loads a copy of its own. TakeStatusAction confirms, records a payment for Paid, sets the new
 * status through the document and passes the document to OutputDocument. OutputDocument offers
 * business details for invoice templates, then either mails through SendDocument or runs the
 * report engine.
 */
#include "quoteeditor/frmInvoice.h"

#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "core/QuoteCodes.h"
#include "core/RuntimeError.h"
#include "database/ConfigStore.h"
#include "database/Database.h"
#include "printing/ReportEngine.h"
#include "quote/QuoteDocument.h"
#include "quote/QuotePayments.h"
#include "quoteeditor/JobStatusText.h"
#include "quoteeditor/frmPayment.h"
#include "quoteeditor/frmQuote.h"
#include "report/ExportFormat.h"
#include "report/ReportConfig.h"
#include "shell/ConfigDatabase.h"
#include "ui/ErrorReporter.h"
#include "ui/Prompter.h"
#include "ui/frmPdfViewer.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

namespace {
const QString kModule = QStringLiteral("frmInvoice");

// Each kDestinations row becomes one radio button, in order, and ReturnPrintDestination returns
// the checked row's code. kEmail and kStatusOnly serve both as codes and as indices into
// optGroupPrint, so rows 2 and 3 must keep codes 2 and 3.
struct Destination {
    const char* caption;
    const char* tip;
    int code;
};
const Destination kDestinations[] = {
    {"&Printer", "Send report to printer", ReportEngine::ToPrinter},
    {"&Screen", "Preview report on screen", ReportEngine::ToWindow},
    {"&Email", "Email report via MAPI", 2},
    {"C&hange job status only", "Change job status if required but do not output report", 3}};
constexpr int kEmail = 2;
constexpr int kStatusOnly = 3;

// kForms is indexed directly by FormType, which SetInterfaceData first limits to JobCardForm or
// InvoiceForm.
struct Form {
    const char* caption;
    const char* action1;
    const char* tip1;
    const char* action2;
    const char* tip2;
};
const Form kForms[] = {
    {"Job Card", "&Job Card",
     "Output job sheet to track adjustments to estimate. Job status->Authorised",
     "Parts\\Extras by &Supplier", "Output report of parts and extras grouped by supplier"},
    {"Invoice", "&Invoice", "Output customer invoice. Job status->Invoiced",
     "&Record Invoice as Paid",
     "Record invoice as paid. Optionally generate a 'thankyou  letter' for the customer. Job "
     "status->Paid"}};

// Documents from these templates are invoices, so OutputDocument offers the business settings
// before producing them.
const QString kInvoiceTemplates[] = {QStringLiteral("INVOICE.RPT"), QStringLiteral("EXCESS.RPT")};

// Whether the documents print the business's name and number a tax invoice carries: the quote
// database's own details (the sample workshop's) or the configuration's.
bool HasTaxInvoiceDetails(Database* config, Database& quoteDb) {
    // Without a configuration database an empty configuration is used.
    ReportConfig details = config ? ReportConfig::read(*config) : ReportConfig::empty();
    details.useBusinessOf(quoteDb);
    return details.business.value(QStringLiteral("taxInvoice")).toBool();
}

// The stored export format for e-mail; Null when it is not set.
QVariant ExportFormatSetting(Database* config) {
    if (!config)
        return {};
    return ConfigStore(*config).Value(QStringLiteral("QuoteExportFormat"));
}

// Mails a document through the workflow's mail path in the configured export format, the calling
// window disabled meanwhile. Errors are reported under `handler`.
void SendDocument(const JobWorkflowContext& context, const JobWorkflow::Document& document,
                  QWidget* callingForm, QLabel* statusPanel, const QString& handler,
                  bool secondAction) {
    QVariant format;
    try {
        format = ExportFormatSetting(context.ConfigDB.get());
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, handler);
        return;
    }
    // A Null setting stops the send with a warning before the window is disabled.
    if (format.isNull()) {
        MsgBox(QStringLiteral("Error: 'QuoteExportFormat' field is NULL. Please set it via Tools "
                              "| Options."),
               MsgButtons::OK, MsgIcon::Warning);
        return;
    }
    if (!context.EmailReport) {
        MsgBox(QStringLiteral("E-mail is not set up yet: the document was not sent."),
               MsgButtons::OK, MsgIcon::Information);
        return;
    }
    const QString templateName =
        ExportFormat::templateFor(document.templateName, ExportFormat::fromSetting(format).code);
    // The calling window is disabled while the mail runs and enabled again afterwards, even when
    // the mail throws, because the catch does not return.
    callingForm->setEnabled(false);
    try {
        context.EmailReport(
            callingForm, ProgramFolder::filePath(templateName), document.selection,
            document.reportKind,
            StandardDataFiles(templateName, context.QuoteDBName, context.ConfigDBName),
            statusPanel);
    } catch (const RuntimeError& err) {
        // The run ended in the error: there is no report left to wait for.
        if (secondAction)
            ReportNonCriticalError(kModule, err, QStringLiteral("MAPIErrorHandler"),
                                   QStringLiteral("(OutputResult = %1)").arg(PrintOutcome::Failed));
    }
    callingForm->setEnabled(true);
}

// "JobCard" -> "Job Card": the kind as the preview names its file.
QString DocumentTitle(const QString& reportKind) {
    QString title;
    // A space goes before every capital except one at the start, so "PartsList" gives "Parts
    // List".
    for (const QChar c : reportKind) {
        if (c.isUpper() && !title.isEmpty())
            title += QLatin1Char(' ');
        title += c;
    }
    return title;
}
} // namespace

frmInvoice::frmInvoice(JobWorkflowContext context, QWidget* parent)
    : QDialog(parent), m_context(std::move(context)) {
    setObjectName(QStringLiteral("frmInvoice"));
    auto* status = new QGroupBox(QStringLiteral("Status"), this);
    lblQuoteID = new QLabel(status);
    lblQuoteID->setObjectName(QStringLiteral("lblQuoteID"));
    lblJobStatus = new QLabel(status);
    lblJobStatus->setObjectName(QStringLiteral("lblJobStatus"));
    lblStatusInfo = new QLabel(status);
    lblStatusInfo->setObjectName(QStringLiteral("lblStatusInfo"));
    auto* statusRows = new QFormLayout(status);
    statusRows->addRow(QStringLiteral("QuoteID:"), lblQuoteID);
    statusRows->addRow(QStringLiteral("Current Job Status:"), lblJobStatus);
    statusRows->addRow(lblStatusInfo);

    auto* output = new QGroupBox(QStringLiteral("Output Destination"), this);
    auto* outputRows = new QVBoxLayout(output);
    // The size of optGroupPrint sets how many rows of kDestinations are used.
    for (size_t i = 0; i < optGroupPrint.size(); ++i) {
        auto* option = new QRadioButton(QString::fromLatin1(kDestinations[i].caption), output);
        option->setObjectName(QStringLiteral("optGroupPrint%1").arg(i));
        option->setToolTip(QString::fromLatin1(kDestinations[i].tip));
        outputRows->addWidget(option);
        optGroupPrint[i] = option;
    }
    optGroupPrint[0]->setChecked(true);

    cmdAction1 = new QPushButton(this);
    cmdAction1->setObjectName(QStringLiteral("cmdAction1"));
    cmdAction2 = new QPushButton(this);
    cmdAction2->setObjectName(QStringLiteral("cmdAction2"));
    cmdExcessInvoice = new QPushButton(QStringLiteral("E&xcess Invoice"), this);
    cmdExcessInvoice->setObjectName(QStringLiteral("cmdExcessInvoice"));
    cmdExcessInvoice->setToolTip(
        QStringLiteral("Output the invoice for the insurance excess, addressed to the owner"));
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setToolTip(QStringLiteral("Close this form"));
    for (QPushButton* button : {cmdAction1, cmdAction2, cmdExcessInvoice, cmdClose})
        button->setAutoDefault(false);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdAction1);
    buttons->addWidget(cmdAction2);
    buttons->addWidget(cmdExcessInvoice);
    buttons->addStretch();
    buttons->addWidget(cmdClose);

    auto* frames = new QVBoxLayout;
    frames->addWidget(status);
    frames->addWidget(output);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(frames, 1);
    layout->addLayout(buttons);

    // Each toggle, on or off, re-runs DestinationChosen, so the buttons follow the current choice.
    for (QRadioButton* option : optGroupPrint)
        connect(option, &QRadioButton::toggled, this, &frmInvoice::DestinationChosen);
    connect(cmdAction1, &QPushButton::clicked, this, &frmInvoice::cmdAction1_Click);
    connect(cmdAction2, &QPushButton::clicked, this, &frmInvoice::cmdAction2_Click);
    connect(cmdExcessInvoice, &QPushButton::clicked, this, &frmInvoice::cmdExcessInvoice_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

frmInvoice::~frmInvoice() = default;

void frmInvoice::SetStatusPanel(QLabel* panel) {
    m_statusPanel = panel;
}

void frmInvoice::SetInterfaceData(frmQuote* frmActQuote, int FormType, qint32 QuoteID,
                                  int JobStatus) {
    // Any other form type is reported and the rest is skipped, so no document is set up.
    if (FormType != JobCardForm && FormType != InvoiceForm) {
        ReportCriticalError(
            kModule, RuntimeError(5, QStringLiteral("Invalid procedure call or argument"), kModule),
            QStringLiteral("SetInterfaceData: unknown FormType"));
        return;
    }
    m_quoteWindow = frmActQuote;
    m_formType = FormType;
    m_jobStatus = JobStatus;
    lblQuoteID->setText(QString::number(QuoteID));
    lblJobStatus->setText(JobStatusText(JobStatus));
    // When the quote window shows this quote its document is shared, so status changes go through
    // the same document that window edits. Any other quote is loaded into a document this dialog
    // owns.
    if (frmActQuote && frmActQuote->QuoteID() == QuoteID) {
        m_document = &frmActQuote->Document();
    } else {
        m_ownDocument =
            std::make_unique<QuoteDocument>(*m_context.QuoteDB, m_context.ConfigDB.get());
        m_ownDocument->LoadQuote(QuoteID);
        m_document = m_ownDocument.get();
    }
    ShowStatusInfo(false);
    const Form& form = kForms[FormType];
    setWindowTitle(QString::fromLatin1(form.caption));
    cmdAction1->setText(QString::fromLatin1(form.action1));
    cmdAction1->setToolTip(QString::fromLatin1(form.tip1));
    cmdAction2->setText(QString::fromLatin1(form.action2));
    cmdAction2->setToolTip(QString::fromLatin1(form.tip2));
    cmdExcessInvoice->setVisible(FormType == InvoiceForm);
    // Called directly because the parts-list check reads cmdAction2's text, which is only set just
    // above; the toggles during construction ran before that.
    DestinationChosen();
}

void frmInvoice::ShowStatusInfo(bool SetDate) {
    // With SetDate the document records m_jobStatus first, which may throw (see TakeStatusAction).
    // The label then shows the date that belongs to the status, taken from the four stored dates,
    // or nothing when there is none.
    if (SetDate)
        m_document->SetJobStatus(m_jobStatus);
    QuoteStatusDates dates;
    dates.date = m_document->field(QStringLiteral("Date")).toDateTime();
    dates.authDate = m_document->field(QStringLiteral("AuthDate")).toDateTime();
    dates.invoiceDate = m_document->field(QStringLiteral("InvoiceDate")).toDateTime();
    dates.paidDate = m_document->field(QStringLiteral("PaidDate")).toDateTime();
    const std::optional<QDateTime> date = ReturnActionDate(m_jobStatus, dates, false);
    if (const auto fault = JobStatusFault(QStringLiteral("ReturnActionDate"), m_jobStatus))
        ReportInternalFaults({*fault});
    lblStatusInfo->setText(date ? JobWorkflow::StatusInfoText(lblJobStatus->text(), *date)
                                : QString());
}

int frmInvoice::ReturnPrintDestination() const {
    for (size_t i = 0; i < optGroupPrint.size(); ++i)
        if (optGroupPrint[i]->isChecked())
            return kDestinations[i].code;
    ReportCriticalError(
        kModule, RuntimeError(5, QStringLiteral("Invalid procedure call or argument"), kModule),
        QStringLiteral("ReturnPrintDestination: unknown print destination"));
    return 0;
}

void frmInvoice::DestinationChosen() {
    // The parts list and the excess invoice output without changing the status: "status only"
    // leaves them nothing.
    const bool output = !optGroupPrint[kStatusOnly]->isChecked();
    // Only the job card's second button, the parts list, outputs a document. The invoice form's
    // "Record Invoice as Paid" stays enabled because paying still changes the status.
    if (cmdAction2->text().startsWith(QLatin1String("Parts")))
        cmdAction2->setEnabled(output);
    cmdExcessInvoice->setEnabled(output);
}

void frmInvoice::cmdExcessInvoice_Click() {
    // A zero excess leaves nothing to invoice. The excess invoice never changes the status.
    if (m_document->field(QStringLiteral("Excess")).value<Currency>() == Currency()) {
        MsgBox(QStringLiteral("This job has no insurance excess: there is nothing to invoice to "
                              "the owner."),
               MsgButtons::OK, MsgIcon::Information);
        return;
    }
    OutputDocument(JobWorkflow::ExcessInvoiceFor(lblQuoteID->text()), ReturnPrintDestination(),
                   QStringLiteral("cmdExcessInvoice_Click:ErrorHandler"), false);
}

void frmInvoice::OfferBusinessDetailsForTaxInvoice() {
    try {
        if (HasTaxInvoiceDetails(m_context.ConfigDB.get(), *m_context.QuoteDB))
            return;
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err,
                               QStringLiteral("OfferBusinessDetailsForTaxInvoice:ErrorHandler"));
        return;
    }
    // Yes opens the options at tab 0, but only when the context supplies that callback. No, or a
    // missing callback, lets the output go ahead.
    if (MsgBox(QStringLiteral("A tax invoice carries your business name and ABN, and they are "
                              "not set in the business settings.\r\n\r\nOpen the business "
                              "settings now? (No prints it titled 'Invoice'.)"),
               MsgButtons::YesNo, MsgIcon::Warning) == MsgAnswer::Yes &&
        m_context.ShowOptionsTab)
        m_context.ShowOptionsTab(0);
}

void frmInvoice::cmdAction1_Click() {
    TakeStatusAction(m_formType == JobCardForm ? JobWorkflow::Action::JobCard
                                               : JobWorkflow::Action::Invoice,
                     QStringLiteral("cmdAction1_Click:ErrorHandler"));
}

void frmInvoice::cmdAction2_Click() {
    if (m_formType == InvoiceForm) {
        TakeStatusAction(JobWorkflow::Action::Paid,
                         QStringLiteral("cmdAction2_Click:ErrorHandler"));
        return;
    }
    OutputDocument(JobWorkflow::DocumentFor(JobWorkflow::Action::PartsList, lblQuoteID->text()),
                   ReturnPrintDestination(), QStringLiteral("cmdAction2_Click:ErrorHandler"), true);
}

void frmInvoice::TakeStatusAction(JobWorkflow::Action action, const QString& handler) {
    const QString quoteId = lblQuoteID->text();
    // Nothing changes unless the user confirms. For Paid the payment must be recorded first;
    // cancelling the payment dialog or failing to store it stops before the status moves.
    if (MsgBox(JobWorkflow::ConfirmationText(action, m_jobStatus, quoteId), MsgButtons::YesNo,
               MsgIcon::Question) != MsgAnswer::Yes)
        return;
    if (action == JobWorkflow::Action::Paid && !RecordPayment(handler))
        return;
    // The old status is kept so that a failed store can put the dialog back as it was.
    const int previous = m_jobStatus;
    try {
        m_jobStatus = JobWorkflow::TargetStatus(action);
        lblJobStatus->setText(JobStatusText(m_jobStatus));
        ShowStatusInfo(true);
    } catch (const RuntimeError& err) {
        // Nothing was stored: the dialog shows the quote as it is.
        m_jobStatus = previous;
        lblJobStatus->setText(JobStatusText(m_jobStatus));
        ShowStatusInfo(false);
        ReportNonCriticalError(kModule, err, handler);
        return;
    }
    const int destination = ReturnPrintDestination();
    // With "status only", the action ends here after the status change, so the thank-you note for
    // Paid is offered only when something will be output.
    if (destination == kStatusOnly)
        return;
    if (action == JobWorkflow::Action::Paid &&
        MsgBox(QStringLiteral("Output a payment 'thankyou note' for this client?"),
               MsgButtons::YesNo, MsgIcon::Question, kProgramCaption, 2) != MsgAnswer::Yes)
        return;
    // secondAction is true only for Paid, the invoice form's second button.
    OutputDocument(JobWorkflow::DocumentFor(action, quoteId), destination, handler,
                   action == JobWorkflow::Action::Paid);
}

bool frmInvoice::RecordPayment(const QString& handler) {
    try {
        QuotePayments payments(*m_context.QuoteDB, m_document->quoteId());
        const Currency balance = payments.balance(*m_document);
        // A balance of zero, or a credit, records no payment and lets Paid go ahead.
        if (balance <= Currency())
            return true; // nothing is owed, so there is no payment to record
        frmPayment dialog(this);
        dialog.SetInterfaceData(&payments, balance, payments.proposed(*m_document, Clock::today()));
        dialog.exec();
        Payment entered;
        if (!dialog.GetInterfaceData(entered))
            return false;
        payments.Add(entered);
        return true;
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, handler);
        return false;
    }
}

void frmInvoice::OutputDocument(const JobWorkflow::Document& document, int destination,
                                const QString& handler, bool secondAction) {
    // "Status only" outputs nothing, which also covers the parts list and the excess invoice.
    if (destination == kStatusOnly)
        return;
    if (std::find(std::begin(kInvoiceTemplates), std::end(kInvoiceTemplates),
                  document.templateName) != std::end(kInvoiceTemplates))
        OfferBusinessDetailsForTaxInvoice();
    if (destination == kEmail) {
        EmailDocument(document, handler, secondAction);
        return;
    }
    setEnabled(false);
    ReportEngine rptQuote;
    rptQuote.AddOpenDatabase(*m_context.QuoteDB);
    if (m_context.ConfigDB)
        rptQuote.AddOpenDatabase(*m_context.ConfigDB);
    // The report opens over the quote window when there is one, otherwise over this dialog.
    QWidget* window = m_quoteWindow ? static_cast<QWidget*>(m_quoteWindow.data()) : this;
    // The preview file is named from the document title, quote number and owner only when there is
    // a quote window.
    if (m_quoteWindow)
        rptQuote.DocumentName = frmPdfViewer::DocumentFileName(DocumentTitle(document.reportKind),
                                                               m_quoteWindow->QuoteNumberText(),
                                                               m_quoteWindow->OwnerText());
    // The preview outlives this dialog: it mails with what it was shown with.
    rptQuote.EmailDocument = [context = m_context, document,
                              status = m_statusPanel](QWidget* viewer) {
        SendDocument(context, document, viewer, status,
                     QStringLiteral("mnuEmailViewer_Click:ErrorHandler"), false);
    };
    // The dialog is disabled while the report runs. destination here is never kEmail or
    // kStatusOnly, since both returned earlier.
    PrintCrystalReport(
        window, rptQuote, ProgramFolder::filePath(document.templateName), destination,
        document.selection,
        StandardDataFiles(document.templateName, m_context.QuoteDBName, m_context.ConfigDBName),
        std::nullopt, std::nullopt, m_statusPanel);
    setEnabled(true);
}

void frmInvoice::EmailDocument(const JobWorkflow::Document& document, const QString& handler,
                               bool secondAction) {
    // The mail is sent over this dialog, which stays disabled for its run.
    SendDocument(m_context, document, this, m_statusPanel, handler, secondAction);
}
