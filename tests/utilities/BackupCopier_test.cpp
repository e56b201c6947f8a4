#include "utilities/BackupCopier.h"

#include "database/Database.h"
#include "database/Maintenance.h"
#include "shell/InterruptedWork.h"

#include "BackupFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

constexpr int kOwnerReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The owner's, the group's and the others' permissions.
int modeOf(const QString& path) {
    return int(QFileInfo(path).permissions() & 0x7077);
}

qint64 rows(const QString& path) {
    Database db = Database::Open(path);
    Recordset rs = db.OpenRecordset("SELECT count(*) AS n FROM Client", RecordsetType::Snapshot);
    return rs.Fields("n").Value().toLongLong();
}

// The quote database is still open when the user backs up at Exit: it is copied as the program
// sees it, last changes included, and the program goes on using it. The copy is its owner's
// alone whatever the umask.
TEST(BackupCopierTest, ADatabaseTheProgramHasOpenIsBackedUpAsItStands) {
    QTemporaryDir dir;
    const QString database = dir.filePath("TAVRIN2.MDB");
    Database open = Database::Create(database);
    open.Execute("CREATE TABLE Client (ClientID LONG, Name TEXT(50))");
    open.Execute("INSERT INTO Client (ClientID, Name) VALUES (1, 'Doyle')");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("backup")));

    QStringList errors;
    BackupCopier::Callbacks callbacks;
    callbacks.onError = [&errors](const QString& message) {
        errors.append(message);
        return BackupCopier::Decision::Abort;
    };
    const mode_t saved = ::umask(0);
    EXPECT_TRUE(BackupCopier::BackupFiles({database}, dir.filePath("backup"), callbacks));
    ::umask(saved);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    const QString copy = dir.filePath("backup/TAVRIN2.MDB");
    EXPECT_EQ(modeOf(copy), kOwnerReadWrite);
    EXPECT_FALSE(QFileInfo::exists(copy + "-wal"));
    EXPECT_EQ(rows(copy), 1);

    open.Execute("INSERT INTO Client (ClientID, Name) VALUES (2, 'Nguyen')");
    open.Close();
    EXPECT_EQ(rows(database), 2);
}

// A backup generation holding "new" copies of the three databases; the program folder holds the
// "old" ones.
class RestoreSetTest : public BackupFixture {
protected:
    void SetUp() override {
        BackupFixture::SetUp();
        ASSERT_TRUE(QDir().mkpath(generation()));
        for (const QString& name : kDatabases) {
            const QString copy = generation() + QDir::separator() + name;
            ASSERT_TRUE(QFile::copy(database(name), copy));
            setValue(copy, QStringLiteral("new ") + name);
            SettleDatabaseFile(copy);
            // Readable by others, as a backup taken by an older version was.
            QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::ReadOther);
        }
        callbacks.onError = [this](const QString& message) {
            messages.append(message);
            return decide ? decide() : BackupCopier::Decision::Abort;
        };
    }
    QString generation() const { return backups() + QDir::separator() + QStringLiteral("gen"); }
    QString journal() const { return program() + QDir::separator() + kRestoreJournalFileName; }
    bool restore() {
        return BackupCopier::RestoreFiles(generation(), program(), {QStringLiteral("*.MDB")},
                                          journal(), callbacks);
    }
    QStringList values() const {
        QStringList found;
        for (const QString& name : kDatabases)
            found.append(value(database(name)));
        return found;
    }
    static QStringList all(const char* state) {
        QStringList expected;
        for (const QString& name : kDatabases)
            expected.append(QString::fromLatin1(state) + QLatin1Char(' ') + name);
        return expected;
    }
    // What a restore must never leave in the program folder once it has ended.
    QStringList strays() const {
        return QDir(program()).entryList(
            {QStringLiteral("rad*.tmp"), QStringLiteral("*-journal"), kRestoreJournalFileName},
            QDir::Files);
    }

    BackupCopier::Callbacks callbacks;
    std::function<BackupCopier::Decision()> decide;
    QStringList messages;
};

TEST_F(RestoreSetTest, ADatabaseInUseStopsTheSetBeforeAnyFileIsReplaced) {
    Database config = Database::Open(database("CONFIG.MDB"));
    EXPECT_FALSE(restore());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("Error restoring file '") + database("CONFIG.MDB") +
                               QStringLiteral("' (3196): The database '") + database("CONFIG.MDB") +
                               QStringLiteral("' is already in use."));
    EXPECT_EQ(values(), all("old"));
    EXPECT_EQ(strays(), QStringList());

    // Retry once it is closed: the whole set comes back, its owner's alone.
    messages.clear();
    decide = [&config] {
        config.Close();
        return BackupCopier::Decision::Retry;
    };
    EXPECT_TRUE(restore());
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(values(), all("new"));
    EXPECT_EQ(strays(), QStringList());
    for (const QString& name : kDatabases)
        EXPECT_EQ(modeOf(database(name)), kOwnerReadWrite) << name.toStdString();
}

TEST_F(RestoreSetTest, IgnoreLeavesOneFileOutOfTheSet) {
    Database config = Database::Open(database("CONFIG.MDB"));
    decide = [] { return BackupCopier::Decision::Ignore; };
    EXPECT_TRUE(restore());
    config.Close();
    EXPECT_EQ(values(), QStringList({"new PASSWD.MDB", "old CONFIG.MDB", "new TAVRIN2.MDB"}));
    EXPECT_EQ(strays(), QStringList());
}

// Past the point where every file is copied and checked, a stop is finished at the next start.
TEST_F(RestoreSetTest, ASwapStoppedHalfWayIsFinishedAtTheNextStart) {
    // A folder in the place of TAVRIN2.MDB makes its swap fail after the others are done.
    ASSERT_TRUE(QFile::remove(database("TAVRIN2.MDB")));
    ASSERT_TRUE(QDir().mkpath(database("TAVRIN2.MDB")));
    EXPECT_FALSE(restore());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Error restoring file '") + program() +
                                       QStringLiteral("' (70): ")))
        << messages[0].toStdString();
    EXPECT_TRUE(QFileInfo::exists(journal()));

    ASSERT_TRUE(QDir(database("TAVRIN2.MDB")).removeRecursively());
    EXPECT_EQ(FinishInterruptedWork(program()), QStringList());
    EXPECT_EQ(values(), all("new"));
    EXPECT_EQ(strays(), QStringList());
}

// Temporary copies of a run that was stopped (no journal names them) go at the next start.
TEST_F(RestoreSetTest, TheNextStartDeletesStrayCopies) {
    const QStringList stray = {program() + QStringLiteral("/radAB12C.tmp"),
                               program() + QStringLiteral("/Archive/rad0F00D.tmp"),
                               program() + QStringLiteral("/PASSWD.MDB.partial")};
    ASSERT_TRUE(QDir().mkpath(program() + QStringLiteral("/Archive")));
    for (const QString& path : stray) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(FinishInterruptedWork(program()), QStringList());
    for (const QString& path : stray)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_EQ(values(), all("old"));
}

} // namespace
