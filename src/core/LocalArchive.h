#pragma once

#include <QString>

// The local archive: one copy of each quote database last opened or closed without fault, kept in
// the program folder's "Archive" folder under the database's name with ".LZH" appended.

// Negative results of ArchiveCopy, with the names shown to the user.
namespace LzError {
constexpr int BadInHandle = -1;
constexpr int BadOutHandle = -2;
constexpr int Read = -3;
constexpr int Write = -4;
constexpr int GlobalAlloc = -5;
constexpr int GlobalLock = -6;
constexpr int BadValue = -7;
constexpr int UnknownAlgorithm = -8;
constexpr int Unknown = -255;
} // namespace LzError

QString LzErrorName(int code);

QString ArchiveFolder();
// The archive of a database: its file name, as it is written, with ".LZH" appended ("x.mdb" gives
// Archive\x.mdb.LZH; "X.MDB.LZH" stays Archive\X.MDB.LZH; an empty name gives
// Archive\TAVRIN2.MDB.LZH).
QString ArchiveFileName(const QString& database);
// The database an archive restores, in the program folder, under the name it was archived from
// ("x.mdb.LZH" and "x.mdb" give x.mdb; an empty name gives TAVRIN2.MDB; a name without extension
// gets ".MDB").
QString ArchiveDatabaseName(const QString& name);

// Copies source to target unchanged, except that a source in the MS-DOS COMPRESS ("SZDD") format
// is expanded. The target is written under a temporary name, written through to the disk and
// renamed at the end, so a failed copy leaves an existing target as it was. Returns the bytes
// written or a negative LzError code; the caller tells the user.
int ArchiveCopy(const QString& source, const QString& target);
