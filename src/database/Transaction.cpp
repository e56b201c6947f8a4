/*
 * Opens a transaction on a shared connection when constructed and ends it once: Commit or Rollback
 * give up the connection before acting, and the destructor rolls back only when neither ran and
 * the connection is still open.
 */
#include "database/Transaction.h"

#include "database/Connection.h"
#include "database/EngineError.h"

Transaction::Transaction(std::shared_ptr<Connection> connection)
    : m_connection(std::move(connection)) {
    m_connection->begin();
}

Transaction::Transaction(Transaction&& other) noexcept
    : m_connection(std::move(other.m_connection)) {}

Transaction::~Transaction() {
    if (!m_connection || !m_connection->isOpen())
        return;
    try {
        m_connection->rollback();
    } catch (const RuntimeError&) {
        // Nothing more can be done while unwinding; the connection rolls back on close.
    }
}

void Transaction::Commit() {
    if (!m_connection)
        throw EngineError::make(EngineError::kInvalidOperation,
                                QStringLiteral("Commit without a transaction."));
    // Moved out first, so the transaction counts as ended and the destructor skips its rollback
    // even when commit throws.
    auto c = std::move(m_connection);
    c->commit();
}

void Transaction::Rollback() {
    if (!m_connection)
        throw EngineError::make(EngineError::kInvalidOperation,
                                QStringLiteral("Rollback without a transaction."));
    auto c = std::move(m_connection);
    c->rollback();
}
