#pragma once

#include "PostgresServer.h"
#include "database/Database.h"
#include "database/TavrinSchema.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

// The variable that tells another copy of the test program the database's address.
inline constexpr char kWorkstationAddressVariable[] = "TAVRIN_WORKSTATION_ADDRESS";

// Two workstations on a new quote database of the test server: `here` and `there` are two
// connections to it, and start runs another copy of the test program as a third.
class ServerWorkstations : public testing::Test {
protected:
    void SetUp() override {
        PostgresServer& server = PostgresServer::instance();
        ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
        address = server.newDatabaseAddress();
        QString error;
        ASSERT_TRUE(CreateDeliveredTavrinDatabase(address, &error)) << error.toStdString();
        here = Database::Open(address);
        there = Database::Open(address);
    }

    // Runs the test `child` of this program with the environment and the database's address.
    void start(QProcess& other, QProcessEnvironment environment, const char* child) {
        environment.insert(kWorkstationAddressVariable, address);
        other.setProcessEnvironment(environment);
        other.setProcessChannelMode(QProcess::ForwardedChannels);
        other.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=") + QLatin1String(child)});
        ASSERT_TRUE(other.waitForStarted());
    }

    QString address;
    Database here;
    Database there;
};
