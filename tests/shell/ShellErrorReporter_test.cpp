/*
 * Checks the text, caption, icon, buttons and consequences of each report kind once
 * ShellErrorReporter is installed as the global reporter: non-critical, internal, critical and
 * startup reports. The fixture gives AppState fixed database paths and turns Quit into a recorder
 * of exit codes. It also installs the reporter and uninstalls it in teardown. A scripted prompter
 * answers message boxes in queue order and records each one, so every report needs its answer
 * queued first. Tests follow the severe-error count up to the report that turns critical. They
 * also check that a critical report shuts windows without questions and that later reports show
 * nothing.
 */
#include "ScriptedPrompter.h"
#include "TestProgramFolder.h"
#include "database/Database.h"
#include "shell/AppState.h"
#include "shell/ShellErrorReporter.h"
#include "shell/frmQMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
// Appended to the critical messages below; it names the three database paths set in SetUp, in that
// order.
const QString kCriticalAdvice =
    "\n\n The error can possibly be corrected by executing the following actions: \n\n"
    "1. Restart Orlenta Tavrin and use the Tools | Repair menu item to repair ALL databases: "
    "'/p/CONFIG.MDB', '/p/PASSWD.MDB', '/p/TAVRIN2.MDB' Refer to action 2 if the error persists."
    "\n\n2. Restart Tavrin and use Tools | Database Utilities | Database Recovery Wizard to repair "
    "your database or restore a working one from an archive or backup.\n\n"
    "If neither step works, shut down Tavrin immediately. Damage and data loss could occur if you "
    "continue to run Tavrin.";

// Appended after each internal error text as a Yes/No question; Yes ends the program, No carries
// on.
const QString kInternalQuestion =
    " The integrity of the database '/p/TAVRIN2.MDB' may be compromised.\n\n"
    "Shut down and restart Tavrin to attempt to prevent this problem from recurring "
    "(recommended)?, or continue working with Tavrin?";

// The main window's stand-in: records its shutdown.
class MainStandIn : public QWidget {
public:
    // Set by closeEvent, so a test can see whether the reporter closed this window.
    bool shutDown = false;

protected:
    // Accepting lets the close succeed, as a window with nothing to save would.
    void closeEvent(QCloseEvent* event) override {
        shutDown = true;
        event->accept();
    }
};

// The quote editor's stand-in: asks before it closes unless the program is shutting down.
class EditorStandIn : public QWidget {
public:
    // Keeps a reference to AppState, which must outlive the widget.
    explicit EditorStandIn(const AppState& app) : app(app) {}

protected:
    const AppState& app;

    // Outside a shutdown it shows a Yes/No/Cancel question and refuses to close; that question
    // would be recorded by the prompter, so a count of one prompt shows it never came.
    void closeEvent(QCloseEvent* event) override {
        if (app.IsShuttingDown) {
            event->accept();
            return;
        }
        MsgBox("Save changes to the quote?", MsgButtons::YesNoCancel, MsgIcon::Question);
        event->ignore();
    }
};

class ErrorReporting : public testing::Test {
protected:
    void SetUp() override {
        // These paths are never opened; they appear only inside the advice and question texts.
        app.ConfigDBName = "/p/CONFIG.MDB";
        app.PasswordDBName = "/p/PASSWD.MDB";
        app.TavrinDBName = "/p/TAVRIN2.MDB";
        // Records the exit code instead of ending the test process.
        app.Quit = [this](int code) { quitCodes.append(code); };
        // Routes the free Report functions to this reporter; TearDown uninstalls it before the
        // fixture destroys it.
        ErrorReporter::install(&reporter);
    }
    void TearDown() override { ErrorReporter::install(nullptr); }

    AppState app;
    ShellErrorReporter reporter{app};
    ScriptedPrompter prompter;
    QList<int> quitCodes;
    // Reused by most tests; because its description already ends in a period, the texts read "No
    // current record.." once the reporter adds its own period.
    const RuntimeError err{3021, "No current record.", "DAO.Recordset"};
};
} // namespace

