/*
 * Fills a dialog from the QuoteDocument given to SetQuoteDocument and writes two fields back when
 * it ends. PopulateQuotePropertiesUI reads the quote's ID, revision, status, event dates and
 * invoice notes into the widgets and marks the dialog populated. Choosing an event looks its date
 * up again in the quote and shows it with the time elapsed since. The revision buttons change only
 * the text box. On any exit, done stores the box's revision and the notes, but only if populating
 * succeeded.
 */
#include "quoteeditor/frmQuoteProperties.h"

#include "core/InternalError.h"
#include "core/QuoteCodes.h"
#include "core/RuntimeError.h"
#include "quote/QuoteDocument.h"
#include "quoteeditor/JobStatusText.h"
#include "ui/AccessibleNames.h"
#include "ui/ErrorReporter.h"
#include "ui/Prompter.h"
#include "ui/ReportedDuration.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Module name passed with internal-error reports from this dialog.
const QString kModule = QStringLiteral("frmQuote");

// The quote's recorded events, in the order listed.
const QList<std::pair<QString, QString>> kEvents = {
    {QStringLiteral("Date"), QStringLiteral("Creation Date")},
    {QStringLiteral("AuthDate"), QStringLiteral("Authorisation Date")},
    {QStringLiteral("InvoiceDate"), QStringLiteral("Invoice Date")},
    {QStringLiteral("PaidDate"), QStringLiteral("Paid Date")},
    {QStringLiteral("LastModifiedDate"), QStringLiteral("Last Modified Date")}};

// The edit is created without a parent and is owned by the dialog once a form layout places it.
QLineEdit* ReadOnly(const QString& name, const QString& tip) {
    auto* box = new QLineEdit;
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setToolTip(tip);
    return box;
}

} // namespace

frmQuoteProperties::frmQuoteProperties(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmQuoteProperties"));
    setWindowTitle(QStringLiteral("Quote Properties"));
    auto* root = new QVBoxLayout(this);

    auto* general = new QGroupBox(QStringLiteral("General Information"));
    auto* gl = new QFormLayout(general);
    txtQuoteNumber = ReadOnly(QStringLiteral("txtQuoteNumber"), QStringLiteral("QuoteID\\number"));
    txtQuoteRevisionNumber =
        ReadOnly(QStringLiteral("txtQuoteRevisionNumber"), QStringLiteral("Quote revision"));
    auto* revision = new QHBoxLayout;
    revision->addWidget(txtQuoteRevisionNumber);
    const QStringList captions = {QStringLiteral("+"), QStringLiteral("-")};
    const QStringList tips = {QStringLiteral("Add 1 to quote revision"),
                              QStringLiteral("Subtract 1 from quote revision")};
    // Index 0 is the plus button and index 1 the minus button, and the lambda passes the index
    // through. Turning autoDefault off stops Enter from stepping the revision, so Enter goes to
    // Close, which is the default button.
    for (int i = 0; i < 2; ++i) {
        cmdModifyQuoteRevision[i] = new QPushButton(captions[i]);
        cmdModifyQuoteRevision[i]->setObjectName(QStringLiteral("cmdModifyQuoteRevision%1").arg(i));
        cmdModifyQuoteRevision[i]->setToolTip(tips[i]);
        cmdModifyQuoteRevision[i]->setAutoDefault(false);
        cmdModifyQuoteRevision[i]->setFixedWidth(32);
        revision->addWidget(cmdModifyQuoteRevision[i]);
        connect(cmdModifyQuoteRevision[i], &QPushButton::clicked, this,
                [this, i] { cmdModifyQuoteRevision_Click(i); });
    }
    lblJobStatus = new QLabel;
    lblJobStatus->setObjectName(QStringLiteral("lblJobStatus"));
    lblJobStatus->setToolTip(QStringLiteral("Status of job"));
    gl->addRow(QStringLiteral("QuoteID"), txtQuoteNumber);
    gl->addRow(QStringLiteral("Revision"), revision);
    gl->addRow(QStringLiteral("Job Status"), lblJobStatus);
    root->addWidget(general);

    frmEventInformation = new QGroupBox(QStringLiteral("Event Information"));
    frmEventInformation->setObjectName(QStringLiteral("frmEventInformation"));
    auto* el = new QFormLayout(frmEventInformation);
    lstQuoteEvents = new QListWidget;
    lstQuoteEvents->setObjectName(QStringLiteral("lstQuoteEvents"));
    lstQuoteEvents->setToolTip(QStringLiteral(
        "List of recorded events caused by certain modifications made to the quote"));
    lstQuoteEvents->setMaximumHeight(110);
    txtEventDateTime =
        ReadOnly(QStringLiteral("txtEventDateTime"), QStringLiteral("Date and time of event"));
    txtTimeElapsedSinceEvent = ReadOnly(QStringLiteral("txtTimeElapsedSinceEvent"),
                                        QStringLiteral("Time elapsed since event occurred"));
    el->addRow(QStringLiteral("Event List"), lstQuoteEvents);
    el->addRow(QStringLiteral("Event Date"), txtEventDateTime);
    el->addRow(QStringLiteral("Time Elapsed Since Event Occurred"), txtTimeElapsedSinceEvent);
    root->addWidget(frmEventInformation);
    // The row index is ignored; the handler reads the current item itself.
    connect(lstQuoteEvents, &QListWidget::currentRowChanged, this,
            [this](int) { lstQuoteEvents_Click(); });

    auto* invoice = new QGroupBox(QStringLiteral("Invoice Information"));
    auto* il = new QFormLayout(invoice);
    txtInvoiceNotes = new QPlainTextEdit;
    txtInvoiceNotes->setObjectName(QStringLiteral("txtInvoiceNotes"));
    txtInvoiceNotes->setToolTip(QStringLiteral("Notes to be printed on invoice"));
    // No wrapping, with both scroll bars always shown, so each note line keeps its own line as
    // typed, which suits text printed on an invoice.
    txtInvoiceNotes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtInvoiceNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtInvoiceNotes->setLineWrapMode(QPlainTextEdit::NoWrap);
    il->addRow(QStringLiteral("Invoice Notes"), txtInvoiceNotes);
    // Stretch factor 1 gives the notes box all of the dialog's spare height.
    root->addWidget(invoice, 1);

    auto* bottom = new QHBoxLayout;
    auto* tip = new QLabel(QStringLiteral(
        "Tip: you can use this form to modify the quote revision number as well as the invoice "
        "notes."));
    tip->setWordWrap(true);
    cmdClose = new QPushButton(QStringLiteral("&Close"));
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setToolTip(QStringLiteral("Close this form"));
    cmdClose->setDefault(true);
    bottom->addWidget(tip, 1);
    bottom->addWidget(cmdClose);
    root->addLayout(bottom);
    // Close accepts, and done then stores the edits. Escape and the title-bar close reach done
    // through reject as well.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    resize(460, 520);
    SetAccessibleNames(this, {{"lstQuoteEvents", "Quote events"}});
}

