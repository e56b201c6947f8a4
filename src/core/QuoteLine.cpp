#include "core/QuoteLine.h"

Currency LineSubtotal(Currency adjustedCharge, float units, float markup, float freight) {
    // The singles widen exactly; only the final product is rounded.
    const double factor = double(units) * (1.0 + double(markup) + double(freight));
    return adjustedCharge.multipliedBy(factor);
}

Currency Subtotal(const QuoteLine& line) {
    return LineSubtotal(line.adjustedCharge, line.units, line.markup, line.freight);
}
