/*
 * Exercises the database maintenance operations on SQLite files: compaction into a copy, repair in
 * place, copying open and archived files, and swapping a file for another. MaintenanceTest's SetUp
 * leaves a closed file whose Item table has lost half its rows, so free space remains for
 * compaction to drop; damage() corrupts that file and rowsIn() counts its rows through the engine.
 * The free-standing tests use makeCrashedCopy to build a file whose last rows live only in a
 * write-ahead log beside it. They then run compaction, repair or restore on it and check with
 * workRows and journalsBeside that every row is there and no journal is left. The last test forks
 * children and kills them mid-operation, requiring the file to read as either the old one or the
 * new one.
 */
#include "DatabaseFixture.h"

#include "core/LocalArchive.h"
#include "database/Connection.h"
#include "database/EngineError.h"
#include "database/Maintenance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <functional>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class MaintenanceTest : public DatabaseFixture {
protected:
    // SetUp inserts kRows rows and then deletes those with ItemID above kRows / 2, so the tests
    // expect kRows / 2 = 1000 survivors.
    static constexpr int kRows = 2000;
    void SetUp() override {
        DatabaseFixture::SetUp();
        createItemTable();
        // All inserts share one transaction, so the 2000 rows are committed once rather than once
        // per statement.
        Transaction t = db.BeginTransaction();
        for (int i = 0; i < kRows; ++i)
            db.Execute(u"INSERT INTO Item (Name, Note) VALUES (?, ?)"_s,
                       {QString::number(i), QString(300, QChar(u'a' + i % 26))});
        t.Commit();
        // Deleting the upper half leaves free pages inside the file; the smaller-copy check in the
        // compaction test depends on them.
        db.Execute(u"DELETE FROM Item WHERE ItemID > ?"_s, {kRows / 2});
        // Closing lets each test treat the file as closed, and open it, compact it or repair it
        // itself.
        db.Close();
    }

    // Overwrites a tenth of the file's pages, from 30% of the way in.
    void damage() {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Pages are counted as 4096 bytes. With 100 pages, pages 30 to 39 are overwritten.
        const qint64 pages = f.size() / 4096;
        // With more than 20 pages the range from 3/10 to 4/10 holds at least two pages (21 pages
        // gives pages 6 and 7) and stays clear of the first page.
        ASSERT_GT(pages, 20);
        for (qint64 p = pages * 3 / 10; p < pages * 4 / 10; ++p) {
            f.seek(p * 4096);
            f.write(QByteArray(4096, '\x5a'));
        }
    }

    // Opening and reading are not wrapped, so an engine error from a damaged file propagates to
    // the caller, where engineErrorOf turns it into a code.
    qint64 rowsIn(const QString& file) {
        Database d = Database::Open(file);
        Recordset rs = d.OpenRecordset(u"Item"_s, RecordsetType::Snapshot);
        qint64 n = 0;
        while (!rs.IsEOF()) {
            ++n;
            rs.MoveNext();
        }
        return n;
    }
};

TEST_F(MaintenanceTest, CompactWritesASmallerCopyOfAClosedFile) {
    const QString copy = dir.filePath(u"COPY.MDB"_s);
    CompactDatabase(path, copy);
    // The copy is smaller only because of the free pages left by the deletion in SetUp.
    EXPECT_LT(QFile(copy).size(), QFile(path).size());
    EXPECT_EQ(rowsIn(copy), kRows / 2);
    // The Name field keeps its declared size of 10 in the copy, so compaction carries the table
    // definition and not just the rows.
    EXPECT_EQ(Database::Open(copy).TableDefs(u"Item"_s).Field(u"Name"_s).Size, 10);

    // A second compaction onto the same target is refused with kDatabaseExists; the existing copy
    // is not overwritten.
    EXPECT_EQ(engineErrorOf([&] { CompactDatabase(path, copy); }), EngineError::kDatabaseExists);
    EXPECT_EQ(engineErrorOf([&] { CompactDatabase(dir.filePath(u"NONE.MDB"_s), copy + u"2"_s); }),
              EngineError::kFileNotFound);
    // `open` keeps the source open until the test ends, which makes the last compaction fail with
    // engine error 3196.
    Database open = Database::Open(path);
    EXPECT_EQ(engineErrorOf([&] { CompactDatabase(path, dir.filePath(u"C2.MDB"_s)); }), 3196);
}

