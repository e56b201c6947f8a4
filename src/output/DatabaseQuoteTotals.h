#pragma once

#include "database/Database.h"
#include "output/QuoteTotalsSource.h"

#include <optional>

// A quote's totals computed as its quote window computes them: every line of the quote, the
// quote's discount and excess and the configuration's GST, through QuoteTotals.
class DatabaseQuoteTotals : public QuoteTotalsSource {
public:
    DatabaseQuoteTotals(Database quoteDb, std::optional<float> gstPercent);
    QuoteTotals totals(qint32 quoteId, int view) override; // throws RuntimeError

private:
    Database m_db;
    std::optional<float> m_gst;
};
