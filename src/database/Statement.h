#pragma once

#include "database/FieldType.h"
#include "database/ServerResult.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;
class ServerConnection;

// A prepared SQLite statement that finalizes itself (or goes back to its cache, reset), or a
// statement for a server, run when first stepped.
class Statement {
public:
    Statement() = default;
    Statement(ServerConnection* server, const QString& sql) : m_server(server), m_sql(sql) {}
    Statement(sqlite3* db, sqlite3_stmt* statement, bool cached)
        : m_db(db), m_statement(statement), m_cached(cached) {}
    // A statement lent from a cache: `inUse` is set while it is out.
    Statement(sqlite3* db, sqlite3_stmt* statement, std::shared_ptr<bool> inUse)
        : m_db(db), m_statement(statement), m_cached(true), m_inUse(std::move(inUse)) {
        *m_inUse = true;
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    ~Statement();

    // The SQLite statement; null for a server's.
    sqlite3_stmt* get() const { return m_statement; }
    // Binds stored values (see ValueCodec::bind) from index 1 on.
    void bindAll(const QVariantList& stored);
    // Steps once: true on a row, false when done; throws the engine error on failure.
    bool step();
    void reset();
    int columnCount();
    QString columnName(int column);
    // The current row's value, read as the type (see ValueCodec::read).
    QVariant read(int column, std::optional<FieldType> type) const;
    qint64 integer(int column) const;

private:
    void release();
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    bool m_cached = false;
    std::shared_ptr<bool> m_inUse;
    ServerConnection* m_server = nullptr;
    QString m_sql;
    QVariantList m_parameters;
    std::optional<ServerResult> m_result;
    void runOnServer();
};
