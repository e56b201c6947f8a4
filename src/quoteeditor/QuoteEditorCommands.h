#pragma once

#include <QString>
#include <functional>

class frmQMain;
class mdiQuoteEd;
class QWidget;
struct Session;

// The quote editor as the rest of the program reaches it.

// The session the editor frame, its lists and its commands work on; handed over before the
// editor is first shown.
void SetQuoteEditorSession(Session& session);

// Opens the editor frame maximised, or brings the open one forward; null when it failed to load.
mdiQuoteEd* ShowQuoteEditor();
// The open editor frame, null when there is none.
mdiQuoteEd* QuoteEditor();

// A list of quotes by status; the quote chosen opens in the editor.
void ViewQuoteList(const QString& Caption, int LoStatus, int HiStatus, const QString& InfoText,
                   const QString& InfoField);
// The list of one status with its caption, info text and info field.
void ViewQuoteList(int status);

// Runs on every editor frame as it is created, in the order added (other parts attach their
// commands to it). A step added again under its name replaces the earlier one.
void AddQuoteEditorSetUp(const QString& name, std::function<void(mdiQuoteEd&)> setUp);

// Attaches the Quoting command and the four lists of the View menu to the main window; the
// editor works on `session`.
void AttachQuoteEditor(frmQMain& main, Session& session);
