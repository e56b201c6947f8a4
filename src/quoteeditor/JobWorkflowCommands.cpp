/*
 * Runs the editor's job workflow commands on the active quote window: job card and invoice,
 * payments, resetting the status to Quoted, closing as lost and reopening. Each command first asks
 * the frame for its active quote and returns if there is none. It then works through the frame's
 * active document and reloads the quote record, so the window shows what the database now holds. A
 * RuntimeError is reported as non-critical under the procedure's error-handler name.
 * AttachJobWorkflow registers a named set-up step so that every new editor frame gets these
 * commands, with a context built from the session at the moment a command runs.
 */
#include "quoteeditor/JobWorkflowCommands.h"

#include "core/InternalError.h"
#include "core/QuoteCodes.h"
#include "core/RuntimeError.h"
#include "database/Recordset.h"
#include "quote/JobWorkflow.h"
#include "quote/LostReasons.h"
#include "quote/QuoteDocument.h"
#include "quoteeditor/JobStatusText.h"
#include "quoteeditor/QuoteEditorHost.h"
#include "quoteeditor/frmCloseAsLost.h"
#include "quoteeditor/frmInvoice.h"
#include "quoteeditor/frmPayments.h"
#include "quoteeditor/frmQuote.h"
#include "quoteeditor/mdiQuoteEd.h"
#include "ui/ErrorReporter.h"
#include "ui/Prompter.h"
#include "ui/Session.h"

#include <QLabel>

namespace {
const QString kModule = QStringLiteral("mdiQuoteEd");
} // namespace

void ProcessJobCard_or_Invoice(mdiQuoteEd& editor, const JobWorkflowContext& context,
                               int FormType) {
    // The procedure name used for reporting follows the form: JobCardForm gives the job-card name,
    // and any other FormType gives the invoice name.
    frmQuote* quote = editor.ActiveQuoteOrReport(FormType == frmInvoice::JobCardForm
                                                     ? QStringLiteral("mnuJobCardQuoteEd_Click")
                                                     : QStringLiteral("mnuInvoiceQuoteEd_Click"));
    if (!quote)
        return;
    try {
        // The save action runs before the dialog so it works on stored data. If CancelUnload then
        // reports true, the command returns at once and focus is not given back to the quote.
        editor.imgSaveAddQuote_MouseUp();
        if (quote->CancelUnload())
            return;
        // The id and the current status are read after the save and handed to the dialog. Faults
        // from numbering the print sections are reported but do not stop the command.
        const qint32 id = quote->QuoteID();
        ReportInternalFaults(editor.ActiveDocument()->AssignSectionPrintFields().faults);

        frmInvoice dialog(context, &editor);
        // findChild looks the frame's status bar panel up by object name, so the dialog gets null
        // if no such label exists.
        dialog.SetStatusPanel(editor.findChild<QLabel*>(QStringLiteral("StatusBarPanel1")));
        dialog.SetInterfaceData(quote, FormType, id, quote->Status());
        dialog.exec();
        // Each change was stored as it was made; a payment changes the balance.
        quote->ReloadQuoteRecord();
        // Reloading and then recomputing the totals makes the window show any payment or status
        // change the dialog stored.
        quote->UpdateTotals();
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err,
                               QStringLiteral("ProcessJobCard_or_Invoice:ErrorHandler"));
    }
    // Focus returns to the quote after a normal finish or a caught error, but not after the early
    // return inside the try.
    quote->setFocus();
}

void mnuPaymentsQuoteEd_Click(mdiQuoteEd& editor, const JobWorkflowContext& context) {
    frmQuote* quote = editor.ActiveQuoteOrReport(QStringLiteral("mnuPaymentsQuoteEd_Click"));
    if (!quote)
        return;
    try {
        editor.imgSaveAddQuote_MouseUp();
        if (quote->CancelUnload())
            return;
        ReportInternalFaults(editor.ActiveDocument()->AssignSectionPrintFields().faults);
        frmPayments window(context, *quote, &editor);
        window.exec();
        quote->ReloadQuoteRecord();
        quote->UpdateTotals();
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err,
                               QStringLiteral("mnuPaymentsQuoteEd_Click:ErrorHandler"));
    }
    quote->setFocus();
}

void mnuResetJobStatusToEstimatedQuoteEd_Click(mdiQuoteEd& editor) {
    const QString procedure = QStringLiteral("mnuResetJobStatusToEstimatedQuoteEd_Click");
    frmQuote* quote = editor.ActiveQuoteOrReport(procedure);
    if (!quote)
        return;
    try {
        const int status = quote->Status();
        // A quote already at Quoted is reported as an internal error and left unchanged, before
        // the user is asked anything.
        if (status == JobStatus::Quoted) {
            ReportInternalError(kModule, procedure,
                                QStringLiteral("expected the quote status to not be equal to "
                                               "JSTAT_QUOTED"),
                                InternalError::EXPECTED_QUOTE_STATUS_NE_QUOTED);
            return;
        }
        // Only a Yes answer goes on. The question names the current status, for example Invoiced.
        if (MsgBox(JobWorkflow::ResetQuestionText(JobStatusText(status)), MsgButtons::YesNo,
                   MsgIcon::Question, kProgramCaption, 2) != MsgAnswer::Yes)
            return;
        // The id is taken before the reset. Afterwards it clears the frame's note that this
        // quote's revision was already incremented this session, so a later change can ask for a
        // revision again.
        const qint32 id = quote->QuoteID();
        editor.ActiveDocument()->ResetJobStatusToQuoted();
        quote->ReloadQuoteRecord();
        MsgBox(QStringLiteral("Job status reset to ") + JobStatusText(JobStatus::Quoted) +
                   QLatin1Char('.'),
               MsgButtons::OK, MsgIcon::Information);
        editor.RevisionPrompts().ResetQuoteRevisionIncrementedThisSession(id);
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err,
                               QStringLiteral("mnuResetJobStatusToEstimatedQuoteEd:ErrorHandler"));
    }
}

