/*
 * Shows a quote's payments in a read-only grid, with the amount owed, the sum paid and the
 * balance, and lets the user add or delete payments. Refresh reloads the grid from the Payment
 * table. It recomputes the three figures from the quote document's estimate totals, its stored
 * excess and the sum paid. Adding and deleting both end with a Refresh. Adding runs frmPayment
 * with a proposed payment. When that payment clears a positive balance on a quote not yet Paid,
 * OfferPaidRoad offers to set the Paid status and to print the thank-you note.
 */
#include "quoteeditor/frmPayments.h"

#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "core/QuoteCodes.h"
#include "core/RegionalRules.h"
#include "core/RuntimeError.h"
#include "database/Database.h"
#include "printing/ReportEngine.h"
#include "quote/JobWorkflow.h"
#include "quote/QuoteDocument.h"
#include "quote/QuotePayments.h"
#include "quoteeditor/frmPayment.h"
#include "quoteeditor/frmQuote.h"
#include "ui/DialogControls.h"
#include "ui/ErrorReporter.h"
#include "ui/Prompter.h"
#include "ui/RecordsetModel.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString kModule = QStringLiteral("frmPayments");

// The name of a code column, from the program's own list of names.
QString namedColumn(const QString& field, const QStringList& names, const QString& as) {
    // Builds nested IIf expressions from the last name back to the first. For example, names
    // {"Cash", "Card"} on field Method give IIf(Method = 0, 'Cash', IIf(Method = 1, 'Card', ''))
    // AS MethodName, so a code outside the list shows as an empty name.
    QString expression = QStringLiteral("''");
    for (int i = int(names.size()) - 1; i >= 0; --i)
        expression =
            QStringLiteral("IIf(%1 = %2, '%3', %4)").arg(field).arg(i).arg(names[i], expression);
    return expression + QStringLiteral(" AS ") + as;
}

// The payments as the grid shows them.
QString PaymentsSource() {
    // The date comes out as dd/mm/yyyy text for display, but rows are ordered by the stored
    // PaymentDate and then PaymentID. Refresh binds the placeholder to the quote's ID.
    return QStringLiteral("SELECT PaymentID, Format(PaymentDate, 'dd/mm/yyyy') AS PaidOn, "
                          "Amount, ") +
           namedColumn(QStringLiteral("Method"), QuotePayments::methodNames(),
                       QStringLiteral("MethodName")) +
           QStringLiteral(", ") +
           namedColumn(QStringLiteral("Payer"), QuotePayments::payerNames(),
                       QStringLiteral("PayerName")) +
           QStringLiteral(", Reference FROM Payment WHERE QuoteID = ? ORDER BY PaymentDate, "
                          "PaymentID");
}

Currency StoredExcess(const QuoteDocument& quote) {
    return quote.field(QStringLiteral("Excess")).value<Currency>();
}
} // namespace

