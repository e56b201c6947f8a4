#pragma once

#include "core/QuoteTotals.h"

// Where a document takes a quote's totals from: the figures its quote window shows.
class QuoteTotalsSource {
public:
    virtual ~QuoteTotalsSource() = default;
    // The job totals of the quote, with the view totals of `view` and no row selected.
    virtual QuoteTotals totals(qint32 quoteId, int view) = 0;
};
