#pragma once

class frmQMain;

// Attaches Logon/Logoff, Change Password and Users to the main window's File menu.
void AttachUserCommands(frmQMain& main);

// The Logon item: shows the logon window while nobody is logged on, else logs off.
void mnuLogonQMain_Click(frmQMain& main);
// Logs off after closing the quote database; refused (nothing changes) while it stays open.
void Logoff(frmQMain& main);
void mnuChangePwd_Click(frmQMain& main);
void mnuUsersQMain_Click(frmQMain& main);
