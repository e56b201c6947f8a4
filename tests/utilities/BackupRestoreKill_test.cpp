#include "utilities/BackupCopier.h"

#include "database/Database.h"
#include "database/Maintenance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

// A restore killed at a random moment leaves each database as it was or as the backup had it,
// never a mix and never a journal of the old file beside the new one. The restore runs in a
// child process (this program, running the Child test) that is killed from here.
namespace {

const char* const kChildVariable = "TAVRIN_RESTORE_KILL_DIR";
const QStringList kDatabases = {QStringLiteral("PASSWD.MDB"), QStringLiteral("CONFIG.MDB"),
                                QStringLiteral("TAVRIN2.MDB")};

QByteArray digest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

void makeGeneration(const QString& folder, char fill) {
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

TEST(BackupRestoreKill, Child) {
    const QString dir = qEnvironmentVariable(kChildVariable);
    if (dir.isEmpty())
        GTEST_SKIP() << "run by BackupRestoreKill.OldOrNewNeverAMix";
    QFile(dir + QStringLiteral("/started")).open(QIODevice::WriteOnly);
    const QString target = dir + QStringLiteral("/program");
    for (int round = 0;; ++round) {
        const QString source = dir + (round % 2 ? QStringLiteral("/A") : QStringLiteral("/B"));
        BackupCopier::RestoreFiles(source, target, {QStringLiteral("*.MDB")}, {});
    }
}

TEST(BackupRestoreKill, OldOrNewNeverAMix) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    makeGeneration(dir.filePath("A"), 'a');
    makeGeneration(dir.filePath("B"), 'b');
    QDir().mkpath(dir.filePath("program"));
    QHash<QString, QByteArray> oldDigest;
    QHash<QString, QByteArray> newDigest;
    for (const QString& name : kDatabases) {
        ASSERT_TRUE(QFile::copy(dir.filePath("A/") + name, dir.filePath("program/") + name));
        oldDigest[name] = digest(dir.filePath("A/") + name);
        newDigest[name] = digest(dir.filePath("B/") + name);
    }

    int sawNew = 0;
    for (int run = 0; run < 20; ++run) {
        QFile::remove(dir.filePath("started"));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildVariable), dir.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=BackupRestoreKill.Child")});
        ASSERT_TRUE(child.waitForStarted(10000));
        for (int wait = 0; wait < 1000 && !QFile::exists(dir.filePath("started")); ++wait)
            QThread::msleep(10);
        ASSERT_TRUE(QFile::exists(dir.filePath("started")));
        QThread::msleep(QRandomGenerator::global()->bounded(1, 300));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));

        for (const QString& name : kDatabases) {
            const QString path = dir.filePath("program/") + name;
            const QByteArray now = digest(path);
            EXPECT_TRUE(now == oldDigest[name] || now == newDigest[name])
                << "run " << run << ": " << name.toStdString() << " is neither";
            if (now == newDigest[name])
                ++sawNew;
            for (const char* beside : {"-journal", "-wal", "-shm"})
                EXPECT_FALSE(QFile::exists(path + QLatin1String(beside)))
                    << "run " << run << ": " << name.toStdString() << beside;
        }
    }
    // The kills landed at different points: some files had been replaced, some not.
    EXPECT_GT(sawNew, 0);
    EXPECT_LT(sawNew, 60);
}

} // namespace
