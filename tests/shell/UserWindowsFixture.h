/*
 * Test base that points the program folder at a temporary folder, sets a fixed password key,
 * writes the delivered logon settings and password database there, and opens that database as a
 * shared handle for the dialogs under test. The key is set before the database is created, and
 * TearDown clears it again. AddUser and Stored read and write the Passwd table through the same
 * handle, so a test sees exactly what a dialog stored.
 */
#pragma once

#include "core/ProgramFolder.h"
#include "database/Database.h"
#include "shell/LogonDefaults.h"
#include "shell/PasswordDatabase.h"
#include "shell/PasswordForm.h"
#include "shell/modSecurity.h"

#include "TestProgramFolder.h"

#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

// A program folder with the delivered password database and the logon settings, and users of
// every stored form added.
class UserWindowsFixture : public testing::Test {
protected:
    void SetUp() override {
        ProgramFolder::setPath(folder.path());
        SetPasswordKey({3, 141, 59, 26, 53, 58, 97, 93});
        QString error;
        ASSERT_TRUE(
            LogonDefaults::createDelivered(folder.filePath(kLogonDefaultsFileName), &error));
        ASSERT_TRUE(
            CreateDeliveredPasswordDatabase(folder.filePath(kPasswordDatabaseFileName), &error))
            << error.toStdString();
        passwd =
            std::make_shared<Database>(Database::Open(folder.filePath(kPasswordDatabaseFileName)));
    }
    void TearDown() override { ClearPasswordKey(); }

    // Adds a user; the form is made from `password` as the perms say (none: no password).
    qint32 AddUser(const QString& uid, const QString& password = {}, int perms = 0) {
        Recordset rs = passwd->OpenRecordset("Passwd", RecordsetType::Table);
        rs.AddNew();
        // The new record's PasswordID is read right after AddNew and before Update, because the
        // encrypted or masked form below is made from that id.
        const qint32 id = rs.Fields("PasswordID").Value().toInt();
        rs.Fields("UID").SetValue(uid);
        rs.Fields("Perms").SetValue(perms);
        // Only a null password leaves PID unset; an empty but non-null string still gets a stored
        // form.
        if (!password.isNull()) {
            const QString form =
                perms == PasswordPerms::kHashed
                    ? MakePasswordHash(password)
                    : MakePasswordForm(password, id, perms == PasswordPerms::kEncrypted);
            rs.Fields("PID").SetValue(form);
        }
        rs.Update();
        return id;
    }

    QVariant Stored(const QString& uid, const QString& field) {
        Recordset rs = passwd->OpenRecordset("Passwd", RecordsetType::Snapshot);
        rs.FindFirst("UID = ?", {uid});
        return rs.NoMatch() ? QVariant() : rs.Fields(field).Value();
    }

    TestProgramFolder folder;
    std::shared_ptr<Database> passwd;
};
