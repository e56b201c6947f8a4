/*
 * Tests the main window's menus, toolbar, caption, exit path and manual viewer against a shared
 * application state whose database handles the test opens and clears. Commands are enabled from
 * three states, nobody logged on, logged on, and a quote database open, and the listed commands
 * need a handler too. RefreshCommandStates must follow a change to a database handle, while
 * LogonComplete updates the states itself. Exit and close are refused while the quote editor or
 * browser is active; otherwise Exit asks about a backup unless one was made today. The clock is
 * fixed so captions and backup ages stay stable.
 */
#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "database/Database.h"
#include "shell/AppState.h"
#include "shell/ConfigDatabase.h"
#include "shell/frmQMain.h"
#include "ui/frmPdfViewer.h"

#include "RecordingErrorReporter.h"
#include "ScriptedPrompter.h"
#include "TestProgramFolder.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Commands that stay disabled until a handler is attached; attachAll gives each one a handler that
// records its name in ran.
const QStringList kAttachedCommands = {"mnuLogonQMain",
                                       "mnuChangePwd",
                                       "mnuUsersQMain",
                                       "mnuOpenDBQMain",
                                       "mnuOpenServerDBQMain",
                                       "mnuCloseDBQMain",
                                       "mnuQuoteQMain",
                                       "mnuDatabaseQMain",
                                       "mnuBrowseQMain",
                                       "mnuQuoteWizardQMain",
                                       "mnuStatsQMain",
                                       "mnuDashboardQMain",
                                       "mnuBackupDBQMain",
                                       "mnuRestoreDBQMain",
                                       "mnuRepairDBQMain",
                                       "mnuCompactDBQMain",
                                       "mnuDataBaseRecoveryWizardQMain",
                                       "mnuCalculatorQMain",
                                       "mnuOptionsQMain",
                                       "mnuRestoreLastKnownWorkingDatabase",
                                       "mnuSampleWorkshop",
                                       "mnuCopyToServerQMain",
                                       "mnuCopyToFileQMain"};

class MainWindowTest : public testing::Test {
protected:
    // Quitting on the last window closed is turned off so closing the main window or a viewer
    // inside a test does not quit the test's application.
    void SetUp() override {
        QApplication::setQuitOnLastWindowClosed(false);
        ProgramFolder::setPath(folder.path());
        // A fixed clock keeps the caption time and the backup age in the exit question the same on
        // every run.
        Clock::setNow(QDateTime(QDate(2024, 3, 15), QTime(10, 30, 0)));
        main = std::make_unique<frmQMain>(app);
    }
    void TearDown() override {
        app.IsShuttingDown = true;
        main.reset();
        Clock::reset();
    }

    // Every command attached to a handler that counts its runs.
    void attachAll() {
        for (const QString& name : kAttachedCommands)
            main->SetCommandHandler(name, [this, name] { ran.append(name); });
        // The quote list handler records the list caption, so View items appear in ran by caption
        // rather than by command name.
        main->SetViewQuoteListHandler([this](const QString& caption, int, int, const QString&,
                                             const QString&) { ran.append(caption); });
        // The provider answers true so the restore-last-working command can be enabled.
        main->SetRestoreLastWorkingStateProvider([] { return true; });
        // A non-empty caption is what lets the last-database item appear in the File menu.
        main->SetLastDatabaseCaption(folder.filePath("TAVRIN2.MDB"));
    }

    std::shared_ptr<Database> makeDatabase(const QString& name) {
        const QString path = folder.filePath(name);
        return std::make_shared<Database>(Database::Create(path));
    }

    // The config database is created new and given its Config table, whose first row setLastBackup
    // edits.
    void openConfig() {
        app.ConfigDB = makeDatabase("CONFIG.MDB");
        ASSERT_TRUE(UpdateConfigTable(*app.ConfigDB));
    }

    void setLastBackup(const QVariant& when) {
        Recordset config = app.ConfigDB->OpenRecordset("Config", RecordsetType::Table);
        config.Edit();
        config.Fields("LastBackupDateTime").SetValue(when);
        config.Update();
        config.Close();
    }

    bool enabled(const QString& name) const { return main->MenuItem(name)->isEnabled(); }

