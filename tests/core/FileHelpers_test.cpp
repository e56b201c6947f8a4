#include "TestFiles.h"
#include "core/FileHelpers.h"

#include "RecordingErrorReporter.h"
#include "ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(FileHelpers, PathParts) {
    struct Case {
        QString path, base, extension, fileName;
    };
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
    EXPECT_EQ(GetFolderPart("/data/x/../shop/A.MDB"), "/data/shop/");
    EXPECT_EQ(GetFolderPart(""), "");
    EXPECT_EQ(DatabaseLockFileName("/data/shop/TAVRIN2.MDB"), "/data/shop/TAVRIN2.LDB");
    EXPECT_EQ(GetShortPath("/a/very long/path.MDB"), "/a/very long/path.MDB");
}

TEST(FileHelpers, TempFileNameIsFreshAndInTheFolder) {
    QTemporaryDir dir;
    const QString first = GetTempFileName(dir.path());
    EXPECT_TRUE(first.startsWith(dir.path() + "/"));
    EXPECT_FALSE(QFile::exists(first));
    writeFile(first, "taken");
    for (int i = 0; i < 50; ++i)
        EXPECT_NE(GetTempFileName(dir.path()), first);
    EXPECT_FALSE(GetTempFileName().contains('/'));
}

TEST(FileHelpers, CopyOverwritesAndFailsWithoutTouchingTheTarget) {
    QTemporaryDir dir;
    const QString source = dir.filePath("a.MDB"), target = dir.filePath("b.MDB");
    writeFile(source, "new content");
    writeFile(target, "old");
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

TEST(FileHelpers, DeleteFile) {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    RecordingErrorReporter reporter;

    EXPECT_TRUE(DeleteFile(dir.filePath("missing.MDB")));
    const QString readOnly = dir.filePath("ro.LDB");
    writeFile(readOnly, "x");
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
    EXPECT_TRUE(DeleteFile(readOnly));
    EXPECT_FALSE(QFile::exists(readOnly));
    EXPECT_TRUE(prompter.prompts().isEmpty());
    EXPECT_TRUE(reporter.reports().isEmpty());

    // A file the system never lets anyone delete: both attempts fail and the user is warned.
    const QString undeletable = "/proc/self/status";
    prompter.answer(MsgAnswer::OK);
    EXPECT_FALSE(DeleteFile(undeletable));
    ASSERT_EQ(reporter.reports().size(), 1);
    EXPECT_EQ(reporter.reports()[0].handlerOrProcedure, "DeleteFile:FileDeleteErrorHandler");
    EXPECT_EQ(reporter.reports()[0].moduleName, "modTavrinProcs");
    EXPECT_EQ(prompter.last().text,
              "Error: 2 x attempts at deletion of file '/proc/self/status' have failed. Aborting.");
    EXPECT_EQ(prompter.last().icon, MsgIcon::Warning);
    EXPECT_EQ(prompter.last().buttons, MsgButtons::OKCancel);
}
