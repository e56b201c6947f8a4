/*
 * Runs the program's start-up sequence in a temporary program folder. The fixture points
 * ProgramFolder at that folder, unsets TEMP, removes the launch delay, reports a 1280 by 800
 * screen and builds a main window. Each test prepares the password and configuration databases as
 * needed, calls RunStartUp and checks its result. It then checks the AppState it filled, the files
 * on disk, and the recorded message boxes and startup reports. restartProgram rebuilds AppState
 * and the window to act as a new run in the same folder. TearDown restores TEMP, clears the
 * password key and moves the current directory, which start-up changes, back to the system
 * temporary folder.
 */
#include "core/ProgramFolder.h"
#include "database/Database.h"
#include "shell/AppState.h"
#include "shell/ConfigDatabase.h"
#include "shell/StartUp.h"
#include "shell/frmQMain.h"
#include "shell/modSecurity.h"

#include "RecordingErrorReporter.h"
#include "ScriptedPrompter.h"
#include "TestProgramFolder.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class StartUpTest : public testing::Test {
protected:
    void SetUp() override {
        QApplication::setQuitOnLastWindowClosed(false);
        ProgramFolder::setPath(folder.path());
        // A null QByteArray means TEMP was unset, unlike an empty one, which lets TearDown restore
        // either state.
        savedTemp = qgetenv("TEMP");
        qunsetenv("TEMP");
        options.launchDelaySeconds = 0;
        options.screenSize = [] { return QSize(1280, 800); };
        main = std::make_unique<frmQMain>(app);
    }
    void TearDown() override {
        app.IsShuttingDown = true;
        main.reset();
        // Clears the password key that start-up loads, so the next test starts without one.
        ClearPasswordKey();
        if (savedTemp.isNull())
            qunsetenv("TEMP");
        else
            qputenv("TEMP", savedTemp);
        // Start-up makes the program folder current; moving off it before the folder is removed
        // keeps later tests from running in a deleted directory.
        QDir::setCurrent(QDir::tempPath());
    }

    // Makes an empty password database and a configuration database whose Config table comes from
    // UpdateConfigTable, optionally recording a last database name.
    void createDatabases(const QString& lastDatabase = QString()) {
        Database::Create(folder.filePath("PASSWD.MDB")).Close();
        Database database = Database::Create(folder.filePath("CONFIG.MDB"));
        ASSERT_TRUE(UpdateConfigTable(database));
        if (!lastDatabase.isEmpty()) {
            Recordset record = database.OpenRecordset("Config", RecordsetType::Table);
            record.Edit();
            record.Fields("DatabaseName").SetValue(lastDatabase);
            record.Update();
            record.Close();
        }
        database.Close();
    }

    // A new run of the program in the same folder.
    void restartProgram() {
        // The window is destroyed while the old state is still marked as shutting down, then a
        // fresh AppState is assigned in place and a new window is built on it.
        app.IsShuttingDown = true;
        main.reset();
        app = AppState();
        main = std::make_unique<frmQMain>(app);
    }

    // Empty when nothing was reported, so comparisons need no size check first.
    QString startupText() const {
        return reporter.reports().isEmpty() ? QString() : reporter.reports().last().text;
    }

    TestProgramFolder folder;
    ScriptedPrompter prompter;
    RecordingErrorReporter reporter;
    StartUpOptions options;
    AppState app;
    std::unique_ptr<frmQMain> main;
    QByteArray savedTemp;
};