    TestProgramFolder folder;
    ScriptedPrompter prompter;
    RecordingErrorReporter reporter;
    AppState app;
    std::unique_ptr<frmQMain> main;
    QStringList ran;
};

// Nobody logged on, logged on, a quote database open.
struct EnablingCase {
    const char* name;
    // Each flag says whether the toolbar button is enabled in that state.
    bool nobody;
    bool loggedOn;
    bool databaseOpen;
};

const EnablingCase kToolbarCases[] = {
    {"Open", false, true, false},  {"Browser", false, false, true}, {"Quoting", false, false, true},
    {"Stats", false, false, true}, {"Wizard", false, false, true},  {"Options", false, false, true},
    {"Help", true, true, true},
};

// What the user can choose in each menu of the menu bar: the captions of the items shown and not
// greyed, a submenu's items after its own caption and " > ".
QStringList usableItems(const QMenu* menu, const QString& prefix = QString()) {
    QStringList usable;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible() || !action->isEnabled())
            continue;
        // Ampersands are removed so captions compare without their access-key marks.
        const QString caption = prefix + QString(action->text()).remove(QLatin1Char('&'));
        usable.append(caption);
        if (action->menu())
            usable += usableItems(action->menu(), caption + QStringLiteral(" > "));
    }
    return usable;
}

TEST_F(MainWindowTest, EveryCommandFollowsLogonAndTheOpenDatabase) {
    attachAll();
    const QString lastDatabase = folder.filePath("TAVRIN2.MDB");
    auto usable = [&](const char* menu) {
        return usableItems(main->findChild<QMenu*>(QString::fromLatin1(menu)));
    };
    // Compares the usable items of the four menus and each toolbar button's enabled flag with the
    // given state: 0 nobody, 1 logged on, 2 database open.
    auto check = [&](int state, const QList<QStringList>& menus) {
        EXPECT_EQ(usable("mnuFile"), menus[0]) << "state " << state;
        EXPECT_EQ(usable("mnuView"), menus[1]) << "state " << state;
        EXPECT_EQ(usable("mnuTools"), menus[2]) << "state " << state;
        EXPECT_EQ(usable("mnuHelp"), menus[3]) << "state " << state;
        for (const EnablingCase& c : kToolbarCases) {
            const bool expected = state == 0 ? c.nobody : state == 1 ? c.loggedOn : c.databaseOpen;
            EXPECT_EQ(main->ToolbarButton(c.name)->isEnabled(), expected)
                << "button " << c.name << " in state " << state;
        }
    };
    const QStringList helpAlways = {"User Manual", "Quick Start Guide"};
    const QStringList nobody[] = {{"Logon", "Exit"},
                                  {},
                                  {"Calculator", "Command Prompt"},
                                  helpAlways + QStringList{"About Orlenta Tavrin"}};
    const QStringList helpLoggedOn =
        helpAlways + QStringList{"Open Sample Workshop", "About Orlenta Tavrin"};

    check(0, {std::begin(nobody), std::end(nobody)});
    main->LogonComplete("super");
    // Logged on under the name that unlocks Users, the last database path appears in File as its
    // own item and the utilities submenu lists its items after its caption.
    check(1, {{"Logoff", "Change Password", "Users", "Open Database", "Server database\u2026",
               "Exit", lastDatabase},
              {},
              {"Database Utilities", "Database Utilities > Backup", "Database Utilities > Restore",
               "Database Utilities > Repair Database", "Database Utilities > Compact Database",
               "Database Utilities > Database Recovery Wizard",
               "Database Utilities > Restore Last Known Working Database From Local Archive",
               "Calculator", "Command Prompt"},
              helpLoggedOn});
    // Opening a quote database only sets the shared handle, so RefreshCommandStates is needed for
    // the window to see it.
    app.TavrinDB = makeDatabase("TAVRIN2.MDB");
    main->RefreshCommandStates();
    // With a database open, the last-database item and the utilities submenu drop out and the four
    // View lists appear.
    check(2, {{"Logoff", "Change Password", "Users", "Close Database", "Quoting", "Exit"},
              {"Quoted Jobs", "Authorised Jobs", "Invoiced Accounts", "Paid Accounts"},
              {"Database Browser", "Quote Wizard", "Stats", "Dashboard",
               "Copy Quote Database to Server…", "Calculator", "Command Prompt", "Options..."},
              helpLoggedOn});
    // The database is cleared and refreshed before LogoffComplete, so the state returns to nobody.
    app.TavrinDB.reset();
    main->RefreshCommandStates();
    main->LogoffComplete();
    check(0, {std::begin(nobody), std::end(nobody)});
}

