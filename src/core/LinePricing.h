#pragma once

#include "core/Currency.h"

#include <QString>
#include <optional>

// The workshop's markup and freight percentages (the first row of table Markup).
struct MarkupRates {
    float newMarkup = 0.0f;
    float nonGenuineMarkup = 0.0f;
    float sHandMarkup = 0.0f;
    float standardFreight = 0.0f;
    float interStateFreight = 0.0f;
};

// Pricing of part, extra and labour lines and the percentage texts their dialogs show.
class LinePricing {
public:
    // Cost per unit x quantity x (1 + markup + freight), to four decimals.
    static Currency partPrice(Currency costPerUnit, float quantity, float markup, float freight);
    // Hourly rate x hours, to four decimals.
    static Currency labourPrice(Currency rate, float hours);

    // The markup fraction a part or extra starts with: extras none, new parts NewMarkup,
    // non-genuine NonGenuineMarkup, second hand and exchange SHandMarkup. Nothing for another
    // type or attribute.
    static std::optional<float> defaultMarkup(int itemType, int attrib, const MarkupRates& rates);

    // A percentage as stored in table Markup to the fraction on a line (12.5 -> 0.125).
    static float percentToFraction(float percent);
    // A typed percentage ("12.5", "-5", "100") to a fraction; nothing for an empty text, a text
    // that is not a number, or a value above 100.
    static std::optional<float> percentTextToFraction(const QString& text);
    // The text a custom percentage box shows for a fraction: 0.125 -> "12.5".
    static QString fractionToPercentText(float fraction);
};

// The line formula (LineFormula) to the currency's four decimals. A product past the largest
// amount stops there (see LineSubtotalChecked).
Currency LineSubtotal(Currency adjustedCharge, float units, float markup, float freight);
