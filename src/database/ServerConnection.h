#pragma once

#include "database/ServerResult.h"

#include <QHash>
#include <QString>
#include <QVariantList>
#include <memory>

struct pg_conn;
struct pg_result;
class RuntimeError;

// A connection to a PostgreSQL server through libpq. Statements use '?' marks for the values,
// which travel apart from the SQL text. Every failure throws the engine's RuntimeError.
//
// A lost connection (the server stopped, the network gone) fails with kConnectionLost. Outside
// a transaction the next statement connects again (with the session settings made before);
// inside one every statement fails until the transaction ends, since its work is gone.
class ServerConnection {
public:
    // `address` is a connection string: postgresql://host:port/database?sslmode=...
    explicit ServerConnection(const QString& address);
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    // Runs one statement with the stored values bound to its '?' marks in order. Inside a
    // transaction a failed statement is undone alone, as on SQLite, and the transaction goes on.
    // `meetsRules`: the caller has checked the values against every rule the server checks, so
    // the statement runs without its savepoint (one that fails all the same, as a server that
    // stops does, ends the transaction's work).
    ServerResult exec(const QString& sql, const QVariantList& stored = {}, bool meetsRules = false);
    // BEGIN, COMMIT, SAVEPOINT and the like.
    void control(const QString& sql);
    // True inside BEGIN ... COMMIT on a live connection.
    bool inTransaction() const;

    // The server's name of the database, without the password.
    static QString displayName(const QString& address);
    // The address of the same server's maintenance database ("postgres").
    static QString maintenanceAddress(const QString& address);
    // The database named in the address.
    static QString databaseName(const QString& address);
    static bool isServerAddress(const QString& name);

private:
    // A statement run more than once is prepared on the server, by its text and the types of its
    // values.
    struct Prepared {
        QByteArray name; // empty until prepared
        int uses = 0;
    };

    // A statement's text for the server ('?' numbered) and what it does, worked out once.
    struct Numbered {
        explicit Numbered(const QByteArray& text = {});
        QByteArray text;
        bool preparable = false;    // the server can keep it prepared
        bool changesSchema = false; // plans kept before it may no longer fit
        bool readsNow = false;      // asks for the program's "now"
        bool setsSession = false;   // a session setting, made again on a new connection
    };

    const Numbered& numbered(const QString& sql);
    ServerResult run(const Numbered& statement, const QVariantList& stored);
    ServerResult runInSavepoint(const Numbered& statement, const QVariantList& stored);
    // The statement's entry among the prepared ones, its use counted.
    Prepared* preparedFor(const QByteArray& key);
    // The engine error of a failed result (or of the connection when null); frees the result.
    // A lost connection is marked and told as lost.
    RuntimeError failure(pg_result* r);
    void leavePipeline();
    void forgetPrepared();
    // Connects again when the connection was lost; what fails goes on failing as lost.
    void reconnectIfLost();
    pg_conn* m_conn = nullptr;
    QString m_shownName;
    bool m_transactionOpen = false;
    bool m_lost = false;                 // the server ended the session or the connection broke
    QList<QByteArray> m_sessionSettings; // SET SESSION statements, made again on a new connection
    QHash<QString, Numbered> m_numbered;
    QHash<QByteArray, Prepared> m_prepared;
    int m_preparedNames = 0;
    bool m_savepointsPrepared = false; // the statements' savepoint and its release
};
