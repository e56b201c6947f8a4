/*
 * Exercises the password forms kept in the Passwd table. The older form is eight characters,
 * either masked or encrypted, and depends on the user's number and the installation key. The newer
 * form is a salted argon2id hash. The fixture sets a temporary program folder and a fixed key
 * before each test, so every form made here depends on that key. PasswordMatches is checked
 * against every stored kind. The delivered and widened password databases are checked to end up
 * holding hashes.
 */
#include "core/ProgramFolder.h"
#include "core/RuntimeError.h"
#include "database/Database.h"
#include "shell/LogonDefaults.h"
#include "shell/PasswordDatabase.h"
#include "shell/PasswordForm.h"
#include "shell/modSecurity.h"

#include "TestProgramFolder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

const PasswordKeyBytes kKey{7, 1, 250, 33, 94, 128, 5, 61};

class PasswordFormTest : public testing::Test {
protected:
    // Every test starts from the same key. TearDown clears it, so a key replaced inside a test, as
    // in the second test, does not carry over into the next one.
    void SetUp() override {
        ProgramFolder::setPath(folder.path());
        SetPasswordKey(kKey);
    }
    void TearDown() override { ClearPasswordKey(); }

    TestProgramFolder folder;
};

TEST_F(PasswordFormTest, OlderFormCountsTheFirstEightCharactersPaddedWithCharacterOne) {
    struct Case {
        QString a, b;
        bool same;
    };
    // Each pair shows one part of the eight-character rule. Text longer than eight is cut to
    // eight. Shorter text is padded with character 1, so "abc" and "abc" plus character 1 give the
    // same form. Case and trailing spaces still count.
    const Case cases[] = {
        {"abcdefgh", "abcdefghXYZ", true},        // longer: first 8 only
        {"abcdefgh", "abcdefg", false},           // exactly 8 is not padded
        {"abc", QString("abc") + QChar(1), true}, // padding is character 1
        {"abc", "abc ", false},
        {"Secret", "secret", false},
    };
    // Each pair is compared both masked and encrypted, with the same user number 42, so only the
    // typed text differs between the two forms.
    for (bool encrypt : {false, true}) {
        for (const Case& c : cases) {
            const QString a = MakePasswordForm(c.a, 42, encrypt);
            EXPECT_EQ(a.size(), 8);
            EXPECT_EQ(a == MakePasswordForm(c.b, 42, encrypt), c.same)
                << c.a.toStdString() << " / " << c.b.toStdString() << " encrypt " << encrypt;
        }
    }
}

