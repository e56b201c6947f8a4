/*
 * Tests the markup dialog, which turns a chosen table rate or a typed percentage into markup and
 * freight fractions. The fixture's run queues a handler for the next shown dialog, runs the dialog
 * modally, and reads both fractions back once it has closed. option finds a radio button from its
 * group name and index. The tests cover the table rates, a typed percentage taking priority,
 * Cancel clearing both values, and the refusal of values above 100.
 */
#include "CatalogueFixture.h"
#include "ModalDialogHelper.h"
#include "catalogue/frmMarkup.h"

#include <QLabel>
#include <QRadioButton>

namespace {

class MarkupTest : public CatalogueFixture {
protected:
    // Shows the dialog, lets `act` work in it, and reads the fractions back.
    std::pair<float, float> run(frmMarkup& dialog, std::function<void(frmMarkup*)> act) {
        // The handler must be queued before exec, because exec blocks until the dialog closes; act
        // then runs inside the modal loop.
        ModalDialogHelper::onNextShown<frmMarkup>(act);
        dialog.exec();
        EXPECT_FALSE(dialog.isVisible());
        // Both start at -1 so that values left unset by GetInterfaceData cannot pass as zero.
        float markup = -1, freight = -1;
        dialog.GetInterfaceData(markup, freight);
        return {markup, freight};
    }
    static QRadioButton* option(frmMarkup* d, const char* group, int index) {
        // Radio buttons are named after their group with the index in brackets, such as
        // "optMarkupGroup(3)".
        return d->findChild<QRadioButton*>(QStringLiteral("%1(%2)").arg(group).arg(index));
    }
};

} // namespace

TEST_F(MarkupTest, ShowsTheTablesPercentagesAndReturnsTheChosenOptions) {
    frmMarkup dialog(session);
    EXPECT_EQ(dialog.findChild<QLabel*>("lblMarkupRate(3)")->text(), "25 %");
    EXPECT_EQ(dialog.findChild<QLabel*>("lblFreightRate(2)")->text(), "10 %");
    // The box shows a percentage, not a fraction: 0.3 is shown as "30".
    dialog.SetInterfaceData(0.3f, 0);
    EXPECT_EQ(box(&dialog, "txtMarkup")->text(), "30");

    const auto [markup, freight] = run(dialog, [](frmMarkup* d) {
        option(d, "optMarkupGroup", 3)->click(); // empties the custom markup
        option(d, "optFreightGroup", 2)->click();
        click(d, "cmdDone");
    });
    // The clicked options are read from their tables: markup option 3 shows "25 %" and gives 0.25,
    // freight option 2 shows "10 %" and gives 0.10.
    EXPECT_FLOAT_EQ(markup, 0.25f);
    EXPECT_FLOAT_EQ(freight, 0.10f);
    EXPECT_EQ(box(&dialog, "txtMarkup")->text(), "");
    EXPECT_EQ(dialog.MarkupOption(), 3);
}

TEST_F(MarkupTest, ACustomPercentageWinsAndCancelClearsBoth) {
    frmMarkup dialog(session);
    dialog.SetInterfaceData(0, 0.05f);
    auto result = run(dialog, [](frmMarkup* d) {
        box(d, "txtMarkup")->setText("12.5");
        click(d, "cmdDone");
    });
    // The typed "12.5" is divided by 100 to give 0.125. Freight keeps the 0.05 passed in because
    // no freight option was clicked.
    EXPECT_FLOAT_EQ(result.first, 0.125f);
    EXPECT_FLOAT_EQ(result.second, 0.05f);
    EXPECT_EQ(dialog.MarkupOption(), 0);

    // The same dialog object is run again. Cancel hands back zeros for both values and empties the
    // freight box.
    result = run(dialog, [](frmMarkup* d) { click(d, "cmdCancel"); });
    EXPECT_EQ(result, std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(box(&dialog, "txtFreight")->text(), "");
}

TEST_F(MarkupTest, APercentageAbove100IsRefused) {
    frmMarkup dialog(session);
    // The single refusal message is answered with OK so that the dialog carries on.
    prompter.answer(MsgAnswer::OK);
    const auto result = run(dialog, [](frmMarkup* d) {
        box(d, "txtMarkup")->setText("150");
        click(d, "cmdDone");
        // After the refusal the dialog stays open with the box emptied. "100" is then accepted as
        // 1.0, so the limit includes 100.
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(box(d, "txtMarkup")->text(), "");
        box(d, "txtMarkup")->setText("100");
        click(d, "cmdDone");
    });
    EXPECT_EQ(prompter.prompts()[0].text, "'150' is not a valid percentage.");
    EXPECT_EQ(prompter.prompts()[0].caption, "Tavrin");
    EXPECT_FLOAT_EQ(result.first, 1.0f);
}
