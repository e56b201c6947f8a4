/*
 * Checks ServerAddress, the PostgreSQL connection address, and how Database::Open reports a failed
 * connection. The first test turns addresses into text with toString and back with parse, covering
 * percent-encoding, IPv6 brackets and socket directories. It also checks that a password never
 * stays in the kept text and is added only by withPassword. The second test creates a database for
 * a password user on a PostgresServer test instance, then tries each way of failing to connect,
 * and checks the error number and the start of the message.
 */
#include "DatabaseFixture.h"
#include "PostgresServer.h"
#include "database/Database.h"
#include "database/EngineError.h"
#include "database/ServerAddress.h"
#include "database/TavrinSchema.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ServerAddress, WritesAndReadsTheConnectionStringWithoutAPassword) {
    struct Case {
        ServerAddress address;
        QString text;
    };
    // User and database names are percent-encoded, an IPv6 host is put in brackets, and an empty
    // user drops the '@'. A socket directory moves into the host parameter, with the port beside
    // it.
    const QList<Case> cases = {
        {{"office-pc", 5432, "tavrin", "frontdesk", "require"},
         "postgresql://frontdesk@office-pc:5432/tavrin?sslmode=require"},
        {{"192.168.1.20", 5433, "quotes 2026", "o'brien", "verify-full"},
         "postgresql://o%27brien@192.168.1.20:5433/quotes%202026?sslmode=verify-full"},
        {{"fe80::1", 5432, "tavrin", "", "prefer"},
         "postgresql://[fe80::1]:5432/tavrin?sslmode=prefer"},
        {{"/run/postgresql", 5432, "tavrin", "ann", "prefer"},
         "postgresql://ann@/tavrin?host=%2Frun%2Fpostgresql&port=5432&sslmode=prefer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(c.address.toString(), c.text);
        const std::optional<ServerAddress> back = ServerAddress::parse(c.text);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->toString(), c.text);
        EXPECT_EQ(back->user, c.address.user);
        EXPECT_EQ(back->database, c.address.database);
    }
    // A password typed into an address is never part of what is kept.
    const auto typed = ServerAddress::parse("postgresql://ann:pw@office-pc/tavrin?password=pw2");
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->toString(), "postgresql://ann@office-pc:5432/tavrin");
    // withPassword appends the password percent-encoded: '&' becomes %26 and a space becomes %20.
    EXPECT_EQ(typed->withPassword("a&b c"),
              "postgresql://ann@office-pc:5432/tavrin?password=a%26b%20c");
    // File paths, an address with no database name and a port above 65535 are all rejected.
    for (const char* notOne : {"C:\\TAVRIN2.MDB", "/home/ann/TAVRIN2.MDB",
                               "postgresql://office-pc/", "postgresql://office-pc:99999/tavrin"})
        EXPECT_FALSE(ServerAddress::parse(notOne)) << notOne;
    // localhost and socket paths default to prefer; other hosts default to require.
    EXPECT_EQ(ServerAddress::defaultSslMode("localhost"), "prefer");
    EXPECT_EQ(ServerAddress::defaultSslMode("/run/postgresql"), "prefer");
    EXPECT_EQ(ServerAddress::defaultSslMode("office-pc"), "require");
}

// Each way a connection fails has its own number and a message that says what to do.
TEST(PostgreSQLConnecting, TellsAMissingPasswordARefusedOneAMissingDatabaseAndNoServerApart) {
    PostgresServer& server = PostgresServer::instance();
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    const QString address = server.newDatabaseAddress(PostgresServer::passwordUser());
    QString error;
    // The database is created with the password, so the cases below have a real database to fail
    // on.
    ASSERT_TRUE(CreateDeliveredTavrinDatabase(
        address + "&password=" + PostgresServer::passwordOfPasswordUser(), &error))
        << error.toStdString();
    const QString name = ServerAddress::parse(address)->toString();

    // An empty temporary directory used as the socket directory has no server behind it.
    QTemporaryDir noServer;
    ServerAddress nowhere{noServer.path(), 5432, "tavrin", "ann", "prefer"};

    struct Case {
        QString address;
        long number;
        QString message;
    };
    const QList<Case> cases = {
        {address, EngineError::kPasswordNeeded,
         "The server database '" + ServerAddress::parse(address)->toString() +
             "' needs the password of user 'tavrin_pw'."},
        {address + "&password=wrong", EngineError::kPasswordRefused,
         "The server refused the password of user 'tavrin_pw' for the server database '"},
        {server.newDatabaseAddress(), EngineError::kFileNotFound, "The server has no database '"},
        {nowhere.toString(), EngineError::kServerUnreachable,
         "The database server of '" + nowhere.toString() + "' cannot be reached ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        try {
            Database::Open(c.address);
            ADD_FAILURE() << "opened";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), c.number) << e.description().toStdString();
            EXPECT_TRUE(e.description().startsWith(c.message)) << e.description().toStdString();
            // No message may repeat the wrong password it was given.
            EXPECT_FALSE(e.description().contains("wrong"));
        }
    }
    Database db = Database::Open(
        ServerAddress::parse(address)->withPassword(PostgresServer::passwordOfPasswordUser()));
    // The opened database is named by its address without the password.
    EXPECT_EQ(db.Name(), name);
    EXPECT_FALSE(db.Name().contains(PostgresServer::passwordOfPasswordUser()));
}

} // namespace
