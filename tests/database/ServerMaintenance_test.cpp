/*
 * Tests the server maintenance calls against a new database on the shared test server. It covers a
 * dump and restore round trip, compaction followed by repair, and a repair run by a role that only
 * owns the database. Before each test the fixture creates a delivered Tavrin database at a new
 * address. It gives two probes: RateType's row count, which shows whether rows were deleted or
 * restored, and the server databases whose names start with the test database's name, which shows
 * whether a failed or finished restore left another database behind.
 */
#include "core/RuntimeError.h"
#include "database/Database.h"
#include "database/ServerConnection.h"
#include "database/ServerMaintenance.h"
#include "database/TavrinSchema.h"

#include "PostgresServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class PostgreSQLServerMaintenance : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(server().isRunning()) << server().error().toStdString();
        // Each test gets a new address from the server, so one test's deletes do not reach
        // another.
        address = server().newDatabaseAddress();
        QString error;
        // The delivered data must give RateType rows, which the dump test deletes and expects
        // back.
        ASSERT_TRUE(CreateDeliveredTavrinDatabase(address, &error)) << error.toStdString();
    }

    static PostgresServer& server() { return PostgresServer::instance(); }

    qint64 rateTypes() {
        Database db = Database::Open(address);
        return db.TableDefs(QStringLiteral("RateType")).RecordCount();
    }

    // The databases on the server whose names begin with this test's database's.
    QStringList databasesLike() {
        ServerConnection admin(server().adminAddress());
        // The name is bound twice as a value. left(datname, length(name)) = name is a prefix match
        // without LIKE, so underscores or percent signs in the name have no wildcard meaning.
        ServerResult r = admin.exec(
            QStringLiteral("SELECT datname FROM pg_database WHERE left(datname, length(?)) = ? "
                           "ORDER BY datname"),
            {ServerConnection::databaseName(address), ServerConnection::databaseName(address)});
        QStringList names;
        while (r.next())
            names.append(r.stored(0).toString());
        return names;
    }

    QTemporaryDir dir;
    QString address;
};

TEST_F(PostgreSQLServerMaintenance, ADumpRestoresInPlaceOfTheDatabaseOnlyWhenWhole) {
    const qint64 delivered = rateTypes();
    ASSERT_GT(delivered, 0);
    // The dump is named after the database with a .DUMP suffix, in the given folder.
    const QString dump = ServerDumpFileName(dir.path(), address);
    EXPECT_EQ(QFileInfo(dump).fileName(), ServerConnection::databaseName(address) + ".DUMP");
    DumpServerDatabase(address, dump);
    // Any group or other permission bit on the dump fails the test, so the file is readable by its
    // owner alone.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFileInfo(dump).permissions() & others, QFile::Permissions());
    // Exactly one file, hidden ones included, is in the folder, so nothing is left beside the
    // dump.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // Empties RateType, so a successful restore shows as the count coming back.
    Database::Open(address).Execute(QStringLiteral("DELETE FROM RateType"));
    ASSERT_EQ(rateTypes(), 0);

    // A file that is no dump: the database stays as it is and nothing is left beside it.
    const QString broken = dir.filePath("BROKEN.DUMP");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a dump");
    f.close();
    EXPECT_THROW(RestoreServerDatabase(broken, address), RuntimeError);
    EXPECT_EQ(rateTypes(), 0);
    // Only the test database itself matches the prefix, so no partly restored copy remains.
    EXPECT_EQ(databasesLike(), QStringList{ServerConnection::databaseName(address)});

    // In use by another workstation: refused, nothing changed.
    {
        // The open connection keeps the database in use while the restore is tried.
        Database other = Database::Open(address);
        EXPECT_THROW(RestoreServerDatabase(dump, address), RuntimeError);
    }
    EXPECT_EQ(rateTypes(), 0);
    EXPECT_EQ(databasesLike(), QStringList{ServerConnection::databaseName(address)});

    // Once that connection's scope has ended, the restore succeeds and brings back every RateType
    // row.
    RestoreServerDatabase(dump, address);
    EXPECT_EQ(rateTypes(), delivered);
    EXPECT_EQ(databasesLike(), QStringList{ServerConnection::databaseName(address)});
    // A dump file that does not exist also raises RuntimeError.
    EXPECT_THROW(RestoreServerDatabase(dir.filePath("MISSING.DUMP"), address), RuntimeError);
}

TEST_F(PostgreSQLServerMaintenance, CompactionAndRepairKeepEveryRowAndCheckTheDatabase) {
    const qint64 before = rateTypes();
    // Compaction runs first and repair then runs on the compacted database. RateType's count must
    // match the count before both.
    CompactServerDatabase(address);
    const ServerRepairReport report = RepairServerDatabase(address);
    EXPECT_TRUE(report.checked); // the test server has the amcheck extension
    // Any problems are joined one per line into the failure message.
    EXPECT_TRUE(report.problems.isEmpty()) << report.problems.join('\n').toStdString();
    EXPECT_EQ(rateTypes(), before);
}

TEST_F(PostgreSQLServerMaintenance, RepairWithoutTheRightToAddChecksOnlyRebuildsTheIndexes) {
    {
        ServerConnection admin(server().adminAddress());
        // The role is dropped first, so a clerk left from an earlier run does not make CREATE ROLE
        // fail.
        admin.exec(QStringLiteral("DROP ROLE IF EXISTS clerk"));
        admin.exec(QStringLiteral("CREATE ROLE clerk LOGIN"));
        // clerk owns the database but gets no other right beyond LOGIN.
        admin.exec(QStringLiteral("ALTER DATABASE %1 OWNER TO clerk")
                       .arg(ServerConnection::databaseName(address)));
    }
    QString asClerk = address;
    // The same address with the user swapped. This relies on the address naming its user as
    // user=tavrin.
    asClerk.replace(QStringLiteral("user=tavrin"), QStringLiteral("user=clerk"));
    const ServerRepairReport report = RepairServerDatabase(asClerk);
    // The checks are skipped, so checked is false, yet the repair still returns without reported
    // problems.
    EXPECT_FALSE(report.checked);
    EXPECT_TRUE(report.problems.isEmpty());
}

} // namespace