void mnuCloseAsLostQuoteEd_Click(mdiQuoteEd& editor, const JobWorkflowContext& context) {
    frmQuote* quote = editor.ActiveQuoteOrReport(QStringLiteral("mnuCloseAsLostQuoteEd_Click"));
    if (!quote)
        return;
    try {
        editor.imgSaveAddQuote_MouseUp();
        // The command does nothing unless the quote is still Quoted and not already lost. It also
        // stops when CancelUnload reports true.
        if (quote->CancelUnload() || quote->Status() != JobStatus::Quoted || quote->IsLost())
            return;
        QStringList reasons;
        // Without a quote database the dialog is offered an empty list of reasons.
        if (context.QuoteDB)
            for (const LostReasons::Entry& entry : LostReasons(*context.QuoteDB).List())
                reasons.append(entry.name);
        frmCloseAsLost dialog(&editor);
        dialog.SetInterfaceData(QString::number(quote->QuoteID()), reasons);
        dialog.exec();
        QString reason;
        // When the dialog gives back no reason, nothing is closed, and this return also skips
        // giving focus back.
        if (!dialog.GetInterfaceData(reason))
            return;
        editor.ActiveDocument()->CloseAsLost(reason);
        quote->ReloadQuoteRecord();
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err,
                               QStringLiteral("mnuCloseAsLostQuoteEd_Click:ErrorHandler"));
    }
    quote->setFocus();
}

void mnuReopenQuoteQuoteEd_Click(mdiQuoteEd& editor) {
    frmQuote* quote = editor.ActiveQuoteOrReport(QStringLiteral("mnuReopenQuoteQuoteEd_Click"));
    if (!quote)
        return;
    try {
        // Reopen runs with no prior save and no status check here. The reload then shows the
        // cleared lost state.
        editor.ActiveDocument()->Reopen();
        quote->ReloadQuoteRecord();
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err,
                               QStringLiteral("mnuReopenQuoteQuoteEd_Click:ErrorHandler"));
    }
}

// The frame is captured by pointer and the context function is copied into each handler. It is
// called each time a command runs, so every run sees the session as it is then. Reset and Reopen
// need no context.
void AttachJobWorkflowCommands(mdiQuoteEd& editor,
                               const std::function<JobWorkflowContext()>& context) {
    mdiQuoteEd* frame = &editor;
    editor.SetCommandHandler(QStringLiteral("mnuJobCardQuoteEd"), [frame, context] {
        ProcessJobCard_or_Invoice(*frame, context(), frmInvoice::JobCardForm);
    });
    editor.SetCommandHandler(QStringLiteral("mnuInvoiceQuoteEd"), [frame, context] {
        ProcessJobCard_or_Invoice(*frame, context(), frmInvoice::InvoiceForm);
    });
    editor.SetCommandHandler(QStringLiteral("mnuPaymentsQuoteEd"),
                             [frame, context] { mnuPaymentsQuoteEd_Click(*frame, context()); });
    editor.SetCommandHandler(QStringLiteral("mnuResetJobStatusQuoteEd"),
                             [frame] { mnuResetJobStatusToEstimatedQuoteEd_Click(*frame); });
    editor.SetCommandHandler(QStringLiteral("mnuCloseAsLostQuoteEd"),
                             [frame, context] { mnuCloseAsLostQuoteEd_Click(*frame, context()); });
    editor.SetCommandHandler(QStringLiteral("mnuReopenQuoteQuoteEd"),
                             [frame] { mnuReopenQuoteQuoteEd_Click(*frame); });
}

void AttachJobWorkflow(QuoteEditorHost& editors, EmailReportFunction emailReport,
                       std::function<void(int tab)> showOptionsTab) {
    Session& session = editors.session();
    // The session is captured by reference, so it must outlive every frame's commands. The
    // databases and names are read afresh on each call.
    const std::function<JobWorkflowContext()> context = [&session, emailReport, showOptionsTab] {
        return JobWorkflowContext{session.TavrinDB,     session.ConfigDB, session.TavrinDBName,
                                  session.ConfigDBName, emailReport,      showOptionsTab};
    };
    // Registering under a fixed name means a second call replaces this step instead of attaching
    // the commands twice.
    editors.AddSetUp(QStringLiteral("job workflow"),
                     [context](mdiQuoteEd& editor) { AttachJobWorkflowCommands(editor, context); });
}
