#pragma once

class frmQMain;

// File › Server database…: the server dialog, then the database opened, or first made new with
// the current structure.
void mnuOpenServerDBQMain_Click(frmQMain& main);

// Attaches File › Server database… to the main window.
void InstallServerDatabaseCommands(frmQMain& window);
