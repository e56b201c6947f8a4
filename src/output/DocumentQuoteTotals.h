#pragma once

#include "output/QuoteTotalsSource.h"

class QuoteDocument;

// A quote's totals from the quote document, as its quote window shows them.
class DocumentQuoteTotals : public QuoteTotalsSource {
public:
    explicit DocumentQuoteTotals(QuoteDocument& document) : m_document(document) {}
    QuoteTotals totals(qint32 quoteId, int view) override; // throws RuntimeError

private:
    QuoteDocument& m_document;
};