TEST_F(PasswordFormTest, OlderFormDependsOnTheUsersNumberAndTheInstallationKey) {
    const QString masked = MakePasswordForm("mopt", 1, false);
    EXPECT_NE(masked, MakePasswordForm("mopt", 2, false));
    const QString encrypted = MakePasswordForm("mopt", 1, true);
    EXPECT_NE(encrypted, masked);
    // Replacing the key changes the encrypted form but leaves the masked one as it was, so only
    // encryption depends on the key.
    SetPasswordKey({1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_NE(MakePasswordForm("mopt", 1, true), encrypted);
    EXPECT_EQ(MakePasswordForm("mopt", 1, false), masked);
    // The mask is fixed for good: forms stored by older releases must keep matching.
    const char16_t stored[] = {0xE7, 0x39, 0xAA, 0x31, 0x91, 0x86, 0x1A, 0x4B};
    EXPECT_EQ(masked, QString::fromUtf16(stored, 8));
}

TEST_F(PasswordFormTest, EachStoredFormIsCheckedAsItWasMade) {
    // A hash is told apart by its "$argon2id$" prefix, which is also how PasswordMatches
    // recognises a stored hash when Perms says otherwise.
    const QString hash = MakePasswordHash("a much longer passphrase");
    EXPECT_TRUE(hash.startsWith("$argon2id$"));
    // Two hashes of the same text differ because of the salt, so a hash can be verified but not
    // remade and compared.
    EXPECT_NE(hash, MakePasswordHash("a much longer passphrase")); // salted

    struct Case {
        QString typed;
        QString stored;
        int perms;
        bool matches;
    };
    // Traced cases: with kEncrypted, a masked form does not match. With Perms 0 or 5, a masked
    // form matches. A typed "longpass-typed" matches the encrypted "longpass" because only the
    // first eight characters count. A hash matches under any Perms, but only for the whole
    // password. Stored text that is neither a hash nor a matching form fails.
    const Case cases[] = {
        {"a much longer passphrase", hash, PasswordPerms::kHashed, true},
        {"a much longer passphrasf", hash, PasswordPerms::kHashed, false},
        {"a much l", hash, PasswordPerms::kHashed, false}, // the hash takes the whole password
        {"mopt", MakePasswordForm("mopt", 9, true), PasswordPerms::kEncrypted, true},
        {"mopt", MakePasswordForm("mopt", 9, false), PasswordPerms::kEncrypted, false},
        {"mopt", MakePasswordForm("mopt", 9, false), 0, true},
        {"mopt", MakePasswordForm("mopt", 9, false), 5, true},
        {"mopT", MakePasswordForm("mopt", 9, false), 0, false},
        {"longpass-typed", MakePasswordForm("longpass", 9, true), PasswordPerms::kEncrypted, true},
        {"mopt", "not a hash", PasswordPerms::kHashed, false},
        // Older files may hold Perms 2 with a masked form: the stored form tells a hash.
        {"mopt", MakePasswordForm("mopt", 9, false), PasswordPerms::kHashed, true},
        {"mopT", MakePasswordForm("mopt", 9, false), PasswordPerms::kHashed, false},
        {"a much longer passphrase", hash, PasswordPerms::kEncrypted, true},
        {"a much longer passphrase", hash, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PasswordMatches(c.typed, c.stored, 9, c.perms), c.matches)
            << c.typed.toStdString() << " perms " << c.perms;
}

TEST_F(PasswordFormTest, DeliveredPasswordDatabaseHoldsTheAdministratorWithAHash) {
    const QString path = folder.filePath(kPasswordDatabaseFileName);
    QString error;
    // Without the logon defaults file there is no default password to store, so creation fails and
    // the error names that file.
    EXPECT_FALSE(CreateDeliveredPasswordDatabase(path, &error));
    EXPECT_TRUE(error.contains(kLogonDefaultsFileName));

    ASSERT_TRUE(LogonDefaults::createDelivered(folder.filePath(kLogonDefaultsFileName), &error));
    const LogonDefaults defaults = LogonDefaults::read();
    EXPECT_EQ(defaults.UserName, "super");
    EXPECT_EQ(defaults.Password, "mopt");

    // The file left by the failed attempt is removed, so the second creation starts with no file
    // at the path.
    QFile::remove(path);
    ASSERT_TRUE(CreateDeliveredPasswordDatabase(path, &error)) << error.toStdString();
    Database db = Database::Open(path);
    Recordset rs = db.OpenRecordset("Passwd", RecordsetType::Snapshot);
    // The delivered table holds exactly one row: the default user with a hash of the default
    // password and a positive PasswordID, which is also the number given to PasswordMatches.
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_EQ(rs.Fields("UID").Value().toString(), "super");
    EXPECT_EQ(rs.Fields("Perms").Value().toInt(), PasswordPerms::kHashed);
    EXPECT_GT(rs.Fields("PasswordID").Value().toInt(), 0);
    EXPECT_TRUE(PasswordMatches("mopt", rs.Fields("PID").Value().toString(),
                                rs.Fields("PasswordID").Value().toInt(), PasswordPerms::kHashed));
    rs.MoveNext();
    EXPECT_TRUE(rs.IsEOF());
}

TEST_F(PasswordFormTest, OlderPasswordFieldIsWidenedKeepingItsForms) {
    // Builds the older layout, whose PID field is only eight characters wide, and stores one
    // encrypted form in it.
    Database db = Database::Create(folder.filePath(kPasswordDatabaseFileName));
    TableDef table = db.CreateTableDef("Passwd");
    table.AppendField(TableDef::CreateField("UID", FieldType::Text, 50));
    table.AppendField(TableDef::CreateField("PID", FieldType::Text, 8));
    table.AppendField(TableDef::CreateField("PasswordID", FieldType::Long));
    table.AppendField(TableDef::CreateField("Perms", FieldType::Integer));
    db.AppendTableDef(table);
    // A form may hold any byte, character 0 included.
    const QString form = QString(QChar(0)) + QChar(0xFF) + "ab" + QChar(1) + QChar(0x80) + "yz";
    Recordset add = db.OpenRecordset("Passwd", RecordsetType::Table);
    add.AddNew();
    add.Fields("UID").SetValue("jan");
    add.Fields("PID").SetValue(form);
    add.Fields("PasswordID").SetValue(12);
    add.Fields("Perms").SetValue(1);
    add.Update();
    add.Close();

    // Widening must keep the stored form character for character, including characters 0, 0xFF and
    // 0x80, or an older form would stop matching.
    WidenStoredPasswordField(db);
    EXPECT_EQ(db.TableDefs("Passwd").Field("PID").Size, kStoredPasswordLength);
    Recordset rs = db.OpenRecordset("SELECT PID FROM Passwd", RecordsetType::Snapshot);
    EXPECT_EQ(rs.Fields("PID").Value().toString(), form);
    rs.Close();

    // Storing a hash rewrites PID and also sets Perms to kHashed. A user not in the table throws
    // RuntimeError rather than adding a row.
    StorePasswordHash(db, "jan", 12, "new password");
    rs = db.OpenRecordset("SELECT PID, Perms FROM Passwd", RecordsetType::Snapshot);
    EXPECT_EQ(rs.Fields("Perms").Value().toInt(), PasswordPerms::kHashed);
    EXPECT_TRUE(PasswordMatches("new password", rs.Fields("PID").Value().toString(), 12,
                                PasswordPerms::kHashed));
    rs.Close();
    EXPECT_THROW(StorePasswordHash(db, "nobody", 12, "x"), RuntimeError);
}

} // namespace
