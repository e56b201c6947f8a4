/*
 * Checks the text helpers that build short codes from part names, capitalise words and list body
 * types. Each table case passes Latin-1 text and compares the result, naming the input on failure.
 */
#include "core/TextRules.h"

#include <gtest/gtest.h>

namespace {

TEST(MakeAbbreviationTest, BuildsCodesFromInitials) {
    const struct {
        const char* name;
        int maxLength;
        // Bracketed parts are dropped, including nested ones and a stray closing bracket, and
        // hyphens split words. A name left with one word keeps its start up to maxLength, so
        // "Windscreen (all)" at 4 gives "Wind", and a name left with no words gives empty text.
        const char* expected;
    } cases[] = {
        {"Front Bumper Bar", 10, "FBB"},
        {"Bonnet", 10, "Bonnet"},
        {"Guard (LH) Front", 10, "GF"},
        {"Door-Shell, Rear", 10, "DSR"},
        {"Left Front Door Shell Assembly", 3, "LFD"},
        {"(LH) (Outer)", 10, ""},
        {"front bumper", 10, "fb"},
        {"Guard (LH (Outer)) Front", 10, "GF"},
        {"Guard) Front", 10, "GF"},
        {"Windscreen Seal", 10, "WS"},
        {"Windscreen (all)", 4, "Wind"},
        {"a:b;c/d\\e", 10, "abcde"},
        {"", 10, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeAbbreviation(QString::fromLatin1(c.name), c.maxLength),
                  QString::fromLatin1(c.expected))
            << c.name;
}

TEST(MakeAbbreviationTest, ReadsOnlyTheFirst255Characters) {
    // Only 255 characters are read: 254 x's and the space fill them, so Y and Z are never seen and
    // the name is treated as one word, cut to 10.
    const QString name = QString(254, QLatin1Char('x')) + QStringLiteral(" Y Z");
    EXPECT_EQ(MakeAbbreviation(name, 10), QString(10, QLatin1Char('x')));
    EXPECT_EQ(MakeAbbreviation(QString(254, QLatin1Char('x')) + QStringLiteral(" Y"), 300),
              name.left(255).left(300));
}

TEST(CapitaliseWordsTest, CapitalisesEachWord) {
    const struct {
        const char* text;
        // Leading digits are dropped from a word, and a word made only of digits vanishes, so
        // "3rd" becomes "Rd" and "12 34" gives empty text. Digits after a letter stay, runs of
        // spaces collapse to one, and only the first letter of each word is raised.
        const char* expected;
    } cases[] = {
        {"estimate", "Estimate"},
        {"supp-sublet view", "Supp-Sublet View"},
        {"  two  words", "Two Words"},
        {"3rd view", "Rd View"},
        {"ab3 cd", "Ab3 Cd"},
        {"view a", "View A"},
        {"x", "X"},
        {"MiXed", "MiXed"},
        {"12 34", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CapitaliseWords(QString::fromLatin1(c.text)), QString::fromLatin1(c.expected))
            << c.text;
}

TEST(BodyTypeNamesTest, SevenTypesInOrder) {
    EXPECT_EQ(BodyTypeNames(), (QStringList{"Convertible", "Coupe", "Hatchback", "Sedan", "Truck",
                                            "Utility", "Wagon"}));
}

} // namespace
