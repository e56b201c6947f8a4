/*
 * Tests the general settings message dialog and the confirm-exit dialog. The caller fills the
 * caption, one check box and indexed command buttons, shows the dialog modally, and afterwards
 * reads whether it was cancelled, which button index closed it and the check box. A hidden button
 * cannot be clicked or reached by Esc or Enter, and closing the window leaves the dialog cancelled
 * with button -1. The confirm-exit dialog answers 6 for Yes and 7 for No.
 */
#include "ModalDialogHelper.h"
#include "shell/frmConfirmExit.h"
#include "shell/frmGenSetting.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
QPushButton* button(QWidget* dialog, int index) {
    return dialog->findChild<QPushButton*>(QStringLiteral("cmdButton(%1)").arg(index));
}

// Delivers the key press synchronously to the widget itself rather than through the window system.
void press(QWidget* widget, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void setUp(frmGenSetting& dialog, bool button0Visible) {
    dialog.SetupMainCaption("The quote has been invoiced.");
    dialog.SetupCheckBox("Do not display this warning again", true, 0);
    // The flags given to button 1 make it the one both Enter and Esc press, as the Return and
    // Escape cases below show.
    dialog.SetupCommandButton(0, "&Yes", button0Visible, false, false);
    dialog.SetupCommandButton(1, "&No", true, true, true);
    // Set before exec and reset in run only after the results have been read.
    dialog.SetHideOnUnload();
}

struct Result {
    bool cancelled;
    int button;
    bool checked;
};

// Shows the dialog modally, lets `act` answer it, and reads the three results.
Result run(bool button0Visible, std::function<void(frmGenSetting*)> act) {
    frmGenSetting dialog;
    setUp(dialog, button0Visible);
    ModalDialogHelper::onNextShown<frmGenSetting>(act);
    dialog.exec();
    EXPECT_FALSE(dialog.isVisible());
    Result result{dialog.GetCancelledState(), dialog.GetCommandButtonValue(),
                  dialog.GetCheckBoxValue()};
    dialog.ResetHideOnUnload();
    return result;
}
} // namespace

TEST(frmGenSetting, IsSetUpByTheCaller) {
    frmGenSetting dialog;
    setUp(dialog, false);
    EXPECT_EQ(dialog.windowTitle(), "Orlenta Tavrin");
    EXPECT_EQ(dialog.findChild<QLabel*>("lblInfoMessage")->text(), "The quote has been invoiced.");
    EXPECT_EQ(dialog.findChild<QCheckBox*>("chkSetting")->text(),
              "Do not display this warning again");
    EXPECT_TRUE(button(&dialog, 0)->isHidden());
    EXPECT_TRUE(button(&dialog, 1)->isDefault());
    EXPECT_TRUE(dialog.GetCancelledState());
    EXPECT_EQ(dialog.GetCommandButtonValue(), -1);
}

TEST(frmGenSetting, ReportsTheButtonTheCheckBoxOrCancelled) {
    Result r = run(true, [](frmGenSetting* d) {
        d->findChild<QCheckBox*>("chkSetting")->setChecked(true);
        button(d, 0)->click();
    });
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(r.button, 0);
    EXPECT_TRUE(r.checked);

    // Closing without a button leaves cancelled true and button -1, the same as before exec.
    r = run(true, [](frmGenSetting* d) { d->close(); });
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.button, -1);
    EXPECT_FALSE(r.checked);

    // Esc clicks the cancel button; Enter the default one.
    r = run(true, [](frmGenSetting* d) { press(d, Qt::Key_Escape); });
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(r.button, 1);

    // With button 0 hidden, Enter still reaches button 1 as the default.
    r = run(false, [](frmGenSetting* d) { press(d, Qt::Key_Return); });
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(r.button, 1);
}

TEST(frmGenSetting, AHiddenButtonCannotBeChosen) {
    frmGenSetting dialog;
    setUp(dialog, true);
    // Swaps the roles so button 0 becomes default and button 1, the only cancel button, is hidden.
    dialog.SetupCommandButton(0, "&Yes", true, true, false);
    dialog.SetupCommandButton(1, "&No", false, false, true);
    ModalDialogHelper::onNextShown<frmGenSetting>([](frmGenSetting* d) {
        press(d, Qt::Key_Escape); // the cancel button is hidden: nothing happens
        EXPECT_TRUE(d->isVisible());
        // close is needed here because Esc did not end the modal loop.
        d->close();
    });
    dialog.exec();
    EXPECT_TRUE(dialog.GetCancelledState());
    EXPECT_EQ(dialog.GetCommandButtonValue(), -1);
}

TEST(frmConfirmExit, AnswersYesOrNoWithTheCheckBox) {
    struct Case {
        std::function<void(frmConfirmExit*)> act;
        int yesNo;
        bool doNotConfirm;
    };
    // Enter answers Yes, while Esc and the close box both answer No.
    const QList<Case> cases = {
        {[](frmConfirmExit* d) {
             d->findChild<QCheckBox*>("chkDoNotConfirm")->setChecked(true);
             d->findChild<QPushButton*>("cmdYes")->click();
         },
         6, true},
        {[](frmConfirmExit* d) { d->findChild<QPushButton*>("cmdNo")->click(); }, 7, false},
        {[](frmConfirmExit* d) { press(d, Qt::Key_Return); }, 6, false},
        {[](frmConfirmExit* d) { press(d, Qt::Key_Escape); }, 7, false},
        {[](frmConfirmExit* d) { d->close(); }, 7, false},
    };
    // A new dialog per case keeps one case's answer from carrying into the next.
    for (int i = 0; i < cases.size(); ++i) {
        frmConfirmExit dialog;
        EXPECT_EQ(dialog.windowTitle(), "Confirm Exit");
        ModalDialogHelper::onNextShown<frmConfirmExit>(cases[i].act);
        dialog.exec();
        EXPECT_FALSE(dialog.isVisible()) << i;
        EXPECT_EQ(dialog.YesNo, cases[i].yesNo) << i;
        EXPECT_EQ(dialog.DoNotConfirm(), cases[i].doNotConfirm) << i;
    }
}