// An empty handler drops the "by error handler" part, leaving doubled spaces; a non-empty extra is
// added as " Additional information: quote 7" after the description, before the final period.
TEST_F(ErrorReporting, NonCriticalMessageAndCount) {
    struct Case {
        QString handler, extra, text;
    };
    const QList<Case> cases = {
        {"Load:ErrorHandler", "",
         "A non-critical error has been trapped:  by error handler 'Load:ErrorHandler'  in module: "
         "'frmQMain' (3021): No current record.. Error source: DAO.Recordset."},
        {"", "",
         "A non-critical error has been trapped:   in module: 'frmQMain' (3021): No current "
         "record.. Error source: DAO.Recordset."},
        {"", "quote 7",
         "A non-critical error has been trapped:   in module: 'frmQMain' (3021): No current "
         "record. Additional information: quote 7. Error source: DAO.Recordset."},
    };
    for (const Case& c : cases) {
        prompter.answer(MsgAnswer::OK);
        ReportNonCriticalError("frmQMain", err, c.handler, c.extra);
        EXPECT_EQ(prompter.last().text, c.text);
        EXPECT_EQ(prompter.last().caption, "Orlenta Tavrin");
        EXPECT_EQ(prompter.last().icon, MsgIcon::Warning);
        EXPECT_EQ(prompter.last().buttons, MsgButtons::OK);
    }
    // Each non-critical report adds one to the count, so three reports give 3, still short of
    // ending the program.
    EXPECT_EQ(app.SevereErrorCount, 3);
    EXPECT_TRUE(quitCodes.isEmpty());
}

// Code 0 with no details ends right after "serious error."; -5 has a named constant, other
// negative codes are shown as unspecified, and details follow " : " with a period, while empty
// details leave a trailing space before the question.
TEST_F(ErrorReporting, InternalErrorTexts) {
    struct Case {
        QString details;
        long code;
        QString text;
    };
    const QList<Case> cases = {
        {"", 0, "Internal error trapped in subroutine 'UpdateTotals'. This is a serious error."},
        {"bad line", -5,
         "Internal error trapped in subroutine 'UpdateTotals'. This is a serious error. "
         "(INTERNAL_ERROR_INVALID_ITEMTYPE = -5) : bad line."},
        {"field locked.", -19,
         "Internal error trapped in subroutine 'UpdateTotals'. This is a serious error. "
         "(Unspecified internal error number = -19) : field locked."},
        {"", -33,
         "Internal error trapped in subroutine 'UpdateTotals'. This is a serious error. "
         "(Unspecified internal error number = -33) "},
    };
    for (const Case& c : cases) {
        // Answering No keeps the program running, so each case only counts.
        prompter.answer(MsgAnswer::No);
        ReportInternalError("frmQuote", "UpdateTotals", c.details, c.code);
        EXPECT_EQ(prompter.last().text, c.text + kInternalQuestion);
        EXPECT_EQ(prompter.last().icon, MsgIcon::Question);
        EXPECT_EQ(prompter.last().buttons, MsgButtons::YesNo);
    }
    // Every internal report answered No is counted: four cases give 4.
    EXPECT_EQ(app.SevereErrorCount, 4);
    EXPECT_TRUE(quitCodes.isEmpty());
}

TEST_F(ErrorReporting, CriticalErrorTextsAndTheLimit) {
    prompter.answer(MsgAnswer::OK);
    ReportCriticalError("modTavrinProcs", err, "OpenTavrinDatabase:ErrorHandler");
    EXPECT_EQ(prompter.last().text,
              "A critical error has been trapped:  by error handler "
              "'OpenTavrinDatabase:ErrorHandler' . In module: 'modTavrinProcs' (3021): No current "
              "record.. Error source: DAO.Recordset." +
                  kCriticalAdvice);
    EXPECT_EQ(prompter.last().icon, MsgIcon::Critical);
    EXPECT_EQ(prompter.last().buttons, MsgButtons::OK);
    // A critical report calls Quit with 1 and resets the severe count to 0.
    EXPECT_EQ(quitCodes, QList<int>{1});
    EXPECT_EQ(app.SevereErrorCount, 0);

    // Once ending, nothing more is shown (the scripted prompter fails on any prompt).
    ReportCriticalError("modTavrinProcs", err, "");
    ReportNonCriticalError("modTavrinProcs", err, "");
    ReportInternalError("modTavrinProcs", "X", "", -1);
    // None of the four kinds shows a prompt after the program has begun ending, and Quit is not
    // called again.
    ReportStartupError("x", "Startup Error", true);
    EXPECT_EQ(quitCodes, QList<int>{1});
}

