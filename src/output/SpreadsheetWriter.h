#pragma once

#include "output/ReportData.h"

#include <QString>

// Writes a run's table as an .xlsx workbook: a title row, the headings, one row per record with
// numbers and amounts as typed cells (amounts in the currency format), then the totals block.
class SpreadsheetWriter {
public:
    static bool write(const ReportData::Sheet& sheet, const QString& path, QString* error);
};
