/*
 * Tests opening, closing, archiving and restoring the quoting database through the main window.
 * Each fixture test fixes the clock, builds a configuration database with one Config row and a
 * delivered database and an Archive folder, then creates the main window, installs the database
 * commands and completes a logon. Tests open directly or through menu items, queue answers on a
 * scripted prompter and read a recording error reporter. They then check which database is open,
 * what Config holds, which menu items are enabled and which files were written. TearDown flags
 * shutdown, closes both databases, destroys the window and resets the clock, in that order.
 */
#include "TestFiles.h"
#include "shell/TavrinDatabaseOpener.h"

#include "core/Clock.h"
#include "core/LocalArchive.h"
#include "core/RuntimeError.h"
#include "database/ConfigStore.h"
#include "database/Connection.h"
#include "database/Database.h"
#include "database/TavrinSchema.h"
#include "database/TavrinUpgrade.h"
#include "quote/SampleHistory.h"
#include "shell/AppState.h"
#include "shell/ConfigDatabase.h"
#include "shell/LocalArchiveCommands.h"
#include "shell/SampleWorkshopCommands.h"
#include "shell/frmGenSetting.h"
#include "shell/frmQMain.h"
#include "ui/frmProgress.h"

#include "ModalDialogHelper.h"
#include "RecordingErrorReporter.h"
#include "ScriptedPrompter.h"
#include "TestProgramFolder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace {
// A database file's pages, without the header fields that only say how and how often the file
// was written (its journal mode, change counters and schema cookie): an archive holds the same
// pages.
QByteArray pagesOf(const QString& path) {
    // Zeroing the listed offsets makes two files compare equal when only those header bytes
    // differ; offsets past the end of a short file are skipped, so empty or truncated files come
    // back as read.
    QByteArray bytes = readFile(path);
    for (int at : {18, 19, 24, 25, 26, 27, 40, 41, 42, 43, 92, 93, 94, 95, 96, 97, 98, 99})
        if (at < bytes.size())
            bytes[at] = 0;
    return bytes;
}

// Sets a file's modification time so the restore prompt's age text can be checked against the
// fixed clock; a failed ASSERT here returns from this helper only, not from the calling test.
void setModified(const QString& path, const QDateTime& when) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

// Every text field of the Config table allows zero-length values; makeConfig stores an empty
// LastArchivedDatabaseName.
FieldDef textField(const QString& name, int size) {
    FieldDef field = TableDef::CreateField(name, FieldType::Text, size);
    field.AllowZeroLength = true;
    return field;
}