void frmQuoteProperties::PopulateQuotePropertiesUI() {
    // Without a quote, id is a null QVariant. That takes the same path as a zero ID: an internal
    // error is reported and m_populated stays false, so StoreChanges later writes nothing.
    const QVariant id = m_quote ? m_quote->field(QStringLiteral("QuoteID")) : QVariant();
    if (id.isNull() || id.toInt() == 0) {
        ReportInternalError(kModule, QStringLiteral("PopulateQuoteProperties"),
                            QStringLiteral("QuoteID passed is NULL or zero."),
                            InternalError::QUOTEID_NULL_OR_ZERO);
        return;
    }
    txtQuoteNumber->setText(id.toString());
    txtQuoteRevisionNumber->setText(QString::number(m_quote->revisionNumber()));
    lblJobStatus->setText(JobStatusText(m_quote->status()));
    lstQuoteEvents->clear();
    // An event whose field equals this date at midnight is treated as not having happened and is
    // left out of the list, the same as a null field.
    const QDateTime dayZero(QDate(1899, 12, 30), QTime(0, 0));
    for (const auto& [field, text] : kEvents) {
        const QVariant v = m_quote->field(field);
        if (v.isNull() || v.toDateTime() == dayZero)
            continue;
        auto* item = new QListWidgetItem(text, lstQuoteEvents);
        // The field name is stored under Qt::UserRole so a click can read the date from the quote
        // rather than from text.
        item->setData(Qt::UserRole, field);
    }
    // With no events recorded, the whole Event Information frame is disabled.
    frmEventInformation->setEnabled(lstQuoteEvents->count() > 0);
    const QVariant notes = m_quote->field(QStringLiteral("InvoiceNotes"));
    // Null notes leave the box as it is rather than clearing it.
    if (!notes.isNull())
        txtInvoiceNotes->setPlainText(notes.toString());
    // Set only after every field is loaded, so StoreChanges cannot write back a partly filled
    // form.
    m_populated = true;
}

void frmQuoteProperties::lstQuoteEvents_Click() {
    QListWidgetItem* item = lstQuoteEvents->currentItem();
    if (!item || !m_quote)
        return;
    // The date is read from the quote again on each click, not cached. The elapsed text comes from
    // the shared duration formatter.
    const QDateTime when = m_quote->field(item->data(Qt::UserRole).toString()).toDateTime();
    txtEventDateTime->setText(QLocale().toString(when, QStringLiteral("dd/MM/yyyy h:mm:ss AP")));
    txtTimeElapsedSinceEvent->setText(CDateTimeRangeToDuration(when));
}

// Works on the number in the text box, not in the quote, which changes only when the dialog
// closes. Text that is not a number reads as 0. For example, 3 with plus becomes 4.
void frmQuoteProperties::cmdModifyQuoteRevision_Click(int index) {
    const int revision = txtQuoteRevisionNumber->text().toInt();
    if (index == 0) {
        txtQuoteRevisionNumber->setText(QString::number(revision + 1));
    } else if (revision <= 0) {
        MsgBox(QStringLiteral("Quote revision cannot be less than zero."), MsgButtons::OK,
               MsgIcon::Information);
    } else {
        txtQuoteRevisionNumber->setText(QString::number(revision - 1));
    }
    // The confirmation is shown after both branches, including a refused decrement, and quotes
    // whatever the box now holds.
    MsgBox(QStringLiteral("The quote revision number is now set to '") +
               txtQuoteRevisionNumber->text() + QStringLiteral("'."),
           MsgButtons::OK, MsgIcon::Information);
}

// Writes the revision as an int together with the notes in one setFields call.
void frmQuoteProperties::StoreChanges() {
    if (!m_populated)
        return;
    // A RuntimeError from the write is reported as non-critical and the dialog still closes, so
    // the edits are lost in that case.
    try {
        m_quote->setFields({{QStringLiteral("Revision"), txtQuoteRevisionNumber->text().toInt()},
                            {QStringLiteral("InvoiceNotes"), txtInvoiceNotes->toPlainText()}});
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(QStringLiteral("frmQuoteProperties"), err,
                               QStringLiteral("Form_Unload:ErrorHandler"));
    }
}

// Every exit, whether accept, reject or a window close, passes through done, so storing here
// covers them all. It stores before QDialog::done hides the dialog.
void frmQuoteProperties::done(int result) {
    StoreChanges();
    QDialog::done(result);
}
