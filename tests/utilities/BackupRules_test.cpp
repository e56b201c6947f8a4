/*
 * Checks the backup rules one unit at a time: wildcard matching, file search over a small tree,
 * the list file format and its error prompts, generation naming, listing and pruning, and stored
 * configuration. Each test builds its own files in a QTemporaryDir, so tests share no state.
 */
#include "utilities/BackupFileSearch.h"
#include "utilities/BackupGenerations.h"
#include "utilities/BackupListFile.h"
#include "utilities/BackupMgrConfig.h"
#include "utilities/BackupPattern.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Creates missing parent folders first, so a nested path such as sub/deep/D.MDB needs one call.
// The file closes when it goes out of scope.
void writeFile(const QString& path, const QByteArray& bytes = "x") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

TEST(BackupPattern, Cases) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    // Each case gives a name, a pattern and the expected result. The set covers *, ?, #, [..],
    // [!..] and ranges. For example, "Q#.MDB" takes Q7.MDB but not QX.MDB, so # stands for one
    // digit.
    const Case cases[] = {
        {"TAVRIN2.MDB", "*.MDB", true},
        {"tavrin2.mdb", "*.MDB", false}, // letter case counts
        {"CONFIG.MDB", "*.*", true},
        {"README", "*.*", false}, // "*.*" takes only names with a point
        {"README", "*", true},
        {"", "*", true},
        {".MDB", "*.MDB", true}, // "*" also stands for nothing
        {"A.MDB.bak", "*.MDB", false},
        {"Q1.MDB", "Q?.MDB", true},
        {"Q12.MDB", "Q?.MDB", false},
        {"Q7.MDB", "Q#.MDB", true},
        {"QX.MDB", "Q#.MDB", false},
        {"B.txt", "[ABC].txt", true},
        {"D.txt", "[ABC].txt", false},
        {"D.txt", "[!ABC].txt", true},
        {"A.txt", "[!ABC].txt", false},
        {"m.txt", "[a-z].txt", true},
        {"M.txt", "[a-z].txt", false},
        {"[x.txt", "[x.txt", true}, // an unclosed "[" is itself
        {"a.b.c", "*.c", true},
        {"abcabd", "*abd", true}, // the "*" must give back what it took
        {"ab", "a*b*", true},
        {"ac", "a*b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BackupPattern::Matches(QString::fromUtf8(c.name), QString::fromUtf8(c.pattern)),
                  c.matches)
            << c.name << " ~ " << c.pattern;
    // Brackets alone do not count as wildcards here: a/[x].MDB is treated as a plain name.
    EXPECT_TRUE(BackupPattern::HasWildcards(QStringLiteral("a/*.MDB")));
    EXPECT_FALSE(BackupPattern::HasWildcards(QStringLiteral("a/[x].MDB")));
}

class BackupSearch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Each search flag has a file it changes: a name with no point, a lower-case extension, a
        // hidden file, nested folders and a hidden folder.
        for (const char* name : {"A.MDB", "b.mdb", "NOPOINT", ".HIDDEN.MDB", "sub/C.MDB",
                                 "sub/deep/D.MDB", ".hiddendir/E.MDB", "sub/notes.txt"})
            writeFile(dir.filePath(QString::fromUtf8(name)));
    }
    // Turns results into root-relative paths with '/' separators, so expectations read the same on
    // every platform; the fourth argument is always false here.
    QStringList find(const QString& pattern, bool hidden, bool recurse) {
        BackupFileSearch::Result r =
            BackupFileSearch::FindMatchingFiles(dir.path(), pattern, hidden, false, recurse);
        QStringList relative;
        for (const QString& file : r.files)
            relative.append(QDir(dir.path()).relativeFilePath(QDir::fromNativeSeparators(file)));
        return relative;
    }
    QTemporaryDir dir;
};

