#pragma once

#include <QString>

class frmQMain;
struct TavrinUpgradeResult;

// Opens a quote database: the optional compaction, the upgrade to the current revision, the
// record of the last database opened, the business-settings check and the archive copy; then the
// quote commands are enabled. A file that cannot be opened leads to the recovery wizard. An empty
// path does nothing. True when the database is open afterwards. A database not `rememberAsLast`
// (the sample workshop) does not become the last database opened.
bool OpenTavrinDatabase(frmQMain& main, const QString& path, bool rememberAsLast = true);

// Close Database: refused while the database browser or the quote editor is open; refreshes the
// archive and closes the database. True when no quote database is open afterwards.
bool CloseTavrinDatabase(frmQMain& main);

// Open Database (the open-file dialog) and the File menu's last-database item.
void mnuOpenDBQMain_Click(frmQMain& main);
void mnuDatabaseQMain_Click(frmQMain& main);

// Reports a failed upgrade as the opener must: a structure fix through the start-up reporter
// (which ends the program), a failing step as a critical error of "frmQMain" with the step's
// handler, an unreadable revision as internal error -15. Each report carries the error that
// caused it.
void ReportTavrinUpgradeFailure(const TavrinUpgradeResult& result, const QString& databaseName);

// Attaches the open, close and database utility commands to the main window's menu items.
void InstallDatabaseCommands(frmQMain& window);
