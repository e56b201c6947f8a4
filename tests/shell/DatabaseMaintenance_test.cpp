/*
 * Tests compaction of a database file, the compact and repair menu commands, and the Database
 * Recovery Wizard. Each test gets a temporary program folder, a ScriptedPrompter that answers
 * message boxes and file dialogs in the order they are queued, a RecordingErrorReporter and the
 * DatabaseMaintenance object. The file operations that object uses are replaced through
 * Operations() to simulate failures or record repairs. chooseRecoveryOption arranges an answer for
 * the recovery options dialog before the wizard shows it. Results are judged by file contents, the
 * files left in the folder, and the prompts and reports recorded.
 */
#include "TestFiles.h"
#include "shell/DatabaseMaintenance.h"

#include "core/LocalArchive.h"
#include "database/Database.h"
#include "shell/frmDatabaseRecoveryOptions.h"

#include "ModalDialogHelper.h"
#include "RecordingErrorReporter.h"
#include "ScriptedPrompter.h"
#include "TestProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {
// Compared exactly against the wizard's first question.
const QString kWizardWarning =
    "Warning: The Database Recovery Wizard may OVERWRITE your current, working databases, "
    "depending on the option you select.\r\n\r\nThis cannot be undone. Proceed to the Database "
    "Recovery Wizard?";

// A database with a table that had many rows and lost most of them, so compaction shrinks it.
void makeDatabase(const QString& path) {
    // 300 rows with 200-character names are written, and then all but ClientIDs 0, 1 and 2 are
    // deleted. That leaves 3 rows in a file with much free space for compaction to reclaim.
    Database db = Database::Create(path);
    db.Execute("CREATE TABLE Client (ClientID LONG, Name TEXT(255))");
    // The inserts and the delete are committed together as one transaction.
    Transaction transaction = db.BeginTransaction();
    for (int i = 0; i < 300; ++i)
        db.Execute("INSERT INTO Client (ClientID, Name) VALUES (?, ?)",
                   {i, QString(200, QChar('a' + i % 26))});
    db.Execute("DELETE FROM Client WHERE ClientID >= 3");
    transaction.Commit();
    db.Close();
}

// Counts the Client rows of a file through its own connection, which is closed before returning.
qint64 clientCount(const QString& path) {
    Database db = Database::Open(path);
    Recordset rs = db.OpenRecordset("SELECT * FROM Client", RecordsetType::Snapshot);
    // Moving to the last record before RecordCount makes the count cover the whole snapshot.
    rs.MoveLast();
    const qint64 count = rs.RecordCount();
    rs.Close();
    db.Close();
    return count;
}

class Maintenance : public testing::Test {
protected:
    // The files in the program folder, without the engine's own journal files.
    QStringList programFolderFiles() const {
        // Hidden files are listed too, so a hidden leftover would fail the checks. The -wal and
        // -shm files are dropped so only the files kept or made by maintenance are compared.
        QStringList files = QDir(home.path()).entryList(QDir::Files | QDir::Hidden);
        files.removeIf(
            [](const QString& name) { return name.endsWith("-wal") || name.endsWith("-shm"); });
        return files;
    }

    // Declared first, so the folder outlives the other members, which are destroyed in reverse
    // order.
    TestProgramFolder home;
    ScriptedPrompter prompter;
    RecordingErrorReporter reporter;
    DatabaseMaintenance maintenance;
};

// Answers the recovery options dialog when it is shown.
void chooseRecoveryOption(int index, bool expectEnabled[3]) {
    // The expected states are copied into a local array that the lambda captures by value. The
    // parameter is only a pointer, and the caller's array may be gone by the time the dialog
    // appears.
    bool enabled[3] = {expectEnabled[0], expectEnabled[1], expectEnabled[2]};
    // Applies only to the next frmDatabaseRecoveryOptions shown, so it must be set up before the
    // wizard is run.
    ModalDialogHelper::onNextShown<frmDatabaseRecoveryOptions>([index, enabled](auto* dialog) {
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(dialog
                          ->template findChild<QRadioButton*>(
                              QStringLiteral("optRecoveryOption(%1)").arg(i))
                          ->isEnabled(),
                      enabled[i])
                << "option " << i;
        // A negative index presses Cancel. Otherwise the indexed radio button is clicked and then
        // OK.
        if (index < 0) {
            dialog->template findChild<QPushButton*>("cmdCancel")->click();
            return;
        }
        dialog
            ->template findChild<QRadioButton*>(QStringLiteral("optRecoveryOption(%1)").arg(index))
            ->click();
        dialog->template findChild<QPushButton*>("cmdOK")->click();
    });
}
} // namespace