class Opener : public testing::Test {
protected:
    // The clock is fixed and the configuration and delivered database exist before the window is
    // built and the logon completes, so every test starts logged on with nothing open. Quitting on
    // the last closed window is turned off so dialogs closed during a test do not end the
    // application.
    void SetUp() override {
        QApplication::setQuitOnLastWindowClosed(false);
        Clock::setNow(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
        makeConfig();
        QString error;
        // A failed creation stops SetUp and shows the creator's error text.
        ASSERT_TRUE(CreateDeliveredTavrinDatabase(delivered, &error)) << error.toStdString();
        QDir(home.path()).mkdir("Archive");
        main = std::make_unique<frmQMain>(app);
        InstallDatabaseCommands(*main);
        main->LogonComplete("super");
    }
    void TearDown() override {
        app.IsShuttingDown = true;
        if (app.TavrinDB)
            app.TavrinDB->Close();
        app.TavrinDB.reset();
        if (app.ConfigDB)
            app.ConfigDB->Close();
        main.reset();
        // Undoes the Clock::setNow of SetUp.
        Clock::reset();
    }

    // The configuration database with the fields the open reads and writes; business details
    // filled in, so the settings check asks nothing.
    void makeConfig() {
        app.ConfigDBName = home.filePath("CONFIG.MDB");
        app.ConfigDB = std::make_shared<Database>(Database::Create(app.ConfigDBName));
        Database& config = *app.ConfigDB;
        TableDef table = config.CreateTableDef("Config");
        table.AppendField(textField("Organisation", 50));
        table.AppendField(textField("ABN", 20));
        table.AppendField(TableDef::CreateField("GST", FieldType::Single));
        table.AppendField(textField("DatabaseName", 255));
        table.AppendField(TableDef::CreateField("CompactDatabaseOnStartup", FieldType::Boolean));
        table.AppendField(TableDef::CreateField("ShowAutoCompactDialog", FieldType::Boolean));
        table.AppendField(textField("LastArchivedDatabaseName", 255));
        config.AppendTableDef(table);
        Recordset rs = config.OpenRecordset("Config", RecordsetType::Table);
        rs.AddNew();
        rs.Fields("Organisation").SetValue("Smash Repairs");
        rs.Fields("ABN").SetValue("12 345 678 901");
        rs.Fields("GST").SetValue(10.0);
        // Both compaction flags start false; only the auto-compaction test turns the dialog on.
        rs.Fields("CompactDatabaseOnStartup").SetValue(false);
        rs.Fields("ShowAutoCompactDialog").SetValue(false);
        rs.Fields("LastArchivedDatabaseName").SetValue("");
        rs.Update();
    }

    // Opens the Config table afresh on each call and reads its one row, so it sees what the code
    // under test has just written.
    QVariant config(const QString& field) {
        Recordset rs = app.ConfigDB->OpenRecordset("Config", RecordsetType::Table);
        return rs.Fields(field).Value();
    }

    // Edits the one Config row; a null QVariant clears a field, which the tests use on
    // Organisation to make the settings check ask a question.
    void setConfig(const QString& field, const QVariant& value) {
        Recordset rs = app.ConfigDB->OpenRecordset("Config", RecordsetType::Table);
        rs.Edit();
        rs.Fields(field).SetValue(value);
        rs.Update();
    }

    // Writes a structure revision into the file and closes it again, so the next open finds that
    // revision.
    void setRevision(const QString& path, const QString& revision) {
        Database db = Database::Open(path);
        WriteTavrinRevision(db, revision);
        db.Close();
    }

    bool enabled(const QString& name) const { return main->MenuItem(name)->isEnabled(); }

    // The state after a failed or refused open, or after a close: no database and no name, Open
    // enabled and Close disabled.
    void expectNothingOpen() {
        EXPECT_EQ(app.TavrinDB, nullptr);
        EXPECT_TRUE(app.TavrinDBName.isEmpty());
        EXPECT_TRUE(enabled("mnuOpenDBQMain"));
        EXPECT_FALSE(enabled("mnuCloseDBQMain"));
    }

    TestProgramFolder home;
    const QString delivered = home.filePath("TAVRIN2.MDB");
    // An open of a database is expected to archive it as its file name plus .LZH in the home
    // Archive folder.
    const QString archive = home.filePath("Archive/TAVRIN2.MDB.LZH");
    // Answers queued on the prompter are used in order by the prompts that follow; every prompt
    // shown is recorded with its text, icon and buttons.
    ScriptedPrompter prompter;
    RecordingErrorReporter reporter;
    AppState app;
    std::unique_ptr<frmQMain> main;
};
} // namespace

