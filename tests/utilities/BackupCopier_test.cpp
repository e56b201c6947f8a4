#include "utilities/BackupCopier.h"

#include "database/Database.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

qint64 rows(const QString& path) {
    Database db = Database::Open(path);
    Recordset rs = db.OpenRecordset("SELECT count(*) AS n FROM Client", RecordsetType::Snapshot);
    return rs.Fields("n").Value().toLongLong();
}

// The quote database is still open when the user backs up at Exit: it is copied as the program
// sees it, last changes included, and the program goes on using it.
TEST(BackupCopierTest, ADatabaseTheProgramHasOpenIsBackedUpAsItStands) {
    QTemporaryDir dir;
    const QString database = dir.filePath("TAVRIN2.MDB");
    Database open = Database::Create(database);
    open.Execute("CREATE TABLE Client (ClientID LONG, Name TEXT(50))");
    open.Execute("INSERT INTO Client (ClientID, Name) VALUES (1, 'Doyle')");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("backup")));

    QStringList errors;
    BackupCopier::Callbacks callbacks;
    callbacks.onError = [&errors](const QString& message) {
        errors.append(message);
        return BackupCopier::Decision::Abort;
    };
    EXPECT_TRUE(BackupCopier::BackupFiles({database}, dir.filePath("backup"), callbacks));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    const QString copy = dir.filePath("backup/TAVRIN2.MDB");
    EXPECT_FALSE(QFileInfo::exists(copy + "-wal"));
    EXPECT_EQ(rows(copy), 1);

    open.Execute("INSERT INTO Client (ClientID, Name) VALUES (2, 'Nguyen')");
    open.Close();
    EXPECT_EQ(rows(database), 2);
}

} // namespace
