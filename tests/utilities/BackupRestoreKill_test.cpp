/*
 * Runs a crash test across two processes. The parent prepares folders, then starts this same test
 * binary with a gtest filter for one Child test and an environment variable naming the work
 * folder. It waits for the child's "started" marker, sleeps a random time and kills the child.
 * After each kill it runs the next-start recovery and compares SHA-256 digests of the three
 * databases with the known states. Without the variable the Child tests skip, so an ordinary run
 * executes only the parents.
 */
#include "utilities/BackupCopier.h"
#include "utilities/BackupGenerations.h"

#include "database/Database.h"
#include "database/Maintenance.h"
#include "shell/InterruptedWork.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

// A backup or a restore of the three databases killed at a random moment leaves, once the next
// start has put right what the kill left, the old state or the new one: never a mix, never a
// generation that looks whole but is not, never a stray copy. The work runs in a child process
// (this program, running one of the Child tests) that is killed from here.
namespace {

// Setting this variable makes a process run as a child; its value is the work folder that parent
// and child share.
const char* const kChildVariable = "TAVRIN_BACKUP_KILL_DIR";
const QStringList kDatabases = {QStringLiteral("CONFIG.MDB"), QStringLiteral("PASSWD.MDB"),
                                QStringLiteral("TAVRIN2.MDB")};

// A missing or unreadable file gives an empty result, which never equals a 32-byte SHA-256 digest,
// so a lost database shows up as a mismatch.
QByteArray digest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

// 3 << 20 is 3 × 1,048,576 = 3,145,728 fill bytes, followed by the file's name. Files differ
// between sets through the fill byte and within a set through the name.
void makeDatabases(const QString& folder, char fill) {
    QDir().mkpath(folder);
    for (const QString& name : kDatabases) {
        Database db = Database::Create(folder + QLatin1Char('/') + name);
        db.Execute(QStringLiteral("CREATE TABLE T (v LONGBINARY)"));
        // A few megabytes, so that a kill often lands inside a copy.
        db.Execute(QStringLiteral("INSERT INTO T (v) VALUES (?)"),
                   {QByteArray(3 << 20, fill) + name.toLatin1()});
        db.Close();
        // As a backup copies it: settled, the file alone holds the database.
        SettleDatabaseFile(folder + QLatin1Char('/') + name);
    }
}

QStringList databasesIn(const QString& folder) {
    QStringList paths;
    for (const QString& name : kDatabases)
        paths.append(QDir::toNativeSeparators(folder + QLatin1Char('/') + name));
    return paths;
}

// Runs the Child test `child` on `dir` and kills it at a random moment.
void runAndKill(const QString& child, const QString& dir, int maxMilliseconds) {
    // The old marker goes first, so the wait below sees only the marker this child writes.
    QFile::remove(dir + QStringLiteral("/started"));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildVariable), dir);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=BackupRestoreKill.") + child});
    ASSERT_TRUE(process.waitForStarted(10000));
    // Polls every 10 ms, up to 1000 times (about 10 s), so the random delay starts once the child
    // is about to enter its work loop, not at process start.
    for (int wait = 0; wait < 1000 && !QFile::exists(dir + QStringLiteral("/started")); ++wait)
        QThread::msleep(10);
    ASSERT_TRUE(QFile::exists(dir + QStringLiteral("/started")));
    // bounded(1, max) yields 1 to max − 1; with 300 the kill lands 1 to 299 ms after the marker,
    // never at zero.
    QThread::msleep(QRandomGenerator::global()->bounded(1, maxMilliseconds));
    // kill() ends the child at once, with no chance to tidy up, which is the case the next-start
    // recovery must handle.
    process.kill();
    ASSERT_TRUE(process.waitForFinished(10000));
}

// Hidden is included so dot-names are found too; any match means a temporary copy, journal or
// write-ahead log was left behind.
QStringList straysIn(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("rad*.tmp"), QStringLiteral("*-journal"),
                                   QStringLiteral("*-wal"), kRestoreJournalFileName},
                                  QDir::Files | QDir::Hidden);
}

TEST(BackupRestoreKill, RestoreChild) {
    const QString dir = qEnvironmentVariable(kChildVariable);
    if (dir.isEmpty())
        GTEST_SKIP() << "run by BackupRestoreKill.ARestoreIsAllOrNothing";
    QFile(dir + QStringLiteral("/started")).open(QIODevice::WriteOnly);
    const QString program = dir + QStringLiteral("/program");
    // Round 0 restores B over the program's A copies, round 1 restores A, and so on, so every
    // round changes every file. The loop has no exit; only the parent's kill ends it.
    for (int round = 0;; ++round) {
        const QString source = dir + (round % 2 ? QStringLiteral("/A") : QStringLiteral("/B"));
        BackupCopier::RestoreFiles(source, program, {QStringLiteral("*.MDB")},
                                   program + QLatin1Char('/') + kRestoreJournalFileName, {});
    }
}