TEST_F(Opener, OpenRegistersArchivesAndEnablesThenCloseRefreshesTheArchive) {
    // A plain open writes the archive, stores the database name and archive name in Config, sets
    // the caption and swaps the Open and Close items, all without any prompt or report.
    EXPECT_TRUE(OpenTavrinDatabase(*main, delivered));
    ASSERT_NE(app.TavrinDB, nullptr);
    EXPECT_EQ(app.TavrinDBName, delivered);
    EXPECT_EQ(pagesOf(archive), pagesOf(delivered));
    EXPECT_EQ(config("DatabaseName").toString(), delivered);
    EXPECT_EQ(config("LastArchivedDatabaseName").toString(), archive);
    EXPECT_EQ(main->LastDatabaseCaption(), delivered);
    EXPECT_TRUE(enabled("mnuCloseDBQMain"));
    EXPECT_TRUE(enabled("mnuQuoteQMain") || !enabled("mnuOpenDBQMain"));
    EXPECT_FALSE(enabled("mnuOpenDBQMain"));
    EXPECT_FALSE(enabled("mnuCompactDBQMain"));
    EXPECT_TRUE(prompter.prompts().isEmpty());
    EXPECT_TRUE(reporter.reports().isEmpty());

    // Refused while the quote editor or the browser is open; the archive is not touched.
    writeFile(archive, "marker");
    // The marker in the archive shows any rewrite by a refused close. Each refusal sets one flag,
    // triggers Close and clears the flag before checking, so the next pass and the final close
    // start with both flags false.
    const std::pair<bool*, QString> refusals[] = {
        {&app.QuoteEdActive, "The Quote Editor must be exited before the database can be closed."},
        {&app.DBBrowserActive,
         "The Database Browser must be exited before the database can be closed."},
    };
    for (const auto& [flag, text] : refusals) {
        *flag = true;
        prompter.answer(MsgAnswer::OK);
        main->MenuItem("mnuCloseDBQMain")->trigger();
        *flag = false;
        EXPECT_EQ(prompter.last().text, text);
        EXPECT_EQ(prompter.last().icon, MsgIcon::Information);
        EXPECT_NE(app.TavrinDB, nullptr);
        EXPECT_EQ(readFile(archive), "marker");
    }

    // An allowed close rewrites the archive from the database, replacing the marker, and enables
    // the items that need a closed database.
    main->MenuItem("mnuCloseDBQMain")->trigger();
    expectNothingOpen();
    EXPECT_EQ(pagesOf(archive), pagesOf(delivered));
    EXPECT_TRUE(enabled("mnuDatabaseQMain"));
    EXPECT_TRUE(enabled("mnuCompactDBQMain"));
    EXPECT_TRUE(enabled("mnuRestoreLastKnownWorkingDatabase"));

    // The last-database item opens it again.
    main->MenuItem("mnuDatabaseQMain")->trigger();
    EXPECT_NE(app.TavrinDB, nullptr);
}

TEST_F(Opener, ADatabaseInAnotherFolderStaysOpen) {
    // A database outside the home folder still opens in place.
    QTemporaryDir elsewhere;
    const QString path = elsewhere.filePath("Branch.MDB");
    ASSERT_TRUE(QFile::copy(delivered, path));
    // Revision 009.000 is older than the current one, so the open leaves it at 010.000; its
    // archive still lands in the home Archive folder under its own file name, and no copy appears
    // in the home folder.
    setRevision(path, "009.000");

    EXPECT_TRUE(OpenTavrinDatabase(*main, path));
    EXPECT_EQ(app.TavrinDBName, path);
    EXPECT_EQ(ReadTavrinRevision(*app.TavrinDB), "010.000");
    EXPECT_EQ(pagesOf(home.filePath("Archive/Branch.MDB.LZH")), pagesOf(path));
    EXPECT_FALSE(QFile::exists(home.filePath("Branch.MDB")));
}

TEST_F(Opener, InvalidNamesAndCancelledDialog) {
    // An empty name fails without showing any prompt.
    EXPECT_FALSE(OpenTavrinDatabase(*main, ""));
    EXPECT_TRUE(prompter.prompts().isEmpty());

    // A file that does not exist is refused with a warning that names it as invalid.
    const QString missing = home.filePath("Missing.MDB");
    prompter.answer(MsgAnswer::OK);
    EXPECT_FALSE(OpenTavrinDatabase(*main, missing));
    EXPECT_EQ(prompter.last().text,
              "Unable to open database '" + missing + "': the filename is invalid.");
    EXPECT_EQ(prompter.last().icon, MsgIcon::Warning);
    expectNothingOpen();

    // An empty answer from the file dialog counts as a cancel: nothing opens and no archive is
    // written.
    prompter.answerOpenFile("");
    main->MenuItem("mnuOpenDBQMain")->trigger();
    EXPECT_EQ(prompter.last().text, "Select database to open");
    expectNothingOpen();
    EXPECT_FALSE(QFile::exists(archive));
}

