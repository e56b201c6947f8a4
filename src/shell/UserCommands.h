#pragma once

class frmQMain;
struct Session;

// Attaches Logon/Logoff, Change Password and Users to the main window's File menu; they work on
// the session's password database and logged-on user.
void AttachUserCommands(frmQMain& main, Session& session);

// The Logon item: shows the logon window while nobody is logged on, else logs off.
void mnuLogonQMain_Click(frmQMain& main, Session& session);
// Logs off after closing the quote database; refused (nothing changes) while it stays open.
void Logoff(frmQMain& main, Session& session);
void mnuChangePwd_Click(frmQMain& main, Session& session);
void mnuUsersQMain_Click(frmQMain& main, Session& session);
