#pragma once

#include "core/Currency.h"

#include <optional>

// The one formula of a line's amount: AdjustedCharge x Units x (1 + Markup + Freight), worked out
// exactly from the charge and the singles as they were typed (a 70 % markup held as 0.699999988
// is 0.7), then rounded once, halves away from zero, to the places the figure is shown or stored
// at. The saved queries' Subtotal (the SQL function LineSubtotal) is this formula too.
class LineFormula {
public:
    enum class Places {
        Four = 4,  // the currency's four decimals: the dialogs' prices, the saved queries
        Cents = 2, // the grid, the totals and the documents
    };

    // AdjustedCharge x Units x (1 + Markup + Freight); nothing past the largest amount.
    static std::optional<Currency> subtotal(Currency charge, float units, float markup,
                                            float freight, Places places);
    // The markup in it: AdjustedCharge x Units x Markup.
    static std::optional<Currency> markup(Currency charge, float units, float markup,
                                          Places places);
    // Both at once, each singles' digits worked out once (the totals' walk over the lines).
    struct Amounts {
        std::optional<Currency> subtotal, markup;
    };
    static Amounts amounts(Currency charge, float units, float markup, float freight,
                           Places places);
    // A percentage of an amount (10 for 10 %).
    static std::optional<Currency> percentOf(Currency amount, float percent, Places places);

    // Units x (1 + Markup + Freight) in double precision: the sign of the factor, and the factor
    // itself for a single too long to work out exactly.
    static double subtotalFactor(float units, float markup, float freight);
    // The limit a product of the amount and the factor stops at when past the range.
    static Currency limitOf(Currency amount, double factor);
};
