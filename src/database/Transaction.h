#pragma once

#include <memory>

class Connection;

// A scoped transaction: Commit() keeps the changes; leaving the scope without it rolls them
// back. Transactions nest.
class Transaction {
public:
    explicit Transaction(std::shared_ptr<Connection> connection);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    Transaction(Transaction&& other) noexcept;
    ~Transaction();

    void Commit();
    void Rollback();
    bool isActive() const { return m_connection != nullptr; }

private:
    std::shared_ptr<Connection> m_connection;
};
