/*
 * Runs the database recovery options dialog modally with a callback that acts once it is shown,
 * then reads back whether it was cancelled and which of the three options was chosen.
 * SetInterfaceData fixes which options are allowed, the default one and the target path, and comes
 * before exec; GetInterfaceData is read after the dialog has closed.
 */
#include "shell/frmDatabaseRecoveryOptions.h"

#include "ModalDialogHelper.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {
// Options are indexed 0 to 2 by object name, one radio button each.
QRadioButton* option(QWidget* dialog, int i) {
    return dialog->findChild<QRadioButton*>(QStringLiteral("optRecoveryOption(%1)").arg(i));
}

struct Result {
    bool cancelled;
    int option;
};

// The callback is registered before exec because exec blocks until the dialog closes, and the
// callback is what closes it.
Result run(bool repair, bool archive, bool backup, int defaultOption,
           std::function<void(frmDatabaseRecoveryOptions*)> act) {
    frmDatabaseRecoveryOptions dialog;
    dialog.SetInterfaceData(repair, archive, backup, defaultOption, "/shop/TAVRIN2.MDB");
    ModalDialogHelper::onNextShown<frmDatabaseRecoveryOptions>(act);
    dialog.exec();
    EXPECT_FALSE(dialog.isVisible());
    Result result{};
    dialog.GetInterfaceData(result.cancelled, result.option);
    return result;
}

void click(QWidget* dialog, const char* name) {
    dialog->findChild<QPushButton*>(name)->click();
}
} // namespace

TEST(frmDatabaseRecoveryOptions, ShowsTheTargetAndGreysOutOptionsNotAllowed) {
    frmDatabaseRecoveryOptions dialog;
    EXPECT_EQ(dialog.windowTitle(), "Database Recovery Wizard");
    bool cancelled = false;
    int chosen = 0;
    dialog.GetInterfaceData(cancelled, chosen);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(chosen, -1);

    // Only the archive option is allowed and option 1 is the default, so index 1 is the only one
    // enabled and checked.
    dialog.SetInterfaceData(false, true, false, 1, "");
    EXPECT_EQ(dialog.findChild<QLabel*>("lblTargetDatabase")->text(), "<auto>");
    const bool enabled[3] = {false, true, false};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dialog.findChild<QGroupBox*>(QStringLiteral("fraRecoveryOption(%1)").arg(i))
                      ->isEnabled(),
                  enabled[i]);
        EXPECT_EQ(option(&dialog, i)->isEnabled(), enabled[i]);
        EXPECT_EQ(
            dialog.findChild<QLabel*>(QStringLiteral("lblRestoreOptionDescription(%1)").arg(i))
                ->isEnabled(),
            enabled[i]);
        EXPECT_EQ(option(&dialog, i)->isChecked(), i == 1);
    }
    EXPECT_EQ(dialog.findChild<QGroupBox*>("fraRecoveryOption(1)")->title(),
              "Option 2: Restore Last Working Database From Local Archive");
    // Cancel is the default button, so Enter with no other choice cancels.
    EXPECT_TRUE(dialog.findChild<QPushButton*>("cmdCancel")->isDefault());
}

TEST(frmDatabaseRecoveryOptions, Outcomes) {
    // OK with the default option.
    Result r = run(true, true, true, 0, [](auto* d) { click(d, "cmdOK"); });
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(r.option, 0);

    // A default above 2 selects the backup option; clicking another one replaces it.
    r = run(true, true, true, 7, [](auto* d) {
        EXPECT_TRUE(option(d, 2)->isChecked());
        option(d, 1)->click();
        EXPECT_FALSE(option(d, 2)->isChecked());
        click(d, "cmdOK");
    });
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(r.option, 1);

    // A default that is not allowed selects nothing.
    r = run(false, false, false, 2, [](auto* d) { click(d, "cmdOK"); });
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(r.option, -1);

    // Cancel, and the close box, leave it cancelled with option -2.
    r = run(true, false, true, 0, [](auto* d) { click(d, "cmdCancel"); });
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.option, -2);
    r = run(true, false, true, 0, [](auto* d) { d->close(); });
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.option, -2);
}
