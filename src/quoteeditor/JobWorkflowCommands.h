#pragma once

#include "quoteeditor/JobWorkflowContext.h"

#include <functional>

class QuoteEditorHost;
class mdiQuoteEd;

// The editor's job workflow: File | Job Card and Parts List (F7), Invoice and Payment (F8),
// Payments (Shift+F8), Reset Job Status To Quoted, Close as Lost and Reopen Quote.

// Saves the active quote, numbers its print sections and runs the job workflow dialog in its
// job-card (0) or invoice (1) form; the quote window then shows the status the dialog left.
void ProcessJobCard_or_Invoice(mdiQuoteEd& editor, const JobWorkflowContext& context, int FormType);

// Saves the active quote and shows its payments (frmPayments); the quote window then shows the
// balance and the status the window left.
void mnuPaymentsQuoteEd_Click(mdiQuoteEd& editor, const JobWorkflowContext& context);

// Takes the active quote back to Quoted with revision 0 after asking; its status dates stay and
// its next change of lines may ask for a revision again.
void mnuResetJobStatusToEstimatedQuoteEd_Click(mdiQuoteEd& editor);

// Asks why the active quote (Quoted, not yet lost) was lost, from the workshop's list of
// reasons, and closes it as lost with that reason; it then leaves the job board's open quotes.
void mnuCloseAsLostQuoteEd_Click(mdiQuoteEd& editor, const JobWorkflowContext& context);
// Opens a quote closed as lost again: its reason and day are cleared.
void mnuReopenQuoteQuoteEd_Click(mdiQuoteEd& editor);

// Attaches the commands to the frame; the context is asked for each time one runs.
void AttachJobWorkflowCommands(mdiQuoteEd& editor,
                               const std::function<JobWorkflowContext()>& context);
// The same for every editor frame the host opens, on the host's session as it is when a command
// runs; `emailReport` sends a document by e-mail and `showOptionsTab` opens the options window
// (either may be empty, see JobWorkflowContext).
void AttachJobWorkflow(QuoteEditorHost& editors, EmailReportFunction emailReport,
                       std::function<void(int tab)> showOptionsTab);