// Compaction shrinks the file, keeps its 3 rows, removes the stale TAVRIN2.LDB and leaves no other
// file behind.
TEST_F(Maintenance, CompactionShrinksTheFileAndDeletesAStaleLockFile) {
    const QString path = home.filePath("TAVRIN2.MDB");
    makeDatabase(path);
    writeFile(home.filePath("TAVRIN2.LDB"), "stale");
    const qint64 before = QFileInfo(path).size();

    EXPECT_TRUE(maintenance.CompactDB(path));
    EXPECT_LT(QFileInfo(path).size(), before);
    EXPECT_EQ(clientCount(path), 3);
    EXPECT_EQ(programFolderFiles(), QStringList{"TAVRIN2.MDB"});
    EXPECT_TRUE(reporter.reports().isEmpty());
}

// When the swap of the compacted copy fails, CompactDB returns false and passes the error number
// out. The original file is kept at its size with its 3 rows, no temporary file remains, and one
// Critical report names the step that failed.
TEST_F(Maintenance, ACompactionFailingMidwayPutsTheOriginalBack) {
    const QString path = home.filePath("TAVRIN2.MDB");
    makeDatabase(path);
    const QByteArray original = readFile(path);

    // The swap fails (the disk is full before the compacted copy is written through).
    maintenance.Operations().replaceDatabaseFile = [](const QString&, const QString&) {
        throw RuntimeError(61, "Disk full");
    };
    RuntimeError failure;
    // The second argument is left null, and the third receives the error that ended the
    // compaction.
    EXPECT_FALSE(maintenance.CompactDB(path, nullptr, &failure));
    EXPECT_EQ(failure.number(), 61);
    EXPECT_EQ(QFileInfo(path).size(), original.size());
    EXPECT_EQ(clientCount(path), 3);
    EXPECT_EQ(programFolderFiles(), QStringList{"TAVRIN2.MDB"});
    ASSERT_EQ(reporter.reports().size(), 1);
    EXPECT_EQ(reporter.reports()[0].kind, RecordingErrorReporter::Kind::Critical);
    EXPECT_EQ(reporter.reports()[0].handlerOrProcedure,
              "CompactDB:ErrorHandler. Current action = copy temp file to target database");

    // The engine cannot compact a file that is not a database: nothing is touched.
    maintenance.Operations() = MaintenanceOperations::engine();
    // A file that is not a database cannot be compacted. Its bytes stay as they are, no file is
    // added, and the report names the compact step.
    writeFile(path, "not a database at all");
    EXPECT_FALSE(maintenance.CompactDB(path));
    EXPECT_EQ(readFile(path), "not a database at all");
    EXPECT_EQ(programFolderFiles(), QStringList{"TAVRIN2.MDB"});
    EXPECT_EQ(reporter.reports().last().handlerOrProcedure,
              "CompactDB:ErrorHandler. Current action = compact the target database");

    // A compaction that writes nothing is an internal error.
    maintenance.Operations().compactDatabase = [](const QString&, const QString&) {};
    EXPECT_FALSE(maintenance.CompactDB(path));
    EXPECT_EQ(readFile(path), "not a database at all");
    EXPECT_EQ(reporter.reports().last().kind, RecordingErrorReporter::Kind::Internal);
    EXPECT_EQ(reporter.reports().last().code, -39);
}