TEST_F(BackupSearch, RecursesHiddenFoldersButSkipsHiddenFiles) {
    // Without hidden files but with recursion, .hiddendir is still entered while .HIDDEN.MDB is
    // left out. b.mdb misses because matching respects case. Results come sorted by relative path.
    EXPECT_EQ(find(QStringLiteral("*.MDB"), false, true),
              QStringList({QStringLiteral(".hiddendir/E.MDB"), QStringLiteral("A.MDB"),
                           QStringLiteral("sub/C.MDB"), QStringLiteral("sub/deep/D.MDB")}));
    // With hidden files on and recursion off, only the root's two upper-case .MDB files match.
    EXPECT_EQ(find(QStringLiteral("*.MDB"), true, false),
              QStringList({QStringLiteral(".HIDDEN.MDB"), QStringLiteral("A.MDB")}));
}

TEST_F(BackupSearch, StarDotStarSkipsNamesWithoutAPoint) {
    // NOPOINT has no point, so "*.*" skips it, while b.mdb matches.
    EXPECT_EQ(find(QStringLiteral("*.*"), false, false),
              QStringList({QStringLiteral("A.MDB"), QStringLiteral("b.mdb")}));
}

TEST_F(BackupSearch, CancelAndMissingFolderGiveNothing) {
    // The callback returns ++seen < 2: true on the first call and false on the second, which
    // cancels the search. A cancelled search returns no files, even ones found before the stop.
    int seen = 0;
    const BackupFileSearch::Result cancelled =
        BackupFileSearch::FindMatchingFiles(dir.path(), QStringLiteral("*.MDB"), false, false, true,
                                            [&seen](const QString&) { return ++seen < 2; });
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_TRUE(cancelled.files.isEmpty());
    // A folder that does not exist gives no files and a non-empty Error.
    const BackupFileSearch::Result missing = BackupFileSearch::FindMatchingFiles(
        dir.filePath(QStringLiteral("none")), QStringLiteral("*"), false, false, false);
    EXPECT_TRUE(missing.files.isEmpty());
    EXPECT_FALSE(missing.Error.isEmpty());
}

TEST(BackupListFileTest, WritesAndReadsBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    // As the expected bytes show, each flag follows "; " and is followed by a space and CRLF;
    // paths are written with '/'.
    const QList<BackupListEntry> entries = {{native(QStringLiteral("/data/*.MDB")), 1},
                                            {native(QStringLiteral("/data/CONFIG.MDB")), 0}};
    ASSERT_EQ(BackupListFile::Write(path, entries), QString());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("/data/*.MDB; 1 \r\n/data/CONFIG.MDB; 0 \r\n"));
    // A second argument of 0 leaves the read unaffected here, because every line carries its own
    // flag.
    const BackupListFile::ReadResult read = BackupListFile::Read(path, 0, {});
    EXPECT_EQ(read.entries, entries);
    EXPECT_EQ(read.errors, 0);
}

