#pragma once

#include "report/ReportData.h"

#include <QString>

// Writes a run's table as an .xlsx workbook: a title row, the headings, one row per record with
// numbers and amounts as typed cells (amounts in the currency format), then the totals block.
class SpreadsheetWriter {
public:
    // False with the reason in `error` when any part could not be written; no file is left.
    static bool write(const ReportData::Sheet& sheet, const QString& path, QString* error);

    // The sheet's name for a title: none of [ ] : * ? / \ (each becomes "_"), no apostrophe at
    // either end, at most 31 characters.
    static QString sheetName(const QString& title);
    // A cell's text as written: cut at a NUL character or to the 32,767 characters a cell holds,
    // with a note at the end saying so.
    static QString cellText(const QString& text);
};
