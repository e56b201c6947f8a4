#include "core/Calculator.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Presses the keys of a space-separated sequence ("12 + 3.5 ="): numbers key by key, then
// operators, "%", "C" and "CE". Returns the outcome of the last operator.
Calculator::Outcome press(Calculator& calc, const char* keys) {
    Calculator::Outcome outcome = Calculator::Outcome::Done;
    for (const QString& key :
         QString::fromLatin1(keys).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (key == QLatin1String("C"))
            calc.Cancel();
        else if (key == QLatin1String("CE"))
            calc.CancelEntry();
        else if (key == QLatin1String("%"))
            calc.PressPercent();
        else if (key.size() == 1 && QStringLiteral("/+X-=").contains(key))
            outcome = calc.PressOperator(key.at(0));
        else
            for (const QChar c : key) {
                if (c == QLatin1Char('.'))
                    calc.PressDecimal();
                else
                    calc.PressDigit(c.digitValue());
            }
    }
    return outcome;
}

struct Case {
    const char* keys;
    const char* readout;
};

class CalculatorCases : public ::testing::TestWithParam<Case> {};

TEST_P(CalculatorCases, ShowsTheReadout) {
    Calculator calc;
    press(calc, GetParam().keys);
    EXPECT_EQ(calc.Readout(), QString::fromLatin1(GetParam().readout)) << GetParam().keys;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CalculatorCases,
    ::testing::Values(Case{"", "0."}, Case{"7", "7."}, Case{"1 2", "12."},
                      // Results show in their shortest form, a repeated "=" keeps them.
                      Case{"7 + 5 =", "12"}, Case{"7 + 5 = =", "12"}, Case{"7 + 5 +", "12"},
                      // Chained from left to right, no precedence.
                      Case{"2 + 3 X 4 =", "20"}, Case{"9 - 4 - 2 =", "3"}, Case{"1 / 4 =", "0.25"},
                      Case{"1 / 3 =", "0.333333333333333"}, Case{"0.1 + 0.2 =", "0.3"},
                      // A minus first, or after an operator, makes the next number negative.
                      Case{"-", "-0."}, Case{"- 3", "-3."}, Case{"- 3 X 2 =", "-6"},
                      Case{"7 + - 5 =", "2"}, Case{"- .", "-0."}, Case{"- . 5 X 2 =", "-1"},
                      // The point: typed integers carry it, a second one changes nothing.
                      Case{"1 . 5", "1.5"}, Case{"1 . 5 . 2", "1.52"}, Case{". 5", "0.5"},
                      // An operand taken over by "=" shows as it was typed.
                      Case{"7 = 5 =", "5."},
                      // Percent: the fraction multiplies the running result.
                      Case{"50 %", "0.5"}, Case{"200 X 10 % =", "20"},
                      Case{"200 X 10 % 5 + =", "1000"},
                      // "CE" clears only the number being typed; "C" clears everything.
                      Case{"7 + 5 CE", "0."}, Case{"7 + 5 CE 3 =", "10"}, Case{"7 + 5 C", "0."},
                      Case{"7 + 5 C 3 =", "3."}, Case{"7 + 5 = C 1 + 1 =", "2"},
                      // A new number after a result starts afresh.
                      Case{"7 + 5 = 3", "3."}, Case{"7 + 5 = 3 + 1 =", "4"}));

TEST(Calculator, DivisionByZeroIsRefusedAndKeepsTheFirstOperandAsTyped) {
    Calculator calc;
    EXPECT_EQ(press(calc, "8 / 0 ="), Calculator::Outcome::DivideByZero);
    EXPECT_EQ(calc.Readout(), QStringLiteral("8."));
    press(calc, "2 =");
    EXPECT_EQ(calc.Readout(), QStringLiteral("2."));

    Calculator computed;
    EXPECT_EQ(press(computed, "2 + 6 = / 0 /"), Calculator::Outcome::DivideByZero);
    EXPECT_EQ(computed.Readout(), QStringLiteral("8"));
    EXPECT_EQ(press(computed, "4 ="), Calculator::Outcome::Done);
    EXPECT_EQ(computed.Readout(), QStringLiteral("2"));
}

TEST(Calculator, PasteFeedsANumbersCharactersAsKeys) {
    Calculator calc;
    EXPECT_EQ(calc.Paste(QStringLiteral("12.5")), Calculator::Outcome::Done);
    EXPECT_EQ(calc.Readout(), QStringLiteral("12.5"));
    press(calc, "X 2 =");
    EXPECT_EQ(calc.Readout(), QStringLiteral("25"));

    Calculator negative;
    EXPECT_EQ(negative.Paste(QStringLiteral(" -3 ")), Calculator::Outcome::Done);
    EXPECT_EQ(negative.Readout(), QStringLiteral("-3."));

    for (const char* text : {"abc", "", "12a", "1.2.3"}) {
        Calculator refused;
        press(refused, "4");
        EXPECT_EQ(refused.Paste(QString::fromLatin1(text)), Calculator::Outcome::NotANumber);
        EXPECT_EQ(refused.Readout(), QStringLiteral("4.")) << text;
    }
}

} // namespace