// Four non-critical reports bring the count to 4 without quitting; the fifth is shown as a
// critical message about the exceeded maximum and ends the program, closing the main window and
// the editor.
TEST_F(ErrorReporting, TheFifthReportEndsTheProgram) {
    MainStandIn main;
    main.show();
    app.MainWindow = &main;
    // QPointer notices deletion of the editor, which has WA_DeleteOnClose, so a null pointer later
    // shows the shutdown closed it.
    QPointer<QWidget> editor = new QWidget;
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->show();

    for (int i = 0; i < 4; ++i) {
        prompter.answer(MsgAnswer::OK);
        ReportNonCriticalError("frmQuote", err, "cmdSave_Click:ErrorHandler");
    }
    EXPECT_TRUE(quitCodes.isEmpty());
    EXPECT_FALSE(main.shutDown);

    prompter.answer(MsgAnswer::OK);
    ReportNonCriticalError("frmQuote", err, "cmdSave_Click:ErrorHandler");
    EXPECT_EQ(prompter.prompts().size(), 5);
    EXPECT_EQ(prompter.last().text,
              "A critical error has been trapped:  the maximum number of allowable severe errors "
              "(3) has been exceeded. This error is critical. In module: 'frmQuote' (3021): No "
              "current record.. Error source: DAO.Recordset." +
                  kCriticalAdvice);
    EXPECT_EQ(prompter.last().icon, MsgIcon::Critical);
    EXPECT_EQ(quitCodes, QList<int>{1});
    EXPECT_TRUE(app.EndingProgram);
    EXPECT_TRUE(app.ProgramEnded);
    EXPECT_TRUE(main.shutDown);
    // Close only posts a deferred deletion; sending those events now performs it so the QPointer
    // can become null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editor.isNull());
}

TEST_F(ErrorReporting, ACriticalErrorClosesEveryWindowWithoutQuestionsAndShutsDown) {
    // Without this, closing the last window would end the Qt event loop in the middle of the test
    // suite.
    QApplication::setQuitOnLastWindowClosed(false);
    TestProgramFolder folder;
    app.ConfigDB = std::make_shared<Database>(Database::Create(folder.filePath("CONFIG.MDB")));
    frmQMain main(app);
    main.show();
    // An open quote editor asks before it closes, and the main window refuses to close under it,
    // unless the program is shutting down.
    app.QuoteEdActive = true;
    EditorStandIn editor(app);
    editor.show();

    prompter.answer(MsgAnswer::OK); // the critical message, and nothing after it
    ReportCriticalError("frmQuote", err, "cmdSave_Click:ErrorHandler");
    EXPECT_EQ(prompter.prompts().size(), 1);
    // The flag is raised before the windows are closed, so the editor accepts its close without
    // asking.
    EXPECT_TRUE(app.IsShuttingDown);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_FALSE(main.isVisible());
    // The real frmQMain closes the databases on shutdown, which leaves ConfigDB null.
    EXPECT_EQ(app.ConfigDB, nullptr); // the main window's shutdown closed the databases
    EXPECT_EQ(quitCodes, QList<int>{1});
}

TEST_F(ErrorReporting, InternalErrorAnsweredYesEndsTheProgram) {
    // Yes to the internal question ends the program with code 1, and the count is reset.
    prompter.answer(MsgAnswer::Yes);
    ReportInternalError("frmQuote", "UpdateTotals", "", -9);
    EXPECT_EQ(quitCodes, QList<int>{1});
    EXPECT_EQ(app.SevereErrorCount, 0);
}

TEST_F(ErrorReporting, InternalErrorAfterTheLimitIsCritical) {
    // With the count already at 4 this report is the fifth and turns critical; having no
    // RuntimeError, the code shows as 0 with an empty description and source.
    app.SevereErrorCount = 4;
    prompter.answer(MsgAnswer::OK);
    ReportInternalError("frmQuote", "UpdateTotals", "", -9);
    EXPECT_TRUE(prompter.last().text.startsWith(
        "A critical error has been trapped:  the maximum number of allowable severe errors (3) "
        "has been exceeded. This error is critical. In module: 'frmQuote' (0): . Error source: ."));
    EXPECT_EQ(quitCodes, QList<int>{1});
}