TEST_F(Opener, FilesThatCannotBeOpenedOfferTheWizard) {
    // Five files that cannot be opened: text, a truncated copy, a newly created database with
    // nothing in it, an empty file and another program's SQLite database.
    const QString notDatabase = home.filePath("Text.MDB");
    writeFile(notDatabase, QByteArray(4096, 'x'));
    const QString truncated = home.filePath("Short.MDB");
    writeFile(truncated, readFile(delivered).left(1000));
    const QString noInfo = home.filePath("NoInfo.MDB");
    Database::Create(noInfo).Close();
    // Neither an empty file nor another program's database is written to.
    const QString empty = home.filePath("Empty.MDB");
    writeFile(empty, "");
    const QString foreign = home.filePath("Foreign.MDB");
    {
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(foreign).constData(), &db);
        sqlite3_exec(db, "CREATE TABLE notes (line TEXT); INSERT INTO notes VALUES ('mine')",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    // For each file, No to the offer of the wizard leaves the file byte-for-byte as it was, with
    // no -wal or -journal file created beside it.
    for (const QString& path : {notDatabase, truncated, noInfo, empty, foreign}) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray before = readFile(path);
        prompter.clear();
        prompter.answer(MsgAnswer::No);
        EXPECT_FALSE(OpenTavrinDatabase(*main, path));
        ASSERT_EQ(prompter.prompts().size(), 1);
        EXPECT_TRUE(prompter.last().text.startsWith("Error opening database '" + path + "' ("));
        EXPECT_TRUE(prompter.last().text.endsWith(
            "\r\n\r\nDo you want to open the Database Recovery Wizard to recover the database?"));
        EXPECT_EQ(prompter.last().icon, MsgIcon::Question);
        EXPECT_EQ(prompter.last().buttons, MsgButtons::YesNo);
        expectNothingOpen();
        EXPECT_EQ(readFile(path), before);
        EXPECT_FALSE(QFile::exists(path + "-wal"));
        EXPECT_FALSE(QFile::exists(path + "-journal"));
    }

    // Yes, then No to the wizard's warning: the file still exists, so the open tries again.
    prompter.clear();
    // Three answers: Yes to the offer, No to the wizard's warning, then No to the same offer shown
    // again because the file is still there.
    prompter.answer(MsgAnswer::Yes).answer(MsgAnswer::No).answer(MsgAnswer::No);
    EXPECT_FALSE(OpenTavrinDatabase(*main, notDatabase));
    ASSERT_EQ(prompter.prompts().size(), 3);
    EXPECT_TRUE(prompter.prompts()[1].text.startsWith("Warning: The Database Recovery Wizard"));
    EXPECT_TRUE(prompter.prompts()[2].text.startsWith("Error opening database '"));
    expectNothingOpen();
}

TEST_F(Opener, RevisionsThatAreNotRevisionsAreNotUpgraded) {
    // 'abc' and '' are not revision strings and '011.000' is newer than 010.000. Each one is
    // reported once as an internal error with the 3219 cause, and neither the file nor the archive
    // is written.
    for (const QString revision : {"abc", "", "011.000"}) {
        SCOPED_TRACE(revision.toStdString());
        setRevision(delivered, revision);
        const QByteArray before = readFile(delivered);
        // Taken before each open because reports pile up across passes.
        const int reports = reporter.reports().size();
        EXPECT_FALSE(OpenTavrinDatabase(*main, delivered));
        ASSERT_EQ(reporter.reports().size(), reports + 1);
        const auto& report = reporter.reports().last();
        EXPECT_EQ(report.kind, RecordingErrorReporter::Kind::Internal);
        EXPECT_EQ(report.code, -15);
        EXPECT_EQ(report.text, "unable to upgrade database '" + delivered +
                                   "' (3219: The database holds no known structure revision ('" +
                                   revision + "').)");
        expectNothingOpen();
        EXPECT_EQ(readFile(delivered), before);
        EXPECT_FALSE(QFile::exists(archive));
    }
}