// A copy of the main file and its -wal, taken while a connection is open, stands in for a program
// that died with a row only in its log. Compaction must take in that row (3 + 1 = 4) and leave no
// -wal behind.
TEST_F(Maintenance, CompactionOfAFileWithAStaleJournalKeepsItsRowsAndLeavesNoJournal) {
    const QString path = home.filePath("TAVRIN2.MDB");
    makeDatabase(path);
    {
        // A program that died with rows only in its write-ahead log.
        Database db = Database::Open(path);
        db.Execute("INSERT INTO Client (ClientID, Name) VALUES (?, ?)", {1000, "in the log"});
        // Both copies are taken inside the block while db is still open, so the -wal copy still
        // holds the inserted row.
        ASSERT_TRUE(QFile::copy(path, home.filePath("CRASHED.MDB")));
        ASSERT_TRUE(QFile::copy(path + "-wal", home.filePath("CRASHED.MDB-wal")));
    }
    const QString crashed = home.filePath("CRASHED.MDB");
    EXPECT_TRUE(maintenance.CompactDB(crashed));
    EXPECT_FALSE(QFileInfo::exists(crashed + "-wal"));
    EXPECT_EQ(clientCount(crashed), 4);
    EXPECT_TRUE(reporter.reports().isEmpty());
}

// Checks the compact command cancelled and then completed, then repair succeeding and repair
// failing. The repair operation is replaced by one that records the file it is given.
TEST_F(Maintenance, CompactAndRepairCommands) {
    const QString path = home.filePath("Shop.MDB");
    makeDatabase(path);
    QStringList repaired;
    maintenance.Operations().repairDatabase = [&repaired](const QString& file) {
        repaired << file;
    };

    // An empty file choice ends the first compact command after its file dialog, whose title is
    // the first prompt recorded.
    prompter.answerOpenFile("");
    maintenance.mnuCompactDBQMain_Click();
    prompter.answerOpenFile(path).answer(MsgAnswer::OK);
    maintenance.mnuCompactDBQMain_Click();
    EXPECT_EQ(prompter.prompts()[0].text, "Select a database to compact");
    EXPECT_EQ(prompter.last().text, "Database '" + path + "' successfully compacted.");
    EXPECT_EQ(prompter.last().icon, MsgIcon::Information);

    prompter.answerOpenFile(path).answer(MsgAnswer::OK);
    maintenance.mnuRepairDBQMain_Click();
    EXPECT_EQ(repaired, QStringList{path});
    EXPECT_EQ(prompter.last().text, "Database '" + path + "' successfully repaired.");

    maintenance.Operations().repairDatabase = [](const QString&) {
        throw RuntimeError(3049, "Cannot open database. It may not be a database.");
    };
    // The throwing repair produces exactly one report under the command's error handler and no
    // success message.
    prompter.answerOpenFile(path);
    maintenance.mnuRepairDBQMain_Click();
    ASSERT_EQ(reporter.reports().size(), 1);
    EXPECT_EQ(reporter.reports()[0].handlerOrProcedure, "mnuRepairDBQMain_Click:ErrorHandler");
}

// Answering No to the warning returns true without touching the file, and the warning's default
// button is the second one. Answering Yes and then cancelling the options dialog reports failure
// and leaves the file damaged.
TEST_F(Maintenance, WizardDeclinedOrCancelled) {
    const QString path = home.filePath("Shop.MDB");
    writeFile(path, "damaged");

    prompter.answer(MsgAnswer::No);
    EXPECT_TRUE(maintenance.RunDatabaseRecoveryWizard(path));
    EXPECT_EQ(prompter.last().text, kWizardWarning);
    EXPECT_EQ(prompter.last().defaultButton, 2);

    // No archive and no backup manager: only repair is offered.
    bool enabled[3] = {true, false, false};
    chooseRecoveryOption(-1, enabled);
    prompter.answer(MsgAnswer::Yes).answer(MsgAnswer::OK);
    EXPECT_TRUE(maintenance.RunDatabaseRecoveryWizard(path));
    EXPECT_EQ(prompter.last().text, "The restore operation was unsuccessful.");
    EXPECT_EQ(readFile(path), "damaged");
}

