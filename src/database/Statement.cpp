#include "database/Statement.h"

#include "database/EngineError.h"
#include "database/ValueCodec.h"

#include <sqlite3.h>

Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db), m_statement(other.m_statement), m_cached(other.m_cached),
      m_inUse(std::move(other.m_inUse)) {
    other.m_statement = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        release();
        m_db = other.m_db;
        m_statement = other.m_statement;
        m_cached = other.m_cached;
        m_inUse = std::move(other.m_inUse);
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
    const int count = sqlite3_bind_parameter_count(m_statement);
    if (stored.size() < count)
        throw EngineError::make(
            EngineError::kTooFewParameters,
            QStringLiteral("Too few parameters. Expected %1.").arg(count - stored.size()));
    for (int i = 0; i < count; ++i)
        ValueCodec::bind(m_statement, i + 1, stored.at(i));
}

bool Statement::step() {
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const RuntimeError error = EngineError::fromSqlite(m_db, rc);
    sqlite3_reset(m_statement);
    throw error;
}

void Statement::reset() {
    sqlite3_reset(m_statement);
}

int Statement::columnCount() const {
    return sqlite3_column_count(m_statement);
}