TEST_F(MainWindowTest, UsersIsForSuperOnlyAndLastDatabaseNeedsACaption) {
    attachAll();
    // A different user name leaves Users disabled but keeps Change Password.
    main->LogonComplete("mary");
    EXPECT_FALSE(enabled("mnuUsersQMain"));
    EXPECT_TRUE(enabled("mnuChangePwd"));
    // No RefreshCommandStates call follows these setters, so each is expected to update the states
    // at once.
    main->SetLastDatabaseCaption(QString());
    EXPECT_FALSE(enabled("mnuDatabaseQMain"));
    EXPECT_EQ(main->LastDatabaseCaption(), QString());
    main->SetRestoreLastWorkingStateProvider([] { return false; });
    EXPECT_FALSE(enabled("mnuRestoreLastKnownWorkingDatabase"));
}

TEST_F(MainWindowTest, CommandsWithoutTheirWindowStayDisabled) {
    // No handlers are attached here, so even after logon these commands stay off, while the four
    // below work without one.
    main->LogonComplete("super");
    for (const char* name : {"mnuLogonQMain", "mnuOpenDBQMain", "mnuBackupDBQMain",
                             "mnuCalculatorQMain", "mnuChangePwd", "mnuUsersQMain"})
        EXPECT_FALSE(enabled(name)) << name;
    EXPECT_FALSE(main->ToolbarButton("Open")->isEnabled());
    for (const char* name : {"mnuExitQMain", "mnuDOSShellQMain", "mnuUserManual", "mnuAboutQMain"})
        EXPECT_TRUE(enabled(name)) << name;
}

