/*
 * Builds priced quote lines from a template's lines, one QuoteLine per template line and in the
 * same order, whether or not it could be priced. Labour is priced through the RateType and Rate
 * tables using the quote's rate class, and parts and extras through the Item table. Any line left
 * at the default charge gets one text in `unpriced`.
 */
#include "quote/RepairTemplatePricing.h"

#include "database/Database.h"

#include <optional>

namespace {

// Takes column 0 of the first row only, so with the ORDER BY that price() passes, the rate with
// the lowest RateID wins. Gives nothing when there is no row or the value is NULL.
std::optional<Currency> firstCurrency(Database& db, const QString& sql,
                                      const QVariantList& values) {
    RowReader rows = db.ReadRows(sql, values);
    if (!rows.next() || rows.isNull(0))
        return std::nullopt;
    return rows.currency(0);
}

bool exists(Database& db, const QString& sql, const QVariantList& values) {
    RowReader rows = db.ReadRows(sql, values);
    return rows.next();
}

// Wraps a name in single quotes for messages, e.g. Bonnet becomes 'Bonnet'.
QString quoted(const QString& name) {
    return QLatin1Char('\'') + name + QLatin1Char('\'');
}

} // namespace

RepairTemplatePricing::Priced RepairTemplatePricing::price(Database& quotes,
                                                           const QList<RepairTemplateLine>& lines,
                                                           qint32 quoteId, int view,
                                                           const QString& rateClass) {
    Priced out;
    for (const RepairTemplateLine& t : lines) {
        QuoteLine line;
        line.quoteId = quoteId;
        line.revision = view;
        line.type = t.type;
        line.name = t.name;
        line.units = t.units;
        QString why;
        if (IsLabourItemType(t.type)) {
            line.rateTypeId = t.rateTypeId;
            // The checks run in order and the first failure decides the reason, so a line whose
            // rate type is gone reports that even when the quote also has no rate class.
            if (!exists(quotes,
                        QStringLiteral("SELECT RateTypeID FROM RateType WHERE RateTypeID = ?"),
                        {t.rateTypeId}))
                why = QStringLiteral("its rate type is no longer in the rate types");
            else if (rateClass.trimmed().isEmpty())
                why = QStringLiteral("the quote has no rate class");
            else if (const auto rate = firstCurrency(
                         quotes,
                         QStringLiteral("SELECT Rate FROM Rate WHERE Class = ? AND RateTypeID = ? "
                                        "ORDER BY RateID"),
                         {rateClass, t.rateTypeId}))
                line.adjustedCharge = *rate;
            else
                why = QStringLiteral("the rate class ") + quoted(rateClass) +
                      QStringLiteral(" has no rate of its type");
        } else {
            // Only part and extra lines copy the item fields, so labour lines keep QuoteLine's
            // defaults for them.
            line.itemId = t.itemId;
            line.attrib = t.attrib;
            line.markup = t.markup;
            line.freight = t.freight;
            // A negative ItemID is the template's marker for a line with no catalogue item; it is
            // never looked up.
            if (t.itemId < 0)
                why = QStringLiteral("it is not a catalogue item");
            else if (const auto cost = firstCurrency(
                         quotes, QStringLiteral("SELECT CostPerUnit FROM Item WHERE ItemID = ?"),
                         {t.itemId}))
                line.adjustedCharge = *cost;
            else if (exists(quotes, QStringLiteral("SELECT ItemID FROM Item WHERE ItemID = ?"),
                            {t.itemId}))
                why = QStringLiteral("its catalogue item has no cost");
            else {
                // The item is gone: the line stands on its own.
                line.itemId = -1;
                why = QStringLiteral("its catalogue item is no longer in the catalogue");
            }
        }
        // Gives e.g. 'Bonnet': its catalogue item has no cost. The line is still appended below,
        // so the quote gets it at the default charge.
        if (!why.isEmpty())
            out.unpriced.append(quoted(t.name) + QStringLiteral(": ") + why);
        out.lines.append(line);
    }
    return out;
}