// The owner's, the group's and the others' permissions.
static int modeOf(const QString& file) {
    return int(QFileInfo(file).permissions() & 0x7077);
}

// Every database file the program writes is its owner's alone, whatever the umask.
TEST_F(MaintenanceTest, EveryDatabaseWrittenIsTheOwnersAlone) {
    // The source first gains read-for-others, so a writer that copied the source's permissions
    // would fail the check below.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOther);
    const struct {
        const char* what;
        std::function<QString()> write;
    } writers[] = {
        {"a new database",
         [&] {
             Database::Create(dir.filePath(u"NEW.MDB"_s)).Close();
             return dir.filePath(u"NEW.MDB"_s);
         }},
        {"a compacted copy",
         [&] {
             CompactDatabase(path, dir.filePath(u"COMPACT.MDB"_s));
             return dir.filePath(u"COMPACT.MDB"_s);
         }},
        {"a copy of an open database",
         [&] {
             Database open = Database::Open(path);
             CopyOpenDatabase(path, dir.filePath(u"OPEN.MDB"_s));
             return dir.filePath(u"OPEN.MDB"_s);
         }},
        {"an archive copy",
         [&] {
             ArchiveCopy(path, dir.filePath(u"ARCHIVE.LZH"_s));
             return dir.filePath(u"ARCHIVE.LZH"_s);
         }},
        {"a repaired database",
         [&] {
             RepairDatabase(path);
             return path;
         }},
    };
    // With a zero umask the files get exactly the mode the program asks for, so the check sees the
    // program's own choice. The previous umask is put back at the end.
    const mode_t saved = ::umask(0);
    for (const auto& writer : writers) {
        // Writers run in array order. The repair runs last and on `path` itself, whose others-read
        // bit was set above, so it must clear that bit as well.
        const QString written = writer.write();
        // Masking with modeOf leaves only permission bits, so any group or other bit makes this
        // comparison fail.
        EXPECT_EQ(modeOf(written), int(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            << writer.what;
    }
    {
        // The lock file is checked while `open` holds the database, which is when it exists beside
        // it.
        Database open = Database::Open(path);
        EXPECT_EQ(modeOf(dir.filePath(u"TEST.LDB"_s)),
                  int(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            << "the lock file";
    }
    ::umask(saved);
}

TEST_F(MaintenanceTest, DamagedFileGivesEngineErrorAndRepairRecoversReadableRows) {
    damage();
    // The overwritten pages surface as kCorrupt, thrown while the rows are being counted.
    const long error = engineErrorOf([&] { rowsIn(path); });
    EXPECT_EQ(error, EngineError::kCorrupt);

    RepairDatabase(path);
    const qint64 recovered = rowsIn(path);
    EXPECT_GT(recovered, 0);
    // Repair may lose the damaged rows, so the count only has bounds: at least one row, and no
    // more than the 1000 there before the damage.
    EXPECT_LE(recovered, kRows / 2);
    db = Database::Open(path);
    // The Required flag on Name survives repair along with the rows.
    EXPECT_TRUE(db.TableDefs(u"Item"_s).Field(u"Name"_s).Required);
    addItem(u"After"_s, 1);
    // The repaired file accepts a new row, and RecordCount rises by exactly one.
    EXPECT_EQ(db.TableDefs(u"Item"_s).RecordCount(), recovered + 1);
}

TEST_F(MaintenanceTest, RepairKeepsAHealthyFileAndRefusesANonDatabase) {
    RepairDatabase(path);
    // Repairing a healthy file keeps all 1000 rows.
    EXPECT_EQ(rowsIn(path), kRows / 2);

    const QString text = dir.filePath(u"TEXT.MDB"_s);
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database at all");
    }
    // A file that is not a database is refused with kNotDatabase, and the check below shows its
    // bytes are left exactly as written.
    EXPECT_EQ(engineErrorOf([&] { RepairDatabase(text); }), EngineError::kNotDatabase);
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("not a database at all"));
}

namespace {

// A database file left by a program that died: the file and the write-ahead log that holds its
// last `inLog` rows (not yet in the file itself). Returns the rows it holds in all.
qint64 makeCrashedCopy(const QString& path, qint64 inFile, qint64 inLog) {
    const QString live = path + u".live"_s;
    {
        Database d = Database::Create(live);
        d.Execute(u"CREATE TABLE Work (ID INTEGER PRIMARY KEY, Note TEXT)"_s);
        Transaction t = d.BeginTransaction();
        for (qint64 i = 0; i < inFile; ++i)
            d.Execute(u"INSERT INTO Work (Note) VALUES (?)"_s, {QString(200, u'f')});
        t.Commit();
    }
    Database d = Database::Open(live);
    // A zero autocheckpoint stops SQLite from copying the log into the main file, so all inLog
    // rows stay only in the -wal file.
    sqlite3_wal_autocheckpoint(d.connection()->handle(), 0);
    {
        Transaction t = d.BeginTransaction();
        for (qint64 i = 0; i < inLog; ++i)
            d.Execute(u"INSERT INTO Work (Note) VALUES (?)"_s, {QString(200, u'w')});
        t.Commit();
    }
    // A copy taken while the program still holds the file open: the log is not folded in.
    EXPECT_TRUE(QFile::copy(live, path));
    EXPECT_TRUE(QFile::copy(live + u"-wal"_s, path + u"-wal"_s));
    EXPECT_GT(QFileInfo(path + u"-wal"_s).size(), 0);
    // Closing folds the log into `live` only; the copies keep their separate log. For example,
    // (path, 300, 200) returns 500 rows, 200 of them only in path-wal.
    d.Close();
    QFile::remove(live);
    return inFile + inLog;
}

// A database of `rows` rows in the shape makeCrashedCopy makes.
void makeSmallDatabase(const QString& path, qint64 rows) {
    // Each insert commits on its own, which is fine for the handful of rows it is used for.
    Database d = Database::Create(path);
    d.Execute(u"CREATE TABLE Work (ID INTEGER PRIMARY KEY, Note TEXT)"_s);
    for (qint64 i = 0; i < rows; ++i)
        d.Execute(u"INSERT INTO Work (Note) VALUES (?)"_s, {u"archived"_s});
}

// The rows of Work as the engine reads the file (with whatever lies beside it), or -1 when the
// file is damaged.
qint64 workRows(const QString& path) {
    sqlite3* db = nullptr;
    // The file is opened read-write without create, so a missing file yields -1 rather than a new
    // empty database. Read-write also lets SQLite use a log lying beside the file.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        // SQLite may allocate a handle even when opening fails, so it is closed on this path too.
        sqlite3_close(db);
        return -1;
    }
    qint64 rows = -1;
    sqlite3_stmt* s = nullptr;
    // Only a single "ok" row from the integrity check counts as healthy. A failed prepare, for
    // example on a file that is not a database, or any reported problem leaves rows at -1.
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW &&
        QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) == "ok") {
        // The first statement is finalized before `s` is reused for the count.
        sqlite3_finalize(s);
        s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM Work", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            rows = sqlite3_column_int64(s, 0);
    }
    // Finalizing a null statement does nothing, so this line covers both the success path and the
    // failure path.
    sqlite3_finalize(s);
    sqlite3_close(db);
    return rows;
}