TEST(BackupListFileTest, ReadingWithErrors) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    // Lines, in order: A is read with its backslashes taken as separators; B's flag "abc" is error
    // 1; the blank line is skipped without an error; C has no flag and takes the default 2; D's
    // flag "x" is error 2; E is read with 0. That gives 3 entries and 2 errors.
    writeFile(path, "C:\\data\\A.MDB; 1 \r\n"
                    "/data/B.MDB;abc\r\n"
                    "\r\n"
                    "/data/C.MDB\n"
                    "/data/D.MDB; x\n"
                    "/data/E.MDB; 0 \n");
    QStringList asked;
    const BackupListFile::ReadResult goOn =
        BackupListFile::Read(path, 2, [&asked](const QString& message) {
            asked.append(message);
            return true;
        });
    EXPECT_EQ(goOn.entries, (QList<BackupListEntry>{{native(QStringLiteral("C:/data/A.MDB")), 1},
                                                    {native(QStringLiteral("/data/C.MDB")), 2},
                                                    {native(QStringLiteral("/data/E.MDB")), 0}}));
    EXPECT_EQ(goOn.errors, 2);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0], QStringLiteral("Error processing entry '/data/B.MDB;abc' from file '") +
                            native(path) +
                            QStringLiteral("': Type mismatch: the flag 'abc' is not a number.\n\n"
                                           "1 error(s) so far. Continue processing despite "
                                           "error(s)?"));
    EXPECT_TRUE(asked[1].endsWith(
        QStringLiteral("\n\n2 error(s) so far. Continue processing despite error(s)?")));
    bool information = false;
    // Summary reports a partial load and sets information to true when some entries loaded despite
    // errors.
    EXPECT_EQ(BackupListFile::Summary(path, goOn, &information),
              QStringLiteral("Load from '") + native(path) +
                  QStringLiteral("' was partially successful. 2 error(s) occurred. 3 entries "
                                 "successfully loaded."));
    EXPECT_TRUE(information);

    // No stops at the first error, keeping what was read before it.
    const BackupListFile::ReadResult stopped =
        BackupListFile::Read(path, 2, [](const QString&) { return false; });
    // Only A.MDB, read before B's error, is kept.
    EXPECT_EQ(stopped.entries.size(), 1);
    EXPECT_EQ(stopped.errors, 1);

    const QString bad = dir.filePath(QStringLiteral("bad.txt"));
    // "y" is not a number, so the one line is one error and no entry is read, and information
    // comes back false.
    writeFile(bad, "x; y\r\n");
    const BackupListFile::ReadResult none = BackupListFile::Read(bad, 0, {});
    EXPECT_EQ(BackupListFile::Summary(bad, none, &information),
              QStringLiteral("Load from '") + native(bad) +
                  QStringLiteral("' was unsuccessful. 1 errors occurred with no entries "
                                 "successfully loaded."));
    EXPECT_FALSE(information);

    const BackupListFile::ReadResult missing =
        BackupListFile::Read(dir.filePath(QStringLiteral("none.txt")), 0, {});
    // A file that cannot be opened is reported in OpenError, not counted in errors.
    EXPECT_TRUE(missing.OpenError.startsWith(QStringLiteral("Error opening or reading file '")));
}

TEST(BackupGenerationsTest, NewestFirstAndOnlyWholeOnes) {
    QTemporaryDir dir;
    const QString backups = dir.filePath(QStringLiteral("backups"));
    // Only the three "Backup ..." folders are generations; "other", notes.txt and the .tmp folder
    // are not.
    for (const char* name :
         {"Backup 2026-12-13 05.40.12", "Backup 2026-12-01 23.00.00",
          "Backup 2026-12-13 05.40.12 (2)", "other", "Backup 2026-12-14 08.00.00.tmp"})
        QDir().mkpath(backups + QLatin1Char('/') + QString::fromUtf8(name));
    writeFile(backups + QStringLiteral("/notes.txt"));
    // A backup still being written (or deleted) is not offered.
    EXPECT_EQ(BackupGenerations::List(backups),
              QStringList({native(backups + QStringLiteral("/Backup 2026-12-13 05.40.12 (2)")),
                           native(backups + QStringLiteral("/Backup 2026-12-13 05.40.12")),
                           native(backups + QStringLiteral("/Backup 2026-12-01 23.00.00"))}));
    // List puts the " (2)" folder ahead of its twin with the same time, so NewestSource picks it.
    EXPECT_EQ(BackupGenerations::NewestSource(backups),
              native(backups + QStringLiteral("/Backup 2026-12-13 05.40.12 (2)")));

    // Only the .tmp folder is removed; foreign files and folders are left alone.
    BackupGenerations::RemoveIncomplete(backups);
    EXPECT_EQ(QDir(backups).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"Backup 2026-12-01 23.00.00", "Backup 2026-12-13 05.40.12",
                           "Backup 2026-12-13 05.40.12 (2)", "notes.txt", "other"}));

    // A folder of plain files with no generations is read as it is.
    const QString plain = dir.filePath(QStringLiteral("stick"));
    writeFile(plain + QStringLiteral("/old.MDB"));
    // With no generation folders inside, NewestSource returns the folder itself.
    EXPECT_EQ(BackupGenerations::NewestSource(plain), native(plain));
}