// Option 0 repairs the target through the replaced operation. Option 1 restores it from
// Archive/Shop.MDB.LZH, whose plain bytes come back unchanged.
TEST_F(Maintenance, WizardRepairsOrRestoresFromTheArchive) {
    QStringList repaired;
    maintenance.Operations().repairDatabase = [&repaired](const QString& file) {
        repaired << file;
    };
    const QString path = home.filePath("Shop.MDB");
    writeFile(path, "damaged");
    QDir(home.path()).mkdir("Archive");
    writeFile(home.filePath("Archive/Shop.MDB.LZH"), "last working");

    // The backup option stays disabled because no backup handler is set.
    bool all[3] = {true, true, false};
    chooseRecoveryOption(0, all);
    prompter.answer(MsgAnswer::Yes).answer(MsgAnswer::OK);
    EXPECT_TRUE(maintenance.RunDatabaseRecoveryWizard(path));
    EXPECT_EQ(repaired, QStringList{path});
    EXPECT_EQ(prompter.last().text, "Database '" + path + "' successfully repaired.");

    chooseRecoveryOption(1, all);
    prompter.answer(MsgAnswer::Yes).answer(MsgAnswer::OK);
    EXPECT_TRUE(maintenance.RunDatabaseRecoveryWizard(path));
    EXPECT_EQ(readFile(path), "last working");
    EXPECT_EQ(prompter.last().text,
              "Database '" + path + "' successfully restored from local archive.");
}

// With no target and no archive of TAVRIN2.MDB, every option is disabled, and cancelling makes the
// wizard return false. Once that archive exists, only option 1 is enabled and the user picks an
// archive file. After a backup handler is set, option 2 restores through it.
TEST_F(Maintenance, WizardWithoutATarget) {
    QDir(home.path()).mkdir("Archive");
    const QString archive = home.filePath("Archive/X.MDB.LZH");

    // Without TAVRIN2.MDB.LZH the archive option is greyed out and repair needs a target.
    bool none[3] = {false, false, false};
    chooseRecoveryOption(-1, none);
    prompter.answer(MsgAnswer::Yes).answer(MsgAnswer::OK);
    EXPECT_FALSE(maintenance.RunDatabaseRecoveryWizard(""));

    writeFile(home.filePath("Archive/TAVRIN2.MDB.LZH"), "delivered");
    // An archive that fails to expand: the copy's warning, then the failure.
    writeFile(archive, QByteArray("SZDD\x88\xF0\x27\x33"
                                  "A\0\x10\0\0\0\xff",
                                  15));
    bool archiveOnly[3] = {false, true, false};
    chooseRecoveryOption(1, archiveOnly);
    // Queued in order: Yes to the warning, the archive in the file dialog, OK to the copy's
    // warning, and OK to the failure message.
    prompter.answer(MsgAnswer::Yes)
        .answerOpenFile(archive)
        .answer(MsgAnswer::OK)
        .answer(MsgAnswer::OK);
    maintenance.RunDatabaseRecoveryWizard("");
    // The second-to-last prompt is the copy's warning, which carries the library's error name. No
    // X.MDB is left behind.
    EXPECT_EQ(prompter.prompts()[prompter.prompts().size() - 2].text,
              "Error compressing Tavrin database '" + archive + "' to archive '" +
                  home.filePath("X.MDB") + "'. LZ library error code: LZERROR_READ.");
    EXPECT_EQ(prompter.last().text, "The restore operation was unsuccessful.");
    EXPECT_FALSE(QFile::exists(home.filePath("X.MDB")));

    // Restoring from a backup once the backup manager is there.
    QStringList asked;
    // The handler receives the bare file name TAVRIN2.MDB, writes that file in the program folder
    // and reports success by returning true.
    maintenance.SetBackupRestoreHandler([&](const QString& name) {
        asked << name;
        writeFile(home.filePath(name), "from backup");
        return true;
    });
    bool archiveAndBackup[3] = {false, true, true};
    chooseRecoveryOption(2, archiveAndBackup);
    prompter.answer(MsgAnswer::Yes).answer(MsgAnswer::OK);
    maintenance.RunDatabaseRecoveryWizard("");
    // Exactly one backup restore is requested, for the default database name.
    EXPECT_EQ(asked, QStringList{"TAVRIN2.MDB"});
    EXPECT_EQ(prompter.last().text, "Database '" + home.filePath("TAVRIN2.MDB") +
                                        "' successfully restored from backup file.");
}
