#include "database/Maintenance.h"

#include "database/Connection.h"
#include "database/EngineError.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <limits>
#include <sqlite3.h>

namespace {

// A plain connection to a file, closed on scope exit.
class RawDb {
public:
    RawDb(const QString& path, int flags) {
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            const RuntimeError e = EngineError::fromSqlite(m_db, rc, path);
            sqlite3_close(m_db);
            m_db = nullptr;
            throw e;
        }
        sqlite3_extended_result_codes(m_db, 1);
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~RawDb() { close(); }
    void close() {
        if (m_db)
            sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    sqlite3* get() const { return m_db; }
    void exec(const QString& sql) {
        char* message = nullptr;
        const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
        sqlite3_free(message);
        if (rc != SQLITE_OK)
            throw EngineError::fromSqlite(m_db, rc);
    }
    Statement prepare(const QString& sql) {
        sqlite3_stmt* s = nullptr;
        const QByteArray u = sql.toUtf8();
        const int rc = sqlite3_prepare_v2(m_db, u.constData(), int(u.size()), &s, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(s);
            throw EngineError::fromSqlite(m_db, rc);
        }
        return Statement(m_db, s, false);
    }

private:
    sqlite3* m_db = nullptr;
};

void requireClosedFile(const QString& path) {
    if (!QFileInfo(path).isFile())
        throw EngineError::make(EngineError::kFileNotFound,
                                QStringLiteral("Could not find file '%1'.").arg(path));
    if (Connection::isOpenHere(path))
        throw EngineError::make(3196,
                                QStringLiteral("The database '%1' is already in use.").arg(path));
}

QString text(sqlite3_stmt* s, int column) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return p ? QString::fromUtf8(p) : QString();
}

// "ok" or the engine's list of problems.
QString integrity(RawDb& db) {
    Statement s = db.prepare(QStringLiteral("PRAGMA integrity_check"));
    QStringList problems;
    while (s.step())
        problems.append(text(s.get(), 0));
    return problems.join(QLatin1Char('\n'));
}

// Copies every readable row of one table; reads past damaged pages by row key.
void copyRows(RawDb& from, RawDb& to, const QString& table) {
    const QString q = Connection::quoted(table);
    QStringList names;
    {
        Statement s = from.prepare(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(q));
        for (int i = 0; i < s.columnCount(); ++i)
            names.append(Connection::quoted(QString::fromUtf8(sqlite3_column_name(s.get(), i))));
    }
    const int columns = int(names.size());
    Statement insert =
        to.prepare(QStringLiteral("INSERT OR IGNORE INTO %1 (rowid, %2) VALUES (%3)")
                       .arg(q, names.join(QLatin1Char(',')),
                            QStringList(columns + 1, QStringLiteral("?")).join(QLatin1Char(','))));
    qint64 next = std::numeric_limits<qint64>::min();
    qint64 jump = 1;
    for (int failures = 0; failures < 64;) {
        try {
            Statement s = from.prepare(
                QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid >= ? ORDER BY rowid").arg(q));
            sqlite3_bind_int64(s.get(), 1, next);
            while (s.step()) {
                const qint64 key = sqlite3_column_int64(s.get(), 0);
                for (int i = 0; i <= columns; ++i)
                    sqlite3_bind_value(insert.get(), i + 1, sqlite3_column_value(s.get(), i));
                insert.step();
                insert.reset();
                if (key == std::numeric_limits<qint64>::max())
                    return;
                next = key + 1;
                jump = 1;
            }
            return;
        } catch (const RuntimeError& e) {
            if (e.number() != EngineError::kCorrupt)
                throw;
            // Skip ahead past the damage, further each time it persists.
            ++failures;
            next = next == std::numeric_limits<qint64>::min() ? 0 : next + jump;
            jump *= 4;
        }
    }
}

} // namespace

void CompactDatabase(const QString& source, const QString& destination) {
    requireClosedFile(source);
    if (QFileInfo::exists(destination))
        throw EngineError::make(EngineError::kDatabaseExists,
                                QStringLiteral("Database '%1' already exists.").arg(destination));
    {
        RawDb db(source, SQLITE_OPEN_READONLY);
        Statement s = db.prepare(QStringLiteral("VACUUM INTO ?"));
        const QByteArray d = QFile::encodeName(destination);
        sqlite3_bind_text(s.get(), 1, d.constData(), int(d.size()), SQLITE_TRANSIENT);
        try {
            s.step();
        } catch (...) {
            QFile::remove(destination);
            throw;
        }
    }
    RawDb out(destination, SQLITE_OPEN_READWRITE);
    out.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
}

void RepairDatabase(const QString& path) {
    requireClosedFile(path);
    const QString rebuilt = path + QStringLiteral(".rebuild");
    if (QFileInfo::exists(rebuilt))
        QFile::remove(rebuilt); // our own leftover from an interrupted repair
    try {
        {
            RawDb from(path, SQLITE_OPEN_READWRITE);
            QString check;
            try {
                check = integrity(from);
            } catch (const RuntimeError& e) {
                if (e.number() != EngineError::kCorrupt)
                    throw;
                check = e.description();
            }
            if (check == QLatin1String("ok")) {
                Statement s = from.prepare(QStringLiteral("VACUUM INTO ?"));
                const QByteArray d = QFile::encodeName(rebuilt);
                sqlite3_bind_text(s.get(), 1, d.constData(), int(d.size()), SQLITE_TRANSIENT);
                s.step();
            } else {
                RawDb to(rebuilt, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
                QList<std::pair<QString, QString>> tables;
                QStringList indexes;
                {
                    Statement s = from.prepare(QStringLiteral(
                        "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL AND "
                        "name NOT LIKE 'sqlite!_%' ESCAPE '!' ORDER BY type = 'index'"));
                    while (s.step()) {
                        if (text(s.get(), 0) == QLatin1String("table"))
                            tables.append({text(s.get(), 1), text(s.get(), 2)});
                        else if (text(s.get(), 0) == QLatin1String("index"))
                            indexes.append(text(s.get(), 2));
                    }
                }
                to.exec(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
                to.exec(QStringLiteral("BEGIN"));
                for (const auto& [name, sql] : tables) {
                    to.exec(sql);
                    copyRows(from, to, name);
                }
                for (const QString& sql : indexes) {
                    try {
                        to.exec(sql);
                    } catch (const RuntimeError&) {
                        // Damage left duplicate keys: the rows are kept, the index is not.
                    }
                }
                to.exec(QStringLiteral("COMMIT"));
                if (integrity(to) != QLatin1String("ok"))
                    throw EngineError::make(EngineError::kRepairFailed,
                                            QStringLiteral("The database '%1' could not be "
                                                           "repaired.")
                                                .arg(path));
            }
            // Write the original's journal back into it, so no journal is left beside the
            // file that replaces it.
            try {
                from.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
                from.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
            } catch (const RuntimeError&) {
            }
        }
        {
            RawDb out(rebuilt, SQLITE_OPEN_READWRITE);
            out.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        }
        if (QFileInfo::exists(path + QStringLiteral("-wal")) ||
            QFileInfo::exists(path + QStringLiteral("-journal")))
            throw EngineError::make(3196, QStringLiteral("The database '%1' is in use and cannot "
                                                         "be repaired now.")
                                              .arg(path));
        if (std::rename(QFile::encodeName(rebuilt).constData(),
                        QFile::encodeName(path).constData()) != 0)
            throw EngineError::make(EngineError::kRepairFailed,
                                    QStringLiteral("The repaired database could not replace "
                                                   "'%1'.")
                                        .arg(path));
        RawDb done(path, SQLITE_OPEN_READWRITE);
        done.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    } catch (const RuntimeError& e) {
        QFile::remove(rebuilt);
        if (e.number() == EngineError::kNotDatabase)
            throw EngineError::make(EngineError::kNotDatabase,
                                    QStringLiteral("Unrecognized database format '%1'.").arg(path));
        throw;
    }
}
