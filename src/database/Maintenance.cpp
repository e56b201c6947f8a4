/*
 * Performs whole-file work on database files through short-lived SQLite connections of its own
 * (RawDb), apart from the program's Connection objects, which are only asked whether a path is
 * open in this process. Settling rolls back or folds in the engine's journal and deletes the files
 * beside the database; ReplaceDatabaseFile builds on it by syncing the replacement, settling the
 * target, renaming and syncing the folder. Compacting and repairing first write a new file, by
 * VACUUM INTO or, when the integrity check fails, by a table-by-table copy of the readable rows.
 * On failure they remove that file. The read-only checks open a file as its bytes stand, so
 * nothing is made beside it.
 */
#include "database/Maintenance.h"

#include "core/FileHelpers.h"
#include "database/Connection.h"
#include "database/EngineError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// A plain connection to a file, closed on scope exit.
class RawDb {
public:
    // The path is put in the file system's encoding so it names the same file QFile would; the
    // other constructor takes a name ready to pass, such as a URI with parameters.
    RawDb(const QString& path, int flags) : RawDb(QFile::encodeName(path), flags) {}
    RawDb(const QByteArray& name, int flags) {
        const int rc = sqlite3_open_v2(name.constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            // The engine can hand back a handle even when opening fails, and the handle carries
            // the error message, so the error is built from it before the handle is closed and
            // cleared; the destructor then has nothing to close.
            const RuntimeError e = EngineError::fromSqlite(m_db, rc, QFile::decodeName(name));
            sqlite3_close(m_db);
            m_db = nullptr;
            throw e;
        }
        // Extended result codes give EngineError finer failure numbers; the busy timeout waits up
        // to 5000 ms for another connection's lock instead of failing at once.
        sqlite3_extended_result_codes(m_db, 1);
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~RawDb() { close(); }
    // close() may run early, to release the file before a later step, and then again from the
    // destructor; clearing m_db makes the second call do nothing. sqlite3_close_v2 puts off the
    // real close while statements are still unfinalized.
    void close() {
        if (m_db)
            sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    sqlite3* get() const { return m_db; }
    void exec(const QString& sql) {
        char* message = nullptr;
        // The message the engine allocates is freed whether or not the call failed; the thrown
        // error is built from the connection instead.
        const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
        sqlite3_free(message);
        if (rc != SQLITE_OK)
            throw EngineError::fromSqlite(m_db, rc);
    }
    Statement prepare(const QString& sql) {
        sqlite3_stmt* s = nullptr;
        const QByteArray u = sql.toUtf8();
        // Passing the byte length lets the engine read the UTF-8 text without a terminator; only
        // the first statement in `sql` is compiled.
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

// Refuses a missing path or a folder, and refuses a file that a Connection in this process holds
// open, before any maintenance starts on it.
void requireClosedFile(const QString& path) {
    if (!QFileInfo(path).isFile())
        throw EngineError::make(EngineError::kFileNotFound,
                                QStringLiteral("Could not find file '%1'.").arg(path));
    if (Connection::isOpenHere(path))
        throw EngineError::make(3196,
                                QStringLiteral("The database '%1' is already in use.").arg(path));
}

// The files the engine keeps beside a database while it works on it.
const char* const kSidecars[] = {"-wal", "-shm", "-journal"};

// Builds the file-system error, number 70, that is used for open, sync, delete and rename
// failures, with the path in the platform's separators.
RuntimeError accessError(const QString& what, const QString& path) {
    return RuntimeError(
        70, QStringLiteral("Permission denied: %1 '%2'").arg(what, QDir::toNativeSeparators(path)),
        QStringLiteral("FileSystem"));
}

// The name that opens a file to be read as its bytes stand: nothing is written to it and nothing
// is made beside it (a journal beside it is not read either).
QByteArray asItStands(const QString& path) {
    // An absolute file URI with immutable=1 makes the engine take no locks and look for no journal
    // or log, so a hot journal is not applied. Callers pass SQLITE_OPEN_URI so that the parameter
    // is honoured.
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() + "?immutable=1";
}

// Writes what the system holds of a file (or folder) through to the disk.
void syncToDisk(const QString& path, bool folder) {
    // A folder needs O_DIRECTORY to be opened for fsync, which makes a rename inside it durable;
    // O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        throw accessError(QStringLiteral("cannot open"), path);
    // The descriptor is closed before the result is judged, so a failed sync does not leave it
    // open.
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced)
        throw accessError(QStringLiteral("cannot write"), path);
}

QString text(sqlite3_stmt* s, int column) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    // A NULL column gives a null QString rather than failing on the null pointer.
    return p ? QString::fromUtf8(p) : QString();
}

// "ok" or the engine's list of problems.
QString integrity(RawDb& db) {
    // integrity_check returns the single row "ok" when nothing is wrong and otherwise one row per
    // problem, so after joining with newlines only a healthy file compares equal to "ok".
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
        // Column names come from an empty result so that the insert lists the same columns in the
        // same order as `SELECT rowid, *` returns them below.
        Statement s = from.prepare(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(q));
        for (int i = 0; i < s.columnCount(); ++i)
            names.append(Connection::quoted(QString::fromUtf8(sqlite3_column_name(s.get(), i))));
    }
    const int columns = int(names.size());
    // One insert is prepared for the whole table. The explicit rowid keeps each row's key, and
    // INSERT OR IGNORE skips a row whose rowid or unique key is already present instead of
    // failing.
    Statement insert =
        to.prepare(QStringLiteral("INSERT OR IGNORE INTO %1 (rowid, %2) VALUES (%3)")
                       .arg(q, names.join(QLatin1Char(',')),
                            QStringList(columns + 1, QStringLiteral("?")).join(QLatin1Char(','))));
    // `next` is the lowest rowid not yet read, starting at the smallest possible key; `jump` is
    // how far past a damaged spot the next attempt starts.
    qint64 next = std::numeric_limits<qint64>::min();
    qint64 jump = 1;
    // At most 64 damaged spots are skipped per table; after the 64th, the rows not yet read are
    // given up and the function returns.
    for (int failures = 0; failures < 64;) {
        try {
            // Each attempt starts a fresh scan at `next` in rowid order, so rows already copied
            // are not read again.
            Statement s = from.prepare(
                QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid >= ? ORDER BY rowid").arg(q));
            sqlite3_bind_int64(s.get(), 1, next);
            while (s.step()) {
                const qint64 key = sqlite3_column_int64(s.get(), 0);
                // Column 0 is the rowid and the rest are the table's columns, matching insert
                // parameters 1 to columns+1; values are bound with their own storage types.
                for (int i = 0; i <= columns; ++i)
                    sqlite3_bind_value(insert.get(), i + 1, sqlite3_column_value(s.get(), i));
                insert.step();
                insert.reset();
                // The largest key has no successor, because key + 1 would overflow, so the copy
                // ends here.
                if (key == std::numeric_limits<qint64>::max())
                    return;
                next = key + 1;
                // Every row read cleanly resets the skip distance to one.
                jump = 1;
            }
            return;
        } catch (const RuntimeError& e) {
            if (e.number() != EngineError::kCorrupt)
                throw;
            // Skip ahead past the damage, further each time it persists.
            ++failures;
            // The first failure, while still at the smallest key, restarts at rowid 0. Later
            // failures move `next` on by 1, 4, 16 and so on while reads keep failing. For damage
            // after row 10: 11 fails, then 12, then 16, then 32 are tried.
            next = next == std::numeric_limits<qint64>::min() ? 0 : next + jump;
            jump *= 4;
        }
    }
}

} // namespace

void SettleDatabaseFile(const QString& path) {
    if (Connection::isOpenHere(path))
        throw EngineError::make(3196,
                                QStringLiteral("The database '%1' is already in use.").arg(path));
    const QFileInfo file(path);
    bool settled = false;
    // An empty or missing file has no database to settle; only the files beside it are removed
    // below.
    if (file.isFile() && file.size() > 0) {
        try {
            // The file is opened read-write so that the rollback and the journal-mode change can
            // write to it.
            RawDb db(path, SQLITE_OPEN_READWRITE);
            // The first read rolls back an interrupted transaction; leaving the write-ahead log
            // mode folds the log into the file.
            db.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
            db.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
            db.close();
            settled = true;
        } catch (const RuntimeError& e) {
            if (e.number() != EngineError::kNotDatabase && e.number() != EngineError::kCorrupt)
                throw;
        }
    }
    // Leaving write-ahead mode removes the log only when no other connection holds the database,
    // so a "-wal" file still present after settling means another program has it open, and the
    // sidecars are left alone.
    if (settled && QFileInfo::exists(path + QLatin1String(kSidecars[0])))
        throw EngineError::make(3196, QStringLiteral("The database '%1' is in use by another "
                                                     "program.")
                                          .arg(path));
    // Deletes each of "-wal", "-shm" and "-journal" that exists, for readable and unreadable files
    // alike, so none stays beside the path.
    for (const char* suffix : kSidecars) {
        const QString beside = path + QLatin1String(suffix);
        if (QFileInfo::exists(beside) && !QFile::remove(beside))
            throw accessError(QStringLiteral("cannot delete"), beside);
    }
}

void ReplaceDatabaseFile(const QString& replacement, const QString& target) {
    if (!QFileInfo(replacement).isFile())
        throw EngineError::make(EngineError::kFileNotFound,
                                QStringLiteral("Could not find file '%1'.").arg(replacement));
    if (Connection::isOpenHere(target))
        throw EngineError::make(3196,
                                QStringLiteral("The database '%1' is already in use.").arg(target));
    // A sidecar of the replacement would not move with the rename, so a replacement that has one
    // is refused.
    for (const char* suffix : kSidecars)
        if (QFileInfo::exists(replacement + QLatin1String(suffix)))
            throw EngineError::make(
                3196, QStringLiteral("The database '%1' is in use.").arg(replacement));
    // The order holds the guarantee: the replacement's bytes reach the disk before the rename, and
    // the target is settled so that no journal of the old file stays beside the new one. The
    // rename then swaps the names in one step, and syncing the folder makes the rename itself
    // durable.
    syncToDisk(replacement, false);
    SettleDatabaseFile(target);
    // On POSIX, rename replaces an existing target atomically when both names are on the same file
    // system.
    if (std::rename(QFile::encodeName(replacement).constData(),
                    QFile::encodeName(target).constData()) != 0)
        throw accessError(QStringLiteral("cannot replace"), target);
    syncToDisk(QFileInfo(target).absolutePath(), true);
}

qint64 CountWorkRecords(const QString& path) {
    if (!QFileInfo(path).isFile())
        return -1;
    // Any engine error, including a file that is not a database or a count that fails partway,
    // gives -1 rather than a partial total.
    try {
        RawDb db(asItStands(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
        QStringList tables;
        {
            // Leaves out the engine's own sqlite_ tables, names starting with two underscores, and
            // Info, Markup and RateType compared without case; the '!' escape makes the
            // underscores literal in LIKE.
            Statement s = db.prepare(QStringLiteral(
                "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' "
                "ESCAPE '!' AND name NOT LIKE '!_!_%' ESCAPE '!' AND lower(name) NOT IN ('info', "
                "'markup', 'ratetype')"));
            while (s.step())
                tables.append(text(s.get(), 0));
        }
        qint64 total = 0;
        for (const QString& table : tables) {
            Statement s = db.prepare(
                QStringLiteral("SELECT count(*) FROM %1").arg(Connection::quoted(table)));
            if (s.step())
                total += sqlite3_column_int64(s.get(), 0);
        }
        return total;
    } catch (const RuntimeError&) {
        return -1;
    }
}

void RequireProgramDatabase(const QString& path, const QString& table) {
    // The error is built once so that each foreign case (wrong header, no matching table, or the
    // engine's not-a-database) throws the same message.
    const RuntimeError foreign = EngineError::make(
        EngineError::kNotDatabase, QStringLiteral("Unrecognized database format '%1'.").arg(path));
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw EngineError::make(EngineError::kFileNotFound,
                                QStringLiteral("Could not find file '%1'.").arg(path));
    // Every SQLite 3 file begins with these 16 header bytes, the terminating zero included; a
    // shorter or empty file reads fewer bytes and is refused as well.
    if (file.read(16) != QByteArray("SQLite format 3\0", 16))
        throw foreign;
    file.close();
    try {
        RawDb db(asItStands(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
        Statement s = db.prepare(QStringLiteral(
            "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND lower(name) IN "
            "('__catalog_queries', lower(?))"));
        const QByteArray name = table.toUtf8();
        // SQLITE_TRANSIENT makes the engine copy the bytes, so `name` need not outlive the bind.
        sqlite3_bind_text(s.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        if (!s.step() || sqlite3_column_int(s.get(), 0) == 0)
            throw foreign;
    } catch (const RuntimeError& e) {
        if (e.number() == EngineError::kNotDatabase)
            throw foreign;
        if (e.number() == EngineError::kCorrupt)
            throw EngineError::make(
                EngineError::kCorrupt,
                QStringLiteral("The database '%1' is damaged and needs to be repaired.").arg(path));
        throw;
    }
}

void CompactDatabase(const QString& source, const QString& destination) {
    requireClosedFile(source);
    if (QFileInfo::exists(destination))
        throw EngineError::make(EngineError::kDatabaseExists,
                                QStringLiteral("Database '%1' already exists.").arg(destination));
    // The source is settled first, so VACUUM reads the file with its journal applied and nothing
    // is left beside it.
    SettleDatabaseFile(source);
    // The destination is made before VACUUM INTO writes to it; VACUUM INTO accepts a target that
    // is an existing empty file.
    CreateOwnerOnlyFile(destination);
    try {
        {
            // The inner scope closes the source before the copy is opened.
            RawDb db(source, SQLITE_OPEN_READONLY);
            // VACUUM INTO writes a compacted copy of the whole database to the bound file name;
            // the source is opened read-only.
            Statement s = db.prepare(QStringLiteral("VACUUM INTO ?"));
            const QByteArray d = QFile::encodeName(destination);
            sqlite3_bind_text(s.get(), 1, d.constData(), int(d.size()), SQLITE_TRANSIENT);
            s.step();
        }
        // The copy is reopened to set its journal mode to DELETE, so that it does not stay in
        // write-ahead mode with a log beside it.
        RawDb out(destination, SQLITE_OPEN_READWRITE);
        out.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    } catch (...) {
        QFile::remove(destination);
        throw;
    }
}

void CopyOpenDatabase(const QString& source, const QString& destination) {
    if (QFileInfo::exists(destination))
        throw EngineError::make(EngineError::kDatabaseExists,
                                QStringLiteral("Database '%1' already exists.").arg(destination));
    CreateOwnerOnlyFile(destination);
    try {
        RawDb from(source, SQLITE_OPEN_READONLY);
        RawDb to(destination, SQLITE_OPEN_READWRITE);
        // The online backup API copies through the engine's connections, so pages still in a
        // write-ahead log are copied as the engine sees them.
        sqlite3_backup* copy = sqlite3_backup_init(to.get(), "main", from.get(), "main");
        if (!copy)
            throw EngineError::fromSqlite(to.get(), sqlite3_errcode(to.get()));
        // A page count of -1 copies every page in one step. Finish runs before the step's result
        // is checked, so the backup object is released on every path.
        const int stepped = sqlite3_backup_step(copy, -1);
        const int finished = sqlite3_backup_finish(copy);
        if (stepped != SQLITE_DONE)
            throw EngineError::fromSqlite(to.get(), stepped);
        if (finished != SQLITE_OK)
            throw EngineError::fromSqlite(to.get(), finished);
        from.close();
        to.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    } catch (...) {
        // Removes the destination and any rollback journal left by an interrupted write to it.
        for (const QString& file : {destination, destination + QStringLiteral("-journal")})
            QFile::remove(file);
        throw;
    }
}

void RepairDatabase(const QString& path) {
    requireClosedFile(path);
    // The rebuild is written beside the original, in the same folder, as ReplaceDatabaseFile
    // requires.
    const QString rebuilt = path + QStringLiteral(".rebuild");
    if (QFileInfo::exists(rebuilt))
        QFile::remove(rebuilt); // our own leftover from an interrupted repair
    try {
        CreateOwnerOnlyFile(rebuilt);
        {
            RawDb from(path, SQLITE_OPEN_READWRITE);
            QString check;
            // A corrupt error raised by the check itself is taken as the check's answer, which
            // sends the file to the row-by-row rebuild below.
            try {
                check = integrity(from);
            } catch (const RuntimeError& e) {
                if (e.number() != EngineError::kCorrupt)
                    throw;
                check = e.description();
            }
            // A healthy file is only compacted into the rebuild.
            if (check == QLatin1String("ok")) {
                Statement s = from.prepare(QStringLiteral("VACUUM INTO ?"));
                const QByteArray d = QFile::encodeName(rebuilt);
                sqlite3_bind_text(s.get(), 1, d.constData(), int(d.size()), SQLITE_TRANSIENT);
                s.step();
            } else {
                RawDb to(rebuilt, SQLITE_OPEN_READWRITE);
                QList<std::pair<QString, QString>> tables;
                QStringList indexes;
                {
                    // Reads the schema without the sqlite_ objects or the __search_ tables; ORDER
                    // BY type = 'index' puts tables (0) before indexes (1). Entries without SQL,
                    // such as automatic indexes, are skipped, and only tables and indexes are
                    // carried over.
                    Statement s = from.prepare(QStringLiteral(
                        "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL AND "
                        "name NOT LIKE 'sqlite!_%' ESCAPE '!' AND name NOT LIKE '!_!_search!_%' "
                        "ESCAPE '!' ORDER BY type = 'index'"));
                    while (s.step()) {
                        if (text(s.get(), 0) == QLatin1String("table"))
                            tables.append({text(s.get(), 1), text(s.get(), 2)});
                        else if (text(s.get(), 0) == QLatin1String("index"))
                            indexes.append(text(s.get(), 2));
                    }
                }
                // Check constraints are not enforced while rows go in, so a recovered row that
                // breaks one is kept; the whole copy is one transaction.
                to.exec(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
                to.exec(QStringLiteral("BEGIN"));
                // The search index is left behind: opening the database builds it again.
                for (const auto& [name, sql] : tables) {
                    // Each table is created from its own CREATE text and filled before the next
                    // one.
                    to.exec(sql);
                    copyRows(from, to, name);
                }
                // Indexes are built only after all rows are in.
                for (const QString& sql : indexes) {
                    try {
                        to.exec(sql);
                    } catch (const RuntimeError&) {
                        // Damage left duplicate keys: the rows are kept, the index is not.
                    }
                }
                to.exec(QStringLiteral("COMMIT"));
                // The rebuilt file is checked again; a failure throws, the catch deletes the
                // rebuild, and the original stays untouched.
                if (integrity(to) != QLatin1String("ok"))
                    throw EngineError::make(EngineError::kRepairFailed,
                                            QStringLiteral("The database '%1' could not be "
                                                           "repaired.")
                                                .arg(path));
            }
        }
        {
            // Both paths end with the rebuild in DELETE mode and no log beside it, which
            // ReplaceDatabaseFile requires.
            RawDb out(rebuilt, SQLITE_OPEN_READWRITE);
            out.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        }
        ReplaceDatabaseFile(rebuilt, path);
    } catch (const RuntimeError& e) {
        // Any engine error deletes the rebuild; a not-a-database error is thrown again with the
        // original path in its message.
        QFile::remove(rebuilt);
        if (e.number() == EngineError::kNotDatabase)
            throw EngineError::make(EngineError::kNotDatabase,
                                    QStringLiteral("Unrecognized database format '%1'.").arg(path));
        throw;
    }
}
