/*
 * Tests the per-installation password key kept in a file in the program folder. SetUp points
 * ProgramFolder at a fresh temporary folder, and TearDown clears the in-memory key so that no test
 * sees another's key. The tests cover a repeated security self-test and how the key file is made,
 * reused and kept readable by its owner only. They also check that damaged key files are refused
 * without being changed, and that setting the key copies the caller's bytes.
 */
#include "core/ProgramFolder.h"
#include "core/RuntimeError.h"
#include "shell/modSecurity.h"

#include "ScriptedPrompter.h"
#include "TestProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class SecurityTest : public testing::Test {
protected:
    void SetUp() override { ProgramFolder::setPath(folder.path()); }
    void TearDown() override { ClearPasswordKey(); }

    QString keyPath() const { return folder.filePath(kPasswordKeyFileName); }

    TestProgramFolder folder;
    ScriptedPrompter prompter;
};

TEST_F(SecurityTest, SelfTestPassesAndInitialisesWithoutAPrompt) {
    // Twenty runs show that repeated initialisation keeps passing and never asks the user
    // anything.
    for (int run = 0; run < 20; ++run)
        EXPECT_TRUE(InitialiseSecurityLibrary());
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

TEST_F(SecurityTest, KeyIsMadeOncePerInstallationAndKeptPrivate) {
    PasswordKeyBytes first{};
    BuildPasswordKey(first);
    ASSERT_TRUE(QFileInfo::exists(keyPath()));
    // Masking with the group and other bits must leave no bits, so only the owner can read or
    // write the file.
    EXPECT_EQ(QFileInfo(keyPath()).permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_NE(first, PasswordKeyBytes{});

    PasswordKeyBytes again{};
    // A second build in the same folder reads the file back and gives the same key.
    BuildPasswordKey(again);
    EXPECT_EQ(first, again);

    // Another folder has its own file and so a different key.
    TestProgramFolder other;
    ProgramFolder::setPath(other.path());
    PasswordKeyBytes otherKey{};
    BuildPasswordKey(otherKey);
    EXPECT_NE(first, otherKey);
}

TEST_F(SecurityTest, LoosenedKeyFileIsMadePrivateAgain) {
    PasswordKeyBytes key{};
    BuildPasswordKey(key);
    // Adds read access for others; the next build must take it away again.
    QFile::setPermissions(keyPath(), QFile::permissions(keyPath()) | QFile::ReadOther);
    BuildPasswordKey(key);
    EXPECT_FALSE(QFile::permissions(keyPath()) & QFile::ReadOther);
}

TEST_F(SecurityTest, DamagedKeyFileIsRefusedAndLeftAlone) {
    // A value that is too short, one with non-hex characters, a file without the section, and an
    // empty file.
    for (const QByteArray& contents : {QByteArray("[Security]\nPasswordKey=0011\n"),
                                       QByteArray("[Security]\nPasswordKey=zz"
                                                  "112233445566778\n"),
                                       QByteArray("nothing here\n"), QByteArray()}) {
        QFile file(keyPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        file.close();
        PasswordKeyBytes key{};
        EXPECT_THROW(BuildPasswordKey(key), RuntimeError) << contents.constData();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The file is read back byte for byte to show the failed build did not rewrite it.
        EXPECT_EQ(file.readAll(), contents);
    }
}

TEST_F(SecurityTest, SetPasswordKeyCopiesAndClearWipes) {
    PasswordKeyBytes key{1, 2, 3, 4, 5, 6, 7, 8};
    SetPasswordKey(key);
    // Wiping the caller's array afterwards leaves the stored key unchanged, so SetPasswordKey
    // keeps its own copy.
    key.fill(0);
    EXPECT_EQ(PasswordKey(), (PasswordKeyBytes{1, 2, 3, 4, 5, 6, 7, 8}));
    ClearPasswordKey();
    EXPECT_EQ(PasswordKey(), PasswordKeyBytes{});
}

} // namespace