TEST_F(ErrorReporting, StartupErrorWithContinuing) {
    struct Case {
        QString prompt, text;
        MsgAnswer answer;
    };
    // A prompt gets a period added unless it already ends in one, then a blank line and the
    // instruction; an empty prompt leaves the instruction alone.
    const QList<Case> cases = {
        {"The current resolution is: 640 x 480.",
         "The current resolution is: 640 x 480.\n\nClick OK to exit Orlenta Tavrin or Cancel to "
         "continue.",
         MsgAnswer::Cancel},
        {"No printer", "No printer.\n\nClick OK to exit Orlenta Tavrin or Cancel to continue.",
         MsgAnswer::Cancel},
        {"", "Click OK to exit Orlenta Tavrin or Cancel to continue.", MsgAnswer::Cancel},
    };
    for (const Case& c : cases) {
        prompter.answer(c.answer);
        ReportStartupError(c.prompt, "Startup Error", true);
        EXPECT_EQ(prompter.last().text, c.text);
        EXPECT_EQ(prompter.last().caption, "Startup Error");
        EXPECT_EQ(prompter.last().icon, MsgIcon::Critical);
        EXPECT_EQ(prompter.last().buttons, MsgButtons::OKCancel);
        // Default button 2 makes Cancel, the continuing choice, the default.
        EXPECT_EQ(prompter.last().defaultButton, 2);
    }
    // Cancel continues without quitting and without counting a severe error.
    EXPECT_TRUE(quitCodes.isEmpty());
    EXPECT_EQ(app.SevereErrorCount, 0);

    // OK chooses to exit, so Quit is called with 1.
    prompter.answer(MsgAnswer::OK);
    ReportStartupError("", "Startup Error", true);
    EXPECT_EQ(quitCodes, QList<int>{1});
}

TEST_F(ErrorReporting, StartupErrorWithoutContinuingIsCritical) {
    prompter.answer(MsgAnswer::OK);
    // Without continuing, the prompt becomes the handler part of a critical message in module
    // modTavrinProcs, under the main caption instead of the given one.
    ReportStartupError("Startup error trapped by Form_Load:PwdOpenErrorHandler", "Startup Error",
                       false);
    EXPECT_EQ(
        prompter.last().text,
        "A critical error has been trapped:  by error handler 'Startup error trapped by "
        "Form_Load:PwdOpenErrorHandler' . In module: 'modTavrinProcs' (0): . Error source: ." +
            kCriticalAdvice);
    EXPECT_EQ(prompter.last().caption, "Orlenta Tavrin");
    EXPECT_EQ(quitCodes, QList<int>{1});
}

TEST_F(ErrorReporting, StartupErrorShowsTheErrorThatStoppedStartUp) {
    prompter.answer(MsgAnswer::OK);
    // The RuntimeError that stopped start-up supplies the code and description in the critical
    // text.
    ReportStartupError("Startup error trapped by Form_Load:ConfigOpenErrorHandler", "Startup Error",
                       false, RuntimeError(3343, "Unrecognized database format", "Engine"));
    EXPECT_TRUE(prompter.last().text.contains(
        "In module: 'modTavrinProcs' (3343): Unrecognized database format. Error source: "
        "Engine."));
}

namespace {
// Raises another report from inside the critical message box, as a timer might.
class NestingPrompter : public ScriptedPrompter {
public:
    // After recording the first prompt it raises a non-critical report while the message box is
    // still being answered, as a timer firing during a modal box would.
    MsgAnswer message(const MessageRequest& request) override {
        const MsgAnswer answer = ScriptedPrompter::message(request);
        if (prompts().size() == 1)
            ReportNonCriticalError("frmQMain", RuntimeError(5, "Invalid call"), "tmrClock_Timer");
        return answer;
    }
};
} // namespace

// A separate test without the fixture, so this prompter is the only one; it sits in an inner scope
// so it is gone before Quit is checked.
TEST(ErrorReportingWhileCritical, ReportsDuringTheCriticalMessageAreNotShown) {
    QList<int> quitCodes;
    AppState app;
    app.Quit = [&quitCodes](int code) { quitCodes.append(code); };
    ShellErrorReporter reporter(app);
    ErrorReporter::install(&reporter);
    {
        NestingPrompter prompter;
        prompter.answer(MsgAnswer::OK);
        ReportCriticalError("frmQMain", RuntimeError(3, "Return without GoSub"), "");
        EXPECT_EQ(prompter.prompts().size(), 1);
    }
    EXPECT_EQ(quitCodes, QList<int>{1});
    // The nested report is neither shown nor counted, and the critical report still quits exactly
    // once.
    EXPECT_EQ(app.SevereErrorCount, 0);
    // Uninstalled before the local reporter goes out of scope.
    ErrorReporter::install(nullptr);
}
