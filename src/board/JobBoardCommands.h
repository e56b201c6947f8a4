#pragma once

class frmQMain;
class QuoteEditorHost;
struct Session;

// Puts the job board in the main window as its home screen: shown, and the window grown to the
// screen's height, while a quote database is open; hidden again when it closes. Pages added beside
// it later (frmQMain::AddHomeTab) share its tabs, which follow the same rule.
void AttachJobBoard(frmQMain& main, Session& session, QuoteEditorHost& editors);
