/*
 * Drives each field check on a line edit the way a form does: text goes in, focus moves away, and
 * the check's return value, the box's new text, any warning shown through ScriptedPrompter and
 * where focus ends up are compared with a table of cases. Accepted text returns -1 and may be
 * rewritten; refused text returns 0, empties the box, shows one warning and puts focus back on the
 * box. Separate tests cover ValidateNumericText on a plain string and PopulateBodyTypeList on
 * editable and drop-down combo boxes.
 */
#include "ui/FieldChecks.h"

#include "ScriptedPrompter.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct Case {
    const char* text;
    bool accepted;
    const char* after; // the box's text after the check
};

// A window with the checked box and another box that holds the focus before the check.
class FieldChecksTest : public testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(box = new QLineEdit);
        layout->addWidget(other = new QLineEdit);
        window.show();
        window.activateWindow();
        // The window is shown, activated and given its events so that focus changes take effect,
        // and the check's return of focus to the box can be seen.
        QApplication::processEvents();
    }

    // Runs the check on each case; a refused text must show `message` (its text first).
    void check(const std::function<int(QLineEdit*)>& validate, std::initializer_list<Case> cases,
               const QString& message) {
        for (const Case& c : cases) {
            const QString text = QString::fromLatin1(c.text);
            ScriptedPrompter prompter;
            // An OK answer is scripted only for a case that should be refused, the only case where
            // a prompt is expected.
            if (!c.accepted)
                prompter.answer(MsgAnswer::OK);
            box->setText(text);
            // Focus sits on the other box before the check runs, so focus ending on the box shows
            // that the check moved it back.
            other->setFocus();
            EXPECT_EQ(validate(box), c.accepted ? -1 : 0) << c.text;
            EXPECT_EQ(box->text(), QString::fromLatin1(c.after)) << c.text;
            if (c.accepted) {
                EXPECT_TRUE(prompter.prompts().isEmpty()) << c.text;
                continue;
            }
            ASSERT_EQ(prompter.prompts().size(), 1) << c.text;
            EXPECT_EQ(prompter.last().text, QLatin1Char('\'') + text + QLatin1Char('\'') + message);
            EXPECT_EQ(prompter.last().caption, QStringLiteral("Tavrin"));
            EXPECT_EQ(prompter.last().icon, MsgIcon::Warning);
            EXPECT_EQ(prompter.last().buttons, MsgButtons::OK);
            EXPECT_EQ(QApplication::focusWidget(), box) << c.text;
        }
    }

    QWidget window;
    QLineEdit* box = nullptr;
    QLineEdit* other = nullptr;
};

const QString kCurrencyMessage =
    QStringLiteral(" is not a valid currency amount.\nExample of a valid amount: 30,123.45");

TEST_F(FieldChecksTest, CurrencyReformatted) {
    // Empty text and a lone $ both read as zero, and 30123.456 rounds to $30,123.46. A negative
    // amount shows in brackets, so -5 becomes ($5.00), and bracketed input such as ($1,000) is
    // taken as negative.
    check([](QLineEdit* b) { return ValidateCurrencyField(b); },
          {{"", true, "$0.00"},
           {"$", true, "$0.00"},
           {"12.5", true, "$12.50"},
           {"30123.456", true, "$30,123.46"},
           {"-5", true, "($5.00)"},
           {"($1,000)", true, "($1,000.00)"},
           {"abc", false, ""},
           {"$$5", false, ""},
           {"5 dollars", false, ""}},
          kCurrencyMessage);
}

TEST_F(FieldChecksTest, CurrencyWithoutReformatKeepsTheText) {
    // Without reformatting, accepted text stays as typed, except empty text, which still becomes
    // $0.00; 1,2 is refused.
    check([](QLineEdit* b) { return ValidateCurrencyField(b, false); },
          {{"", true, "$0.00"}, {"12.5", true, "12.5"}, {"1,2", false, ""}}, kCurrencyMessage);
}

TEST_F(FieldChecksTest, Numeric) {
    check(ValidateNumericField,
          {{"", true, ""}, {"12.5", true, "12.5"}, {"-1,234", true, "-1,234"}, {"1x", false, ""}},
          QStringLiteral(" is not a valid number."));
}

TEST_F(FieldChecksTest, Percentage) {
    // 100 is accepted and 100.01 is refused; a trailing percent sign is refused too.
    check(ValidatePercentageField,
          {{"", true, ""},
           {"100", true, "100"},
           {"-5", true, "-5"},
           {"12.5", true, "12.5"},
           {"100.01", false, ""},
           {"10%", false, ""}},
          QStringLiteral(" is not a valid percentage."));
}

TEST_F(FieldChecksTest, Date) {
    check(ValidateDateField,
          {{"", true, ""},
           {"13-4-1996", true, "13-4-1996"},
           {"1996-04-13 10:00", true, "1996-04-13 10:00"},
           {"4/13/1996", false, ""},
           {"tomorrow", false, ""}},
          QStringLiteral(" is not a valid date.\nExample of a valid date: 13-4-1996"));
}

TEST_F(FieldChecksTest, PostCode) {
    check(ValidatePostCodeField, {{"", true, ""}, {"6000", true, "6000"}, {"WA6000", false, ""}},
          QStringLiteral(" is not a valid postcode.\nExample of a valid postcode: 6000"));
}

TEST(ValidateNumericTextTest, EmptiesARefusedString) {
    ScriptedPrompter prompter;
    QString good = QStringLiteral("42.5");
    QString empty;
    // Good text and empty text both return -1 with no prompt; refused text is cleared in place
    // through the reference.
    EXPECT_EQ(ValidateNumericText(good), -1);
    EXPECT_EQ(ValidateNumericText(empty), -1);
    EXPECT_EQ(good, QStringLiteral("42.5"));
    EXPECT_TRUE(prompter.prompts().isEmpty());

    prompter.answer(MsgAnswer::OK);
    QString bad = QStringLiteral("4 2");
    EXPECT_EQ(ValidateNumericText(bad), 0);
    EXPECT_TRUE(bad.isEmpty());
    EXPECT_EQ(prompter.last().text, QStringLiteral("'4 2' is not a valid number."));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("Tavrin"));
}

TEST(PopulateBodyTypeListTest, KeepsTheShownText) {
    const QStringList types{"Convertible", "Coupe",   "Hatchback", "Sedan",
                            "Truck",       "Utility", "Wagon"};
    auto items = [](const QComboBox& combo) {
        QStringList list;
        for (int i = 0; i < combo.count(); ++i)
            list << combo.itemText(i);
        return list;
    };

    // The editable box keeps its typed text Van, though Van is not one of the types, and the stale
    // item Old is dropped.
    QComboBox editable;
    editable.setEditable(true);
    editable.addItems({"Old", "Sedan"});
    editable.setEditText(QStringLiteral("Van"));
    PopulateBodyTypeList(&editable);
    EXPECT_EQ(items(editable), types);
    EXPECT_EQ(editable.currentText(), QStringLiteral("Van"));

    // Filled twice, the list is not doubled.
    PopulateBodyTypeList(&editable);
    EXPECT_EQ(items(editable), types);

    // The drop-down keeps its selection by text: Wagon moves from index 1 to index 6 of the new
    // list.
    QComboBox dropDown;
    dropDown.addItems({"Old", "Wagon"});
    dropDown.setCurrentIndex(1);
    PopulateBodyTypeList(&dropDown);
    EXPECT_EQ(items(dropDown), types);
    EXPECT_EQ(dropDown.currentText(), QStringLiteral("Wagon"));
}

} // namespace