// The owner's, the group's and the others' permissions.
int modeOf(const QString& path) {
    return int(QFileInfo(path).permissions() & 0x7077);
}

TEST(BackupGenerationsTest, AGenerationGetsItsNameOnlyWhenWhole) {
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("a.txt")), "a");
    writeFile(dir.filePath(QStringLiteral("b.txt")), "b");
    const QStringList files = {native(dir.filePath(QStringLiteral("a.txt"))),
                               native(dir.filePath(QStringLiteral("b.txt")))};
    const QString backups = dir.filePath(QStringLiteral("new/backups"));
    const QDateTime now(QDate(2026, 12, 13), QTime(5, 40, 12));
    // With umask 0 no requested permission bit is masked away, so the checks below see only the
    // modes the code sets itself.
    const mode_t saved = ::umask(0);

    // Write creates missing parent folders and returns the native path of the new generation,
    // named from the time it is given.
    const QString first = BackupGenerations::Write(files, backups, now, {});
    EXPECT_EQ(first, native(backups + QStringLiteral("/Backup 2026-12-13 05.40.12")));
    // Backups are their owner's alone, whatever the umask.
    constexpr int kOwnerReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    EXPECT_EQ(modeOf(backups), kOwnerReadWrite | QFileDevice::ExeOwner);
    EXPECT_EQ(modeOf(first), kOwnerReadWrite | QFileDevice::ExeOwner);
    EXPECT_EQ(modeOf(first + QStringLiteral("/a.txt")), kOwnerReadWrite);
    EXPECT_EQ(QDir(first).entryList(QDir::Files), QStringList({"a.txt", "b.txt"}));
    // A second write at the same second gets " (2)" instead of replacing the first.
    EXPECT_EQ(BackupGenerations::Write(files, backups, now, {}),
              native(backups + QStringLiteral("/Backup 2026-12-13 05.40.12 (2)")));
    ::umask(saved);

    // Until every file is copied the new generation is not listed; an aborted one is removed.
    QStringList listedDuringCopy;
    BackupCopier::Callbacks callbacks;
    // The error comes from the missing none.txt. The callback lists generations at that moment and
    // aborts.
    callbacks.onError = [&](const QString&) {
        listedDuringCopy = BackupGenerations::List(backups);
        return BackupCopier::Decision::Abort;
    };
    const QDateTime later(QDate(2026, 12, 14), QTime(8, 0));
    // An aborted write returns an empty path. Two listings during the copy and two entries
    // afterwards show that the partial generation was neither offered nor kept.
    EXPECT_EQ(BackupGenerations::Write({files[0], dir.filePath(QStringLiteral("none.txt"))},
                                       backups, later, callbacks),
              QString());
    EXPECT_EQ(listedDuringCopy.size(), 2);
    EXPECT_EQ(QDir(backups).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 2);

    // Three more generations make five, and keeping 2 deletes three. They come back newest first:
    // the oldest of the new ones, then the " (2)" folder, then the first.
    for (int day = 15; day <= 17; ++day)
        BackupGenerations::Write(files, backups, QDateTime(QDate(2026, 12, day), QTime(8, 0)), {});
    QStringList errors;
    // Errors from deletion go to the list that is passed in; it stays empty when every folder is
    // removed.
    const QStringList deleted = BackupGenerations::DeleteOldest(backups, 2, &errors);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(deleted, QStringList({native(backups + QStringLiteral("/Backup 2026-12-15 08.00.00")),
                                    first + QStringLiteral(" (2)"), first}));
    EXPECT_EQ(QDir(backups).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"Backup 2026-12-16 08.00.00", "Backup 2026-12-17 08.00.00"}));
    // At least the newest is always kept.
    EXPECT_EQ(BackupGenerations::DeleteOldest(backups, 0, &errors).size(), 1);
    // Even with 0 to keep, one generation is left.
    EXPECT_EQ(BackupGenerations::List(backups).size(), 1);
    // The backup just written stays even when the clock has gone back since the others.
    const QString behind =
        BackupGenerations::Write(files, backups, QDateTime(QDate(2026, 1, 1), QTime(8, 0)), {});
    // Written with an earlier time, "behind" sorts as the oldest; passing it as the fourth
    // argument keeps it and deletes the other.
    EXPECT_EQ(BackupGenerations::DeleteOldest(backups, 1, &errors, behind).size(), 1);
    EXPECT_EQ(BackupGenerations::List(backups), QStringList({behind}));
}

