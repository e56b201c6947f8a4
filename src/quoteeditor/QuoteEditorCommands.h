#pragma once

class frmQMain;
class QuoteEditorHost;
struct Session;

// Attaches the Quoting command and the four lists of the View menu to the main window. The host
// returned opens the editor on `session` and belongs to the main window; the parts that open the
// editor or add commands to it are handed it.
QuoteEditorHost& AttachQuoteEditor(frmQMain& main, Session& session);