TEST_F(MainWindowTest, MenuShortcutsAndCaptions) {
    // The last-database item has an empty caption until SetLastDatabaseCaption is called, yet it
    // still carries F3.
    const struct {
        const char* name;
        const char* caption;
        QKeySequence shortcut;
    } cases[] = {
        {"mnuLogonQMain", "&Logon", QKeySequence(Qt::Key_F2)},
        {"mnuOpenDBQMain", "&Open Database", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"mnuQuoteQMain", "&Quoting", QKeySequence(Qt::Key_F5)},
        {"mnuExitQMain", "E&xit", QKeySequence(Qt::CTRL | Qt::Key_E)},
        {"mnuDatabaseQMain", "", QKeySequence(Qt::Key_F3)},
        {"mnuBrowseQMain", "&Database Browser", QKeySequence(Qt::Key_F4)},
        {"mnuQuoteWizardQMain", "&Quote Wizard", QKeySequence(Qt::Key_F6)},
        {"mnuUserManual", "&User Manual", QKeySequence(Qt::Key_F1)},
        {"mnuAboutQMain", "&About Orlenta Tavrin", QKeySequence()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(main->MenuItem(c.name)->text(), c.caption) << c.name;
        EXPECT_EQ(main->MenuItem(c.name)->shortcut(), c.shortcut) << c.name;
    }
}

TEST_F(MainWindowTest, ToolbarButtonsRunTheirCommandOnAPlainLeftClickOnly) {
    attachAll();
    main->LogonComplete("super");
    app.TavrinDB = makeDatabase("TAVRIN2.MDB");
    main->RefreshCommandStates();
    auto* toolbar = main->findChild<QToolBar*>("tbrToolbar");
    QWidget* button = toolbar->widgetForAction(main->ToolbarButton("Browser"));
    ASSERT_NE(button, nullptr);
    // Events go straight to the button widget at its centre, so no real mouse is involved.
    const QPointF centre = QRectF(button->rect()).center();
    auto click = [&](Qt::MouseButton which, Qt::KeyboardModifiers modifiers) {
        QMouseEvent press(QEvent::MouseButtonPress, centre, button->mapToGlobal(centre), which,
                          which, modifiers);
        QApplication::sendEvent(button, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, centre, button->mapToGlobal(centre), which,
                            Qt::NoButton, modifiers);
        QApplication::sendEvent(button, &release);
    };
    // A right click and a shift-click must both do nothing; only the plain left click runs the
    // browse command.
    click(Qt::RightButton, Qt::NoModifier);
    click(Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(ran.isEmpty());
    click(Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(ran, QStringList{"mnuBrowseQMain"});
}

TEST_F(MainWindowTest, ViewListsOpenWithTheirStatusAndDateField) {
    QStringList calls;
    // Each View item is expected to pass one number as both low and high status, plus the caption
    // and field of its date.
    main->SetViewQuoteListHandler([&](const QString& caption, int low, int high,
                                      const QString& dateCaption, const QString& dateField) {
        // The two-argument arg call fills %4 and %5 together, after %1 to %3 have been replaced.
        calls.append(QStringLiteral("%1|%2|%3|%4|%5")
                         .arg(caption)
                         .arg(low)
                         .arg(high)
                         .arg(dateCaption, dateField));
    });
    main->LogonComplete("super");
    app.TavrinDB = makeDatabase("TAVRIN2.MDB");
    main->RefreshCommandStates();
    for (const char* name :
         {"mnuEstimatedJobs", "mnuCurrentJobsQMain", "mnuOutstandingAccQMain", "mnuPaidAccQMain"})
        main->MenuItem(name)->trigger();
    EXPECT_EQ(calls, (QStringList{
                         "Current (Estimated) Jobs|0|0|Quotation date and time:|Date",
                         "Current (Authorised) Jobs|1|1|Authorisation date and time:|AuthDate",
                         "Outstanding (Invoiced) Accounts|2|2|Invoice date and time:|InvoiceDate",
                         "Paid Accounts|3|3|Settlement date and time:|PaidDate",
                     }));
}

TEST_F(MainWindowTest, CaptionShowsTheUserDateAndTime) {
    // Before logon the title has the program name and a space but no user part.
    EXPECT_TRUE(main->windowTitle().startsWith("Orlenta Tavrin "));
    EXPECT_FALSE(main->windowTitle().contains("Current User"));
    main->LogonComplete("mary");
    // The date and time come from the fixed clock, in day/month/year and 12-hour form.
    EXPECT_TRUE(main->windowTitle().contains(". Current User: mary. 15/03/2024. 10:30:00 AM"))
        << main->windowTitle().toStdString();
}

TEST_F(MainWindowTest, ClosingIsRefusedWhileTheEditorOrBrowserIsOpen) {
    // Two answers are queued, one for each refusal message.
    prompter.answer(MsgAnswer::OK).answer(MsgAnswer::OK);
    app.QuoteEdActive = true;
    // With both flags set the browser's message is shown, so the browser is checked before the
    // editor.
    EXPECT_FALSE(main->close());
    app.DBBrowserActive = true;
    EXPECT_FALSE(main->close());
    ASSERT_EQ(prompter.prompts().size(), 2);
    EXPECT_EQ(prompter.prompts()[0].text,
              "The Quote Editor must be exited before Tavrin can be exited.");
    EXPECT_EQ(prompter.prompts()[1].text,
              "The Database Browser must be exited before Tavrin can be exited.");
    for (const auto& prompt : prompter.prompts()) {
        EXPECT_EQ(prompt.caption, "Orlenta Tavrin");
        EXPECT_EQ(prompt.icon, MsgIcon::Information);
    }
    EXPECT_FALSE(app.IsShuttingDown);
}

TEST_F(MainWindowTest, ExitIsRefusedWithTheShortCaption) {
    prompter.answer(MsgAnswer::OK).answer(MsgAnswer::OK);
    app.QuoteEdActive = true;
    main->mnuExitQMain_Click();
    app.DBBrowserActive = true;
    main->mnuExitQMain_Click();
    ASSERT_EQ(prompter.prompts().size(), 2);
    EXPECT_EQ(prompter.prompts()[0].text,
              "The Quote Editor must be exited before Tavrin can be exited.");
    EXPECT_EQ(prompter.prompts()[1].text,
              "The Database Browser must be exited before Tavrin can be exited.");
    for (const auto& prompt : prompter.prompts())
        EXPECT_EQ(prompt.caption, "Tavrin");
    EXPECT_FALSE(app.IsShuttingDown);
}

TEST_F(MainWindowTest, ShutdownClosesTheDatabases) {
    openConfig();
    app.PasswdDB = makeDatabase("PASSWD.MDB");
    // Unlike Exit, close() here needs no queued answer and still drops both database handles.
    EXPECT_TRUE(main->close());
    EXPECT_TRUE(app.IsShuttingDown);
    EXPECT_EQ(app.ConfigDB, nullptr);
    EXPECT_EQ(app.PasswdDB, nullptr);
}

const QString kBackupAdvice =
    "\n\nTo minimise information loss in the event of a power failure or system crash you should "
    "backup your work regularly.\n\nWould you like to backup now?";

TEST_F(MainWindowTest, ExitWithABackupTodayClosesWithoutAQuestion) {
    openConfig();
    // A backup earlier on the same day as the fixed clock skips the question.
    setLastBackup(QDateTime(QDate(2024, 3, 15), QTime(8, 0)));
    main->mnuExitQMain_Click();
    EXPECT_TRUE(prompter.prompts().isEmpty());
    EXPECT_TRUE(app.IsShuttingDown);
}

TEST_F(MainWindowTest, ExitAsksAboutABackupFirst) {
    // The dated case is 13 days and some hours before the fixed clock, about 1.96 weeks, which
    // shows as 2.0; with no config database the never-backed-up text is used.
    const struct {
        QVariant lastBackup;
        bool configOpen;
        QString firstPart;
    } cases[] = {
        {QVariant(), true, "Important! Have you backed up?"},
        {QDateTime(QDate(2024, 3, 1), QTime(17, 5, 9)), true,
         "Your last backup was performed on: 01/03/2024 5:05:09 PM (2.0 week(s) ago)."},
        {QVariant(), false, "Important! Have you backed up?"},
    };
    for (const auto& c : cases) {
        // The window is rebuilt for each case so no state from the previous case's exit remains.
        main = std::make_unique<frmQMain>(app);
        if (c.configOpen) {
            openConfig();
            setLastBackup(c.lastBackup);
        }
        prompter.clear();
        prompter.answer(MsgAnswer::Cancel);
        main->mnuExitQMain_Click();
        ASSERT_EQ(prompter.prompts().size(), 1);
        EXPECT_EQ(prompter.last().text.toStdString(), (c.firstPart + kBackupAdvice).toStdString());
        EXPECT_EQ(prompter.last().caption, "Orlenta Tavrin");
        EXPECT_EQ(prompter.last().icon, MsgIcon::Question);
        EXPECT_EQ(prompter.last().buttons, MsgButtons::YesNoCancel);
        EXPECT_FALSE(app.IsShuttingDown) << "Cancel keeps the program running";
        // The config handle and file are removed so the next case starts without them.
        app.ConfigDB.reset();
        QFile::remove(folder.filePath("CONFIG.MDB"));
    }
}

TEST_F(MainWindowTest, ExitAnswersNoClosesAndYesRunsTheBackup) {
    openConfig();
    // Yes with no backup handler attached shows a notice, and the program keeps running.
    prompter.answer(MsgAnswer::Yes).answer(MsgAnswer::OK);
    main->mnuExitQMain_Click();
    EXPECT_EQ(prompter.last().text, "The backup manager is not available in this build.");
    EXPECT_FALSE(app.IsShuttingDown);

    // With a handler attached, Yes runs the backup command instead of shutting down.
    main->SetCommandHandler("mnuBackupDBQMain", [this] { ran.append("backup"); });
    prompter.answer(MsgAnswer::Yes);
    main->mnuExitQMain_Click();
    EXPECT_EQ(ran, QStringList{"backup"});
    EXPECT_FALSE(app.IsShuttingDown);

    // Only No goes on to shut down.
    prompter.answer(MsgAnswer::No);
    main->mnuExitQMain_Click();
    EXPECT_TRUE(app.IsShuttingDown);
}

TEST_F(MainWindowTest, ManualsOpenInTheProgramsViewerAndMissingOnesAreNamed) {
    // Neither manual file exists yet, so both items warn with the native path of the missing file.
    prompter.answer(MsgAnswer::OK).answer(MsgAnswer::OK);
    main->MenuItem("mnuUserManual")->trigger();
    main->MenuItem("mnuQuickStartGuide")->trigger();
    ASSERT_EQ(prompter.prompts().size(), 2);
    for (int i : {0, 1}) {
        EXPECT_EQ(prompter.prompts()[i].text,
                  QStringLiteral("The manual '%1' cannot be found. Install Orlenta Tavrin again "
                                 "to restore it.")
                      .arg(QDir::toNativeSeparators(ProgramFolder::filePath(
                          i == 0 ? "Tavrin4-2UM.PDF" : "Tavrin4-2QS.PDF"))));
        EXPECT_EQ(prompter.prompts()[i].icon, MsgIcon::Warning);
    }
    prompter.clear();

    // The user manual is a PDF; the quick start guide here is not one.
    {
        // A real one-page PDF with a title; the viewer is expected to use that document title as
        // its window title.
        QPdfWriter writer(folder.filePath("Tavrin4-2UM.PDF"));
        writer.setTitle("Orlenta Tavrin User Manual");
        QPainter painter(&writer);
        painter.drawText(100, 100, "Contents");
    }
    // The quick start guide gets bytes that are not a PDF, so opening it fails inside the viewer.
    QFile broken(folder.filePath("Tavrin4-2QS.PDF"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a PDF");
    broken.close();

    // F1 from the main window: the manual in the program's viewer, no desktop program asked.
    main->show();
    // The window must be shown and active for the F1 key click to reach its shortcut.
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    QTest::keyClick(main.get(), Qt::Key_F1);
    // Collects the visible viewers among all top-level widgets, so a second viewer window would be
    // counted.
    const auto viewers = [] {
        QList<frmPdfViewer*> found;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* viewer = qobject_cast<frmPdfViewer*>(window); viewer && viewer->isVisible())
                found.append(viewer);
        return found;
    };
    ASSERT_EQ(viewers().size(), 1);
    frmPdfViewer* manual = viewers().first();
    EXPECT_EQ(manual->windowTitle(), "Orlenta Tavrin User Manual");
    EXPECT_EQ(manual->FileName(), ProgramFolder::filePath("Tavrin4-2UM.PDF"));
    // The viewer is not modal, so the main window stays usable while a manual is open.
    EXPECT_FALSE(manual->isModal());
    // Asked again, the same window comes forward.
    main->MenuItem("mnuUserManual")->trigger();
    EXPECT_EQ(viewers(), QList<frmPdfViewer*>{manual});

    // The damaged guide produces an error report, not a warning box, and no new viewer.
    main->MenuItem("mnuQuickStartGuide")->trigger();
    EXPECT_EQ(viewers().size(), 1);
    EXPECT_TRUE(prompter.prompts().isEmpty());
    ASSERT_EQ(reporter.reports().size(), 1);
    EXPECT_EQ(reporter.reports()[0].moduleName, "frmQMain");
    EXPECT_EQ(reporter.reports()[0].handlerOrProcedure, "LaunchManual:ErrorHandler");
    EXPECT_TRUE(reporter.reports()[0].description.contains(
        "The file is not a PDF document or it is damaged."));
    manual->close();
}

TEST_F(MainWindowTest, CommandPromptThatCannotStartIsReported) {
    // TERMINAL points at a program that does not exist, so starting the command prompt fails and
    // is reported; it is unset at once so later tests are unaffected.
    qputenv("TERMINAL", "/nonexistent/terminal");
    main->MenuItem("mnuDOSShellQMain")->trigger();
    qunsetenv("TERMINAL");
    ASSERT_EQ(reporter.reports().size(), 1);
    EXPECT_EQ(reporter.reports()[0].handlerOrProcedure, "mnuDOSShellQMain_Click:ErrorHandler");
}

TEST_F(MainWindowTest, AboutNamesTheProgramAndVersion) {
    prompter.answer(MsgAnswer::OK);
    main->MenuItem("mnuAboutQMain")->trigger();
    // The text starts with the program name and version on a line of their own.
    EXPECT_TRUE(prompter.last().text.startsWith("Orlenta Tavrin 4.2.0\n"));
    EXPECT_EQ(prompter.last().caption, "Orlenta Tavrin");
    EXPECT_EQ(prompter.last().icon, MsgIcon::Information);
}

} // namespace