QStringList journalsBeside(const QString& path) {
    // Found suffixes come back in the fixed order -wal, -shm, -journal; an empty list means
    // nothing was left beside the file.
    QStringList found;
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        if (QFileInfo::exists(path + QLatin1String(suffix)))
            found.append(QLatin1String(suffix));
    return found;
}

// Runs `operation` in a child process and kills it (SIGKILL) after a random part of `span`.
void runAndKill(const std::function<void()>& operation, qint64 spanMicroseconds) {
    // The child exits through _exit, which skips atexit handlers and the test framework's teardown
    // inherited from the parent. It exits with status 1 when the operation throws.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            operation();
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    // The parent sleeps a random time in [0, span) microseconds, so the kill can land before,
    // during or after the child's work. bounded() needs a positive span, which timeOf guarantees.
    usleep(useconds_t(QRandomGenerator::global()->bounded(spanMicroseconds)));
    kill(child, SIGKILL);
    int status = 0;
    // Reaping the child makes sure it is gone before the file is inspected.
    waitpid(child, &status, 0);
}

// How long an operation takes here, in microseconds (at least a millisecond).
qint64 timeOf(const std::function<void()>& operation) {
    QElapsedTimer timer;
    timer.start();
    operation();
    // The floor of 1000 microseconds keeps the random kill window from collapsing for very fast
    // operations.
    return qMax<qint64>(1000, timer.nsecsElapsed() / 1000);
}

