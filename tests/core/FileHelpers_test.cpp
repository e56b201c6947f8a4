/*
 * Tests the path helpers that split a path into folder, file name, base and extension, and the
 * copy, move and delete helpers. Those report failures as RuntimeError numbers: 53 for a missing
 * source, 70 for a refused write or delete, and 58 for a move onto an existing file.
 */
#include "TestFiles.h"
#include "core/FileHelpers.h"
#include "core/RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(FileHelpers, PathParts) {
    struct Case {
        QString path, base, extension, fileName;
    };
    // The base drops only the last extension, so an archived database keeps ".MDB" in its base; a
    // name without a dot has an empty extension.
    const Case cases[] = {
        {"/data/shop/TAVRIN2.MDB", "TAVRIN2", "MDB", "TAVRIN2.MDB"},
        {"/data/Archive/X.MDB.LZH", "X.MDB", "LZH", "X.MDB.LZH"},
        {"plain", "plain", "", "plain"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(GetBaseName(c.path), c.base);
        EXPECT_EQ(GetExtensionName(c.path), c.extension);
        EXPECT_EQ(GetFileName(c.path), c.fileName);
    }
    EXPECT_EQ(GetFolderPart("/data/shop/TAVRIN2.MDB"), "/data/shop/");
    EXPECT_EQ(GetFolderPart("/data/shop/"), "/data/shop/");
    // The folder part resolves ".." and keeps the trailing separator; a path that already ends in
    // one comes back unchanged.
    EXPECT_EQ(GetFolderPart("/data/x/../shop/A.MDB"), "/data/shop/");
    EXPECT_EQ(GetFolderPart(""), "");
    // The lock file sits in the same folder with the same base and the extension LDB.
    EXPECT_EQ(DatabaseLockFileName("/data/shop/TAVRIN2.MDB"), "/data/shop/TAVRIN2.LDB");
    EXPECT_EQ(GetShortPath("/a/very long/path.MDB"), "/a/very long/path.MDB");
}

TEST(FileHelpers, TempFileNameIsFreshAndInTheFolder) {
    QTemporaryDir dir;
    const QString first = GetTempFileName(dir.path());
    EXPECT_TRUE(first.startsWith(dir.path() + "/"));
    EXPECT_FALSE(QFile::exists(first));
    writeFile(first, "taken");
    // With the first name taken by a real file, none of 50 further names may repeat it; with no
    // folder given, the name has no separator at all.
    for (int i = 0; i < 50; ++i)
        EXPECT_NE(GetTempFileName(dir.path()), first);
    EXPECT_FALSE(GetTempFileName().contains('/'));
}

TEST(FileHelpers, CopyOverwritesAndFailsWithoutTouchingTheTarget) {
    QTemporaryDir dir;
    const QString source = dir.filePath("a.MDB"), target = dir.filePath("b.MDB");
    writeFile(source, "new content");
    writeFile(target, "old");
    // The target is read-only, yet the copy still overwrites it; the entry count shows no leftover
    // file beside source and target.
    QFile::setPermissions(target, QFileDevice::ReadOwner);
    CopyFile(source, target);
    EXPECT_EQ(readFile(target), "new content");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);

    try {
        CopyFile(dir.filePath("missing.MDB"), target);
        FAIL() << "copy of a missing file succeeded";
    } catch (const RuntimeError& err) {
        EXPECT_EQ(err.number(), 53);
    }
    try {
        CopyFile(source, dir.filePath("no/such/folder/c.MDB"));
        FAIL() << "copy into a missing folder succeeded";
    } catch (const RuntimeError& err) {
        EXPECT_EQ(err.number(), 70);
    }
    // Neither failed copy altered the target's earlier content.
    EXPECT_EQ(readFile(target), "new content");
}

TEST(FileHelpers, MoveRenamesAndRefusesAnExistingTarget) {
    QTemporaryDir dir;
    const QString source = dir.filePath("a.tmp"), target = dir.filePath("a.MDB");
    writeFile(source, "data");
    MoveFile(source, target);
    EXPECT_FALSE(QFile::exists(source));
    EXPECT_EQ(readFile(target), "data");

    writeFile(source, "other");
    try {
        MoveFile(source, target);
        FAIL() << "move over an existing file succeeded";
    } catch (const RuntimeError& err) {
        EXPECT_EQ(err.number(), 58);
    }
    EXPECT_EQ(readFile(target), "data");
}

TEST(FileHelpers, TryDeleteFile) {
    QTemporaryDir dir;

    // A missing file counts as deleted, and a read-only one is removed, leaving the error argument
    // unset.
    EXPECT_TRUE(TryDeleteFile(dir.filePath("missing.MDB")));
    const QString readOnly = dir.filePath("ro.LDB");
    writeFile(readOnly, "x");
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
    RuntimeError failure;
    EXPECT_TRUE(TryDeleteFile(readOnly, &failure));
    EXPECT_FALSE(QFile::exists(readOnly));
    EXPECT_FALSE(failure.isSet());

    // A file the system never lets anyone delete: both attempts fail, the first one's error is
    // given back and nothing is shown.
    EXPECT_FALSE(TryDeleteFile("/proc/self/status", &failure));
    EXPECT_EQ(failure.number(), 70);
}