TEST(BackupMgrConfigTest, ProgramConfigurationAndUserSettings) {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("backup.ini"));
    writeFile(ini, "[Other]\r\nKeep=1\r\n");
    // Saving into an INI file that already has other sections leaves [Other] Keep=1 in place, as
    // the read below confirms.
    ASSERT_EQ(
        BackupMgrConfig::SaveProgramConfiguration(ini, {QStringLiteral("/mnt/b"), true, false}),
        QString());
    QString error;
    const BackupMgrConfig::ProgramConfiguration read =
        BackupMgrConfig::LoadProgramConfiguration(ini, &error);
    EXPECT_EQ(error, QString());
    EXPECT_EQ(read.ArchivePath, QStringLiteral("/mnt/b"));
    EXPECT_TRUE(read.IncludeSystemFiles);
    EXPECT_FALSE(read.IncludeHiddenFiles);
    EXPECT_EQ(BackupMgrConfig::ReadINIValue(ini, QStringLiteral("Other"), QStringLiteral("Keep"),
                                            QString(), &error),
              QStringLiteral("1"));
    // A missing key gives back the default that was passed in.
    EXPECT_EQ(BackupMgrConfig::ReadINIValue(ini, QStringLiteral("BackupManager"),
                                            QStringLiteral("Missing"), QStringLiteral("0"), &error),
              QStringLiteral("0"));

    // A value holding CR LF would put a second key line into the file, so it is refused with a
    // message and the stored value stays /mnt/b.
    EXPECT_EQ(BackupMgrConfig::SaveProgramConfiguration(
                  ini, {QStringLiteral("/mnt/c\r\nBackupIncludeHiddenFiles=1"), false, false}),
              QStringLiteral("The value of 'ArchivePath' holds a line break and was not saved."));
    EXPECT_EQ(BackupMgrConfig::LoadProgramConfiguration(ini, &error).ArchivePath,
              QStringLiteral("/mnt/b"));

    QSettings settings(dir.filePath(QStringLiteral("user.conf")), QSettings::IniFormat);
    // With an empty settings file, the last location reads as empty and the number of backups to
    // keep defaults to 10.
    BackupMgrConfig config(settings);
    EXPECT_EQ(config.ReadLastBackupLocation(&error), QString());
    EXPECT_EQ(config.ReadBackupsToKeep(), 10);
    // Save's first argument ends up under Settings/ConfirmExit as the text "False".
    EXPECT_EQ(config.Save(false, QStringLiteral("/mnt/b"), 3), QString());
    EXPECT_EQ(config.ReadLastBackupLocation(&error), QStringLiteral("/mnt/b"));
    EXPECT_EQ(config.ReadBackupsToKeep(), 3);
    EXPECT_EQ(settings.value(QStringLiteral("Settings/ConfirmExit")).toString(),
              QStringLiteral("False"));
}

} // namespace
