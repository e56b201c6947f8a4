#include "core/QuoteLine.h"

#include "core/LinePricing.h"
#include "core/RegionalRules.h"

#include <cmath>

namespace {

// Each field of a line: how a stored value is read into it and how it is stored.
struct LineField {
    const char* name;
    void (*read)(QuoteLine&, const QVariant&);
    QVariant (*stored)(const QuoteLine&);
};

const LineField kLineFields[] = {
    {"QuoteDetailID", [](QuoteLine& l, const QVariant& v) { l.quoteDetailId = v.toInt(); },
     [](const QuoteLine& l) { return QVariant(l.quoteDetailId); }},
    {"QuoteID", [](QuoteLine& l, const QVariant& v) { l.quoteId = v.toInt(); },
     [](const QuoteLine& l) { return QVariant(l.quoteId); }},
    {"ItemID", [](QuoteLine& l, const QVariant& v) { l.itemId = v.isNull() ? -1 : v.toInt(); },
     [](const QuoteLine& l) { return l.itemId < 0 ? QVariant() : QVariant(l.itemId); }},
    {"Name", [](QuoteLine& l, const QVariant& v) { l.name = v.toString(); },
     [](const QuoteLine& l) { return QVariant(l.name); }},
    {"Type", [](QuoteLine& l, const QVariant& v) { l.type = v.toInt(); },
     [](const QuoteLine& l) { return QVariant(l.type); }},
    {"Revision", [](QuoteLine& l, const QVariant& v) { l.revision = v.toInt(); },
     [](const QuoteLine& l) { return QVariant(l.revision); }},
    {"AdjustedCharge",
     [](QuoteLine& l, const QVariant& v) {
         l.adjustedCharge = v.isNull() ? Currency() : v.value<Currency>();
     },
     [](const QuoteLine& l) { return QVariant::fromValue(l.adjustedCharge); }},
    {"Units", [](QuoteLine& l, const QVariant& v) { l.units = v.toFloat(); },
     [](const QuoteLine& l) { return QVariant(l.units); }},
    {"Markup", [](QuoteLine& l, const QVariant& v) { l.markup = v.toFloat(); },
     [](const QuoteLine& l) { return QVariant(l.markup); }},
    {"Freight", [](QuoteLine& l, const QVariant& v) { l.freight = v.toFloat(); },
     [](const QuoteLine& l) { return QVariant(l.freight); }},
    {"Attrib", [](QuoteLine& l, const QVariant& v) { l.attrib = v.toInt(); },
     [](const QuoteLine& l) { return QVariant(l.attrib); }},
    {"RateTypeID", [](QuoteLine& l, const QVariant& v) { l.rateTypeId = v.toInt(); },
     [](const QuoteLine& l) { return QVariant(l.rateTypeId); }},
    {"SectionPrintNumber",
     [](QuoteLine& l, const QVariant& v) { l.sectionPrintNumber = v.isNull() ? -1 : v.toInt(); },
     [](const QuoteLine& l) { return QVariant(l.sectionPrintNumber); }},
    {"SectionPrintText", [](QuoteLine& l, const QVariant& v) { l.sectionPrintText = v.toString(); },
     [](const QuoteLine& l) { return QVariant(l.sectionPrintText); }},
};

const LineField* lineField(const QString& name) {
    for (const LineField& f : kLineFields)
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// Units x (1 + Markup + Freight): the singles widen exactly; only the final product is rounded.
double SubtotalFactor(float units, float markup, float freight) {
    return double(units) * (1.0 + double(markup) + double(freight));
}

} // namespace

const QStringList& QuoteLineFields() {
    static const QStringList fields = [] {
        QStringList names;
        for (const LineField& f : kLineFields)
            names.append(QString::fromLatin1(f.name));
        return names;
    }();
    return fields;
}

QuoteLine QuoteLineOf(const std::function<QVariant(int field)>& value) {
    QuoteLine line;
    for (int i = 0; i < int(std::size(kLineFields)); ++i)
        kLineFields[i].read(line, value(i));
    return line;
}

QVariant QuoteLineValue(const QuoteLine& line, const QString& field) {
    const LineField* f = lineField(field);
    return f ? f->stored(line) : QVariant();
}

void SetQuoteLineValue(QuoteLine& line, const QString& field, const QVariant& value) {
    if (const LineField* f = lineField(field))
        f->read(line, value);
}

Currency LineSubtotal(Currency adjustedCharge, float units, float markup, float freight) {
    return adjustedCharge.multipliedBy(SubtotalFactor(units, markup, freight));
}

std::optional<Currency> LineSubtotalChecked(const QuoteLine& line) {
    return line.adjustedCharge.checkedMultipliedBy(
        SubtotalFactor(line.units, line.markup, line.freight));
}

QString AmountTooLargeText() {
    return QStringLiteral("The amount is too large: no amount can be more than ") +
           FormatCurrency(Currency::max()) + QLatin1Char('.');
}

QString LineRefusal(const QuoteLine& line) {
    const auto quoted = [](const QString& text) {
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    };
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
    if (!subtotal || !subtotal->checkedMultipliedBy(double(line.markup)))
        return AmountTooLargeText();
    return {};
}
