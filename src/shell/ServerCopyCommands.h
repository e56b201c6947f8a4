#pragma once

class frmQMain;

// Tools | "Copy Quote Database to Server…": the open quote database file copied into a new server
// database chosen in the server dialog (the password is asked when the server wants one). Tools |
// "Copy to File…": the open server database saved as a new database file. Both show a progress
// window with Stop, leave nothing behind when stopped or failed, and report each table's records
// when done.
void mnuCopyToServerQMain_Click(frmQMain& main);
void mnuCopyToFileQMain_Click(frmQMain& main);

// Attaches the two commands to the main window's menu items.
void InstallServerCopyCommands(frmQMain& window);