void compactInPlace(const QString& path) {
    // The temporary file has a fixed name in the file's own folder, so the swap happens within one
    // directory.
    const QString temp = QFileInfo(path).absolutePath() + u"/rad00001.tmp"_s;
    QFile::remove(temp); // left by a compaction that was killed
    // The temporary file was removed just above because CompactDatabase refuses an existing target
    // with kDatabaseExists.
    CompactDatabase(path, temp);
    ReplaceDatabaseFile(temp, path);
}

// As the archive's restore does it: the archive copied beside the working copy, then swapped.
void restoreInPlace(const QString& archive, const QString& path) {
    const QString temp = QFileInfo(path).absolutePath() + u"/rad00002.tmp"_s;
    QFile::remove(temp);
    // A negative result from ArchiveCopy is turned into an exception, so a failed copy never
    // reaches the swap.
    if (ArchiveCopy(archive, temp) < 0)
        throw RuntimeError(75, u"copy failed"_s);
    ReplaceDatabaseFile(temp, path);
}

// The kill test runs this many kill rounds per operation, each on a fresh copy.
constexpr int kKills = 24;
} // namespace

TEST(ReplaceDatabaseFile, ARestoreLeavesNoJournalOfTheCrashedFile) {
    QTemporaryDir dir;
    const QString crashed = dir.filePath(u"X.MDB"_s);
    const QString archive = dir.filePath(u"X.MDB.LZH"_s);
    // The crashed file holds 20 rows, with 500 more only in its log; the "archive" is a plain
    // database of 3 rows.
    makeCrashedCopy(crashed, 20, 500);
    makeSmallDatabase(archive, 3);

    restoreInPlace(archive, crashed);
    // The crashed file's log must not survive beside the restored file.
    EXPECT_EQ(journalsBeside(crashed), QStringList());
    EXPECT_EQ(workRows(crashed), 3);
    // The temporary file is consumed by the swap.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"rad00002.tmp"_s)));

    // A database file that is gone may still have its journal lying about.
    QFile::remove(crashed);
    // This second case leaves no database file, only an orphan log under the crashed file's name,
    // moved over from Y.
    makeCrashedCopy(dir.filePath(u"Y.MDB"_s), 20, 50);
    QFile::rename(dir.filePath(u"Y.MDB-wal"_s), crashed + u"-wal"_s);
    restoreInPlace(archive, crashed);
    EXPECT_EQ(journalsBeside(crashed), QStringList());
    EXPECT_EQ(workRows(crashed), 3);

    // Nothing replaces a file this process has open.
    Database open = Database::Open(crashed);
    QFile::copy(archive, dir.filePath(u"copy.tmp"_s));
    EXPECT_EQ(engineErrorOf([&] { ReplaceDatabaseFile(dir.filePath(u"copy.tmp"_s), crashed); }),
              3196);
}

