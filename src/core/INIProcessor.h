#pragma once

#include "core/INIMatrix.h"

#include <QString>

// What reading or writing an INI file came to: Error 0 on success, else an error number with
// its description. A read can succeed with a Warning for the user (caption kINIWarningCaption,
// information).
struct INIResult {
    int Error = 0;
    QString Description;
    QString Warning;
    bool ok() const { return Error == 0; }
};

inline const QString kINIWarningCaption = QStringLiteral("modINIProcessor::ReadINIFile");

// Reading and writing INI files of sections and key=value entries (the e-mail profiles, the
// backup manager's settings). Never asks the user anything.
namespace modINIProcessor {

// Error numbers besides 0.
inline constexpr int kFileNotFound = 53;
inline constexpr int kFileAccessError = 75;
// A non-empty line before the first section line.
inline constexpr int kEntryBeforeSection = 1001;

// Fills the matrix from the file. A section is a line starting with "[" and ending with "]";
// every other non-blank line up to the next section is one entry, kept whole. Entries beyond
// INIMatrix::kMaxEntries in a section are dropped; a section line beyond
// INIMatrix::kMaxSections ends the reading with a warning (the sections before it are kept).
// Lines may end in CR LF, LF or CR; each line is read as UTF-8 when it is valid UTF-8, else as
// Latin-1. On failure the matrix is left empty.
INIResult ReadINIFile(INIMatrix& matrix, const QString& path);

// Writes the matrix to the file it was read from. An existing file receives only the matrix's
// changes (INIMatrix::Changes()): the lines of the values set are replaced, new entries follow
// the last entry of their section, new sections go at the end, in the file's own encoding and
// line ends; every other byte stays as it is, also what lay past the matrix's limits. A file
// that does not exist receives the whole matrix: each section's "[name]" line then its entries,
// a line of a single carriage return before every section but the first, lines ending in CR LF.
// The file is written under a temporary name and renamed, so a failed write leaves the old file
// whole.
INIResult WriteINIFile(const INIMatrix& matrix, const QString& path);

} // namespace modINIProcessor
