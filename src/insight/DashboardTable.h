#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// One of the dashboard's figures as a table and the chart drawn from it. A row is its label
// followed by its values: counts as int, amounts as Currency, percentages and days as double, a
// blank as an invalid QVariant. The total row (empty when the table has none) holds in each count
// and amount column the exact sum of the rows above it.
struct DashboardTable {
    enum class Chart { Bars, StackedBars, Lines };

    QString title;
    QStringList headings;
    QList<QVariantList> rows;
    QVariantList total;
    // The columns the chart draws, one series each, over the rows' labels.
    QList<int> chartColumns;
    Chart chart = Chart::Bars;
    // What the figures are, under the chart.
    QString note;
};