TEST(BackupRestoreKill, ARestoreIsAllOrNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    makeDatabases(dir.filePath("A"), 'a');
    makeDatabases(dir.filePath("B"), 'b');
    QDir().mkpath(dir.filePath("program"));
    QList<QByteArray> a;
    QList<QByteArray> b;
    for (const QString& name : kDatabases) {
        ASSERT_TRUE(QFile::copy(dir.filePath("A/") + name, dir.filePath("program/") + name));
        a.append(digest(dir.filePath("A/") + name));
        b.append(digest(dir.filePath("B/") + name));
    }

    // Counts runs that end in state B; because the child alternates, the final state depends on
    // where the kill landed.
    int sawB = 0;
    for (int run = 0; run < 20; ++run) {
        runAndKill(QStringLiteral("RestoreChild"), dir.path(), 300);
        // The next start.
        EXPECT_EQ(FinishInterruptedWork(dir.filePath("program")), QStringList());

        QList<QByteArray> now;
        for (const QString& name : kDatabases)
            now.append(digest(dir.filePath("program/") + name));
        // Whole lists in file order are compared, so two files from B and one from A fail as a
        // mix.
        EXPECT_TRUE(now == a || now == b) << "run " << run << ": a mix of two backups";
        sawB += now == b;
        EXPECT_EQ(straysIn(dir.filePath("program")), QStringList()) << "run " << run;
    }
    // The kills landed at different points.
    EXPECT_GT(sawB, 0);
    // Together with the check above, this requires each end state at least once in 20 runs.
    EXPECT_LT(sawB, 20);
}

TEST(BackupRestoreKill, BackupChild) {
    const QString dir = qEnvironmentVariable(kChildVariable);
    if (dir.isEmpty())
        GTEST_SKIP() << "run by BackupRestoreKill.ABackupIsWholeOrAbsent";
    QFile(dir + QStringLiteral("/started")).open(QIODevice::WriteOnly);
    const QStringList files = databasesIn(dir + QStringLiteral("/program"));
    // Writes a generation and then trims to the newest three, forever, so a kill can land inside a
    // copy or inside a deletion.
    for (;;) {
        BackupGenerations::Write(files, dir + QStringLiteral("/backups"),
                                 QDateTime::currentDateTime(), {});
        BackupGenerations::DeleteOldest(dir + QStringLiteral("/backups"), 3, nullptr);
    }
}

TEST(BackupRestoreKill, ABackupIsWholeOrAbsent) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    makeDatabases(dir.filePath("program"), 'p');
    QList<QByteArray> whole;
    for (const QString& path : databasesIn(dir.filePath("program")))
        whole.append(digest(path));

    QSet<QString> seen;
    int interrupted = 0;
    for (int run = 0; run < 20; ++run) {
        runAndKill(QStringLiteral("BackupChild"), dir.path(), 1000);
        // A leftover *.tmp folder shows that the kill landed while a generation was being written
        // or removed; it is counted before RemoveIncomplete clears it.
        interrupted += !QDir(dir.filePath("backups"))
                            .entryList({QStringLiteral("*.tmp")}, QDir::Dirs)
                            .isEmpty();
        // The next start.
        BackupGenerations::RemoveIncomplete(dir.filePath("backups"));

        const QStringList generations = BackupGenerations::List(dir.filePath("backups"));
        // The number of entries must equal the number of listed generations, so any file or folder
        // that List skips fails here.
        EXPECT_EQ(QDir(dir.filePath("backups"))
                      .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                      .size(),
                  generations.size())
            << "run " << run << ": something besides whole generations";
        for (const QString& generation : generations) {
            seen.insert(generation);
            // entryList sorts by name and kDatabases is already in name order, so this checks both
            // the set of files and that nothing else is present.
            EXPECT_EQ(
                QDir(generation).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                kDatabases)
                << "run " << run;
            QList<QByteArray> copied;
            for (const QString& path : databasesIn(generation))
                copied.append(digest(path));
            // Each copy must match its source byte for byte, so a generation that looks whole but
            // holds a cut-short file fails.
            EXPECT_EQ(copied, whole) << "run " << run << ": " << generation.toStdString();
        }
        EXPECT_EQ(straysIn(dir.filePath("program")), QStringList()) << "run " << run;
    }
    // Some kills landed inside a backup, and some backups were completed.
    EXPECT_GT(interrupted, 0);
    EXPECT_GT(seen.size(), 0);
}

} // namespace
