#pragma once

#include <QString>

// File operations of the windows that ask or warn the user, through the installed Prompter and
// error reporter.

// Deletes the file (read-only ones too); a missing file is no error. Two attempts are made: the
// first one's failure is reported as a non-critical error, and when both fail the user is warned.
// True when no such file is left.
bool DeleteFile(const QString& path);

// The open-file or save-file dialog. `filter` holds pairs "description|patterns" separated by "|"
// ("DataBase Files (*.MDB)|*.MDB"); the patterns also match lower-case names. `initialFile` is the
// file (or folder) the dialog starts at. Returns the chosen path, or empty when cancelled.
QString OpenFile(const QString& title, const QString& filter, bool save = false,
                 const QString& initialFile = QString());
