#pragma once

#include <QString>
#include <QVariant>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// A prepared SQLite statement that finalizes itself (or goes back to its cache, reset).
class Statement {
public:
    Statement() = default;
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

    sqlite3_stmt* get() const { return m_statement; }
    // Binds stored values (see ValueCodec::bind) from index 1 on.
    void bindAll(const QVariantList& stored);
    // Steps once: true on a row, false when done; throws the engine error on failure.
    bool step();
    void reset();
    int columnCount() const;

private:
    void release();
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    bool m_cached = false;
    std::shared_ptr<bool> m_inUse;
};
