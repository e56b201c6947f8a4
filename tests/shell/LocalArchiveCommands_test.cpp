/*
 * Tests the local archive commands: archiving, restoring, refreshing an archive after a check of
 * its records, and copying an archive. ArchiveFileName gives the archive path in the Archive
 * folder of the temporary program folder. Restored working copies are written to the program
 * folder under the file's own name. The checks cover returned counts, file contents, leftover
 * journal files, prompts and error reports. The last test starts this same test program as a child
 * process, filtered to the Child test, so a separate process reads the database while this one
 * keeps it open.
 */
#include "TestFiles.h"
#include "shell/LocalArchiveCommands.h"

#include "core/LocalArchive.h"
#include "database/Connection.h"
#include "database/Database.h"

#include "RecordingErrorReporter.h"
#include "ScriptedPrompter.h"
#include "TestProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {
// Each insert is run on its own, without a transaction. A row count of zero leaves an empty Client
// table.
void makeClients(const QString& path, int rows) {
    Database db = Database::Create(path);
    db.Execute("CREATE TABLE Client (ClientID LONG, Name TEXT(50))");
    for (int i = 0; i < rows; ++i)
        db.Execute("INSERT INTO Client (ClientID, Name) VALUES (?, ?)", {i, "client"});
}

qint64 clients(const QString& path) {
    Database db = Database::Open(path);
    // count(*) returns one row, so no move to the last record is needed.
    Recordset rs = db.OpenRecordset("SELECT count(*) AS n FROM Client", RecordsetType::Snapshot);
    return rs.Fields("n").Value().toLongLong();
}

class LocalArchiveCommands : public ::testing::Test {
protected:
    TestProgramFolder home;
    ScriptedPrompter prompter;
    RecordingErrorReporter reporter;
};
} // namespace

// The return value is the byte count copied: "quotes" is 6 bytes both ways. An empty name returns
// -255 from each command and makes an Internal report of code -7.
TEST_F(LocalArchiveCommands, ArchiveAndRestoreADatabase) {
    QTemporaryDir elsewhere;
    const QString database = elsewhere.filePath("Shop.MDB");
    writeFile(database, "quotes");

    // The archive is made from the file opened, wherever it lies.
    EXPECT_EQ(CompressAndArchiveDatabase(database), 6);
    // The archive of a plain file reads back as the same bytes.
    EXPECT_EQ(readFile(home.filePath("Archive/Shop.MDB.LZH")), "quotes");
    // Restoring writes the working copy in the program folder.
    EXPECT_EQ(DecompressAndRestoreArchiveDatabase(database), 6);
    EXPECT_EQ(readFile(home.filePath("Shop.MDB")), "quotes");

    EXPECT_EQ(CompressAndArchiveDatabase(""), -255);
    EXPECT_EQ(DecompressAndRestoreArchiveDatabase(""), -255);
    ASSERT_EQ(reporter.reports().size(), 2);
    EXPECT_EQ(reporter.reports()[0].handlerOrProcedure, "CompressAndArchiveDatabase");
    EXPECT_EQ(reporter.reports()[1].handlerOrProcedure, "DecompressAndRestoreArchiveDatabase");
    for (const auto& report : reporter.reports()) {
        EXPECT_EQ(report.kind, RecordingErrorReporter::Kind::Internal);
        EXPECT_EQ(report.text, "target database name is an empty string");
        EXPECT_EQ(report.code, -7);
    }
}

