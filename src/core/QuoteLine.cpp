/*
 * Maps a quote line to and from its stored row and decides whether a line may be stored.
 * kLineFields lists the columns in the order QuoteLineOf reads row positions, FieldIndex turns a
 * name into that position, and QuoteLineValue switches on it, so the table, the switch and
 * QuoteLineOf must keep one order. SetQuoteLineValue rebuilds the whole line through QuoteLineOf,
 * so setting one field follows the same Null and conversion rules as reading a stored row.
 * LineRefusal returns the first failed rule as the text the user sees.
 */
#include "core/QuoteLine.h"

#include "core/LineFormula.h"
#include "core/LinePricing.h"
#include "core/RegionalRules.h"

#include <cmath>

namespace {

const char* const kLineFields[] = {
    "QuoteDetailID",      "QuoteID",         "ItemID", "Name",    "Type",   "Revision",
    "AdjustedCharge",     "Units",           "Markup", "Freight", "Attrib", "RateTypeID",
    "SectionPrintNumber", "SectionPrintText"};

// The position of a field in QuoteLineFields(), -1 for one a line does not carry.
int FieldIndex(const QString& name) {
    // A linear, case-insensitive search: "itemid" finds 2.
    for (int i = 0; i < int(std::size(kLineFields)); ++i)
        if (name.compare(QLatin1String(kLineFields[i]), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

const QStringList& QuoteLineFields() {
    // Built once, on the first call, from the same table FieldIndex searches.
    static const QStringList fields = [] {
        QStringList names;
        for (const char* f : kLineFields)
            names.append(QString::fromLatin1(f));
        return names;
    }();
    return fields;
}

QVariant QuoteLineValue(const QuoteLine& l, const QString& field) {
    switch (FieldIndex(field)) {
    case 0:
        return l.quoteDetailId;
    case 1:
        return l.quoteId;
    case 2:
        // -1 goes out as Null, so reading the value back through QuoteLineOf gives -1 again.
        return l.itemId < 0 ? QVariant() : QVariant(l.itemId);
    case 3:
        return l.name;
    case 4:
        return l.type;
    case 5:
        return l.revision;
    case 6:
        // Wrapped with fromValue so that QuoteLineValues::currency can take it back out with
        // value<Currency>.
        return QVariant::fromValue(l.adjustedCharge);
    case 7:
        return l.units;
    case 8:
        return l.markup;
    case 9:
        return l.freight;
    case 10:
        return l.attrib;
    case 11:
        return l.rateTypeId;
    case 12:
        return l.sectionPrintNumber;
    case 13:
        return l.sectionPrintText;
    default:
        return {};
    }
}

void SetQuoteLineValue(QuoteLine& line, const QString& field, const QVariant& value) {
    const int index = FieldIndex(field);
    if (index < 0)
        return;
    // Every other field is read back from the line itself through QuoteLineValue, so setting
    // "Units" to 2.5 changes only the units.
    line = QuoteLineOf(QuoteLineValues(
        [&](int i) { return i == index ? value : QuoteLineValue(line, QuoteLineFields().at(i)); }));
}

std::optional<Currency> LineSubtotalChecked(const QuoteLine& line) {
    return LineFormula::subtotal(line.adjustedCharge, line.units, line.markup, line.freight,
                                 LineFormula::Places::Four);
}

QString AmountTooLargeText() {
    return QStringLiteral("The amount is too large: no amount can be more than ") +
           FormatCurrency(Currency::max()) + QLatin1Char('.');
}

QString LineRefusal(const QuoteLine& line) {
    const auto quoted = [](const QString& text) {
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    };
    // Non-finite values are refused first, since comparisons with NaN are false and would let it
    // past the later checks.
    for (float value : {line.units, line.markup, line.freight})
        if (!std::isfinite(value))
            return quoted(FormatNumber(double(value))) + QStringLiteral(" is not a valid number.");
    if (line.units < 0)
        return quoted(FormatNumber(double(line.units))) +
               (IsLabourItemType(line.type)
                    ? QStringLiteral(" is not a valid number of hours: hours cannot be negative.")
                    : QStringLiteral(" is not a valid quantity: a quantity cannot be negative."));
    for (float fraction : {line.markup, line.freight})
        if (double(fraction) * 100.0 > 100.0)
            return quoted(LinePricing::fractionToPercentText(fraction)) +
                   QStringLiteral(" is not a valid percentage.");
    const auto subtotal = LineSubtotalChecked(line);
    // Both the subtotal and the subtotal times the markup must fit in a Currency.
    if (!subtotal || !subtotal->checkedMultipliedBy(double(line.markup)))
        return AmountTooLargeText();
    return {};
}
