#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Where a quote database on a PostgreSQL server is: the parts the user gives, and the connection
// string kept in the configuration and the last-database item. That string never holds a
// password: libpq takes one from the user's ~/.pgpass, or the program adds the one the user typed
// for this run only at the moment it connects.
struct ServerAddress {
    QString host;
    int port = kDefaultPort;
    QString database;
    QString user;
    QString sslMode;

    static constexpr int kDefaultPort = 5432;

    // The TLS modes offered: disable, prefer, require, verify-full.
    static QStringList sslModes();
    // "prefer" for a server on this computer (a name for it or a socket folder), "require" for
    // one across the network.
    static QString defaultSslMode(const QString& host);

    // Reads a postgresql:// (or postgres://) connection string; nothing when the text is not one
    // or names no database. A password in it is left out.
    static std::optional<ServerAddress> parse(const QString& text);
    // postgresql://user@host:port/database?sslmode=mode (a socket folder goes as host=...).
    QString toString() const;
    // The connection string with the password, for the connection alone.
    QString withPassword(const QString& password) const;
};
