#pragma once

#include "mail/MailSession.h"

#include <functional>

class QuoteEditorHost;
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
