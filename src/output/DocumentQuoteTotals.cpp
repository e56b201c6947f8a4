/*
 * Totals come from the shared quote document. When another quote is loaded, the document switches
 * to the requested one first; if that load fails, default totals are returned.
 */
#include "output/DocumentQuoteTotals.h"

#include "quote/QuoteDocument.h"

QuoteTotals DocumentQuoteTotals::totals(qint32 quoteId, int view) {
    if (m_document.quoteId() != quoteId && !m_document.LoadQuote(quoteId))
        return {};
    return m_document.UpdateTotals(view);
}