TEST(ReplaceDatabaseFile, CompactionReadsTheJournalAndLeavesNone) {
    QTemporaryDir dir;
    const QString crashed = dir.filePath(u"Q.MDB"_s);
    const qint64 rows = makeCrashedCopy(crashed, 300, 200);

    // 300 rows are in the file and 200 only in the log; compaction must carry all 500 rows.
    compactInPlace(crashed);
    EXPECT_EQ(journalsBeside(crashed), QStringList());
    EXPECT_EQ(workRows(crashed), rows);
    // Only Q.MDB may remain in the folder: neither the temporary file nor any journal.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"Q.MDB"_s});
}

TEST(ReplaceDatabaseFile, RepairOfAFileWithAJournalKeepsItsRows) {
    QTemporaryDir dir;
    const QString crashed = dir.filePath(u"Q.MDB"_s);
    const qint64 rows = makeCrashedCopy(crashed, 300, 200);
    RepairDatabase(crashed);
    EXPECT_EQ(journalsBeside(crashed), QStringList());
    EXPECT_EQ(workRows(crashed), rows);
}

TEST(ReplaceDatabaseFile, AKillAtAnyMomentLeavesTheOldFileOrTheNewOne) {
    QTemporaryDir dir;
    const QString crashedTemplate = dir.filePath(u"T.MDB"_s);
    // 3000 rows in the file plus 1500 in the log make each operation long enough for random kills
    // to land mid-work.
    const qint64 rows = makeCrashedCopy(crashedTemplate, 3000, 1500);
    const QString archive = dir.filePath(u"A.MDB"_s);
    makeSmallDatabase(archive, 3);

    // A fresh copy of the crashed file in a folder of its own.
    int round = 0;
    auto freshCopy = [&] {
        // Each call makes a new numbered folder (1, 2, 3, …), so leftovers of a killed round never
        // meet the next round.
        const QString folder = dir.filePath(QString::number(++round));
        QDir().mkpath(folder);
        const QString path = folder + u"/Q.MDB"_s;
        QFile::copy(crashedTemplate, path);
        QFile::copy(crashedTemplate + u"-wal"_s, path + u"-wal"_s);
        return path;
    };
    struct Operation {
        const char* name;
        std::function<void(const QString&)> run;
        // newRows is the row count after a completed run: the crashed file's total for compaction
        // and repair, and 3 for restore.
        qint64 newRows;
    };
    const Operation operations[] = {
        {"compaction", compactInPlace, rows},
        {"repair", RepairDatabase, rows},
        {"restore", [&](const QString& path) { restoreInPlace(archive, path); }, 3},
    };
    for (const Operation& op : operations) {
        const QString timed = freshCopy();
        // The span is 1.5 times an uninterrupted run. A 200 ms run gives a 300 ms window, so about
        // a third of the kills land after the work is done.
        const qint64 span = timeOf([&] { op.run(timed); }) * 3 / 2;
        // The timed run also checks that an uninterrupted operation yields newRows.
        ASSERT_EQ(workRows(timed), op.newRows) << op.name;
        for (int i = 0; i < kKills; ++i) {
            const QString path = freshCopy();
            runAndKill([&] { op.run(path); }, span);
            const qint64 found = workRows(path);
            // After a kill the file must read as the old data (rows, with its log) or the new
            // data; -1 for damage or any other count fails.
            EXPECT_TRUE(found == rows || found == op.newRows)
                << op.name << " killed in round " << i << ": " << found << " rows";
            // Whatever lies beside the file now belongs to it: running the operation again
            // finishes the work.
            op.run(path);
            EXPECT_EQ(workRows(path), op.newRows) << op.name;
            EXPECT_EQ(journalsBeside(path), QStringList()) << op.name;
        }
    }
}
