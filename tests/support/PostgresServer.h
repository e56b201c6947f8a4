#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

// A throw-away PostgreSQL server for the tests of one test program: initdb into a temporary
// folder, listening on a Unix socket in that folder only (no TCP), started on first use and
// stopped when the program ends. When the tests run as root it runs as "nobody" (initdb refuses
// root). A server that cannot start is an error to report, never a reason to skip.
class PostgresServer {
public:
    static PostgresServer& instance();
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    bool isRunning() const { return m_running; }
    // Why the server is not running, with the tools' output.
    const QString& error() const { return m_error; }
    // The address of a database name not used before on this server (the database is not made),
    // for the server's own user or the one given.
    QString newDatabaseAddress(const QString& user = QString());
    // A user that must give its password (scram-sha-256) and may create databases.
    static QString passwordUser();
    static QString passwordOfPasswordUser();
    // The address of the server's maintenance database.
    QString adminAddress() const;
    // Stops the server at once, as a crash does (pg_ctl stop -m immediate), and starts it again;
    // false, with error(), when the tool fails.
    bool stopImmediately();
    bool start();

private:
    PostgresServer();
    bool run(const QString& tool, const QStringList& arguments, int timeoutMs);

    QTemporaryDir m_dir;
    QString m_bin;
    QString m_data;
    bool m_asNobody = false;
    bool m_running = false;
    QString m_error;
    int m_databases = 0;
};