TEST_F(Opener, AutoCompactionDialog) {
    // With ShowAutoCompactDialog on, the open shows frmGenSetting with its checkbox already
    // checked; its first button stores compaction on and turns the dialog off.
    setConfig("ShowAutoCompactDialog", true);
    ModalDialogHelper::onNextShown<frmGenSetting>([](frmGenSetting* dialog) {
        EXPECT_EQ(dialog->findChild<QLabel*>("lblInfoMessage")->text(),
                  "You have not enabled auto database compaction on open. Would you like to turn "
                  "auto-compaction ON to minimise database size and increase performance? ");
        EXPECT_TRUE(dialog->findChild<QCheckBox*>("chkSetting")->isChecked());
        dialog->findChild<QPushButton*>("cmdButton(0)")->click();
    });
    // A stale .LDB file beside the database neither stops the open nor causes a report.
    writeFile(home.filePath("TAVRIN2.LDB"), "stale");
    EXPECT_TRUE(OpenTavrinDatabase(*main, delivered));
    EXPECT_TRUE(config("CompactDatabaseOnStartup").toBool());
    EXPECT_FALSE(config("ShowAutoCompactDialog").toBool());
    EXPECT_TRUE(reporter.reports().isEmpty());
    CloseTavrinDatabase(*main);

    // From now on it compacts without asking.
    EXPECT_TRUE(OpenTavrinDatabase(*main, delivered));
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

TEST_F(Opener, RestoreLastKnownWorkingDatabase) {
    ASSERT_TRUE(OpenTavrinDatabase(*main, delivered));
    // Restoring is offered only while no database is open.
    EXPECT_FALSE(GetRestoreLastWorkingDatabaseMenuItemEnabledState(app));
    ASSERT_TRUE(CloseTavrinDatabase(*main));
    EXPECT_TRUE(GetRestoreLastWorkingDatabaseMenuItemEnabledState(app));
    // The pages of the database as last closed, which the archive holds and a restore must bring
    // back.
    const QByteArray working = pagesOf(delivered);

    // Modified today: "(today)"; No keeps the file.
    writeFile(delivered, "changed since");
    // Forty-five minutes before the fixed clock, on the same day, so the prompt says today.
    setModified(delivered, QDateTime(QDate(2026, 12, 13), QTime(8, 15)));
    prompter.answer(MsgAnswer::No);
    main->MenuItem("mnuRestoreLastKnownWorkingDatabase")->trigger();
    EXPECT_TRUE(prompter.last().text.startsWith(
        "Warning: This function will OVERWRITE the database '" + delivered +
        "'.\r\n\r\nThis database was last modified on: "));
    EXPECT_TRUE(prompter.last().text.endsWith(
        " (today).\r\n\r\nThis cannot be undone.\r\n\r\nProceed with restore?"));
    EXPECT_EQ(prompter.last().defaultButton, 2);
    EXPECT_EQ(readFile(delivered), "changed since");

    // Ten days old: the elapsed time in weeks.
    setModified(delivered, QDateTime(QDate(2026, 12, 3), QTime(8, 15)));
    // Ten days before the fixed clock is 10 / 7 = 1.43 weeks, shown as 1.4. Yes goes ahead and OK
    // dismisses the success message, so the warning is the second-last prompt.
    prompter.answer(MsgAnswer::Yes).answer(MsgAnswer::OK);
    main->MenuItem("mnuRestoreLastKnownWorkingDatabase")->trigger();
    EXPECT_TRUE(prompter.prompts()[prompter.prompts().size() - 2].text.contains(
        " (1.4 week(s) ago)s.\r\n\r\n"));
    EXPECT_EQ(prompter.last().text,
              "Database '" + delivered + "' successfully restored from local archive.");
    EXPECT_EQ(pagesOf(delivered), working);

    // A missing database is restored without asking.
    QFile::remove(delivered);
    // With the file gone there is no warning, so a single OK for the success message is enough.
    prompter.answer(MsgAnswer::OK);
    main->MenuItem("mnuRestoreLastKnownWorkingDatabase")->trigger();
    EXPECT_EQ(prompter.prompts().last().text,
              "Database '" + delivered + "' successfully restored from local archive.");
    EXPECT_EQ(pagesOf(delivered), working);
}

TEST(ReportTavrinUpgradeFailure, ReportsEachFailureAsTheOpenerMustWithItsCause) {
    RecordingErrorReporter reporter;
    using Status = TavrinUpgradeResult::Status;
    using Kind = RecordingErrorReporter::Kind;
    // Four calls produce five reports, so one call reports twice. Setting step only before the
    // second call ties the critical report to it, and the handler name is built from the step.
    TavrinUpgradeResult failed;
    failed.error = RuntimeError(3265, "Item not found in this collection.", "DAO.TableDefs");

    failed.status = Status::StructureFixFailed;
    ReportTavrinUpgradeFailure(failed, "/data/Q.MDB");
    failed.status = Status::StepFailed;
    failed.step = "FixQuoteDetailTable";
    ReportTavrinUpgradeFailure(failed, "/data/Q.MDB");
    failed.status = Status::InvalidRevision;
    ReportTavrinUpgradeFailure(failed, "/data/Q.MDB");
    // An empty RuntimeError leaves the parenthesised cause out of the report text.
    failed.error = RuntimeError();
    ReportTavrinUpgradeFailure(failed, "/data/Q.MDB");

    const auto& r = reporter.reports();
    ASSERT_EQ(r.size(), 5);
    EXPECT_EQ(r[0].kind, Kind::Startup);
    EXPECT_EQ(r[0].text, "Error modifying structure of the database '/data/Q.MDB'.");
    EXPECT_EQ(r[0].handlerOrProcedure, "Startup Error");
    EXPECT_EQ(r[0].code, 3265);
    EXPECT_EQ(r[0].description, "Item not found in this collection.");
    EXPECT_EQ(r[1].kind, Kind::Critical);
    EXPECT_EQ(r[1].handlerOrProcedure, "FixQuoteDetailTable:ErrorHandler");
    EXPECT_EQ(r[1].code, 3265);
    for (int i : {2, 3, 4}) {
        EXPECT_EQ(r[i].kind, Kind::Internal);
        EXPECT_EQ(r[i].moduleName, "frmQMain");
        EXPECT_EQ(r[i].handlerOrProcedure, "OpenTavrinDatabase");
        EXPECT_EQ(r[i].code, -15);
    }
    EXPECT_EQ(
        r[3].text,
        "unable to upgrade database '/data/Q.MDB' (3265: Item not found in this collection.)");
    EXPECT_EQ(r[4].text, "unable to upgrade database '/data/Q.MDB'");
}

// Counts quote rows with a snapshot; field 0 is the one Count(*) column.
qint64 quoteCount(Database& db) {
    Recordset rs = db.OpenRecordset("SELECT Count(*) FROM Quote", RecordsetType::Snapshot);
    return rs.Fields(0).Value().toLongLong();
}

TEST_F(Opener, TheSampleWorkshopIsWrittenAfreshInPlaceOfTheOpenDatabase) {
    const QString sample = home.filePath("SAMPLE.MDB");
    // Attaching with false only installs the command; no sample file is written yet.
    AttachSampleWorkshop(*main, false);
    EXPECT_FALSE(QFile::exists(sample));
    ASSERT_TRUE(OpenTavrinDatabase(*main, delivered));

    // Not while the quote editor keeps the open database.
    app.QuoteEdActive = true;
    // Refused like a close, so the delivered database stays open and no sample is written.
    prompter.answer(MsgAnswer::OK);
    main->MenuItem("mnuSampleWorkshop")->trigger();
    app.QuoteEdActive = false;
    EXPECT_EQ(prompter.last().text,
              "The Quote Editor must be exited before the database can be closed.");
    EXPECT_EQ(app.TavrinDBName, delivered);
    EXPECT_FALSE(QFile::exists(sample));

    // The trigger writes the sample and opens it in place of the delivered database, while the
    // caption and Config still name the delivered one.
    main->MenuItem("mnuSampleWorkshop")->trigger();
    EXPECT_EQ(app.TavrinDBName, sample);
    EXPECT_EQ(quoteCount(*app.TavrinDB), 16 + SampleHistory::kQuotes);
    // The sample does not take the place of the workshop's own database.
    EXPECT_EQ(main->LastDatabaseCaption(), delivered);
    EXPECT_EQ(config("DatabaseName").toString(), delivered);

    // After every quote is deleted, a second trigger gives the full count back, so the sample is
    // written again rather than reopened as it was left.
    app.TavrinDB->Execute("DELETE FROM Quote");
    main->MenuItem("mnuSampleWorkshop")->trigger();
    EXPECT_EQ(app.TavrinDBName, sample);
    EXPECT_EQ(quoteCount(*app.TavrinDB), 16 + SampleHistory::kQuotes);
    // Only the refusal prompted during the whole test.
    EXPECT_EQ(prompter.prompts().size(), 1);
    EXPECT_TRUE(reporter.reports().isEmpty());
}

TEST_F(Opener, NoProgressWindowStaysBehindTheOptionsOpenedFromTheSettingsQuestions) {
    // An older database: its upgrade shows a progress window.
    setRevision(delivered, "009.000");
    // With Organisation cleared, the open asks about the organisation and Yes opens the options.
    // The replaced tab opener records every visible progress window at that moment, and there must
    // be none.
    setConfig("Organisation", QVariant());
    QStringList progressShown;
    main->SetOptionsTabOpener([&progressShown](int) {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<frmProgress*>(window) && window->isVisible())
                progressShown.append(window->windowTitle());
    });
    prompter.answer(MsgAnswer::Yes);
    EXPECT_TRUE(OpenTavrinDatabase(*main, delivered));
    EXPECT_TRUE(
        prompter.last().text.startsWith("You do not have details set for your organisation."));
    EXPECT_TRUE(progressShown.isEmpty()) << progressShown.join(", ").toStdString();
}

