#pragma once

#include <QString>
#include <QStringList>

// Maintenance of a server database, the counterpart of Maintenance.h's file operations. All throw
// RuntimeError on failure. The server's tools (pg_dump, pg_restore) run as child processes given
// an argument list, never through a shell; a password in the address reaches them in PGPASSWORD
// (or they read ~/.pgpass), never on a command line.

// Compaction: VACUUM (ANALYZE) of the whole database.
void CompactServerDatabase(const QString& address);

struct ServerRepairReport {
    // False when the server offers no integrity checks (the amcheck extension is missing or may
    // not be installed by this user): only the indexes were rebuilt.
    bool checked = false;
    // What the checks found after the indexes were rebuilt; empty when all is well.
    QStringList problems;
};
// Repair: REINDEX DATABASE, then the table and index checks of the amcheck extension where the
// server has it. Damage the rebuild could not mend is listed, not thrown.
ServerRepairReport RepairServerDatabase(const QString& address);

// Saves the database with pg_dump --format=custom into `file`: written beside it under another
// name, readable by its owner alone, and renamed over `file` only when complete.
void DumpServerDatabase(const QString& address, const QString& file);

// Restores a dump made by DumpServerDatabase with pg_restore into a new database, which takes the
// database's name only when the restore is complete; the database it replaces is dropped after
// that. Refused while other connections use the database (the server says so).
void RestoreServerDatabase(const QString& file, const QString& address);

// The file name of a server database's dump in `folder`: its database name + ".DUMP".
QString ServerDumpFileName(const QString& folder, const QString& address);
