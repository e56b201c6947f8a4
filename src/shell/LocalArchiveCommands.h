#pragma once

#include <QString>

class Database;
struct Session;

// The local archive's commands. The copying itself is core/LocalArchive's; here its failures are
// shown and reported, and a restored file takes the place of the working copy in one swap. The
// archive of a server database (postgresql://...) is its dump, Archive/<database>.DUMP, restored
// into a new server database that replaces it only when whole.

// Copies the database file to its archive. Returns ArchiveCopy's result (after showing the LZ
// library's error when it failed), or -255 on an error (reported).
int CompressAndArchiveDatabase(const QString& database);
// Copies the archive of the database back to its working copy in the program folder; the copy
// replaces the working copy only when complete and leaves no journal of the file it replaced.
// Returns as CompressAndArchiveDatabase does.
int DecompressAndRestoreArchiveDatabase(const QString& database);

// Refreshes the archive of a quote database and records it in Config.LastArchivedDatabaseName.
// An archive that holds records is replaced by a copy of a database that holds none only when the
// user agrees. Returns the bytes archived, or a negative code when the archive was not made.
int UpdateLocalDatabaseArchive(const QString& database, Database& config);

// True when no quote database is open and the archive written last still exists.
bool GetRestoreLastWorkingDatabaseMenuItemEnabledState(const Session& session);

// "Restore Last Known Working Database From Local Archive".
void mnuRestoreLastKnownWorkingDatabase_Click(const Session& session);