TEST_F(Opener, TheSampleOptionWritesTheSampleNowAndOpensItOnceLoggedOn) {
    const QString sample = home.filePath("SAMPLE.MDB");
    // The sample prints its own business details: no question about the user's.
    setConfig("Organisation", QVariant());
    // Logged off before attaching with true, so the sample is written at once but opens only when
    // events are processed after the next logon.
    main->LogoffComplete();
    AttachSampleWorkshop(*main, true);
    EXPECT_TRUE(QFile::exists(sample));
    EXPECT_EQ(app.TavrinDB, nullptr);

    main->LogonComplete("super");
    QApplication::processEvents();
    EXPECT_EQ(app.TavrinDBName, sample);
    // Opening the sample leaves the last-database caption empty.
    EXPECT_TRUE(main->LastDatabaseCaption().isEmpty());

    // Only after the first logon.
    main->MenuItem("mnuCloseDBQMain")->trigger();
    // A later logon does not open the sample again.
    main->LogoffComplete();
    main->LogonComplete("super");
    QApplication::processEvents();
    EXPECT_EQ(app.TavrinDB, nullptr);
}

TEST_F(Opener, ASampleThatCannotBeWrittenIsReported) {
    // A folder where the file should be.
    ASSERT_TRUE(QDir(home.path()).mkpath("SAMPLE.MDB/x"));
    // A folder in the file's place makes the write fail; the warning names the native path and
    // nothing opens.
    AttachSampleWorkshop(*main, false);
    prompter.answer(MsgAnswer::OK);
    main->MenuItem("mnuSampleWorkshop")->trigger();
    EXPECT_TRUE(prompter.last().text.startsWith(
        "Unable to create the sample workshop '" +
        QDir::toNativeSeparators(home.filePath("SAMPLE.MDB")) + "': "))
        << prompter.last().text.toStdString();
    EXPECT_EQ(prompter.last().icon, MsgIcon::Warning);
    EXPECT_EQ(app.TavrinDB, nullptr);
}