TEST_F(StartUpTest, WithoutTempTheProgramFolderServesAndStartUpCompletes) {
    createDatabases("/data/TAVRIN2.MDB");
    ASSERT_EQ(RunStartUp(*main, options), StartUpResult::Ready);
    EXPECT_TRUE(reporter.reports().isEmpty());
    EXPECT_TRUE(prompter.prompts().isEmpty());

    // With TEMP unset the program folder serves for temporary files, with a trailing slash.
    EXPECT_EQ(app.TempPath, folder.path() + "/");
    // Compared canonically because the temporary folder path may pass through a symbolic link.
    EXPECT_EQ(QDir::currentPath(), QDir(folder.path()).canonicalPath());
    EXPECT_EQ(app.PasswordDBName, folder.filePath("PASSWD.MDB"));
    EXPECT_EQ(app.ConfigDBName, folder.filePath("CONFIG.MDB"));
    EXPECT_NE(app.PasswdDB, nullptr);
    EXPECT_NE(app.ConfigDB, nullptr);
    EXPECT_TRUE(QFileInfo(folder.filePath("Archive")).isDir());
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(kPasswordKeyFileName)));
    EXPECT_NE(PasswordKey(), PasswordKeyBytes{});
    // No user has logged on, so no UID is set.
    EXPECT_TRUE(app.UID.isEmpty());

    EXPECT_EQ(main->LastDatabaseCaption(), "/data/TAVRIN2.MDB");
    // The last database shows as the caption while its menu item is left disabled at the end of
    // start-up.
    EXPECT_FALSE(main->MenuItem("mnuDatabaseQMain")->isEnabled());
    EXPECT_EQ(main->findChild<QLabel*>("lblProgramVersion")->text(), "Orlenta Tavrin 4.2.0");
    // Neither a child nor any top-level window named frm1 remains, so the splash has been closed.
    EXPECT_EQ(main->findChild<QWidget*>("frm1"), nullptr);
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_NE(window->objectName(), "frm1") << "the splash is gone";
}

TEST_F(StartUpTest, ANullLastDatabaseLeavesAnEmptyCaption) {
    createDatabases();
    // A Config row with no DatabaseName gives an empty caption, not an error.
    ASSERT_EQ(RunStartUp(*main, options), StartUpResult::Ready);
    EXPECT_EQ(main->LastDatabaseCaption(), QString());
}

