#pragma once

#include <QString>

// Whole-file operations on closed databases. Both throw RuntimeError on failure.

// Writes a compacted copy of `source` to `destination` (which must not exist).
void CompactDatabase(const QString& source, const QString& destination);
// Checks the file and rebuilds it, recovering every readable row of a damaged file into a fresh
// file; the rebuilt file replaces the original only when the rebuild succeeded.
void RepairDatabase(const QString& path);
