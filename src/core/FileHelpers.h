#pragma once

#include <QDateTime>
#include <QString>

class RuntimeError;

// File helpers over the platform's file system. Paths are shown in the platform's notation.
// Copying and moving throw RuntimeError (53 file not found, 58 file already exists,
// 70 permission denied); the others never throw.

bool FileExists(const QString& path);

// A fresh name that no file in the folder has yet; with a folder, prefixed with it and the
// separator. No file is created.
QString GetTempFileName(const QString& folder = QString());

// The absolute path up to and including its last separator; a path ending in a separator is
// returned unchanged; empty for an empty path.
QString GetFolderPart(const QString& path);
// The last component without its extension ("X.MDB.LZH" gives "X.MDB").
QString GetBaseName(const QString& path);
// The extension of the last component without the dot ("X.MDB.LZH" gives "LZH").
QString GetExtensionName(const QString& path);
// The whole last component.
QString GetFileName(const QString& path);

// The platform's short form of a path; this platform has none, so the path is returned unchanged.
QString GetShortPath(const QString& path);

// Copies, overwriting the target. The target is written under a temporary name beside it and
// renamed at the end, so a failed copy leaves the old target as it was.
void CopyFile(const QString& source, const QString& target);
// Creates a new, empty file that only its owner may read and write; refused (58) when the path
// exists.
void CreateOwnerOnlyFile(const QString& path);
// Moves or renames; refused when the target exists.
void MoveFile(const QString& source, const QString& target);

QDateTime FileLastModified(const QString& path);
// The last-modified date and time as text in the locale's short form; empty when missing.
QString GetFileDateLastModified(const QString& path);

// Deletes the file (read-only ones too); a missing file is no error. Two attempts are made; the
// first one's failure (70) is put in *firstFailure when given. True when no such file is left.
bool TryDeleteFile(const QString& path, RuntimeError* firstFailure = nullptr);

// The engine's lock file of a database: its folder, base name and ".LDB".
QString DatabaseLockFileName(const QString& databasePath);