// What a killed run left is put right before the databases open, unless another running program
// uses the folder; the Archive folder is its owner's alone whatever the umask.
TEST_F(StartUpTest, StrayCopiesOfAStoppedRunGoBeforeTheDatabasesOpen) {
    createDatabases();
    const QString stray = folder.filePath("rad1F2E3.tmp");
    const auto leaveStray = [&stray] {
        QFile file(stray);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    // The option only counts its calls, showing whether start-up tidied incomplete backups.
    int backupFoldersTidied = 0;
    options.removeIncompleteBackups = [&backupFoldersTidied] { ++backupFoldersTidied; };

    // Another program running in the folder may be writing it.
    leaveStray();
    {
        // flock locks belong to the open file, so start-up's own attempt on a separate open of the
        // same lock file fails even inside this process, and it must then leave the stray file and
        // skip tidying.
        const int other = ::open(QFile::encodeName(folder.filePath(".tavrin.lock")).constData(),
                                 O_RDWR | O_CREAT, 0600);
        ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
        const StartUpResult result = RunStartUp(*main, options);
        ::close(other);
        ASSERT_EQ(result, StartUpResult::Ready);
    }
    EXPECT_TRUE(QFileInfo::exists(stray));
    EXPECT_EQ(backupFoldersTidied, 0);

    // With the lock released, a new run deletes the stray file and tidies backups once, asking
    // nothing.
    restartProgram();
    // With the umask at 0 nothing masks new permissions, so an owner-only Archive folder shows
    // start-up sets that mode itself; the old mask is restored at once.
    const mode_t saved = ::umask(0);
    const StartUpResult result = RunStartUp(*main, options);
    ::umask(saved);
    ASSERT_EQ(result, StartUpResult::Ready);
    EXPECT_FALSE(QFileInfo::exists(stray));
    EXPECT_EQ(backupFoldersTidied, 1);
    EXPECT_TRUE(prompter.prompts().isEmpty());
    EXPECT_EQ(QFileInfo(folder.filePath("Archive")).permissions() & 0x7077,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(StartUpTest, TempNamingAMissingFolderFallsBackToTheSystemsFolder) {
    createDatabases();
    qputenv("TEMP", QFile::encodeName(folder.filePath("no-such-folder")));
    ASSERT_EQ(RunStartUp(*main, options), StartUpResult::Ready);
    // A TEMP naming a missing folder falls back to the system temporary folder quietly.
    EXPECT_EQ(app.TempPath, QDir::tempPath() + "/");
    EXPECT_TRUE(reporter.reports().isEmpty());
}

// With both folders missing start-up fails at the temporary-folder step with code 75, before the
// password database is opened.
TEST_F(StartUpTest, NoWritableFolderForTemporaryFilesEndsStartUp) {
    createDatabases();
    qputenv("TEMP", QFile::encodeName(folder.filePath("no-such-folder")));
    options.systemTempFolder = folder.filePath("no-such-folder-either");
    EXPECT_EQ(RunStartUp(*main, options), StartUpResult::Failed);
    ASSERT_EQ(reporter.reports().size(), 1);
    EXPECT_EQ(reporter.reports()[0].kind, RecordingErrorReporter::Kind::Startup);
    EXPECT_EQ(reporter.reports()[0].handlerOrProcedure, "Startup Error");
    EXPECT_EQ(startupText(), "Startup error trapped by Form_Load:ErrorHandler. Current load "
                             "action: Setting up $TEMP folder. ");
    EXPECT_EQ(reporter.reports()[0].code, 75);
    EXPECT_EQ(app.PasswdDB, nullptr);
}

TEST_F(StartUpTest, MissingOrEmptyPasswordDatabaseAnsweredNoFailsToOpen) {
    createDatabases();
    const QString path = folder.filePath("PASSWD.MDB");
    // First with no file at all, then with a zero-length one; both are asked about in the same
    // way.
    for (const bool empty : {false, true}) {
        QFile::remove(path);
        if (empty) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        restartProgram();
        // Cleared so each run's prompts are counted alone.
        prompter.clear();
        prompter.answer(MsgAnswer::No);
        EXPECT_EQ(RunStartUp(*main, options), StartUpResult::Failed);
        ASSERT_EQ(prompter.prompts().size(), 1);
        EXPECT_EQ(prompter.last().text, "Missing or empty config database '" + path +
                                            "'.\n\nAttempt to restore from backup?");
        EXPECT_EQ(prompter.last().icon, MsgIcon::Warning);
        EXPECT_EQ(prompter.last().buttons, MsgButtons::YesNo);
        EXPECT_EQ(startupText(), "Startup error trapped by Form_Load:PwdOpenErrorHandler");
        // A missing file stays missing after No, and an empty file is left in place.
        EXPECT_EQ(QFileInfo::exists(path), empty) << "no file is made up";
        EXPECT_EQ(app.PasswdDB, nullptr);
    }
}

TEST_F(StartUpTest, DatabaseFilesThatAreNotDatabasesAreReportedByTheirStep) {
    const struct {
        const char* file;
        const char* text;
    } cases[] = {
        {"PASSWD.MDB", "Startup error trapped by Form_Load:PwdOpenErrorHandler"},
        {"CONFIG.MDB", "Startup error trapped by Form_Load:ConfigOpenErrorHandler"},
    };
    // First a file of 4096 junk bytes, then a valid SQLite file with an unrelated table; each
    // fails at its own step's handler text and stays byte for byte as it was.
    for (const auto& c : cases) {
        // Both removed and remade so each case starts from two good databases.
        QFile::remove(folder.filePath("PASSWD.MDB"));
        QFile::remove(folder.filePath("CONFIG.MDB"));
        createDatabases();
        QFile garbage(folder.filePath(c.file));
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
        garbage.write(QByteArray(4096, 'x'));
        garbage.close();
        restartProgram();
        EXPECT_EQ(RunStartUp(*main, options), StartUpResult::Failed) << c.file;
        EXPECT_EQ(startupText(), c.text);
        EXPECT_NE(reporter.reports().last().code, 0) << "the engine's error goes with the report";
        EXPECT_FALSE(reporter.reports().last().description.isEmpty());
        EXPECT_EQ(QFile(folder.filePath(c.file)).size(), 4096) << "the file is left as it was";
        app.PasswdDB.reset();
        app.ConfigDB.reset();

        // Another program's database is not written to either.
        QFile::remove(folder.filePath(c.file));
        {
            sqlite3* db = nullptr;
            // Written with plain sqlite3 so the file holds only a notes table.
            sqlite3_open(QFile::encodeName(folder.filePath(c.file)).constData(), &db);
            sqlite3_exec(db, "CREATE TABLE notes (line TEXT)", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        // The bytes are read before start-up so any write to the file can be seen afterwards.
        const QByteArray foreign = [&] {
            QFile f(folder.filePath(c.file));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        restartProgram();
        EXPECT_EQ(RunStartUp(*main, options), StartUpResult::Failed) << c.file;
        EXPECT_EQ(startupText(), c.text);
        // A readable database of the wrong kind is reported with engine code 3343.
        EXPECT_EQ(reporter.reports().last().code, 3343);
        QFile f(folder.filePath(c.file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), foreign);
        app.PasswdDB.reset();
        app.ConfigDB.reset();
    }
}

// Three runs, each answering Yes to restore and OK to the last message; every run ends in
// ShutDown.
TEST_F(StartUpTest, RestoreOfAMissingDatabaseEndsStartUpInOrder) {
    createDatabases();
    const QString path = folder.filePath("CONFIG.MDB");
    QFile::remove(path);

    // Without a backup manager nothing is restored: the file is still missing.
    prompter.answer(MsgAnswer::Yes).answer(MsgAnswer::OK);
    EXPECT_EQ(RunStartUp(*main, options), StartUpResult::ShutDown);
    EXPECT_EQ(prompter.last().text, "File '" + path + "' still not found. Aborting.");
    EXPECT_EQ(prompter.last().icon, MsgIcon::Warning);
    EXPECT_TRUE(app.IsShuttingDown);
    // The password database had already opened before the configuration step and is closed again
    // by the shutdown.
    EXPECT_EQ(app.PasswdDB, nullptr) << "shutdown closed the password database";

    // A restore that brings nothing back.
    QStringList restored;
    // The restore callback receives the bare file name, not the full path.
    options.restoreFromBackup = [&](const QString& name) { restored.append(name); };
    restartProgram();
    prompter.clear();
    prompter.answer(MsgAnswer::Yes).answer(MsgAnswer::OK);
    EXPECT_EQ(RunStartUp(*main, options), StartUpResult::ShutDown);
    EXPECT_EQ(restored, QStringList{"CONFIG.MDB"});
    EXPECT_EQ(prompter.last().text, "File '" + path + "' still not found. Aborting.");
    EXPECT_EQ(prompter.last().icon, MsgIcon::Warning);

    // A restore that brings the file back: restart notice.
    options.restoreFromBackup = [&](const QString& name) {
        // Copying the password database back under the name is enough to end with the restart
        // notice instead of the not-found message, with no startup report.
        QFile::copy(folder.filePath("PASSWD.MDB"), folder.filePath(name));
    };
    restartProgram();
    prompter.clear();
    prompter.answer(MsgAnswer::Yes).answer(MsgAnswer::OK);
    EXPECT_EQ(RunStartUp(*main, options), StartUpResult::ShutDown);
    EXPECT_EQ(prompter.last().text, "Tavrin will now shut down.\n\nTavrin needs to be restarted "
                                    "for the changes to take place.");
    EXPECT_EQ(prompter.last().caption, "OrlentaTavrin");
    EXPECT_EQ(prompter.last().icon, MsgIcon::Information);
    EXPECT_TRUE(reporter.reports().isEmpty());
}

TEST_F(StartUpTest, ScreenSmallerThan800By600IsWarnedAbout) {
    const struct {
        QSize screen;
        bool warned;
    } cases[] = {
        {QSize(800, 600), false},
        {QSize(1920, 1080), false},
        {QSize(799, 600), true},
        {QSize(800, 599), true},
    };
    // 800 by 600 passes, and one pixel less in either width or height warns; the last case, 800 by
    // 599, supplies the text checked below.
    for (const auto& c : cases) {
        const qsizetype before = reporter.reports().size();
        CheckScreenResolution(c.screen);
        ASSERT_EQ(reporter.reports().size() - before, c.warned ? 1 : 0)
            << c.screen.width() << "x" << c.screen.height();
    }
    EXPECT_EQ(reporter.reports().last().text,
              "Tavrin may not display data correctly when the screen resolution is less than 800 "
              "x 600.\nThe current resolution is: 800 x 599.");
    EXPECT_EQ(reporter.reports().last().handlerOrProcedure, "Startup Error");
}

TEST_F(StartUpTest, SmallScreenWarningAllowsStartUpToGoOn) {
    createDatabases();
    options.screenSize = [] { return QSize(640, 480); };
    // The warning is reported, yet start-up still ends Ready.
    EXPECT_EQ(RunStartUp(*main, options), StartUpResult::Ready);
    ASSERT_EQ(reporter.reports().size(), 1);
    EXPECT_TRUE(reporter.reports()[0].text.endsWith("The current resolution is: 640 x 480."));
}

} // namespace
