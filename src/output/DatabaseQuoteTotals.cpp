/*
 * Computes a quote's totals straight from the quote database. It reads the quote's discount and
 * excess and the pricing fields of each of its detail lines. It then passes them, with the GST
 * percentage given at construction, to QuoteTotals::calculate.
 */
#include "output/DatabaseQuoteTotals.h"

DatabaseQuoteTotals::DatabaseQuoteTotals(Database quoteDb, std::optional<float> gstPercent)
    : m_db(std::move(quoteDb)), m_gst(gstPercent) {}

QuoteTotals DatabaseQuoteTotals::totals(qint32 quoteId, int view) {
    // Both stay at Currency's default when no Quote row has this ID. The detail lines are still
    // read and totalled.
    Currency discount, excess;
    Recordset quote =
        m_db.OpenRecordset(QStringLiteral("SELECT Discount, Excess FROM Quote WHERE QuoteID = ?"),
                           RecordsetType::ForwardOnly, {quoteId});
    if (!quote.IsEOF()) {
        discount = quote.Fields(0).Value().value<Currency>();
        excess = quote.Fields(1).Value().value<Currency>();
    }
    QList<QuoteLine> lines;
    Recordset rs = m_db.OpenRecordset(
        QStringLiteral("SELECT Type, Revision, AdjustedCharge, Units, Markup, Freight, "
                       "QuoteDetailID FROM QuoteDetail WHERE QuoteID = ?"),
        RecordsetType::ForwardOnly, {quoteId});
    while (!rs.IsEOF()) {
        // Only the seven columns queried are filled in. Every other QuoteLine field keeps its
        // default.
        QuoteLine line;
        line.quoteId = quoteId;
        line.type = rs.Fields(0).Value().toInt();
        line.revision = rs.Fields(1).Value().toInt();
        line.adjustedCharge = rs.Fields(2).Value().value<Currency>();
        line.units = rs.Fields(3).Value().toFloat();
        line.markup = rs.Fields(4).Value().toFloat();
        line.freight = rs.Fields(5).Value().toFloat();
        line.quoteDetailId = rs.Fields(6).Value().toInt();
        lines.append(line);
        rs.MoveNext();
    }
    return QuoteTotals::calculate(lines, view, {}, m_gst, discount, excess);
}
