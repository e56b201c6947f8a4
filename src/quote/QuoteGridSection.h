#pragma once

#include "core/QuoteLine.h"

#include <QHash>
#include <QList>
#include <QString>

// The heading a line of the quote grid is grouped under: parts and extras, then labour by rate
// type (old repair and paint labour after it); every line of the sublet view under "Sublet" and
// every line of the adjustment view under "Adjustments (deducted)".
struct QuoteGridSection {
    // Sections come in the order of (rank, rateTypeId).
    int rank = 0;
    qint32 rateTypeId = 0;
    QString caption;
    QList<QuoteLine> lines;

    bool sameAs(const QuoteGridSection& other) const {
        return rank == other.rank && rateTypeId == other.rateTypeId;
    }

    // The section of a line; rateTypeNames gives each RateTypeID's name.
    static QuoteGridSection of(const QuoteLine& line, const QHash<qint32, QString>& rateTypeNames);
    // The lines in section order, each section's lines in the order given.
    static QList<QuoteGridSection> group(const QList<QuoteLine>& lines,
                                         const QHash<qint32, QString>& rateTypeNames);
    // What the type column shows for a line: "Part", "Part (non-genuine)", "Extra", the rate
    // type's name for labour ...
    static QString typeText(const QuoteLine& line, const QHash<qint32, QString>& rateTypeNames);
    // The recordset sort that puts a view's lines in section order (QuoteDetail fields).
    static QString sortOrder();
};