TEST_F(Opener, AnOptionsSaveCutShortIsFinishedWhenItsDatabaseOpens) {
    {
        // A trigger that aborts every Markup update makes Save throw after the GST value has
        // already reached Config, which leaves the markup change unfinished.
        Database quote = Database::Open(delivered);
        quote.connection()->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Markup "
                                                "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        EXPECT_THROW(ConfigStore(*app.ConfigDB)
                         .Save({{QStringLiteral("GST"), 12.5}}, quote,
                               {{QStringLiteral("NewMarkup"), 30.0}}),
                     RuntimeError);
        // Dropped so that only that one Save was refused.
        quote.connection()->exec(QStringLiteral("DROP TRIGGER refuse"));
        quote.Close();
    }
    EXPECT_EQ(config("GST").toDouble(), 12.5);
    // The open finishes the pending markup, so FinishPendingMarkup finds nothing left afterwards
    // and returns false.
    EXPECT_TRUE(OpenTavrinDatabase(*main, delivered));
    ASSERT_NE(app.TavrinDB, nullptr);
    Recordset markup = app.TavrinDB->OpenRecordset(QStringLiteral("SELECT NewMarkup FROM Markup"),
                                                   RecordsetType::Snapshot);
    EXPECT_EQ(markup.Fields(0).Value().toDouble(), 30.0);
    markup.Close();
    EXPECT_FALSE(ConfigStore(*app.ConfigDB).FinishPendingMarkup(*app.TavrinDB));
}
