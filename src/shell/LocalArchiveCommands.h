#pragma once

#include <QString>

class Database;

// Refreshes the archive of a quote database and records it in Config.LastArchivedDatabaseName.
// Returns the bytes archived, or a negative code when the archive could not be made.
int UpdateLocalDatabaseArchive(const QString& database, Database& config);

// True when no quote database is open and the archive written last still exists.
bool GetRestoreLastWorkingDatabaseMenuItemEnabledState();

// "Restore Last Known Working Database From Local Archive".
void mnuRestoreLastKnownWorkingDatabase_Click();