frmPayments::frmPayments(JobWorkflowContext context, frmQuote& quote, QWidget* parent)
    : QDialog(parent), m_context(std::move(context)), m_quote(&quote), m_document(quote.Document()),
      m_model(new RecordsetModel(this)) {
    setObjectName(QStringLiteral("frmPayments"));
    setWindowTitle(QStringLiteral("Payments - Quote %1").arg(m_document.quoteId()));

    dbgPayments = new QTableView(this);
    dbgPayments->setObjectName(QStringLiteral("dbgPayments"));
    dbgPayments->setAccessibleName(QStringLiteral("Payments received"));
    dbgPayments->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgPayments->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgPayments->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgPayments->verticalHeader()->setVisible(false);
    dbgPayments->horizontalHeader()->setStretchLastSection(true);
    // Only these five fields get columns. PaymentID stays in the recordset unseen, and
    // cmdDelete_Click reads it from the chosen row.
    m_model->setColumns(
        {{QStringLiteral("PaidOn"), QStringLiteral("Date")},
         {QStringLiteral("Amount"), QStringLiteral("Amount"), RecordsetModel::Format::Currency},
         {QStringLiteral("MethodName"), QStringLiteral("Method")},
         {QStringLiteral("PayerName"), QStringLiteral("Paid by")},
         {QStringLiteral("Reference"), QStringLiteral("Reference")}});
    dbgPayments->setModel(m_model);

    txtAmountOwed = readOnlyBox(this, QStringLiteral("txtAmountOwed"));
    txtAmountOwed->setToolTip(QStringLiteral("Total cost of the job with the excess"));
    txtPaid = readOnlyBox(this, QStringLiteral("txtPaid"));
    txtPaid->setToolTip(QStringLiteral("Sum of the payments received"));
    txtBalance = readOnlyBox(this, QStringLiteral("txtBalance"));
    txtBalance->setToolTip(QStringLiteral("Amount still owed"));
    for (QLineEdit* box : {txtAmountOwed, txtPaid, txtBalance})
        box->setAlignment(Qt::AlignRight);
    auto* figures = new QFormLayout;
    figures->addRow(QStringLiteral("Amount owed:"), txtAmountOwed);
    figures->addRow(QStringLiteral("Paid:"), txtPaid);
    figures->addRow(QStringLiteral("Balance:"), txtBalance);

    cmdAdd = makeButton(this, QStringLiteral("cmdAdd"), QStringLiteral("&Add..."),
                        QStringLiteral("Record a payment received"));
    cmdDelete = makeButton(this, QStringLiteral("cmdDelete"), QStringLiteral("&Delete"),
                           QStringLiteral("Delete the chosen payment"));
    cmdClose = makeButton(this, QStringLiteral("cmdClose"), QStringLiteral("&Close"),
                          QStringLiteral("Close this form"));
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdDelete);
    buttons->addStretch();
    buttons->addWidget(cmdClose);

    auto* left = new QVBoxLayout;
    left->addWidget(dbgPayments, 1);
    left->addLayout(figures);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    resize(620, 320);

    connect(cmdAdd, &QPushButton::clicked, this, &frmPayments::cmdAdd_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmPayments::cmdDelete_Click);
    dbgPayments->installEventFilter(this);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    // The first Refresh fills the grid and figures and decides whether Delete starts enabled.
    Refresh();
}

frmPayments::~frmPayments() = default;

bool frmPayments::eventFilter(QObject* watched, QEvent* event) {
    // The Delete key on the list deletes the chosen payment, as the button does.
    if (watched == dbgPayments && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && cmdDelete->isEnabled()) {
        cmdDelete_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmPayments::Refresh() {
    try {
        Database& db = *m_context.QuoteDB;
        m_model->setRecordset(
            db.OpenRecordset(PaymentsSource(), RecordsetType::Snapshot, {m_document.quoteId()}));
        const QuotePayments payments(db, m_document.quoteId());
        const Currency excess = StoredExcess(m_document);
        // The owed amount and balance use the estimate totals together with the stored excess. Any
        // internal faults found while totalling are reported without stopping the refresh.
        const QuoteTotals totals = m_document.UpdateTotals(QuoteView::Estimate);
        ReportInternalFaults(totals.faults);
        const Currency paid = payments.paid();
        txtAmountOwed->setText(FormatCurrency(QuotePayments::amountOwed(totals, excess)));
        txtPaid->setText(FormatCurrency(paid));
        txtBalance->setText(FormatCurrency(QuotePayments::balance(totals, excess, paid)));
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("Refresh:ErrorHandler"));
    }
    // This runs after the try block, so even when loading fails, Delete is enabled only if the
    // model holds rows.
    cmdDelete->setEnabled(m_model->rowCount() > 0);
}

void frmPayments::cmdAdd_Click() {
    Currency balance;
    try {
        QuotePayments payments(*m_context.QuoteDB, m_document.quoteId());
        // The balance before the new payment is kept so that the check below can tell whether this
        // payment cleared it.
        balance = payments.balance(m_document);
        Payment proposed = payments.proposed(m_document, Clock::today());
        frmPayment dialog(this);
        // The dialog checks entries against this local payments object, which lives until the
        // dialog has finished.
        dialog.SetInterfaceData(&payments, balance, proposed);
        dialog.exec();
        Payment entered;
        if (!dialog.GetInterfaceData(entered))
            return;
        // The payment is stored only after the dialog accepted it. A cancelled dialog returns
        // above with nothing changed.
        payments.Add(entered);
        Refresh();
        const Currency after = payments.balance(m_document);
        // The Paid offer needs a positive balance before this payment and none after it. For
        // example, 150 owing and a payment of 150 gives 0 and an offer. A balance that was already
        // 0 or less, or a quote already Paid, gets no offer.
        if (balance > Currency() && after <= Currency() && m_document.status() != JobStatus::Paid)
            OfferPaidRoad(after);
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("cmdAdd_Click:ErrorHandler"));
        // After an error the grid is reloaded so that it shows whatever was stored.
        Refresh();
    }
}

