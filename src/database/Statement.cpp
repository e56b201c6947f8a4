/*
 * Implements a move-only statement that either drives a prepared SQLite statement directly or
 * holds SQL and parameters for a server connection and runs them lazily. On release, a SQLite
 * statement is finalized, or, if it came from a cache, reset, cleared and marked free through its
 * shared in-use flag. For a server, bindAll stores the parameters and drops any earlier result;
 * the first step, columnCount or columnName runs the query, and later calls reuse that result
 * until reset or the next bindAll. read and integer use the current result without running it, so
 * they follow a step.
 */
#include "database/Statement.h"

#include "database/EngineError.h"
#include "database/ServerConnection.h"
#include "database/ValueCodec.h"

#include <sqlite3.h>

Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db), m_statement(other.m_statement), m_cached(other.m_cached),
      m_inUse(std::move(other.m_inUse)), m_server(other.m_server), m_sql(std::move(other.m_sql)),
      m_parameters(std::move(other.m_parameters)), m_result(std::move(other.m_result)) {
    // Nulling the source's statement turns its later release() into a no-op, so only this object
    // finalizes the statement or returns it to its cache.
    other.m_statement = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // Whatever this object held is released first, so a cached statement being overwritten
        // goes back to its cache and an owned one is finalized.
        release();
        m_db = other.m_db;
        m_statement = other.m_statement;
        m_cached = other.m_cached;
        m_inUse = std::move(other.m_inUse);
        m_server = other.m_server;
        m_sql = std::move(other.m_sql);
        m_parameters = std::move(other.m_parameters);
        m_result = std::move(other.m_result);
        other.m_statement = nullptr;
    }
    return *this;
}

Statement::~Statement() {
    release();
}

void Statement::release() {
    if (!m_statement)
        return;
    // A cached statement is kept for reuse, so it is reset and its bindings cleared for the next
    // borrower. Clearing the shared flag marks it free, and dropping the pointer ends this
    // object's share of that flag.
    if (m_cached) {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
        if (m_inUse)
            *m_inUse = false;
        m_inUse.reset();
    } else {
        sqlite3_finalize(m_statement);
    }
    m_statement = nullptr;
}

void Statement::bindAll(const QVariantList& stored) {
    if (m_server) {
        m_parameters = stored;
        m_result.reset();
        return;
    }
    // SQLite reports the highest parameter index. Stored values beyond it are ignored, and too few
    // values throw; for example, 3 parameters with 1 value gives "Expected 2."
    const int count = sqlite3_bind_parameter_count(m_statement);
    if (stored.size() < count)
        throw EngineError::make(
            EngineError::kTooFewParameters,
            QStringLiteral("Too few parameters. Expected %1.").arg(count - stored.size()));
    for (int i = 0; i < count; ++i)
        ValueCodec::bind(m_statement, i + 1, stored.at(i));
}

void Statement::runOnServer() {
    // The query runs only once per binding, because the result is kept until reset() or bindAll()
    // clears it.
    if (!m_result)
        m_result = m_server->exec(m_sql, m_parameters);
}

bool Statement::step() {
    if (m_server) {
        runOnServer();
        return m_result->next();
    }
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The error is built from the connection's state before the reset, which leaves the statement
    // ready to step again.
    const RuntimeError error = EngineError::fromSqlite(m_db, rc);
    sqlite3_reset(m_statement);
    throw error;
}

void Statement::reset() {
    // Dropping the server result makes the next step rerun the query with the same stored
    // parameters.
    if (m_server)
        m_result.reset();
    else
        sqlite3_reset(m_statement);
}

int Statement::columnCount() {
    if (m_server) {
        runOnServer();
        return m_result->columnCount();
    }
    return sqlite3_column_count(m_statement);
}

QString Statement::columnName(int column) {
    if (m_server) {
        runOnServer();
        return m_result->columnName(column);
    }
    return QString::fromUtf8(sqlite3_column_name(m_statement, column));
}

QVariant Statement::read(int column, std::optional<FieldType> type) const {
    if (!m_server)
        return ValueCodec::read(m_statement, column, type);
    return m_result->read(column, type);
}

qint64 Statement::integer(int column) const {
    if (!m_server)
        return sqlite3_column_int64(m_statement, column);
    return m_result->integer(column);
}
