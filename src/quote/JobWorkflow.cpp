/*
 * Turns the job workflow's actions into target statuses, confirmation questions, status lines and
 * report choices. The question table is indexed by the target status less one and by the current
 * status, so ConfirmationText builds on TargetStatus. The parts list has no target, so it asks no
 * question. None of the functions keeps any state.
 */
#include "quote/JobWorkflow.h"

#include "core/QuoteCodes.h"

#include <QLocale>

namespace JobWorkflow {

namespace {
// The question of each status action by the quote's status; a leading '*' stands for
// "QuoteID '<number>' ".
const char* const kQuestions[3][4] = {
    {"Job status will be changed from Quoted to Authorised.",
     "*already has a job card. This will not change the job status.",
     "*has been invoiced. This will change the job status from Invoiced to Authorised.",
     "*has been paid. This will change the job status from Paid to Authorised."},
    {"*does not yet have a job card. This will change the job status from Quoted to Invoiced.",
     "Job status will be changed from Authorised to Invoiced.",
     "*has already been invoiced. This will not change the job status.",
     "*has been paid. This will change the job status from Paid to Invoiced."},
    {"*does not yet have a job card. This will change the job status from Quoted to Paid.",
     "*has not yet been invoiced. This will change the job status from Authorised to Paid.",
     "Job status will be changed from Invoiced to Paid.",
     "*has already been paid. This will not change the job status."}};
} // namespace

int TargetStatus(Action action) {
    switch (action) {
    case Action::JobCard:
        return JobStatus::Authorised;
    case Action::Invoice:
        return JobStatus::Invoiced;
    case Action::Paid:
        return JobStatus::Paid;
    case Action::PartsList:
        break;
    }
    // Only the parts list reaches here, and its -1 makes ConfirmationText return an empty text.
    return -1;
}

QString ConfirmationText(Action action, int currentStatus, const QString& quoteId) {
    const int target = TargetStatus(action);
    QString text;
    if (target < 0)
        return text;
    if (currentStatus < JobStatus::Quoted || currentStatus > JobStatus::Paid) {
        // A status no version of the program stores: say only where the job goes.
        text = QStringLiteral("This will change the job status to ") + ReturnJobStatus(target) +
               QLatin1Char('.');
    } else {
        // The row is the target less one and the column is the current status: Invoice on an
        // Authorised quote reads row Invoiced − 1, column Authorised, "Job status will be changed
        // from Authorised to Invoiced."
        text = QString::fromLatin1(kQuestions[target - 1][currentStatus]);
        // With quoteId "1042", "*has been paid. …" becomes "QuoteID '1042' has been paid. …".
        if (text.startsWith(QLatin1Char('*')))
            text = QStringLiteral("QuoteID '") + quoteId + QStringLiteral("' ") + text.mid(1);
    }
    return text + QStringLiteral("\r\n\r\nContinue?");
}

QString StatusInfoText(const QString& statusName, const QDateTime& date) {
    // The default locale supplies the AM and PM words, while the patterns fix the order of day,
    // month and year.
    const QLocale locale;
    return QLatin1Char('(') + statusName.toLower() + QStringLiteral(" on ") +
           locale.toString(date.date(), QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') +
           locale.toString(date.time(), QStringLiteral("h:mm:ss AP")) + QLatin1Char(')');
}

Document DocumentFor(Action action, const QString& quoteId) {
    // Every document selects just the one quote, for example {Quote.QuoteID}=1042.
    const QString selection = QStringLiteral("{Quote.QuoteID}=") + quoteId;
    switch (action) {
    case Action::JobCard:
        return {QStringLiteral("JOBCARD.RPT"), QStringLiteral("JobCard"), selection};
    case Action::Invoice:
        return {QStringLiteral("INVOICE.RPT"), QStringLiteral("Invoice"), selection};
    case Action::Paid:
        return {QStringLiteral("THANKS.RPT"), QStringLiteral("PaidNote"), selection};
    case Action::PartsList:
        break;
    }
    // The parts list reaches here after leaving the switch.
    return {QStringLiteral("PARTLST.RPT"), QStringLiteral("PartsList"), selection};
}

Document ExcessInvoiceFor(const QString& quoteId) {
    return {QStringLiteral("EXCESS.RPT"), QStringLiteral("ExcessInvoice"),
            QStringLiteral("{Quote.QuoteID}=") + quoteId};
}

QString ResetQuestionText(const QString& statusName) {
    return QStringLiteral("The current job status of this quote is '") + statusName +
           QStringLiteral("'.") + QStringLiteral("\r\n\r\n") +
           QStringLiteral("Are you sure you want to reset this status to '") +
           ReturnJobStatus(JobStatus::Quoted) + QStringLiteral("'?");
}

} // namespace JobWorkflow
