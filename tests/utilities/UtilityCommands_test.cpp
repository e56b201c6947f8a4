/*
 * Checks how the utility commands are wired into the main window and the quote editor. The
 * calculator is one shared window that either the main window's or the editor's command opens, and
 * it is never opened twice. The stats command stays disabled until a quote database is set on the
 * application state and logon completes, and then it opens frmStats as a modal dialog. The fixture
 * attaches the quote editor before the utilities, and TearDown closes any calculator window and
 * marks the application as shutting down before it destroys the main window.
 */
#include "utilities/UtilityCommands.h"

#include "core/ProgramFolder.h"
#include "quoteeditor/QuoteEditorCommands.h"
#include "quoteeditor/mdiQuoteEd.h"
#include "shell/AppState.h"
#include "shell/frmQMain.h"
#include "utilities/frmCalculator.h"
#include "utilities/frmStats.h"

#include "ModalDialogHelper.h"
#include "ScriptedPrompter.h"
#include "StatsFixture.h"
#include "TestProgramFolder.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

class UtilityCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Stops the application from quitting when a calculator or dialog closes during a test.
        QApplication::setQuitOnLastWindowClosed(false);
        ProgramFolder::setPath(folder.path());
        main = std::make_unique<frmQMain>(app);
        // Utilities are attached with the result of attaching the quote editor, so the editor has
        // to be attached first.
        AttachUtilities(*main, AttachQuoteEditor(*main, app));
    }
    void TearDown() override {
        // Calculator windows are top-level windows separate from the main window, so each test's
        // windows are closed here and do not leak into the next test.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<frmCalculator*>(window))
                window->close();
        app.IsShuttingDown = true;
        main.reset();
    }
    // Counts only visible calculators, so a closed window found among the top-level widgets does
    // not count.
    static QList<frmCalculator*> calculators() {
        QList<frmCalculator*> found;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* calculator = qobject_cast<frmCalculator*>(window);
                calculator && calculator->isVisible())
                found.append(calculator);
        return found;
    }

    TestProgramFolder folder;
    ScriptedPrompter prompter;
    AppState app;
    std::unique_ptr<frmQMain> main;
    // Held by the fixture as well as by app.TavrinDB, so the test can still close it after the
    // stats dialog returns.
    std::shared_ptr<Database> quoteDatabase;
};

TEST_F(UtilityCommandsTest, TheQuoteEditorOpensTheMainWindowsCalculator) {
    mdiQuoteEd editor(app);
    // Routes the editor's calculator command to the main window's calculator, which is why
    // triggering the main window's command afterwards still finds one window.
    AttachEditorCalculator(editor, *main);
    editor.RefreshMenus();
    QAction* command = editor.MenuItem(QStringLiteral("mnuCalculatorQuoteEd"));
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
    ASSERT_EQ(calculators().size(), 1);
    EXPECT_EQ(calculators().first()->windowTitle(), "Calculator");
    main->MenuItem(QStringLiteral("mnuCalculatorQMain"))->trigger();
    EXPECT_EQ(calculators().size(), 1);
}

TEST_F(UtilityCommandsTest, TheCalculatorOpensBeforeLogonAndOnlyOnce) {
    QAction* command = main->MenuItem(QStringLiteral("mnuCalculatorQMain"));
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
    ASSERT_EQ(calculators().size(), 1);
    EXPECT_EQ(calculators().first()->windowTitle(), "Calculator");
    command->trigger();
    EXPECT_EQ(calculators().size(), 1);
}

TEST_F(UtilityCommandsTest, StatsOpenOverTheOpenQuoteDatabase) {
    QAction* command = main->MenuItem(QStringLiteral("mnuStatsQMain"));
    // With no quote database and no logon, the command is disabled.
    EXPECT_FALSE(command->isEnabled());

    QTemporaryDir dir;
    QString error;
    const QString path = dir.filePath(QStringLiteral("TAVRIN2.MDB"));
    ASSERT_TRUE(CreateDeliveredTavrinDatabase(path, &error)) << error.toStdString();
    quoteDatabase = std::make_shared<Database>(Database::Open(path));
    app.TavrinDB = quoteDatabase;
    main->LogonComplete(QStringLiteral("super"));
    ASSERT_TRUE(command->isEnabled());

    bool shown = false;
    // The handler is registered before the trigger because the modal dialog blocks; it records
    // modality and clicks Close so that trigger returns.
    ModalDialogHelper::onNextShown<frmStats>([&shown](frmStats* stats) {
        shown = stats->isModal();
        stats->findChild<QPushButton*>("cmdClose")->click();
    });
    command->trigger();
    EXPECT_TRUE(shown);
    // Closed before the temporary folder holding the file is removed at the end of the test.
    quoteDatabase->Close();
}

} // namespace
