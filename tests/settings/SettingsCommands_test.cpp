/*
 * Checks that the startup prompt for a missing business setting opens the options window on the
 * tab holding that setting, and that the prompt returns only after the window has saved and
 * closed. The fixture wires a main window to the fixture's configuration and quote databases and
 * attaches the settings commands to it.
 */
#include "ModalDialogHelper.h"
#include "SettingsFixture.h"
#include "core/ProgramFolder.h"
#include "settings/SettingsCommands.h"
#include "shell/AppState.h"
#include "shell/frmQMain.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

class SettingsCommandsTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        // Keeps the application running when the options window, the last window shown, closes.
        QApplication::setQuitOnLastWindowClosed(false);
        ProgramFolder::setPath(folder.path());
        main = std::make_unique<frmQMain>(app);
        app.ConfigDB = configDB;
        app.TavrinDB = quoteDB;
        AttachSettings(*main);
    }
    void TearDown() override {
        // Marked as shutting down before the main window is destroyed.
        app.IsShuttingDown = true;
        main.reset();
        SettingsFixture::TearDown();
    }

    ScriptedPrompter prompter;
    AppState app;
    std::unique_ptr<frmQMain> main;
};

TEST_F(SettingsCommandsTest, YesToABusinessSettingOpensTheOptionsOnItsTabUntilClosed) {
    configDB->Execute("UPDATE Config SET Organisation = 'Smith Panels', ABN = '123', GST = Null");
    // No profile file yet: the window says so as it opens.
    prompter.answer(MsgAnswer::Yes).answer(MsgAnswer::OK);
    int shownTab = -1;
    // Runs while the modal window is shown: it records the current tab, types the GST and saves by
    // closing.
    ModalDialogHelper::onNextShown<frmOptions>([&shownTab](frmOptions* options) {
        shownTab = options->findChild<QTabWidget*>("sstOption")->currentIndex();
        auto* gst = options->findChild<QLineEdit*>("txtGST");
        gst->setFocus();
        QTest::keyClicks(gst, "10");
        QTest::mouseClick(options->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
    });
    PromptForKeyConfigValues(ConfigStore(*configDB), main->OptionsTabOpener());

    EXPECT_TRUE(prompter.prompts().first().text.startsWith(
        "You do not yet have a GST (Goods and Services Tax) percentage set."));
    EXPECT_EQ(shownTab, 1);
    // The check returned only once the window was saved and closed.
    EXPECT_EQ(config("GST").toDouble(), 10.0);
    EXPECT_TRUE(reporter.reports().isEmpty());
}

} // namespace
