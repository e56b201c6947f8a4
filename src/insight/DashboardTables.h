#pragma once

#include "insight/DashboardFigures.h"
#include "insight/DashboardTable.h"

#include <QList>

// The dashboard's tables, one for each figure, from the figures of a period.
class DashboardTables {
public:
    static QList<DashboardTable> build(const DashboardFigures& figures);
    // A value as a table cell shows it: amounts exactly, with two decimals and grouping;
    // percentages and days to one decimal; a blank as nothing.
    static QString cellText(const QVariant& value);
};
