#include "core/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(ProgramFolder, HomeArgumentWinsOverEnvironment) {
    qputenv("TAVRIN_HOME", "/tmp/from-env");
    EXPECT_EQ(ProgramFolder::resolve({"tavrin", "--home", "/tmp/from-arg"}), "/tmp/from-arg");
    EXPECT_EQ(ProgramFolder::resolve({"tavrin"}), "/tmp/from-env");
    qunsetenv("TAVRIN_HOME");
    EXPECT_FALSE(ProgramFolder::resolve({"tavrin"}).isEmpty());
}

namespace {
// Writes "x" into the file and counts the files written.
auto countingWriter(int& written) {
    return [&written](const QString& path, QString*) {
        QFile file(path);
        ++written;
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    };
}

// The owner's, the group's and the others' permissions.
int modeOf(const QString& path) {
    return int(QFileInfo(path).permissions() & 0x7077);
}
constexpr int kOwnerReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
} // namespace

TEST(ProgramFolder, ANewFolderIsTheOwnersAndGetsTheDeliveredFiles) {
    QTemporaryDir dir;
    const QString home = dir.filePath("new/home");
    ProgramFolder::setPath(home);
    int written = 0;
    const QList<ProgramFolder::DeliveredFile> delivered = {
        {"A.MDB", countingWriter(written)}, {"SECRET.MDB", countingWriter(written), true}};
    QString error;
    ASSERT_TRUE(ProgramFolder::prepare(delivered, &error)) << error.toStdString();
    EXPECT_EQ(written, 2);
    EXPECT_EQ(modeOf(home), kOwnerReadWrite | QFileDevice::ExeOwner);
    EXPECT_EQ(modeOf(home + "/SECRET.MDB"), kOwnerReadWrite);
    EXPECT_EQ(modeOf(home + "/A.MDB"), kOwnerReadWrite);

    // Until the program has started once, a missing file is delivered again.
    QFile::remove(home + "/A.MDB");
    ASSERT_TRUE(ProgramFolder::prepare(delivered, &error));
    EXPECT_EQ(written, 3);
}

// A folder that was there already keeps its own mode, so each delivered file is made its
// owner's alone, whatever the umask.
TEST(ProgramFolder, DeliveredFilesInAnExistingFolderAreTheOwnersWhateverTheUmask) {
    QTemporaryDir dir;
    ProgramFolder::setPath(dir.path());
    int written = 0;
    const QList<ProgramFolder::DeliveredFile> delivered = {
        {"CONFIG.MDB", countingWriter(written), true},
        {"QUOTE.RPT", countingWriter(written), false, true}};
    const mode_t saved = ::umask(0);
    QString error;
    const bool prepared = ProgramFolder::prepare(delivered, &error);
    ::umask(saved);
    ASSERT_TRUE(prepared) << error.toStdString();
    EXPECT_EQ(written, 2);
    EXPECT_EQ(modeOf(dir.filePath("CONFIG.MDB")), kOwnerReadWrite);
    EXPECT_EQ(modeOf(dir.filePath("QUOTE.RPT")), kOwnerReadWrite);
}

TEST(ProgramFolder, AFolderThatHasStartedGetsNoDeliveredFileAgain) {
    QTemporaryDir dir;
    ProgramFolder::setPath(dir.path()); // empty: a new folder
    int written = 0;
    int templates = 0;
    const QList<ProgramFolder::DeliveredFile> delivered = {
        {"PASSWD.MDB", countingWriter(written), true},
        {"CONFIG.MDB", countingWriter(written)},
        {"QUOTE.RPT", countingWriter(templates), false, true}};
    QString error;
    ASSERT_TRUE(ProgramFolder::prepare(delivered, &error));
    EXPECT_EQ(written, 2);
    EXPECT_EQ(templates, 1);
    ProgramFolder::markStarted();

    QFile::remove(dir.filePath("PASSWD.MDB"));
    QFile::remove(dir.filePath("QUOTE.RPT"));
    ASSERT_TRUE(ProgramFolder::prepare(delivered, &error));
    EXPECT_EQ(written, 2);
    EXPECT_FALSE(QFile::exists(dir.filePath("PASSWD.MDB")));
    // A missing part of the program comes back; it holds nothing of the workshop's.
    EXPECT_EQ(templates, 2);
    EXPECT_TRUE(QFile::exists(dir.filePath("QUOTE.RPT")));

    // A secret file that others could read is made the owner's alone.
    QFile file(dir.filePath("PASSWD.MDB"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QFile::setPermissions(dir.filePath("PASSWD.MDB"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ReadGroup | QFileDevice::ReadOther);
    ASSERT_TRUE(ProgramFolder::prepare(delivered, &error));
    EXPECT_EQ(modeOf(dir.filePath("PASSWD.MDB")), kOwnerReadWrite);

    // A folder that already holds the user's files is not taken for a new one.
    QTemporaryDir used;
    QFile other(used.filePath("TAVRIN2.MDB"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    ProgramFolder::setPath(used.path());
    ASSERT_TRUE(ProgramFolder::prepare(delivered, &error));
    EXPECT_EQ(written, 2);
    EXPECT_EQ(templates, 3);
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
