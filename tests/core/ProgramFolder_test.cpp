#include "core/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ProgramFolder, HomeArgumentWinsOverEnvironment) {
    qputenv("TAVRIN_HOME", "/tmp/from-env");
    EXPECT_EQ(ProgramFolder::resolve({"tavrin", "--home", "/tmp/from-arg"}), "/tmp/from-arg");
    EXPECT_EQ(ProgramFolder::resolve({"tavrin"}), "/tmp/from-env");
    qunsetenv("TAVRIN_HOME");
    EXPECT_FALSE(ProgramFolder::resolve({"tavrin"}).isEmpty());
}

TEST(ProgramFolder, PrepareCreatesFolderAndSeedsMissingFilesOnly) {
    QTemporaryDir dir;
    const QString home = dir.filePath("new/home");
    ProgramFolder::setPath(home);
    int written = 0;
    auto writer = [&written](const QString& path, QString*) {
        QFile file(path);
        ++written;
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    };
    QString error;
    ASSERT_TRUE(ProgramFolder::prepare({{"A.MDB", writer}}, &error)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(home + "/A.MDB"));
    ASSERT_TRUE(ProgramFolder::prepare({{"A.MDB", writer}}, &error));
    EXPECT_EQ(written, 1);
}

TEST(ProgramFolder, FailedSeedLeavesNoFile) {
    QTemporaryDir dir;
    ProgramFolder::setPath(dir.path());
    auto failing = [](const QString& path, QString* error) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("half");
        *error = "disk full";
        return false;
    };
    QString error;
    EXPECT_FALSE(ProgramFolder::prepare({{"B.MDB", failing}}, &error));
    EXPECT_TRUE(error.contains("disk full"));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}
