/*
 * Prices part and labour lines through one shared line formula at four decimals. It picks the
 * markup fraction a part or extra starts with from the workshop's rates, and converts between
 * stored or typed percentages and the fractions a line carries. Both price methods go through
 * LineSubtotal, so they round the same way.
 */
#include "core/LinePricing.h"

#include "core/LineFormula.h"
#include "core/QuoteCodes.h"
#include "core/RegionalRules.h"

#include <QLocale>

Currency LineSubtotal(Currency adjustedCharge, float units, float markup, float freight) {
    // When the exact product is past the largest amount, subtotal gives nothing. The result is
    // then the limit that limitOf picks from the charge and the double-precision factor, so this
    // never fails to give an amount.
    return LineFormula::subtotal(adjustedCharge, units, markup, freight, LineFormula::Places::Four)
        .value_or(LineFormula::limitOf(adjustedCharge,
                                       LineFormula::subtotalFactor(units, markup, freight)));
}

Currency LinePricing::partPrice(Currency costPerUnit, float quantity, float markup, float freight) {
    return LineSubtotal(costPerUnit, quantity, markup, freight);
}

Currency LinePricing::labourPrice(Currency rate, float hours) {
    // Labour has no markup or freight, so the factor is the hours alone: a rate of 80 for 1.5
    // hours gives 120.
    return LineSubtotal(rate, hours, 0.0f, 0.0f);
}

std::optional<float> LinePricing::defaultMarkup(int itemType, int attrib,
                                                const MarkupRates& rates) {
    // An extra starts with no markup whatever its attribute is checked against.
    if (itemType == ItemType::Extra)
        return 0.0f;
    if (itemType != ItemType::Part)
        return std::nullopt;
    switch (attrib) {
    case PartAttrib::New:
        return percentToFraction(rates.newMarkup);
    case PartAttrib::NonGenuine:
        return percentToFraction(rates.nonGenuineMarkup);
    case PartAttrib::SecondHand:
    // Exchange parts share the second-hand rate.
    case PartAttrib::Exchange:
        return percentToFraction(rates.sHandMarkup);
    default:
        return std::nullopt;
    }
}

float LinePricing::percentToFraction(float percent) {
    // The division is done in double and narrowed once: 12.5 gives 0.125.
    return float(double(percent) / 100.0);
}

std::optional<float> LinePricing::percentTextToFraction(const QString& text) {
    const auto percent = ReadNumber(text);
    // The negated comparison also turns away a NaN. There is no lower bound, so a negative
    // percentage passes.
    if (!percent || !(*percent <= 100.0))
        return std::nullopt;
    return float(*percent / 100.0);
}

QString LinePricing::fractionToPercentText(float fraction) {
    // Seven significant digits, as a single prints: 0.05f gives "5", not "5.0000001".
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Group separators are left out so that a large percentage prints as one run of digits.
    return locale.toString(double(fraction * 100.0f), 'g', 7);
}