// A restore from an archive the library rejects returns -8 and warns with the library's error
// name. The working file is left as it was and no temporary file is left in the program folder.
// Archiving a missing file returns -1 with its own error name.
TEST_F(LocalArchiveCommands, FailedCopiesWarnWithTheLibrarysCode) {
    const QString database = home.filePath("X.MDB");
    writeFile(database, "working database");
    QDir().mkpath(home.filePath("Archive"));
    // Fourteen bytes written as given, with the embedded zeros kept by the length argument.
    writeFile(ArchiveFileName(database), QByteArray("SZDD\x88\xF0\x27\x33QB\x10\0\0\0", 14));

    // The OK is queued before the call because the warning is shown during it.
    prompter.answer(MsgAnswer::OK);
    EXPECT_EQ(DecompressAndRestoreArchiveDatabase(database), -8);
    EXPECT_EQ(prompter.last().text, "Error compressing Tavrin database '" +
                                        ArchiveFileName(database) + "' to archive '" + database +
                                        "'. LZ library error code: LZERROR_UNKNOWNALG.");
    EXPECT_EQ(prompter.last().icon, MsgIcon::Warning);
    EXPECT_EQ(readFile(database), "working database");
    // QDir::Files excludes the Archive folder, so any extra entry would be a leftover from the
    // failed restore.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), QStringList{"X.MDB"});

    prompter.answer(MsgAnswer::OK);
    const QString missing = home.filePath("missing.MDB");
    EXPECT_EQ(CompressAndArchiveDatabase(missing), -1);
    EXPECT_EQ(prompter.last().text, "Error compressing Tavrin database '" + missing +
                                        "' to archive '" + ArchiveFileName(missing) +
                                        "'. LZ library error code: LZERROR_BADINHANDLE.");
}

// The database is archived with 3 rows and then replaced by a copy whose -wal holds 500 more
// committed rows. The restore must leave no -wal or -shm, so the 500 rows are not replayed onto
// the restored 3.
TEST_F(LocalArchiveCommands, ARestoreOverACrashedCopyLeavesNoJournalOfIt) {
    const QString database = home.filePath("X.MDB");
    makeClients(database, 3);
    EXPECT_GE(CompressAndArchiveDatabase(database), 0);
    QFile::remove(database);

    // The working copy died with 500 rows in its write-ahead log.
    {
        const QString live = home.filePath("live.MDB");
        makeClients(live, 0);
        Database db = Database::Open(live);
        // A limit of 0 turns off automatic checkpoints, so the committed rows stay only in the
        // -wal instead of moving into the main file.
        sqlite3_wal_autocheckpoint(db.connection()->handle(), 0);
        Transaction t = db.BeginTransaction();
        for (int i = 0; i < 500; ++i)
            db.Execute("INSERT INTO Client (ClientID, Name) VALUES (?, ?)", {i, "lost"});
        t.Commit();
        // Copied before Close, because closing the last connection checkpoints the log into the
        // main file.
        ASSERT_TRUE(QFile::copy(live, database));
        ASSERT_TRUE(QFile::copy(live + "-wal", database + "-wal"));
        db.Close();
        QFile::remove(live);
    }
    // Confirms the copied journal really holds data, so the later checks mean something.
    ASSERT_GT(QFileInfo(database + "-wal").size(), 0);

    EXPECT_GE(DecompressAndRestoreArchiveDatabase(database), 0);
    EXPECT_FALSE(QFileInfo::exists(database + "-wal"));
    EXPECT_FALSE(QFileInfo::exists(database + "-shm"));
    EXPECT_EQ(clients(database), 3);
    EXPECT_TRUE(reporter.reports().isEmpty());
}

// The archive keeps the lower-case name quotes.mdb.LZH. A restore given the archive path itself
// writes back to quotes.mdb with its 2 rows and makes no quotes.MDB.
TEST_F(LocalArchiveCommands, TheFilesOwnNameAndCaseComeBack) {
    const QString database = home.filePath("quotes.mdb");
    makeClients(database, 2);
    EXPECT_GE(CompressAndArchiveDatabase(database), 0);
    EXPECT_TRUE(QFileInfo::exists(home.filePath("Archive/quotes.mdb.LZH")));
    writeFile(database, "broken");

    EXPECT_GE(DecompressAndRestoreArchiveDatabase(ArchiveFileName(database)), 0);
    EXPECT_EQ(clients(database), 2);
    EXPECT_FALSE(QFileInfo::exists(home.filePath("quotes.MDB")));
}

