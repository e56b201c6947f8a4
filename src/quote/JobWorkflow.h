#pragma once

#include <QDateTime>
#include <QString>

// The rules of moving a job from quote to payment: what each action of the job workflow asks,
// which status it sets and which document it produces. No windows; the dialog shows these texts.
namespace JobWorkflow {

enum class Action { JobCard, Invoice, Paid, PartsList };

// The status a status action sets (Authorised, Invoiced, Paid); -1 for the parts list.
int TargetStatus(Action action);

// The question asked before a status action on a quote now in `currentStatus`, ending with two
// line breaks and "Continue?". `quoteId` is the quote's number as the dialog shows it.
QString ConfirmationText(Action action, int currentStatus, const QString& quoteId);

// The dialog's status line: "(authorised on 14/03/2026 9:30:00 AM)".
QString StatusInfoText(const QString& statusName, const QDateTime& date);

// What an action outputs. The e-mail template follows the export format (the "FMT2" forms).
struct Document {
    QString templateName; // printed or previewed
    QString reportKind;   // named in e-mails: "JobCard", "Invoice", "ExcessInvoice",
                          // "PartsList", "PaidNote"
    QString selection;    // the selection formula
};
// The document of an action; recording a payment gives the thank-you note.
Document DocumentFor(Action action, const QString& quoteId);
// The owner's invoice for the excess of an insurance job.
Document ExcessInvoiceFor(const QString& quoteId);

// The question before a job goes back to Quoted.
QString ResetQuestionText(const QString& statusName);

} // namespace JobWorkflow
