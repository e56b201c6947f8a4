/*
 * Checks that DeleteFile succeeds quietly when the file is already gone or only read-only. When
 * the file cannot be removed, it must return false, file one error report and show one warning.
 */
#include "RecordingErrorReporter.h"
#include "ScriptedPrompter.h"
#include "TestFiles.h"
#include "ui/FilePrompts.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(FilePrompts, DeleteFileWarnsOnlyWhenTheFileStays) {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    RecordingErrorReporter reporter;

    EXPECT_TRUE(DeleteFile(dir.filePath("missing.MDB")));
    const QString readOnly = dir.filePath("ro.LDB");
    writeFile(readOnly, "x");
    // Read-only permission on the file itself does not stop its deletion, because removing it
    // needs write access to the folder, not to the file.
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
