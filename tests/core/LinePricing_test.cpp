/*
 * Checks LinePricing's part and labour prices, the default markup a line gets from its item type
 * and part attribute, and the conversion between the percentage text in an entry box and the
 * stored fraction.
 */
#include "core/LinePricing.h"

#include "core/QuoteCodes.h"

#include <gtest/gtest.h>

TEST(LinePricing, PricesPartsExtrasAndLabour) {
    const Currency cost = *Currency::parse("120.00");
    // Markup and freight both scale cost times quantity: 120 x 2 = 240, then 240 x (1 + 0.25 +
    // 0.05) = 312.
    EXPECT_EQ(LinePricing::partPrice(cost, 2, 0.25f, 0.05f), *Currency::parse("312"));
    EXPECT_EQ(LinePricing::partPrice(cost, 1, 0, 0), cost);
    EXPECT_EQ(LinePricing::labourPrice(*Currency::parse("72.50"), 3.5f),
              *Currency::parse("253.75"));
    EXPECT_EQ(LinePricing::labourPrice(*Currency::parse("72.50"), 0), Currency());
}

TEST(LinePricing, DefaultMarkupFollowsTypeAndAttribute) {
    // Rates are given in percent and come back as fractions; only the first three are reached by
    // these cases.
    const MarkupRates rates{30.0f, 20.0f, 12.5f, 5.0f, 8.0f};
    struct Case {
        int type, attrib;
        std::optional<float> markup;
    };
    for (const Case& c : {Case{ItemType::Part, PartAttrib::New, 0.3f},
                          Case{ItemType::Part, PartAttrib::NonGenuine, 0.2f},
                          Case{ItemType::Part, PartAttrib::SecondHand, 0.125f},
                          Case{ItemType::Part, PartAttrib::Exchange, 0.125f},
                          Case{ItemType::Extra, PartAttrib::NonGenuine, 0.0f},
                          Case{ItemType::Part, 1, std::nullopt},
                          Case{ItemType::Labour, PartAttrib::New, std::nullopt}})
        EXPECT_EQ(LinePricing::defaultMarkup(c.type, c.attrib, rates), c.markup)
            << c.type << "/" << c.attrib;
}

TEST(LinePricing, PercentTextsAndFractions) {
    struct Case {
        const char* text;
        std::optional<float> fraction;
    };
    // Surrounding blanks are trimmed and negatives pass, but anything above 100, blank text or a
    // trailing percent sign yields no fraction.
    for (const Case& c :
         {Case{"25", 0.25f}, Case{" 12.5 ", 0.125f}, Case{"5", 0.05f}, Case{"100", 1.0f},
          Case{"-5", -0.05f}, Case{"0", 0.0f}, Case{"100.01", std::nullopt}, Case{"", std::nullopt},
          Case{"abc", std::nullopt}, Case{"10%", std::nullopt}})
        EXPECT_EQ(LinePricing::percentTextToFraction(c.text), c.fraction) << c.text;

    EXPECT_EQ(LinePricing::fractionToPercentText(0.05f), "5");
    EXPECT_EQ(LinePricing::fractionToPercentText(0.125f), "12.5");
    EXPECT_EQ(LinePricing::fractionToPercentText(0.0f), "0");
    // The text is not capped at 100, so a stored 1.5 shows as 150.
    EXPECT_EQ(LinePricing::fractionToPercentText(1.5f), "150");
    // Round trip through the box keeps the stored single.
    for (float f : {0.05f, 0.1f, 0.175f, 0.333f})
        EXPECT_EQ(LinePricing::percentTextToFraction(LinePricing::fractionToPercentText(f)), f);
}
