#pragma once

#include "core/QuoteLine.h"
#include "quote/RepairTemplateStore.h"

#include <QList>
#include <QString>
#include <QStringList>

class Database;

// The lines a template gives a quote, priced now: a part or extra at its catalogue item's
// CostPerUnit, labour at the rate of the quote's rate class for the line's rate type (the first
// such rate when the class has several). A line that cannot be priced (no catalogue item, its
// item gone, its rate type gone, no rate of its type in the class, no rate class) keeps its
// stored description with a price of zero, and `unpriced` says which and why, one text a line.
class RepairTemplatePricing {
public:
    struct Priced {
        QList<QuoteLine> lines;
        QStringList unpriced;
    };

    // The lines for the quote's view; `rateClass` is the quote's RateClass (empty: none chosen).
    static Priced price(Database& quotes, const QList<RepairTemplateLine>& lines, qint32 quoteId,
                        int view, const QString& rateClass);
};
