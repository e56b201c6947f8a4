#pragma once

#include <QString>

// Whole-file operations on databases, closed ones unless said otherwise. All throw RuntimeError on
// failure.

// Writes a compacted copy of `source` to `destination` (which must not exist). The source is
// settled first (see SettleDatabaseFile), so the copy holds what the engine sees, journal applied.
// The copy stands alone: no journal beside it.
void CompactDatabase(const QString& source, const QString& destination);
// Writes a copy of `source` as the engine sees it, journal applied, to `destination` (which must
// not exist), through the engine alone: the file may be open in this process, and its locks are
// kept (reading it through a file handle of its own would end them, so another program ending
// would take this program's journal away). The copy stands alone: no journal beside it.
void CopyOpenDatabase(const QString& source, const QString& destination);
// Checks the file and rebuilds it, recovering every readable row of a damaged file into a fresh
// file; the rebuilt file replaces the original (through ReplaceDatabaseFile) only when the rebuild
// succeeded.
void RepairDatabase(const QString& path);

// Makes the file alone the whole database: the engine folds its write-ahead log into it (or rolls
// back an interrupted transaction) and no journal, log or shared-memory file is left beside it. A
// file the engine cannot read, or a missing file, only loses what lies beside it. Refused (3196)
// while this process has the file open.
void SettleDatabaseFile(const QString& path);

// Replaces the database file `target` with `replacement`, a closed file in the same folder with
// nothing beside it (refused otherwise). The target is settled first, the replacement is written
// through to the disk and renamed over the
// target in one step, so a stop at any moment leaves the old database or the new one, and never a
// journal of the old file beside the new one. On failure the target is as it was and the
// replacement stays where it was.
void ReplaceDatabaseFile(const QString& replacement, const QString& target);

// The records of a database that hold the workshop's own data: every table but the catalog and
// those filled when a database is made (Info, Markup, RateType). The file is read as its bytes
// stand (a journal beside it is not applied) and nothing is written. -1 when the file cannot be
// read as a database.
qint64 CountWorkRecords(const QString& path);

// Refuses a file that is not one of the program's databases before anything is written to it: it
// must be a database file holding the program's catalog or the table named. Reads the file as its
// bytes stand: nothing is written to it or made beside it.
// Throws the engine's error: file not found, unrecognized format (an empty or foreign file), or
// the damage found.
void RequireProgramDatabase(const QString& path, const QString& table);
