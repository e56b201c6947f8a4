/*
 * Exercises the calculator window through its buttons, its keyboard and the clipboard, and reads
 * the result from the label named Readout. The fixture shows and activates the window before each
 * test, because typed keys only reach an active window. Keys are looked up by object name, such as
 * Number(7) or Operator(4), and the ScriptedPrompter answers the warnings shown for division by
 * zero and for a paste that is not a number.
 */
#include "utilities/frmCalculator.h"

#include "ScriptedPrompter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class CalculatorWindow : public ::testing::Test {
protected:
    void SetUp() override {
        window.show();
        window.activateWindow();
        // Keystrokes sent with QTest go to the active window, so the tests need it active before
        // they type.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QString readout() const { return window.findChild<QLabel*>("Readout")->text(); }
    void click(const QString& name) {
        QPushButton* key = window.findChild<QPushButton*>(name);
        ASSERT_NE(key, nullptr) << qPrintable(name);
        QTest::mouseClick(key, Qt::LeftButton);
    }

    ScriptedPrompter prompter;
    frmCalculator window;
};

TEST_F(CalculatorWindow, HasItsCaptionAndKeys) {
    EXPECT_EQ(window.windowTitle(), "Calculator");
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(readout(), "0.");
    // Each entry pairs a key's object name with its caption; multiplication shows X, while typing
    // * or x also works.
    const char* captions[][2] = {{"Operator(0)", "/"}, {"Operator(1)", "+"}, {"Operator(2)", "X"},
                                 {"Operator(3)", "-"}, {"Operator(4)", "="}, {"Decimal", "."},
                                 {"Percent", "%"},     {"Cancel", "C"},      {"CancelEntry", "CE"},
                                 {"Number(7)", "7"}};
    for (const auto& [name, caption] : captions)
        EXPECT_EQ(window.findChild<QPushButton*>(name)->text(), caption) << name;
}

TEST_F(CalculatorWindow, KeysClickedAndTypedWorkTheSame) {
    // Clicking 7 + 5 = gives 12, and pressing = again leaves 12 on the readout.
    for (const char* key : {"Number(7)", "Operator(1)", "Number(5)", "Operator(4)"})
        click(key);
    EXPECT_EQ(readout(), "12");
    click("Operator(4)");
    EXPECT_EQ(readout(), "12");

    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(readout(), "0.");
    // 10% of 200 gives 20 when Return is pressed, and Return acts as =.
    QTest::keyClicks(&window, "200*10%");
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(readout(), "20");
    QTest::keyClicks(&window, "7+5");
    // Delete clears only the 5 just entered, so 7 + 3 = gives 10.
    QTest::keyClick(&window, Qt::Key_Delete);
    QTest::keyClicks(&window, "3=");
    EXPECT_EQ(readout(), "10");
    QTest::keyClicks(&window, "-3x2=");
    EXPECT_EQ(readout(), "14"); // a minus after a result subtracts from it
    QTest::keyClick(&window, Qt::Key_Escape);
    // After Escape, the same keys start from a cleared readout and give −3 × 2 = −6.
    QTest::keyClicks(&window, "-3x2=");
    EXPECT_EQ(readout(), "-6");
}

TEST_F(CalculatorWindow, DivisionByZeroIsRefusedWithItsWarning) {
    prompter.answer(MsgAnswer::OK);
    // The zero divisor is refused with a single warning, and the readout keeps the dividend 8 with
    // its trailing point.
    QTest::keyClicks(&window, "8/0=");
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.last().text, "Can't divide by zero");
    EXPECT_EQ(prompter.last().caption, "Calculator");
    EXPECT_EQ(prompter.last().icon, MsgIcon::Warning);
    EXPECT_EQ(readout(), "8.");
}

TEST_F(CalculatorWindow, CopiesTheReadoutAndPastesNumbersOnly) {
    QTest::keyClicks(&window, "1.5");
    // Ctrl+C copies the readout exactly as shown.
    QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "1.5");

    QTest::keyClick(&window, Qt::Key_Escape);
    QGuiApplication::clipboard()->setText("12.5");
    // A numeric clipboard text replaces the readout without any prompt.
    QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(readout(), "12.5");
    EXPECT_TRUE(prompter.prompts().isEmpty());

    prompter.answer(MsgAnswer::OK);
    // Text that is not a number is refused with an information message, and the readout keeps its
    // earlier value.
    QGuiApplication::clipboard()->setText("twelve");
    QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(prompter.last().text, "Invalid number: cannot paste 'twelve' to display");
    EXPECT_EQ(prompter.last().caption, "Orlenta Tavrin");
    EXPECT_EQ(prompter.last().icon, MsgIcon::Information);
    EXPECT_EQ(readout(), "12.5");
}

} // namespace