void frmPayments::cmdDelete_Click() {
    const QModelIndex current = dbgPayments->currentIndex();
    // With no current cell the row is -1 and the user is asked to choose one.
    const int row = current.isValid() ? current.row() : -1;
    if (row < 0) {
        MsgBox(QStringLiteral("Choose the payment to delete."), MsgButtons::OK,
               MsgIcon::Information);
        return;
    }
    // The ID, amount and date are read from the chosen row before the prompt, and the confirmation
    // quotes the amount and date.
    const qint32 id = m_model->value(row, QStringLiteral("PaymentID")).toInt();
    const QString text =
        QStringLiteral("Delete the payment of %1 received on %2?")
            .arg(FormatCurrency(m_model->value(row, QStringLiteral("Amount")).value<Currency>()),
                 m_model->value(row, QStringLiteral("PaidOn")).toString());
    if (MsgBox(text, MsgButtons::YesNo, MsgIcon::Question, kProgramCaption, 2) != MsgAnswer::Yes)
        return;
    try {
        QuotePayments(*m_context.QuoteDB, m_document.quoteId()).Delete(id);
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("cmdDelete_Click:ErrorHandler"));
    }
    // Refreshes whether or not the delete succeeded.
    Refresh();
}

void frmPayments::OfferPaidRoad(Currency balance) {
    const QString quoteId = QString::number(m_document.quoteId());
    // The question states the new balance, followed by the workflow's confirmation text for the
    // Paid action on the quote's current status.
    const QString question =
        QStringLiteral("The balance of this quote is now %1.").arg(FormatCurrency(balance)) +
        QStringLiteral("\r\n\r\n") +
        JobWorkflow::ConfirmationText(JobWorkflow::Action::Paid, m_document.status(), quoteId);
    if (MsgBox(question, MsgButtons::YesNo, MsgIcon::Question) != MsgAnswer::Yes)
        return;
    // The status is set on the document first. The quote window, if set, then reloads its record
    // to show it.
    m_document.SetJobStatus(JobStatus::Paid);
    if (m_quote)
        m_quote->ReloadQuoteRecord();
    if (MsgBox(QStringLiteral("Output a payment 'thankyou note' for this client?"),
               MsgButtons::YesNo, MsgIcon::Question, kProgramCaption, 2) != MsgAnswer::Yes)
        return;
    const JobWorkflow::Document note = JobWorkflow::DocumentFor(JobWorkflow::Action::Paid, quoteId);
    ReportEngine rptQuote;
    // The report can read the quote database, plus the configuration database when one is open.
    rptQuote.AddOpenDatabase(*m_context.QuoteDB);
    if (m_context.ConfigDB)
        rptQuote.AddOpenDatabase(*m_context.ConfigDB);
    // The form is disabled while the note is printed to a window and enabled again afterwards.
    setEnabled(false);
    PrintCrystalReport(
        this, rptQuote, ProgramFolder::filePath(note.templateName), ReportEngine::ToWindow,
        note.selection,
        StandardDataFiles(note.templateName, m_context.QuoteDBName, m_context.ConfigDBName));
    setEnabled(true);
}
