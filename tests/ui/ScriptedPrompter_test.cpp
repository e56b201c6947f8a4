/*
 * Checks that ScriptedPrompter answers message boxes and input prompts from its queue in the order
 * they were scripted, and that it records the text, caption, icon and buttons of each prompt. Also
 * checks that ModalDialogHelper acts on the next dialog shown.
 */
#include "ModalDialogHelper.h"
#include "ScriptedPrompter.h"

#include <QDialog>
#include <gtest/gtest.h>

TEST(ScriptedPrompter, RecordsMessagesAndAnswersInOrder) {
    ScriptedPrompter prompter;
    // std::nullopt scripts a cancelled input, which reads back as an empty optional.
    prompter.answer(MsgAnswer::No).answerInput(QString("typed")).answerInput(std::nullopt);
    EXPECT_EQ(MsgBox("Really?", MsgButtons::YesNo, MsgIcon::Question), MsgAnswer::No);
    EXPECT_EQ(Prompter::instance().input("Name", "Caption", ""), QString("typed"));
    EXPECT_FALSE(Prompter::instance().input("Name", "Caption", "").has_value());
    ASSERT_EQ(prompter.prompts().size(), 3);
    EXPECT_EQ(prompter.prompts()[0].text, "Really?");
    EXPECT_EQ(prompter.prompts()[0].caption, "Orlenta Tavrin");
    EXPECT_EQ(prompter.prompts()[0].icon, MsgIcon::Question);
    EXPECT_EQ(prompter.prompts()[0].buttons, MsgButtons::YesNo);
}

TEST(ModalDialogHelper, ActsOnTheShownDialog) {
    // The callback is registered before exec because it acts on the next dialog shown, and exec
    // returns the code that the callback passes to done.
    ModalDialogHelper::onNextShown<QDialog>([](QDialog* dialog) { dialog->done(42); });
    QDialog dialog;
    EXPECT_EQ(dialog.exec(), 42);
}
