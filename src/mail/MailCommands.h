#pragma once

#include "mail/MailSession.h"

#include "quoteeditor/JobWorkflowContext.h"

#include <QString>
#include <functional>

class QuoteEditorHost;
class QWidget;
class frmQMain;
class mdiQuoteEd;

// Gives what the e-mail commands work with at the moment one runs.
using MailSessionSource = std::function<MailSession()>;

// The editor's "&Email": saves the active quote, numbers its print sections and mails it with its
// linked files.
void EmailQuote(mdiQuoteEd& editor, const MailSession& session);

// The editor's "Se&t Email Password": the password kept for this run of the program.
void SetEmailPassword(mdiQuoteEd& editor, const MailSession& session);

// Attaches Email, Set Email Password and Link Objects To Quote to every editor frame the host
// opens.
void AttachMailCommands(QuoteEditorHost& editors, MailSessionSource session);

// What the e-mail commands work with on the main window's session as it is when a command runs:
// its databases, the program folder, the installed prompter, one e-mail password for this run
// (kept while any copy of the source is, wiped when the last goes) and `pickEmailAddress` as
// the address picker.
MailSessionSource MailSessionOf(frmQMain& main,
                                std::function<QString(int tab, QWidget* parent)> pickEmailAddress);

// The job workflow's "&Email" destination: EmailJobDocument for the host's frame on the session
// as it is when a document is sent.
EmailReportFunction JobDocumentMailer(MailSessionSource session, QuoteEditorHost& editors);