// The first archive holds 40 rows. After the database is rebuilt empty, the user is asked, with No
// as default, whether to replace that archive. No returns a negative value and keeps the archive;
// Yes replaces it.
TEST_F(LocalArchiveCommands, AnEmptyDatabaseReplacesAnArchiveWithRecordsOnlyWhenTheUserAgrees) {
    const QString database = home.filePath("TAVRIN2.MDB");
    makeClients(database, 40);
    // A Config table with an empty LastArchivedDatabaseName is all this command is given.
    Database config = Database::Create(home.filePath("CONFIG.MDB"));
    config.Execute("CREATE TABLE Config (LastArchivedDatabaseName TEXT(255))");
    config.Execute("INSERT INTO Config VALUES ('')");
    EXPECT_GT(UpdateLocalDatabaseArchive(database, config), 0);
    const QByteArray archived = readFile(ArchiveFileName(database));

    // The database is lost and made again, empty.
    QFile::remove(database);
    makeClients(database, 0);
    const QString question = "The database '" + database + "' holds no records, but its archive '" +
                             ArchiveFileName(database) +
                             "' does.\r\n\r\nReplace the archive with a copy of the empty "
                             "database? Click No to keep the archive: Restore Last Known Working "
                             "Database From Local Archive brings it back.";
    prompter.answer(MsgAnswer::No);
    EXPECT_LT(UpdateLocalDatabaseArchive(database, config), 0);
    EXPECT_EQ(prompter.last().text, question);
    EXPECT_EQ(prompter.last().buttons, MsgButtons::YesNo);
    EXPECT_EQ(prompter.last().defaultButton, 2);
    EXPECT_EQ(readFile(ArchiveFileName(database)), archived);

    prompter.answer(MsgAnswer::Yes);
    EXPECT_GT(UpdateLocalDatabaseArchive(database, config), 0);
    // After Yes, the archive is byte for byte the empty database.
    EXPECT_EQ(readFile(ArchiveFileName(database)), readFile(database));

    // An empty archive is replaced without a question.
    EXPECT_GT(UpdateLocalDatabaseArchive(database, config), 0);
    EXPECT_TRUE(reporter.reports().isEmpty());
}

namespace {
// Carries the database path to the child process and marks that process as a counting run.
const char* const kCountVariable = "TAVRIN_COUNT_CLIENTS_OF";

// Another program (this test program, running the LocalArchiveCountingProgram.Child test) opens the
// database, counts its clients and ends, as a second copy of this program or a database tool does.
int countInAnotherProgram(const QString& path) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kCountVariable), path);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=LocalArchiveCountingProgram.Child")});
    if (!child.waitForFinished(30000) || child.exitCode() != 0)
        return -1;
    return readFile(path + ".count").toInt();
}
} // namespace

// Without the variable, a normal test run skips this test. With it, the test opens the file
// read-write through SQLite directly, counts the Client rows, writes the number and closes, as a
// separate program would.
TEST(LocalArchiveCountingProgram, Child) {
    const QString path = qEnvironmentVariable(kCountVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "run by ArchivingAnOpenDatabaseLeavesItsJournalToThisProgram";
    sqlite3* db = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
        SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM Client", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    writeFile(path + ".count", QByteArray::number(sqlite3_column_int(s, 0)));
    sqlite3_finalize(s);
    sqlite3_close(db);
}

TEST_F(LocalArchiveCommands, ArchivingAnOpenDatabaseLeavesItsJournalToThisProgram) {
    const QString database = home.filePath("TAVRIN2.MDB");
    makeClients(database, 1);
    Database open = Database::Open(database);
    // Archiving while a connection is open returns the file's size in bytes.
    EXPECT_EQ(CompressAndArchiveDatabase(database), QFileInfo(database).size());

    // Another program ending does not take the journal of the open database away: what this
    // program writes afterwards is seen by the next one.
    open.Execute("INSERT INTO Client (ClientID, Name) VALUES (1, 'client')");
    // Each row written after the archive is seen by a separate process: 1 + 1 = 2, then 3. The
    // child closing its connection does not take away this program's journal.
    EXPECT_EQ(countInAnotherProgram(database), 2);
    open.Execute("INSERT INTO Client (ClientID, Name) VALUES (2, 'client')");
    EXPECT_EQ(countInAnotherProgram(database), 3);
    open.Close();

    // The archive holds the database as it was, standing alone.
    QTemporaryDir elsewhere;
    const QString restored = elsewhere.filePath("TAVRIN2.MDB");
    // The archive copied out on its own holds the single row from archiving time and has no -wal
    // beside it.
    ASSERT_GT(ArchiveCopy(ArchiveFileName(database), restored), 0);
    EXPECT_EQ(clients(restored), 1);
    EXPECT_FALSE(QFileInfo::exists(restored + "-wal"));
    EXPECT_TRUE(reporter.reports().isEmpty());
}
