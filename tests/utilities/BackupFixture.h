/*
 * Builds a temporary root for each test, with a program folder of three databases and an empty
 * backups folder, and fixes the time that Clock reports. Each database's one row starts as "old "
 * plus the file's name, so value() shows which copy a path holds and setValue() rewrites it.
 */
#pragma once

#include "core/Clock.h"
#include "database/Database.h"
#include "database/Recordset.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A program folder holding the three databases, each with one value to tell them apart, and
// an empty folder for backups.
class BackupFixture : public ::testing::Test {
protected:
    static inline const QStringList kDatabases = {
        QStringLiteral("PASSWD.MDB"), QStringLiteral("CONFIG.MDB"), QStringLiteral("TAVRIN2.MDB")};

    // An assertion failure stops SetUp, so no test body runs without both folders. Each database
    // is closed before the next is made.
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir().mkpath(program()));
        ASSERT_TRUE(QDir().mkpath(backups()));
        for (const QString& name : kDatabases) {
            Database db = Database::Create(database(name));
            db.Execute(QStringLiteral("CREATE TABLE T (v TEXT(50))"));
            db.Execute(QStringLiteral("INSERT INTO T (v) VALUES (?)"),
                       {QStringLiteral("old ") + name});
            db.Close();
        }
        // A fixed time makes names built from Clock predictable; TearDown resets it.
        Clock::setNow(QDateTime(QDate(2026, 12, 13), QTime(5, 40, 12)));
    }
    void TearDown() override { Clock::reset(); }

    // Native separators let these paths be compared as strings with the paths that the tested code
    // puts in lists and messages.
    QString program() const { return QDir::toNativeSeparators(root.filePath("program")); }
    QString backups() const { return QDir::toNativeSeparators(root.filePath("backups")); }
    QString database(const QString& name) const { return program() + QDir::separator() + name; }

    // Closes the recordset and the database before returning, so a check never leaves the file
    // open.
    static QString value(const QString& path) {
        Database db = Database::Open(path);
        Recordset rs = db.OpenRecordset(QStringLiteral("SELECT v FROM T"), RecordsetType::Snapshot);
        const QString v = rs.Fields(QStringLiteral("v")).Value().toString();
        rs.Close();
        db.Close();
        return v;
    }
    static void setValue(const QString& path, const QString& v) {
        Database db = Database::Open(path);
        db.Execute(QStringLiteral("UPDATE T SET v = ?"), {v});
        db.Close();
    }

    QTemporaryDir root;
};
