#pragma once

#include "insight/DashboardTable.h"

#include <QImage>
#include <QString>

// Writes one of the dashboard's figures to a file, the kind chosen by the file's suffix: ".png"
// the chart's picture; ".pdf" a page with the title, the chart, the table with its total and the
// note; ".xlsx" a workbook with the table, amounts as numbers in the currency format. Nothing is
// left behind when writing fails.
class DashboardExport {
public:
    // The suffixes written, for the save dialog's filter.
    static QString fileFilter();
    // False with the reason in `error` when the suffix is none of them or the file could not be
    // written.
    static bool write(const DashboardTable& table, const QImage& chart, const QString& path,
                      QString* error);
};
