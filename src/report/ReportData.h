#pragma once

#include "core/Currency.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// What one run gathered: the values the template is filled from (maps, lists, texts and
// booleans; amounts already in the currency form) and the same data as one table for the
// spreadsheet export, with its cells typed (QString text, double number, Currency money).
struct ReportData {
    struct Sheet {
        QString title;
        QStringList headings;
        QList<QVariantList> rows;
        // The totals block under the rows: a label and its amount.
        QList<std::pair<QString, QVariant>> totals;
    };

    QVariantMap values;
    Sheet sheet;
};
