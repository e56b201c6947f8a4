#include "core/QuoteLine.h"

#include "core/LinePricing.h"
#include "core/RegionalRules.h"

#include <cmath>

Currency LineSubtotal(Currency adjustedCharge, float units, float markup, float freight) {
    // The singles widen exactly; only the final product is rounded.
    const double factor = double(units) * (1.0 + double(markup) + double(freight));
    return adjustedCharge.multipliedBy(factor);
}

Currency Subtotal(const QuoteLine& line) {
    return LineSubtotal(line.adjustedCharge, line.units, line.markup, line.freight);
}

std::optional<Currency> LineSubtotalChecked(const QuoteLine& line) {
    const double factor = double(line.units) * (1.0 + double(line.markup) + double(line.freight));
    return line.adjustedCharge.checkedMultipliedBy(factor);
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
