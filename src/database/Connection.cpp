/*
 * Gives the rest of the program one database interface over either a local SQLite file or a
 * PostgreSQL server database, picked by whether the path is a server address. Opening configures
 * the engine and then refresh() reads every table's fields, indexes, saved queries and relations
 * from the __catalog_ tables, or infers fields from declared column types, into maps keyed by
 * lower-case name. Reads and writes go through prepare(), run() and exec(), with SQLite statements
 * cached by their text. Schema changes run inside changeSchema(), which nests them in a
 * transaction (a savepoint below the outermost level) and refreshes the maps afterwards. Many
 * field changes rebuild the table through a __rebuild_ copy, and each open local file is marked by
 * an .LDB lock file whose count is shared by this process's connections.
 */
#include "database/Connection.h"

#include "core/Clock.h"
#include "core/FileHelpers.h"
#include "database/ConnectionReader.h"
#include "database/EngineError.h"
#include "database/NetworkFileSystem.h"
#include "database/ServerConnection.h"
#include "database/ServerConversion.h"
#include "database/ServerFunctions.h"
#include "database/SqlTranslator.h"
#include "database/ValueCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSysInfo>
#include <limits>
#include <sqlite3.h>

namespace {

// The catalog holds what the engine's own schema cannot: each table's field types, sizes,
// attributes, rules and defaults, its indexes, the relations and the saved queries. Names compare
// case-blind, so catalog rows match however a caller spells a table. Index fields are kept as
// names joined by ';' and relation fields as 'name=foreign' pairs joined by ';', the forms
// refresh() splits again. IF NOT EXISTS lets create() and ensureCatalog() run the list against a
// file that already has some of it.
const char* const kCatalogDdl[] = {
    "CREATE TABLE IF NOT EXISTS __catalog_fields (table_name TEXT NOT NULL COLLATE NOCASE, "
    "field_name TEXT NOT NULL COLLATE NOCASE, ordinal INTEGER NOT NULL, type INTEGER NOT NULL, "
    "size INTEGER NOT NULL, attributes INTEGER NOT NULL, required INTEGER NOT NULL, "
    "allow_zero_length INTEGER NOT NULL, default_value TEXT, "
    "PRIMARY KEY (table_name, field_name))",
    "CREATE TABLE IF NOT EXISTS __catalog_indexes (table_name TEXT NOT NULL COLLATE NOCASE, "
    "index_name TEXT NOT NULL COLLATE NOCASE, is_primary INTEGER NOT NULL, "
    "is_unique INTEGER NOT NULL, fields TEXT NOT NULL, PRIMARY KEY (table_name, index_name))",
    "CREATE TABLE IF NOT EXISTS __catalog_relations (name TEXT PRIMARY KEY COLLATE NOCASE, "
    "table_name TEXT NOT NULL, foreign_table TEXT NOT NULL, attributes INTEGER NOT NULL, "
    "fields TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS __catalog_queries (name TEXT PRIMARY KEY COLLATE NOCASE, "
    "sql TEXT NOT NULL)",
};

// The same catalog on a server; text compared without regard to case there too.
const char* const kServerCatalogDdl[] = {
    "CREATE TABLE IF NOT EXISTS __catalog_fields (table_name text COLLATE nocase NOT NULL, "
    "field_name text COLLATE nocase NOT NULL, ordinal integer NOT NULL, type integer NOT NULL, "
    "size integer NOT NULL, attributes integer NOT NULL, required integer NOT NULL, "
    "allow_zero_length integer NOT NULL, default_value text, "
    "PRIMARY KEY (table_name, field_name))",
    "CREATE TABLE IF NOT EXISTS __catalog_indexes (table_name text COLLATE nocase NOT NULL, "
    "index_name text COLLATE nocase NOT NULL, is_primary integer NOT NULL, "
    "is_unique integer NOT NULL, fields text NOT NULL, PRIMARY KEY (table_name, index_name))",
    "CREATE TABLE IF NOT EXISTS __catalog_relations (name text COLLATE nocase PRIMARY KEY, "
    "table_name text NOT NULL, foreign_table text NOT NULL, attributes integer NOT NULL, "
    "fields text NOT NULL)",
    "CREATE TABLE IF NOT EXISTS __catalog_queries (name text COLLATE nocase PRIMARY KEY, "
    "sql text NOT NULL)",
};

// The hidden row key every table on a server has.
const QString kServerRowKey = QStringLiteral("__rid");

// Every lookup map (tables, queries, relations) is keyed by this form, which makes lookups
// case-blind: "Quotes", "QUOTES" and "quotes" all find the entry stored under "quotes".
QString key(const QString& name) {
    return name.toLower();
}

// A single flag for the whole process. It starts false, so a file on a network file system is
// refused until setNetworkFilesAllowed(true) is called.
bool& networkFilesAllowedFlag() {
    static bool allowed = false;
    return allowed;
}

// Lock files are shared by every connection of this process to the same file.
QMutex lockMutex;
// Maps each lock-file path to the number of connections in this process that hold it. Read and
// changed only under lockMutex. createLockFile() raises the count, and removeLockFile() lowers it
// and deletes the file once it reaches zero.
QHash<QString, int>& lockCounts() {
    static QHash<QString, int> counts;
    return counts;
}

// Gives the SQLite column type that columnDefinition() declares for each field type. Booleans and
// currency are stored as integers and date-times as REAL numbers. A value outside the enumeration
// falls through to BLOB.
QString affinity(FieldType type) {
    switch (type) {
    case FieldType::Boolean:
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long:
    case FieldType::Currency:
        return QStringLiteral("INTEGER");
    case FieldType::Single:
    case FieldType::Double:
    case FieldType::DateTime:
        return QStringLiteral("REAL");
    case FieldType::Text:
    case FieldType::Memo:
        return QStringLiteral("TEXT");
    case FieldType::LongBinary:
        return QStringLiteral("BLOB");
    }
    return QStringLiteral("BLOB");
}

// The field type a column declared outside the catalog most likely has.
FieldDef inferField(const QString& name, const QString& declared, bool rowidKey) {
    // The tests run in order and the first match wins, so narrower words come before the words
    // that contain them. "SMALLINT" and "TINYINT" are caught before the general "INT" test, and
    // "FLOAT4" before "FLOA". Traces: "timestamp without time zone" has TIME and becomes DateTime;
    // "character varying(50)" has CHAR and becomes Text of size 50; "bigint" becomes Long;
    // "bytea", or an empty declared type, ends as LongBinary.
    const QString d = declared.toUpper();
    FieldDef f;
    f.Name = name;
    f.Attributes = FieldDef::kUpdatable;
    // Captures the first run of digits inside parentheses, so "VARCHAR(40)" yields 40.
    static const QRegularExpression sizeRe(QStringLiteral("\\((\\d+)\\)"));
    if (d.contains(QLatin1String("BIT")) || d.contains(QLatin1String("BOOL")) ||
        d.contains(QLatin1String("YESNO")))
        f.Type = FieldType::Boolean;
    else if (d.contains(QLatin1String("BYTE")) || d.contains(QLatin1String("TINYINT")))
        f.Type = FieldType::Byte;
    else if (d.contains(QLatin1String("SMALLINT")) || d.contains(QLatin1String("SHORT")))
        f.Type = FieldType::Integer;
    else if (d.contains(QLatin1String("MONEY")) || d.contains(QLatin1String("CURRENCY")))
        f.Type = FieldType::Currency;
    else if (d.contains(QLatin1String("DATE")) || d.contains(QLatin1String("TIME")))
        f.Type = FieldType::DateTime;
    else if (d.contains(QLatin1String("INT")) || d.contains(QLatin1String("COUNTER")) ||
             d.contains(QLatin1String("AUTOINCREMENT")) || d == QLatin1String("LONG"))
        f.Type = FieldType::Long;
    else if (d.contains(QLatin1String("SINGLE")) || d.contains(QLatin1String("FLOAT4")))
        f.Type = FieldType::Single;
    else if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA")) ||
             d.contains(QLatin1String("DOUB")) || d.contains(QLatin1String("NUMERIC")))
        f.Type = FieldType::Double;
    else if (d.contains(QLatin1String("MEMO")) || d.contains(QLatin1String("LONGTEXT")) ||
             d.contains(QLatin1String("CLOB")))
        f.Type = FieldType::Memo;
    else if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("TEXT")))
        f.Type = FieldType::Text;
    else
        f.Type = FieldType::LongBinary;
    // Each type starts with its standard size; only Text takes its size from the declaration.
    f.Size = FieldDef::defaultSize(f.Type);
    if (f.Type == FieldType::Text) {
        const auto m = sizeRe.match(d);
        // A text column declared without a length, such as plain TEXT, gets 255. Text found
        // outside the catalog also accepts the empty string.
        f.Size = m.hasMatch() ? m.captured(1).toInt() : 255;
        f.AllowZeroLength = true;
    }
    // rowidKey is true for a SQLite column that is part of the primary key, so a Long key column
    // is taken as auto-numbered. refresh() removes the flag again when the key has more than one
    // column. The server path always passes false.
    if (rowidKey && f.Type == FieldType::Long)
        f.Attributes |= FieldDef::kAutoIncrement;
    return f;
}

// Renders a stored value as an SQL literal for a DEFAULT clause. Integers are written as they are.
// Doubles are written with 17 significant digits so they read back unchanged. Anything else
// becomes single-quoted text with inner quotes doubled, so O'Brien becomes 'O''Brien'.
QString sqlLiteral(const QVariant& stored) {
    switch (stored.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QString::number(stored.toLongLong());
    case QMetaType::Double:
        return QString::number(stored.toDouble(), 'g', 17);
    default: {
        QString s = stored.toString();
        s.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + s + QLatin1Char('\'');
    }
    }
}

} // namespace

// A linear, case-blind search. It returns -1 when the name is missing, which callers use as the
// test for whether a field exists.
int Connection::TableInfo::fieldIndex(const QString& name) const {
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The pointer points into this TableInfo's field list, so it is valid only while that list is not
// changed.
const FieldDef* Connection::TableInfo::field(const QString& name) const {
    const int i = fieldIndex(name);
    return i < 0 ? nullptr : &fields.at(i);
}

// Double-quotes an identifier and doubles any quote inside it, so a"b becomes "a""b". Both engines
// accept this form.
QString Connection::quoted(const QString& identifier) {
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

std::shared_ptr<Connection> Connection::open(const QString& path, bool exclusive, bool readOnly) {
    // A server address is handled entirely by openServer(). For a local file, the file must exist
    // and must not be a folder.
    if (ServerConnection::isServerAddress(path))
        return openServer(path, readOnly);
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        throw EngineError::make(EngineError::kFileNotFound,
                                QStringLiteral("Could not find file '%1'.").arg(path));
    // A file on a network file system is opened with exclusive locking and a rollback journal (see
    // configure()). checkNetworkFile() throws when such files are not allowed.
    const bool onNetwork = checkNetworkFile(path);
    std::shared_ptr<Connection> c(new Connection);
    c->m_path = path;
    c->m_readOnly = readOnly;
    // Every connection lives on the one user-interface thread: no locking per call.
    const int flags =
        (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    // SQLite may hand back a handle even when opening fails. The error is built from that handle
    // first, while its message can still be read, and only then is the handle closed.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &c->m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const RuntimeError error = EngineError::fromSqlite(c->m_db, rc, path);
        sqlite3_close(c->m_db);
        c->m_db = nullptr;
        throw error;
    }
    // The first read inside configure() is where a file that is not a database, or is damaged,
    // fails. Those two engine errors are rethrown with the path in the message. Any other error is
    // rethrown as it is, after close() has released the handle.
    try {
        c->configure(exclusive || onNetwork, onNetwork);
        c->ensureCatalog();
        c->refresh();
    } catch (const RuntimeError& e) {
        c->close();
        if (e.number() == EngineError::kNotDatabase)
            throw EngineError::make(EngineError::kNotDatabase,
                                    QStringLiteral("Unrecognized database format '%1'.").arg(path));
        if (e.number() == EngineError::kCorrupt)
            throw EngineError::make(
                EngineError::kCorrupt,
                QStringLiteral("The database '%1' is damaged and needs to be repaired.").arg(path));
        throw;
    }
    // The lock file is taken only after everything else has succeeded, so a failed open never
    // leaves the shared lock count raised.
    c->createLockFile();
    return c;
}

void Connection::setNetworkFilesAllowed(bool allowed) {
    networkFilesAllowedFlag() = allowed;
}

bool Connection::networkFilesAllowed() {
    return networkFilesAllowedFlag();
}

// NetworkFileSystem::of() gives the name of the network file system holding the path, or an empty
// string for a local folder. A local folder returns false. A network folder throws unless network
// files were allowed; when they were, it returns true so the caller uses exclusive locking.
bool Connection::checkNetworkFile(const QString& path) {
    const QString network = NetworkFileSystem::of(path);
    if (network.isEmpty())
        return false;
    if (!networkFilesAllowed())
        throw EngineError::make(
            EngineError::kNetworkFile,
            QStringLiteral("The database '%1' is in a folder on a network file system (%2), "
                           "where a database file used from more than one computer is "
                           "damaged. Keep it on this computer, or keep the workshop's quotes in "
                           "a server database for several workstations. To open it for one user "
                           "only, start the program with --allow-network-file.")
                .arg(QDir::toNativeSeparators(path), network));
    return true;
}

std::shared_ptr<Connection> Connection::openServer(const QString& address, bool readOnly) {
    // Server connections create no lock file and skip ensureCatalog(). The catalog is made by
    // createServer(), and refresh() copes with a database that lacks it.
    std::shared_ptr<Connection> c(new Connection);
    // The name shown and kept never holds a password.
    c->m_path = ServerConnection::displayName(address);
    c->m_readOnly = readOnly;
    c->m_server = std::make_unique<ServerConnection>(address);
    try {
        if (readOnly)
            c->exec(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
        // refresh() is also the first round trip to the server, so a wrong address or a refused
        // logon shows up here. close() drops the server connection before the error is passed on.
        c->refresh();
    } catch (const RuntimeError&) {
        c->close();
        throw;
    }
    return c;
}

void Connection::createServer(const QString& address) {
    // An address that names no database is refused before anything is created on the server.
    const QString name = ServerConnection::databaseName(address);
    if (name.isEmpty())
        throw EngineError::make(
            EngineError::kInvalidArgument,
            QStringLiteral("'%1' names no database.").arg(ServerConnection::displayName(address)));
    {
        // The database is created through the maintenance database, because the target does not
        // exist yet to connect to. The braces close that admin connection before the new database
        // is used.
        ServerConnection admin(ServerConnection::maintenanceAddress(address));
        admin.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0")
                       .arg(quoted(name)));
    }
    // The server functions and the catalog are made in one transaction. Any failure, including one
    // in CREATE DATABASE's follow-up, drops the whole new database before rethrowing, so a
    // half-made database is not left behind.
    try {
        ServerConnection db(address);
        db.control(QStringLiteral("BEGIN"));
        for (const QString& ddl : serverFunctionDdl())
            db.exec(ddl);
        for (const char* ddl : kServerCatalogDdl)
            db.exec(QString::fromLatin1(ddl));
        db.control(QStringLiteral("COMMIT"));
    } catch (const RuntimeError&) {
        // Nothing half-made is left behind.
        dropServerDatabase(address);
        throw;
    }
}

// WITH (FORCE) makes the server end any other sessions still connected to the database so that the
// drop can go ahead.
void Connection::dropServerDatabase(const QString& address) {
    ServerConnection admin(ServerConnection::maintenanceAddress(address));
    admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                   .arg(quoted(ServerConnection::databaseName(address))));
}

void Connection::create(const QString& path) {
    // Only creates; it does not open. Callers open the new database with open() afterwards.
    if (ServerConnection::isServerAddress(path)) {
        createServer(path);
        return;
    }
    // An existing file is never overwritten; it is refused with kDatabaseExists.
    if (QFileInfo::exists(path))
        throw EngineError::make(EngineError::kDatabaseExists,
                                QStringLiteral("Database '%1' already exists.").arg(path));
    const bool onNetwork = checkNetworkFile(path);
    // The file is made first, for its owner alone; the engine takes an empty file as a new
    // database, and its journals follow the file's mode.
    CreateOwnerOnlyFile(path);
    // The journal mode is set before any table exists. WAL is used on a local disk and DELETE on a
    // network folder, for the same reason configure() gives.
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, onNetwork ? "PRAGMA journal_mode=DELETE" : "PRAGMA journal_mode=WAL",
                          nullptr, nullptr, nullptr);
    // Each step runs only while the previous ones succeeded, so rc holds the first failure. The
    // error is built from the handle before the handle is closed and the partly made file is
    // removed.
    for (const char* ddl : kCatalogDdl)
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db, ddl, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const RuntimeError error = EngineError::fromSqlite(db, rc, path);
        sqlite3_close(db);
        QFile::remove(path);
        throw error;
    }
    sqlite3_close(db);
}

// Closing on destruction rolls back any transaction still open and releases this connection's
// share of the lock file.
Connection::~Connection() {
    close();
}

// Safe to call more than once: the server branch and the null-handle check return early, and
// removeLockFile() does nothing after its first call. Readers are detached first so that none of
// them steps a statement after it has been finalised.
void Connection::close() {
    if (m_server) {
        for (ConnectionReader* rs : std::as_const(m_readers))
            rs->detach();
        m_readers.clear();
        m_depth = 0;
        // The server branch resets the depth and drops the connection object. It never prepared
        // SQLite statements, so there is no cache to finalise.
        m_server.reset(); // an open transaction ends with the connection, rolled back
        return;
    }
    if (!m_db)
        return;
    for (ConnectionReader* rs : std::as_const(m_readers))
        rs->detach();
    m_readers.clear();
    // Cached statements are finalised before the handle is closed. sqlite3_close_v2 would
    // otherwise keep the handle alive until every statement had been finalised.
    for (const CachedStatement& c : std::as_const(m_cache))
        sqlite3_finalize(c.statement);
    m_cache.clear();
    // A transaction still open at close is rolled back, so unfinished work is never committed.
    if (m_depth > 0)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    m_depth = 0;
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    removeLockFile();
}

// Returns nullptr for a server connection, which has no SQLite handle. A closed local connection
// throws kInvalidOperation, so callers never get a dangling handle.
sqlite3* Connection::handle() const {
    if (m_server)
        return nullptr;
    if (!m_db)
        throw EngineError::make(EngineError::kInvalidOperation,
                                QStringLiteral("Operation is not allowed when the object is "
                                               "closed."));
    return m_db;
}

void Connection::configure(bool exclusive, bool rollbackJournal) {
    // Extended result codes let EngineError tell errors apart more finely. The busy timeout makes
    // a call wait up to 5000 ms for another process's lock before failing.
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, 5000);
    registerDialectFunctions(m_db);
    exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    // In EXCLUSIVE locking mode, SQLite keeps a lock once it has taken it until the connection
    // closes.
    if (exclusive)
        exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
    // The first read tells whether this is a database at all.
    {
        Statement s = prepare(QStringLiteral("SELECT count(*) FROM sqlite_master"), false);
        s.step();
    }
    if (!m_readOnly) {
        // The write-ahead journal's shared memory does not reach across a network.
        Statement s = prepare(rollbackJournal ? QStringLiteral("PRAGMA journal_mode=DELETE")
                                              : QStringLiteral("PRAGMA journal_mode=WAL"),
                              false);
        s.step();
    }
    exec(QStringLiteral("PRAGMA synchronous=FULL"));
    // An empty exclusive transaction takes the write lock at once. Because locking_mode is
    // EXCLUSIVE, that lock is then held until close, which keeps other processes out from the
    // moment of opening rather than from the first write.
    if (exclusive && !m_readOnly) {
        exec(QStringLiteral("BEGIN EXCLUSIVE"));
        exec(QStringLiteral("COMMIT"));
    }
}

// __catalog_queries is the last table in kCatalogDdl, so its presence is taken to mean the catalog
// is complete. A read-only connection cannot add the catalog, and refresh() falls back to
// inferring fields.
void Connection::ensureCatalog() {
    if (m_readOnly)
        return;
    Statement s = prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = "
                                         "'__catalog_queries'"),
                          false);
    s.step();
    if (sqlite3_column_int(s.get(), 0) > 0)
        return;
    for (const char* ddl : kCatalogDdl)
        exec(QString::fromLatin1(ddl));
}

// Every schema-changing method calls this first, so a read-only connection fails with kReadOnly
// before anything is prepared.
void Connection::requireWritable() const {
    if (m_readOnly)
        throw EngineError::make(EngineError::kReadOnly,
                                QStringLiteral("Cannot update. Database or object is "
                                               "read-only."));
}

// The column that identifies a row in UPDATE ... WHERE: SQLite's built-in rowid, or the hidden
// __rid column that every server table gets from createTableSql().
QString Connection::rowKey() const {
    return m_server ? kServerRowKey : QStringLiteral("rowid");
}

// On a server the columns are listed by name, which leaves out the hidden __rid. SQLite's rowid
// never appears in "*".
QString Connection::allColumns(const TableInfo& table) const {
    if (!m_server)
        return QStringLiteral("*");
    QStringList cols;
    for (const FieldDef& f : table.fields)
        cols.append(quoted(f.Name));
    return cols.join(QStringLiteral(", "));
}

// Gives the number the next auto-numbered row would receive: one more than the larger of the last
// number issued and the highest number already stored. SQLite trace: a sequence at 10 with a
// highest rowid of 7 gives 11. On the server, is_called tells whether last_value has already been
// handed out. When it has not, last_value is itself the next number, so a sequence set to 5 and
// not yet called gives 5, unless the column already holds 8, which gives 9.
qint64 Connection::nextNumber(const QString& table, const FieldDef& field) {
    if (m_server) {
        Statement s = prepare(
            QStringLiteral("SELECT greatest((SELECT CASE WHEN is_called THEN last_value + 1 ELSE "
                           "last_value END FROM %1), (SELECT coalesce(max(%2), 0) + 1 FROM %3))")
                .arg(sequenceOf(table, field.Name), quoted(field.Name), quoted(table)));
        s.step();
        return s.integer(0);
    }
    Statement s = prepare(QStringLiteral("SELECT max(coalesce((SELECT seq FROM sqlite_sequence "
                                         "WHERE name = ?), 0), coalesce((SELECT max(rowid) FROM "
                                         "%1), 0)) + 1")
                              .arg(quoted(table)));
    s.bindAll({table});
    s.step();
    return s.integer(0);
}

// Makes the next insert receive `next`, but never a number at or below one already stored. The
// server sets the sequence with is_called false, so the next value it hands out is exactly the
// value set.
void Connection::setNextNumber(const QString& table, const FieldDef& field, qint64 next) {
    if (m_server) {
        run(QStringLiteral("SELECT setval('%1', greatest(?, (SELECT coalesce(max(%2), 0) + 1 FROM "
                           "%3)), false)")
                .arg(sequenceOf(table, field.Name), quoted(field.Name), quoted(table)),
            {next});
        return;
    }
    // sqlite_sequence has no key on name, so the row is deleted and written again rather than
    // updated. seq holds the last number issued, hence next - 1. For example, next 100 stores 99
    // unless rowid 150 already exists, in which case it stores 150.
    run(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), {table});
    run(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT ?, max(?, coalesce((SELECT "
                       "max(rowid) FROM %1), 0))")
            .arg(quoted(table)),
        {table, next - 1});
}

namespace {

// A value in an array literal of the server's text form.
void appendArrayElement(QByteArray& out, const QVariant& v) {
    if (v.isNull()) {
        out += "NULL";
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        out += QByteArray::number(v.toLongLong());
        return;
    case QMetaType::Double:
        out += QByteArray::number(v.toDouble(), 'g', 17);
        return;
    default:
        break;
    }
    out += '"';
    // Escaping works byte by byte over the UTF-8 form. The quote and backslash bytes never occur
    // inside a multi-byte character, so other characters pass through unchanged.
    for (const char c : v.toString().toUtf8()) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
}

} // namespace

// Writes one column for the pairs (row key, value) in rows[from, from + count). The end is clamped
// to the vector's size. A server with no byte arrays in the slice gets a single statement. SQLite,
// or any slice holding a byte array, gets one UPDATE per row, because binary values cannot travel
// inside the text array.
void Connection::writeColumn(const QString& table, const QString& column,
                             const std::vector<std::pair<qint64, QVariant>>& rows, size_t from,
                             size_t count) {
    const size_t end = std::min(rows.size(), from + count);
    bool inOne = m_server != nullptr;
    for (size_t i = from; i < end && inOne; ++i)
        inOne = rows[i].second.typeId() != QMetaType::QByteArray;
    if (!inOne) {
        const QString sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                                .arg(quoted(table), quoted(column), rowKey());
        for (size_t i = from; i < end; ++i)
            run(sql, {rows[i].second, rows[i].first});
        return;
    }
    // On a server the rows go in one statement, as two arrays: keys and values.
    QString type;
    {
        // The column's exact server type, as format_type gives it, is used to cast each text
        // element back, so sizes and modifiers are kept. The table name is passed quoted to
        // regclass so that its case is kept. A missing column throws itemNotFound.
        Statement s = prepare(QStringLiteral("SELECT format_type(atttypid, atttypmod) FROM "
                                             "pg_attribute WHERE attrelid = CAST(? AS regclass) "
                                             "AND attname = ?"));
        s.bindAll({quoted(table), column});
        if (!s.step())
            throw EngineError::itemNotFound(column);
        type = s.read(0, FieldType::Text).toString();
    }
    // Trace: the pairs (3, 'x') and (7, Null) build keys {3,7} and values {"x",NULL}. unnest then
    // pairs them row by row, and each row matches on __rid.
    QByteArray keys("{");
    QByteArray values("{");
    for (size_t i = from; i < end; ++i) {
        if (i > from) {
            keys += ',';
            values += ',';
        }
        keys += QByteArray::number(rows[i].first);
        appendArrayElement(values, rows[i].second);
    }
    keys += '}';
    values += '}';
    run(QStringLiteral("UPDATE %1 SET %2 = CAST(v.x AS %3) FROM unnest(CAST(? AS bigint[]), "
                       "CAST(? AS text[])) AS v(k, x) WHERE %1.%4 = v.k")
            .arg(quoted(table), quoted(column), type, kServerRowKey),
        {QString::fromUtf8(keys), QString::fromUtf8(values)});
}

// On a server the new row's __rid comes back through RETURNING in the same round trip. On SQLite
// it is the connection's last inserted rowid, read straight after run().
qint64 Connection::insertRow(const QString& sql, const QVariantList& stored, bool meetsRules) {
    if (m_server) {
        ServerResult r =
            m_server->exec(sql + QStringLiteral(" RETURNING ") + kServerRowKey, stored, meetsRules);
        r.next();
        return r.integer(0);
    }
    run(sql, stored);
    return sqlite3_last_insert_rowid(m_db);
}

// A server statement is a thin wrapper that is not cached here. For SQLite, statements are cached
// by their exact SQL text, and each cache entry carries a shared flag that is handed to the
// Statement it backs and marks the entry as out in use.
Statement Connection::prepare(const QString& sql, bool cache) {
    if (m_server)
        return Statement(m_server.get(), sql);
    sqlite3* db = handle();
    if (cache) {
        const auto it = m_cache.constFind(sql);
        if (it != m_cache.constEnd()) {
            // An idle cached statement is reused. One that is out in use, for example an outer
            // loop still reading from it, cannot be shared, so a private uncached copy is prepared
            // instead.
            if (!*it->inUse)
                return Statement(db, it->statement, it->inUse);
            cache = false; // the cached one is out: a private copy for this use
        }
    }
    sqlite3_stmt* s = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()),
                                      cache ? SQLITE_PREPARE_PERSISTENT : 0, &s, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(s);
        throw EngineError::fromSqlite(db, rc);
    }
    // Text that is only whitespace or comments prepares to a null statement with SQLITE_OK, so it
    // is refused explicitly.
    if (!s)
        throw EngineError::make(EngineError::kInvalidArgument,
                                QStringLiteral("The statement is empty."));
    if (!cache)
        return Statement(db, s, false);
    // When the cache reaches kStatementCacheSize, every idle entry is finalised. Entries out in
    // use stay, so the cache can stay above the limit until they come back.
    if (m_cache.size() >= kStatementCacheSize) {
        // Forget the idle statements; those out in use stay.
        for (auto it = m_cache.begin(); it != m_cache.end();) {
            if (*it->inUse) {
                ++it;
            } else {
                sqlite3_finalize(it->statement);
                it = m_cache.erase(it);
            }
        }
    }
    CachedStatement entry{s, std::make_shared<bool>(false)};
    m_cache.insert(sql, entry);
    return Statement(db, s, entry.inUse);
}

void Connection::exec(const QString& sql) {
    Statement s = prepare(sql, false);
    while (s.step()) {
    }
}

// Binds the parameters to a cached statement and steps it to the end. On SQLite the return value
// is the row count of the most recent INSERT, UPDATE or DELETE on the connection; the server
// reports its own count of affected rows.
qint64 Connection::run(const QString& sql, const QVariantList& stored) {
    if (m_server)
        return m_server->exec(sql, stored).affected();
    Statement s = prepare(sql);
    s.bindAll(stored);
    while (s.step()) {
    }
    return sqlite3_changes64(m_db);
}

namespace {
// Copies the translator's result into the connection's PreparedSql. The kind is carried over by
// its integer value, so the two enumerations must list their kinds in the same order.
PreparedSql prepared(const TranslatedSql& t) {
    PreparedSql p;
    p.kind = PreparedSql::Kind(int(t.kind));
    p.sql = t.sql;
    p.parameterNames = t.parameterNames;
    for (const ParameterDecl& d : t.declared)
        p.declared.append({d.name, d.type});
    p.resultColumns = t.resultColumns;
    p.singleSourceTable = t.singleSourceTable;
    p.sourceFieldOfColumn = t.sourceFieldOfColumn;
    p.sourceTableOfColumn = t.sourceTableOfColumn;
    return p;
}
} // namespace

// Translations are cached by dialect text. Once the cache passes 500 entries it is emptied whole
// before the new entry is added. refresh() also empties it, because a translation depends on the
// schema read through *this. Untranslatable text throws, which saveQuery() relies on.
PreparedSql Connection::translate(const QString& dialectSql) const {
    const auto it = m_translations.constFind(dialectSql);
    if (it != m_translations.constEnd())
        return it.value();
    PreparedSql p = prepared(translateStatement(
        dialectSql, *this, m_server ? SqlTarget::PostgreSQL : SqlTarget::SQLite));
    if (m_translations.size() > 500)
        m_translations.clear();
    m_translations.insert(dialectSql, p);
    return p;
}

PreparedSql Connection::translateCondition(const QString& expression,
                                           const QList<ColumnInfo>& scope) const {
    // The cache key joins the expression with every column in scope, name and type number,
    // separated by \x1f. The same condition over differently typed columns therefore gets its own
    // entry, for example "Qty > 1" with Qty as Long versus Qty as Text.
    QString cacheKey = expression;
    for (const ColumnInfo& c : scope)
        cacheKey += QLatin1Char('\x1f') + c.name + QLatin1Char(':') + QString::number(int(c.type));
    const auto it = m_conditions.constFind(cacheKey);
    if (it != m_conditions.constEnd())
        return it.value();
    PreparedSql p = prepared(::translateCondition(
        expression, scope, *this, m_server ? SqlTarget::PostgreSQL : SqlTarget::SQLite));
    if (m_conditions.size() > 500)
        m_conditions.clear();
    m_conditions.insert(cacheKey, p);
    return p;
}

// Readers are settled first so that no open read is cut off by the transaction change. On SQLite a
// SAVEPOINT outside a transaction starts one, so every level uses savepoints: the outermost is
// tx1, the next tx2, and so on.
void Connection::begin() {
    settleReaders();
    // A server has no savepoint outside a transaction.
    if (m_server && m_depth == 0)
        m_server->control(QStringLiteral("BEGIN"));
    else if (m_server)
        m_server->control(QStringLiteral("SAVEPOINT tx%1").arg(m_depth + 1));
    else
        exec(QStringLiteral("SAVEPOINT tx%1").arg(m_depth + 1));
    ++m_depth;
}

// Commit and rollback both throw kInvalidOperation at depth 0, so an unmatched call never reaches
// the engine. On SQLite, releasing tx1, the outermost savepoint, commits the whole transaction.
void Connection::commit() {
    if (m_depth == 0)
        throw EngineError::make(EngineError::kInvalidOperation,
                                QStringLiteral("Commit without a transaction."));
    settleReaders();
    if (m_server && m_depth == 1) {
        // A failed COMMIT ends the transaction too (a lost connection, a refused change).
        m_depth = 0;
        m_server->control(QStringLiteral("COMMIT"));
        return;
    }
    if (m_server)
        m_server->control(QStringLiteral("RELEASE SAVEPOINT tx%1").arg(m_depth));
    else
        exec(QStringLiteral("RELEASE SAVEPOINT tx%1").arg(m_depth));
    --m_depth;
}

// ROLLBACK TO leaves the savepoint in place, so it is then released to pop this level. refresh()
// runs afterwards because the rolled-back work may have included schema changes that the cached
// maps already hold.
void Connection::rollback() {
    if (m_depth == 0)
        throw EngineError::make(EngineError::kInvalidOperation,
                                QStringLiteral("Rollback without a transaction."));
    settleReaders();
    if (m_server && m_depth == 1) {
        // The depth is cleared before ROLLBACK is sent, so even a failed rollback leaves the
        // connection outside a transaction, as commit() does.
        m_depth = 0;
        m_server->control(QStringLiteral("ROLLBACK"));
        refresh();
        return;
    }
    if (m_server) {
        m_server->control(QStringLiteral("ROLLBACK TO SAVEPOINT tx%1").arg(m_depth));
        m_server->control(QStringLiteral("RELEASE SAVEPOINT tx%1").arg(m_depth));
    } else {
        exec(QStringLiteral("ROLLBACK TO SAVEPOINT tx%1").arg(m_depth));
        exec(QStringLiteral("RELEASE SAVEPOINT tx%1").arg(m_depth));
    }
    --m_depth;
    refresh();
}

// The set is copied first, because finishReading() may unregister the reader and so change
// m_readers during the loop.
void Connection::settleReaders() {
    if (m_readers.isEmpty())
        return;
    const auto readers = m_readers;
    for (ConnectionReader* rs : readers)
        rs->finishReading();
}

// Readers register here so that transaction changes, schema changes and close() can reach every
// open reader.
void Connection::registerReader(ConnectionReader* rs) {
    m_readers.insert(rs);
}
void Connection::unregisterReader(ConnectionReader* rs) {
    m_readers.remove(rs);
}

// Builds a complete new picture of the schema and swaps it in only at the end, so a failure
// partway leaves the previous maps in place.
void Connection::refresh() {
    QMap<QString, TableInfo> tables;
    {
        // Names starting with sqlite_ (the engine's own tables) or with __ (the catalog and
        // rebuild copies) are hidden. '!' escapes the underscore, which LIKE otherwise treats as a
        // wildcard.
        Statement s = prepare(
            m_server ? QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = "
                                      "current_schema() AND left(tablename, 2) <> '__'")
                     : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                      "name NOT LIKE 'sqlite!_%' ESCAPE '!' AND name NOT LIKE "
                                      "'!_!_%' ESCAPE '!'"));
        while (s.step()) {
            TableInfo t;
            t.name = s.read(0, FieldType::Text).toString();
            tables.insert(key(t.name), t);
        }
    }
    bool hasCatalog = false;
    {
        Statement s =
            prepare(m_server ? QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = "
                                              "current_schema() AND tablename = '__catalog_fields'")
                             : QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = "
                                              "'__catalog_fields'"));
        s.step();
        hasCatalog = s.integer(0) > 0;
    }
    // Queries and relations live only in the catalog, so a database without one ends with none of
    // either.
    m_queries.clear();
    m_relations.clear();
    if (hasCatalog) {
        Statement f = prepare(QStringLiteral(
            "SELECT table_name, field_name, type, size, attributes, required, allow_zero_length, "
            "default_value FROM __catalog_fields ORDER BY table_name, ordinal"));
        while (f.step()) {
            // Catalog rows for a table that no longer exists are skipped. ORDER BY ordinal keeps
            // the fields in their stored order.
            auto it = tables.find(key(f.read(0, FieldType::Text).toString()));
            if (it == tables.end())
                continue;
            FieldDef d;
            d.Name = f.read(1, FieldType::Text).toString();
            d.Type = FieldType(int(f.integer(2)));
            d.Size = int(f.integer(3));
            d.Attributes = int(f.integer(4));
            d.Required = int(f.integer(5)) != 0;
            d.AllowZeroLength = int(f.integer(6)) != 0;
            d.DefaultValue = f.read(7, FieldType::Text).toString();
            d.SourceTable = it->name;
            it->fields.append(d);
            // Marks the field list as coming from the catalog, which serverRulesKnown() requires
            // before it trusts a table's rules.
            it->catalogued = true;
        }
        Statement i = prepare(QStringLiteral("SELECT table_name, index_name, is_primary, "
                                             "is_unique, fields FROM __catalog_indexes"));
        while (i.step()) {
            auto it = tables.find(key(i.read(0, FieldType::Text).toString()));
            if (it == tables.end())
                continue;
            IndexDef d;
            d.Name = i.read(1, FieldType::Text).toString();
            d.Primary = int(i.integer(2)) != 0;
            // A primary index is always treated as unique, whatever the stored flag says.
            d.Unique = int(i.integer(3)) != 0 || d.Primary;
            d.Fields =
                i.read(4, FieldType::Text).toString().split(QLatin1Char(';'), Qt::SkipEmptyParts);
            it->indexes.append(d);
        }
        Statement q = prepare(QStringLiteral("SELECT name, sql FROM __catalog_queries"));
        while (q.step()) {
            QueryInfo d;
            d.name = q.read(0, FieldType::Text).toString();
            d.sql = q.read(1, FieldType::Text).toString();
            m_queries.insert(key(d.name), d);
        }
        Statement r = prepare(QStringLiteral("SELECT name, table_name, foreign_table, "
                                             "attributes, fields FROM __catalog_relations"));
        while (r.step()) {
            Relation d;
            d.Name = r.read(0, FieldType::Text).toString();
            d.Table = r.read(1, FieldType::Text).toString();
            d.ForeignTable = r.read(2, FieldType::Text).toString();
            d.Attributes = int(r.integer(3));
            // Each pair splits at its first '=': section 0 is the text before it and section 1
            // everything after. "QuoteID=ID" gives the field QuoteID and the foreign field ID.
            const QStringList pairs =
                r.read(4, FieldType::Text).toString().split(QLatin1Char(';'), Qt::SkipEmptyParts);
            for (const QString& p : pairs)
                d.Fields.append(
                    {p.section(QLatin1Char('='), 0, 0), p.section(QLatin1Char('='), 1)});
            m_relations.insert(key(d.Name), d);
        }
    }
    // Tables made outside the catalog: their fields from the declared column types.
    for (auto it = tables.begin(); it != tables.end(); ++it) {
        // Only tables the catalog left without fields get their fields inferred from the engine.
        if (!it->fields.isEmpty())
            continue;
        if (m_server) {
            // attnum > 0 skips system columns, dropped columns are skipped, and __rid stays
            // hidden. to_regclass gives Null for a missing name, so such a table simply yields no
            // fields.
            Statement p = prepare(QStringLiteral(
                "SELECT attname, format_type(atttypid, atttypmod), attnotnull FROM pg_attribute "
                "WHERE attrelid = to_regclass(quote_ident(?)) AND attnum > 0 AND NOT attisdropped "
                "AND attname <> '__rid' ORDER BY attnum"));
            p.bindAll({it->name});
            while (p.step()) {
                FieldDef f = inferField(p.read(0, FieldType::Text).toString(),
                                        p.read(1, FieldType::Text).toString(), false);
                f.Required = p.integer(2) != 0;
                f.SourceTable = it->name;
                it->fields.append(f);
            }
            continue;
        }
        Statement p = prepare(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(it->name)), false);
        QList<FieldDef> inferred;
        int keys = 0;
        while (p.step()) {
            const QString name = p.read(1, FieldType::Text).toString();
            const QString declared = p.read(2, FieldType::Text).toString();
            const bool pk = int(p.integer(5)) > 0;
            keys += pk ? 1 : 0;
            FieldDef f = inferField(name, declared, pk);
            f.Required = int(p.integer(3)) != 0;
            f.SourceTable = it->name;
            inferred.append(f);
        }
        // With a key of two or more columns, no column is an auto-number, so the flag inferField()
        // set is removed.
        if (keys > 1)
            for (FieldDef& f : inferred)
                f.Attributes &= ~FieldDef::kAutoIncrement;
        it->fields = inferred;
    }
    // Ordinal positions are renumbered from list order for catalogued and inferred tables alike.
    for (auto it = tables.begin(); it != tables.end(); ++it)
        for (int i = 0; i < it->fields.size(); ++i)
            it->fields[i].OrdinalPosition = i;
    // The new maps replace the old, so any TableInfo pointer handed out earlier refers to data
    // that is now gone. The rule, translation and condition caches are reset because all of them
    // depend on the schema, and the generation counter is raised on every refresh.
    m_tables = tables;
    m_serverRulesKnown.clear();
    ++m_generation;
    m_translations.clear();
    m_conditions.clear();
}

QStringList Connection::tableNames() const {
    QStringList names;
    for (const TableInfo& t : m_tables)
        names.append(t.name);
    // The names come out in the order of their lower-case keys, so "apple" sorts before "Banana".
    return names; // QMap orders by the lower-case key
}

// The pointer is valid only until the next refresh(), which replaces the map.
const Connection::TableInfo* Connection::table(const QString& name) const {
    const auto it = m_tables.constFind(key(name));
    return it == m_tables.constEnd() ? nullptr : &it.value();
}

// The throwing form of table(): a missing name raises kObjectNotFound with the name quoted in the
// message.
const Connection::TableInfo& Connection::requireTable(const QString& name) const {
    const TableInfo* t = table(name);
    if (!t)
        throw EngineError::make(EngineError::kObjectNotFound,
                                QStringLiteral("The engine cannot find the input table or query "
                                               "'%1'. Make sure it exists and that its name is "
                                               "spelled correctly.")
                                    .arg(name));
    return *t;
}

const Connection::QueryInfo* Connection::query(const QString& name) const {
    const auto it = m_queries.constFind(key(name));
    return it == m_queries.constEnd() ? nullptr : &it.value();
}

QStringList Connection::queryNames() const {
    QStringList names;
    for (const QueryInfo& q : m_queries)
        names.append(q.name);
    return names;
}

// The relations come out in the order of their lower-case names.
QList<Relation> Connection::relations() const {
    return m_relations.values();
}

// Builds a SQLite column definition. Each rule is a named CHECK constraint, called kind:field: t
// for the stored type, r for required, z for no empty text, s for size. For example, a required
// Text field Name of size 50 gets the checks t:Name, r:Name, z:Name and s:Name, in that order.
QString Connection::columnDefinition(const FieldDef& field) {
    const QString q = quoted(field.Name);
    QString def = q + QLatin1Char(' ') + affinity(field.Type);
    // An auto-numbered field becomes the table's INTEGER PRIMARY KEY, which SQLite aliases to the
    // rowid. It gets no default and no checks.
    if (field.isAutoIncrement())
        return def + QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
    if (field.isText())
        def += QStringLiteral(" COLLATE NOCASE");
    // The default is computed without functions, because Now() and Date() are not constants that
    // can be written into a DEFAULT clause.
    if (const auto d = defaultStorage(field, false))
        def += QStringLiteral(" DEFAULT ") + sqlLiteral(*d);
    auto check = [&](const QString& kind, const QString& condition) {
        def += QStringLiteral(" CONSTRAINT %1 CHECK (%2)")
                   .arg(quoted(kind + QLatin1Char(':') + field.Name), condition);
    };
    // Plain comparisons: an IN list would make the engine build a lookup table per write.
    const QString numeric =
        QStringLiteral("%1 IS NULL OR typeof(%1) = 'integer' OR typeof(%1) = 'real'").arg(q);
    // The range check also requires an integer or real storage class, so the text '5' fails even
    // though it compares within the range.
    auto range = [&](qint64 low, qint64 high) {
        return QStringLiteral("%1 IS NULL OR ((typeof(%1) = 'integer' OR typeof(%1) = 'real') "
                              "AND %1 BETWEEN %2 AND %3)")
            .arg(q)
            .arg(low)
            .arg(high);
    };
    switch (field.Type) {
    case FieldType::Boolean:
        // Booleans are stored as -1 for true and 0 for false. Any other stored value, such as 1,
        // fails the t check.
        check(QStringLiteral("t"), QStringLiteral("%1 IS NULL OR %1 = -1 OR %1 = 0").arg(q));
        break;
    case FieldType::Byte:
        check(QStringLiteral("t"), range(0, 255));
        break;
    case FieldType::Integer:
        check(QStringLiteral("t"), range(-32768, 32767));
        break;
    case FieldType::Long:
        check(QStringLiteral("t"), range(-2147483648LL, 2147483647LL));
        break;
    case FieldType::Currency:
    case FieldType::Single:
    case FieldType::Double:
    case FieldType::DateTime:
        check(QStringLiteral("t"), numeric);
        break;
    case FieldType::Text:
    case FieldType::Memo:
        check(QStringLiteral("t"), QStringLiteral("%1 IS NULL OR typeof(%1) = 'text'").arg(q));
        break;
    case FieldType::LongBinary:
        break;
    }
    if (field.Required)
        check(QStringLiteral("r"), q + QStringLiteral(" IS NOT NULL"));
    if (field.isText() && !field.AllowZeroLength)
        check(QStringLiteral("z"), q + QStringLiteral(" <> ''"));
    // Only Text has a length limit; Memo has none.
    if (field.Type == FieldType::Text && field.Size > 0)
        check(QStringLiteral("s"), QStringLiteral("length(%1) <= %2").arg(q).arg(field.Size));
    return def;
}

namespace {

// One named check constraint: its name in the kind:field form and the condition it tests.
struct ServerCheck {
    QString name;
    QString condition;
};

// The rules a server checks for a field, by name: r, s, t, z (the order it checks them in).
QList<ServerCheck> serverChecksOf(const FieldDef& field) {
    const QString q = Connection::quoted(field.Name);
    QList<ServerCheck> checks;
    auto check = [&](const char* kind, const QString& condition) {
        checks.append({QLatin1String(kind) + QLatin1Char(':') + field.Name, condition});
    };
    if (field.Required)
        check("r", q + QStringLiteral(" IS NOT NULL"));
    if (field.Type == FieldType::Text && field.Size > 0)
        check("s", QStringLiteral("length(%1) <= %2").arg(q).arg(field.Size));
    if (field.Type == FieldType::Boolean)
        check("t", QStringLiteral("%1 IN (-1, 0)").arg(q));
    if (field.Type == FieldType::Byte)
        check("t", QStringLiteral("%1 BETWEEN 0 AND 255").arg(q));
    if (field.isText() && !field.AllowZeroLength)
        check("z", q + QStringLiteral(" <> ''"));
    return checks;
}

// Whether a stored value meets the rules the server checks for its field, and fits its column
// (a Null in a required field, an empty text, a number out of range do not). Where it cannot be
// sure (a text of characters its collation may ignore) it says no.
bool meetsServerRules(const FieldDef& f, const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return !f.Required;
    const int t = v.typeId();
    const bool integral = t == QMetaType::LongLong || t == QMetaType::Int;
    const auto within = [&](qint64 low, qint64 high) {
        return integral && v.toLongLong() >= low && v.toLongLong() <= high;
    };
    switch (f.Type) {
    case FieldType::Boolean:
        return within(-1, 0);
    case FieldType::Byte:
        return within(0, 255);
    case FieldType::Integer:
        return within(-32768, 32767);
    case FieldType::Long:
        return within(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    case FieldType::Currency:
        return integral;
    case FieldType::Single:
    case FieldType::Double:
    case FieldType::DateTime:
        return integral || t == QMetaType::Double;
    case FieldType::Text:
    case FieldType::Memo: {
        if (t != QMetaType::QString)
            return false;
        const QString text = v.toString();
        if (f.Type == FieldType::Text && f.Size > 0 && text.size() > f.Size)
            return false;
        if (f.AllowZeroLength)
            return true;
        // Printable ASCII is never ignored by the server's case-blind comparison with ''.
        for (const QChar c : text)
            if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
                return true;
        return false;
    }
    case FieldType::LongBinary:
        return t == QMetaType::QByteArray;
    }
    return false;
}

} // namespace

// Formats each server check as a table-level constraint clause, CONSTRAINT "r:Name" CHECK ("Name"
// IS NOT NULL). Both column definitions and ADD ... NOT VALID use this form.
QStringList Connection::serverChecks(const FieldDef& field) {
    QStringList checks;
    for (const ServerCheck& c : serverChecksOf(field))
        checks.append(QStringLiteral("CONSTRAINT %1 CHECK (%2)").arg(quoted(c.name), c.condition));
    return checks;
}

// True only when every rule can be proved met without asking the server: the connection is to a
// server, each written field has one stored value, the table's rules on the server are exactly the
// catalog's, each value passes meetsServerRules(), and every required field that is not
// auto-numbered is among those written (compared by exact name). False means not proved, not that
// the insert would fail.
bool Connection::insertMeetsRules(const QString& tableName,
                                  std::span<const FieldDef* const> written,
                                  const QVariantList& stored) {
    if (!m_server || written.size() != size_t(stored.size()))
        return false;
    const TableInfo* t = table(tableName);
    if (!t || !serverRulesKnown(*t))
        return false;
    for (size_t i = 0; i < written.size(); ++i)
        if (!meetsServerRules(*written[i], stored.at(qsizetype(i))))
            return false;
    // A required field left out gets Null.
    for (const FieldDef& f : t->fields) {
        if (!f.Required || f.isAutoIncrement())
            continue;
        bool given = false;
        for (size_t i = 0; i < written.size() && !given; ++i)
            given = written[i]->Name == f.Name;
        if (!given)
            return false;
    }
    return true;
}

// The answer is cached per lower-case table name until the next refresh(). The expected check
// names come from the catalog. The keys that may carry a unique index are __rid and the
// auto-numbered field, and a catalog unique index over anything else makes the answer false
// without asking the server.
bool Connection::serverRulesKnown(const TableInfo& t) {
    const QString k = key(t.name);
    const auto it = m_serverRulesKnown.constFind(k);
    if (it != m_serverRulesKnown.constEnd())
        return *it;
    // The catalog's rules are the server's own: its checks, no other constraints or triggers,
    // and no unique index but over the row key and the numbered field.
    QStringList expected;
    QStringList keys = {kServerRowKey};
    bool catalogued = t.catalogued;
    for (const FieldDef& f : t.fields) {
        for (const ServerCheck& c : serverChecksOf(f))
            expected.append(c.name);
        if (f.isAutoIncrement())
            keys.append(f.Name);
    }
    for (const IndexDef& x : t.indexes)
        if (x.Unique && !(x.Fields.size() == 1 && keys.contains(x.Fields.first())))
            catalogued = false;
    bool known = false;
    if (catalogued) {
        // One row: the table's check-constraint names, sorted and joined by chr(1), and a count of
        // everything else that could refuse a write. That count covers constraints other than
        // checks and the primary key, user triggers, and unique indexes that are not over a single
        // key column. A missing table gives no row and so false.
        Statement s = prepare(QStringLiteral(
            "SELECT (SELECT string_agg(conname, chr(1) ORDER BY conname) FROM pg_constraint WHERE "
            "conrelid = r.oid AND contype = 'c'), (SELECT count(*) FROM pg_constraint WHERE "
            "conrelid = r.oid AND contype NOT IN ('c', 'p')) + (SELECT count(*) FROM pg_trigger "
            "WHERE tgrelid = r.oid AND NOT tgisinternal) + (SELECT count(*) FROM pg_index i WHERE "
            "i.indrelid = r.oid AND i.indisunique AND (i.indnatts <> 1 OR coalesce((SELECT "
            "CAST(attname AS text) FROM pg_attribute WHERE attrelid = r.oid AND attnum = "
            "i.indkey[0]), '') <> ALL (string_to_array(?, chr(1))))) FROM pg_class r WHERE r.oid "
            "= to_regclass(?)"));
        s.bindAll({keys.join(QChar(1)), quoted(t.name)});
        if (s.step()) {
            QStringList names =
                s.read(0, FieldType::Text).toString().split(QChar(1), Qt::SkipEmptyParts);
            names.sort();
            expected.sort();
            // Known only when the names are exactly the expected set and nothing else counts.
            // Trace: a required Text field Name of size 50 expects r:Name and s:Name. If the
            // server also holds a foreign key on the table, the count is 1 and the answer is
            // false.
            known = names == expected && s.integer(1) == 0;
        }
    }
    m_serverRulesKnown.insert(k, known);
    return known;
}

// Boolean, Byte and Integer share smallint, and the t checks from serverChecksOf() narrow the
// first two. Text and Memo both become text with the nocase collation, matching SQLite's NOCASE
// comparison.
QString Connection::serverType(FieldType type) {
    switch (type) {
    case FieldType::Boolean:
    case FieldType::Byte:
    case FieldType::Integer:
        return QStringLiteral("smallint");
    case FieldType::Long:
        return QStringLiteral("integer");
    case FieldType::Currency:
        return QStringLiteral("bigint"); // ten-thousandths, exact
    case FieldType::Single:
    case FieldType::Double:
    case FieldType::DateTime:
        return QStringLiteral("double precision");
    case FieldType::Text:
    case FieldType::Memo:
        return QStringLiteral("text COLLATE nocase");
    case FieldType::LongBinary:
        break;
    }
    return QStringLiteral("bytea");
}

// An auto-numbered field becomes an identity column, which numbers rows but still accepts explicit
// values, and it gets no default or checks. Passing withChecks as false leaves the checks out, so
// that rebuildServerTable() can add them afterwards as NOT VALID.
QString Connection::serverColumnDefinition(const FieldDef& field, bool withChecks) {
    QString def = quoted(field.Name) + QLatin1Char(' ') + serverType(field.Type);
    if (field.isAutoIncrement())
        return def + QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY");
    if (const auto d = defaultStorage(field, false))
        def += QStringLiteral(" DEFAULT ") + sqlLiteral(*d);
    if (withChecks)
        for (const QString& c : serverChecks(field))
            def += QLatin1Char(' ') + c;
    return def;
}

// Parses the field's DefaultValue text into the form stored in the column. It accepts quoted text
// (either quote character, with doubled quotes undone), True/Yes, False/No, Now() and Date() when
// functions are wanted, whole numbers, and decimals. Currency decimals stay text so that their
// conversion is exact. Anything else, an empty text, an auto-numbered field, or a value ValueCodec
// refuses for the field gives none, so no DEFAULT is written.
std::optional<QVariant> Connection::defaultStorage(const FieldDef& field, bool withFunctions) {
    const QString text = field.DefaultValue.trimmed();
    if (text.isEmpty() || field.isAutoIncrement())
        return std::nullopt;
    QVariant value;
    if (text.size() >= 2 &&
        (text.front() == QLatin1Char('\'') || text.front() == QLatin1Char('"')) &&
        text.back() == text.front()) {
        QString inner = text.mid(1, text.size() - 2);
        // Trace: 'a''b' loses its outer quotes to give a''b, and the doubled quote then becomes
        // one, giving a'b.
        inner.replace(QString(2, text.front()), QString(text.front()));
        value = inner;
    } else if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
               text.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0) {
        value = true;
    } else if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 ||
               text.compare(QLatin1String("No"), Qt::CaseInsensitive) == 0) {
        value = false;
    } else if (withFunctions && (text.compare(QLatin1String("Now()"), Qt::CaseInsensitive) == 0)) {
        value = Clock::now();
    } else if (withFunctions && (text.compare(QLatin1String("Date()"), Qt::CaseInsensitive) == 0)) {
        value = QDateTime(Clock::today(), QTime(0, 0));
    } else {
        // "12" parses as a whole number. "0.5" fails that test and is read as a double. "abc"
        // fails both and gives none.
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        if (ok) {
            value = n;
        } else {
            const double d = text.toDouble(&ok);
            if (!ok)
                return std::nullopt;
            value = field.Type == FieldType::Currency ? QVariant(text) : QVariant(d);
        }
    }
    try {
        return ValueCodec::toStorage(value, field);
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

// Index names share one namespace across all tables in both engines, so the table name is
// prefixed: the index Primary on table Quotes becomes ix_Quotes_Primary.
QString Connection::sqliteIndexName(const QString& table, const QString& index) {
    return QStringLiteral("ix_%1_%2").arg(table, index);
}

// Creates each listed index in the engine, unique when it is primary or unique. On SQLite, a
// single-field index over the auto-numbered field is skipped, because that column is already the
// rowid key. The server, whose identity column is not unique by itself, gets the index.
void Connection::createIndexes(const TableInfo& info) {
    for (const IndexDef& index : info.indexes) {
        if (index.Fields.size() == 1 && !m_server) {
            const FieldDef* f = info.field(index.Fields.first());
            if (f && f->isAutoIncrement())
                continue; // the row key itself
        }
        QStringList cols;
        for (const QString& f : index.Fields)
            cols.append(quoted(f));
        exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                 .arg(index.Primary || index.Unique ? QStringLiteral("UNIQUE ") : QString(),
                      quoted(sqliteIndexName(info.name, index.Name)), quoted(info.name),
                      cols.join(QStringLiteral(", "))));
    }
}

// Replaces the table's catalog rows with the given definition. Field ordinals follow list order,
// and an empty default is stored as Null. Relations and saved queries are left as they are.
void Connection::writeTableCatalog(const TableInfo& info) {
    run(QStringLiteral("DELETE FROM __catalog_fields WHERE table_name = ?"), {info.name});
    run(QStringLiteral("DELETE FROM __catalog_indexes WHERE table_name = ?"), {info.name});
    for (int i = 0; i < info.fields.size(); ++i) {
        const FieldDef& f = info.fields.at(i);
        run(QStringLiteral("INSERT INTO __catalog_fields VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {info.name, f.Name, qint64(i), qint64(int(f.Type)), qint64(f.Size),
             qint64(f.Attributes), qint64(f.Required ? 1 : 0), qint64(f.AllowZeroLength ? 1 : 0),
             f.DefaultValue.isEmpty() ? QVariant() : QVariant(f.DefaultValue)});
    }
    for (const IndexDef& x : info.indexes)
        run(QStringLiteral("INSERT INTO __catalog_indexes VALUES (?, ?, ?, ?, ?)"),
            {info.name, x.Name, qint64(x.Primary ? 1 : 0), qint64(x.Unique ? 1 : 0),
             x.Fields.join(QLatin1Char(';'))});
}

namespace {
// Checks a table definition before it is written.
void validateTable(const Connection::TableInfo& info) {
    if (info.name.trimmed().isEmpty() || info.name.startsWith(QLatin1String("__")))
        throw EngineError::make(EngineError::kInvalidArgument,
                                QStringLiteral("'%1' is not a valid name.").arg(info.name));
    if (info.fields.isEmpty())
        throw EngineError::make(
            EngineError::kInvalidArgument,
            QStringLiteral("No field defined--cannot append table '%1'.").arg(info.name));
    // Duplicate field names are detected case-blind: Qty and QTY clash.
    QSet<QString> names;
    int autoFields = 0;
    for (const FieldDef& f : info.fields) {
        if (f.Name.trimmed().isEmpty())
            throw EngineError::make(
                EngineError::kInvalidArgument,
                QStringLiteral("A field of table '%1' has no name.").arg(info.name));
        if (names.contains(f.Name.toLower()))
            throw EngineError::make(
                EngineError::kFieldExists,
                QStringLiteral("Field '%1' is defined more than once.").arg(f.Name));
        names.insert(f.Name.toLower());
        // Only a Long field may be auto-numbered, and at most one field per table, matching
        // SQLite's single INTEGER PRIMARY KEY.
        if (f.isAutoIncrement()) {
            if (f.Type != FieldType::Long)
                throw EngineError::make(EngineError::kInvalidArgument,
                                        QStringLiteral("Only a Long field can be "
                                                       "auto-incremented ('%1').")
                                            .arg(f.Name));
            ++autoFields;
        }
        if (!f.isText() && f.AllowZeroLength)
            throw EngineError::make(EngineError::kInvalidArgument,
                                    QStringLiteral("Field '%1' is not a text field and cannot "
                                                   "allow zero-length strings.")
                                        .arg(f.Name));
    }
    if (autoFields > 1)
        throw EngineError::make(EngineError::kInvalidArgument,
                                QStringLiteral("Table '%1' can have only one auto-increment "
                                               "field.")
                                    .arg(info.name));
    // Each index needs at least one field, a name unique case-blind among the table's indexes, and
    // fields that exist in the table.
    QSet<QString> indexNames;
    for (const IndexDef& x : info.indexes) {
        if (x.Fields.isEmpty())
            throw EngineError::make(EngineError::kInvalidArgument,
                                    QStringLiteral("No field defined--cannot append index "
                                                   "'%1'.")
                                        .arg(x.Name));
        if (indexNames.contains(x.Name.toLower()))
            throw EngineError::make(EngineError::kFieldExists,
                                    QStringLiteral("Index '%1' already exists.").arg(x.Name));
        indexNames.insert(x.Name.toLower());
        for (const QString& f : x.Fields)
            if (info.fieldIndex(f) < 0)
                throw EngineError::itemNotFound(f);
    }
}

} // namespace

// On a server the hidden __rid identity key comes first, so every table there has a row key for
// rowKey() and writeColumn() to use.
QString Connection::createTableSql(const QString& name, const QList<FieldDef>& fields) const {
    QStringList cols;
    if (m_server)
        cols.append(kServerRowKey + QStringLiteral(" bigint GENERATED BY DEFAULT AS IDENTITY "
                                                   "PRIMARY KEY"));
    for (const FieldDef& f : fields)
        cols.append(m_server ? serverColumnDefinition(f) : columnDefinition(f));
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(quoted(name), cols.join(QStringLiteral(", ")));
}

// Sizes are normalised before validation: every non-Text field gets its type's standard size, and
// a Text field without a positive size gets the standard text size.
void Connection::createTable(const QString& name, QList<FieldDef> fields,
                             const QList<IndexDef>& indexes) {
    requireWritable();
    TableInfo info;
    info.name = name;
    info.fields = std::move(fields);
    for (FieldDef& f : info.fields) {
        if (f.Type != FieldType::Text)
            f.Size = FieldDef::defaultSize(f.Type);
        else if (f.Size <= 0)
            f.Size = FieldDef::defaultSize(FieldType::Text);
    }
    info.indexes = indexes;
    validateTable(info);
    // A new table may not share a name, case-blind, with an existing table or saved query, since
    // both are looked up by name.
    if (table(info.name) || query(info.name))
        throw EngineError::make(EngineError::kTableExists,
                                QStringLiteral("Table '%1' already exists.").arg(info.name));
    // The table, its indexes and its catalog rows are made in one transaction, so a failure in any
    // of them leaves nothing behind.
    changeSchema([&] {
        exec(createTableSql(info.name, info.fields));
        createIndexes(info);
        writeTableCatalog(info);
    });
}

void Connection::dropTable(const QString& name) {
    requireWritable();
    // A copy is taken, because the map that requireTable() reads from is replaced by the refresh
    // that follows the change.
    const TableInfo info = requireTable(name);
    changeSchema([&] {
        exec(QStringLiteral("DROP TABLE %1").arg(quoted(info.name)));
        run(QStringLiteral("DELETE FROM __catalog_fields WHERE table_name = ?"), {info.name});
        run(QStringLiteral("DELETE FROM __catalog_indexes WHERE table_name = ?"), {info.name});
    });
}

// Readers are settled, the change runs inside begin() and commit(), and any exception rolls it
// back and is rethrown; rollback() refreshes the maps in that case. On success the maps are
// refreshed here. Called inside an outer transaction, the change becomes a savepoint of it.
void Connection::changeSchema(const std::function<void()>& change) {
    settleReaders();
    begin();
    try {
        change();
        commit();
    } catch (...) {
        rollback();
        throw;
    }
    refresh();
}

// Rebuilds a table under a new definition by copying it. sourceOfField maps each new field's
// lower-case name to the old column it is copied from. A new field with no source starts at its
// default, or, when auto-numbered, receives numbers as the rows are copied. Trace: renaming Qty to
// Quantity gives INSERT INTO the copy ("Quantity") SELECT "Qty".
void Connection::rebuildTable(const TableInfo& before, const TableInfo& after,
                              const QHash<QString, QString>& sourceOfField) {
    const QString temp = QStringLiteral("__rebuild_") + before.name;
    QStringList into, from;
    for (const FieldDef& f : after.fields) {
        const QString src = sourceOfField.value(f.Name.toLower());
        if (src.isEmpty())
            continue;
        into.append(quoted(f.Name));
        from.append(quoted(src));
    }
    if (m_server) {
        rebuildServerTable(before, after, into, from);
        return;
    }
    // -1 stands for no recorded sequence. sqlite_sequence exists only once some AUTOINCREMENT
    // table has been made, so its presence is checked before it is queried.
    qint64 sequence = -1;
    {
        Statement s = prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = "
                                             "'sqlite_sequence'"));
        s.step();
        if (sqlite3_column_int(s.get(), 0) > 0) {
            Statement q = prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"));
            q.bindAll({before.name});
            if (q.step())
                sequence = sqlite3_column_int64(q.get(), 0);
        }
    }
    exec(createTableSql(temp, after.fields));
    // Copied rows that break the new rules, such as an existing Null in a field now required, are
    // kept. Only later writes are checked.
    exec(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    try {
        if (!into.isEmpty())
            exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                     .arg(quoted(temp), into.join(QStringLiteral(", ")),
                          from.join(QStringLiteral(", ")), quoted(before.name)));
    } catch (...) {
        exec(QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
        throw;
    }
    exec(QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
    // Dropping the old table also removes its sqlite_sequence row. Renaming the copy carries the
    // copy's own row over to the table's name.
    exec(QStringLiteral("DROP TABLE %1").arg(quoted(before.name)));
    // Triggers on other tables may name this one: they are left as they are, not checked
    // against a schema in which the table is missing for a moment.
    exec(QStringLiteral("PRAGMA legacy_alter_table = ON"));
    try {
        exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoted(temp), quoted(after.name)));
    } catch (...) {
        exec(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
        throw;
    }
    exec(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
    // The number reached before the rebuild is restored whenever it is higher. Trace: a sequence
    // at 120 whose highest rows (101 to 120) were deleted leaves the copy at 100. max(100, 120)
    // restores 120, so the next row gets 121 and deleted numbers are not issued again.
    if (sequence >= 0)
        run(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?"),
            {sequence, after.name});
    createIndexes(after);
    writeTableCatalog(after);
}

// Does the same rebuild on a server. __rid is copied with the rows so that row keys stay. The
// checks are added after the copy as NOT VALID, and every sequence is moved past the numbers
// already used.
void Connection::rebuildServerTable(const TableInfo& before, const TableInfo& after,
                                    const QStringList& into, const QStringList& from) {
    const QString temp = QStringLiteral("__rebuild_") + before.name;
    // The numbers given so far: a new table goes on after the highest of them.
    QHash<QString, qint64> numbered;
    for (const FieldDef& f : before.fields) {
        if (!f.isAutoIncrement())
            continue;
        // The last number issued counts only when the sequence has been called. Otherwise 0 stands
        // in, and the highest stored value decides.
        Statement s = prepare(
            QStringLiteral("SELECT greatest((SELECT CASE WHEN is_called THEN last_value ELSE 0 END "
                           "FROM %1), (SELECT coalesce(max(%2), 0) FROM %3))")
                .arg(sequenceOf(before.name, f.Name), quoted(f.Name), quoted(before.name)));
        s.step();
        numbered.insert(f.Name.toLower(), s.integer(0));
    }
    QStringList cols;
    cols.append(kServerRowKey + QStringLiteral(" bigint GENERATED BY DEFAULT AS IDENTITY "
                                               "PRIMARY KEY"));
    for (const FieldDef& f : after.fields)
        cols.append(serverColumnDefinition(f, false));
    exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(temp), cols.join(QStringLiteral(", "))));
    exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
             .arg(quoted(temp), (QStringList{kServerRowKey} + into).join(QStringLiteral(", ")),
                  (QStringList{kServerRowKey} + from).join(QStringLiteral(", ")),
                  quoted(before.name)));
    exec(QStringLiteral("DROP TABLE %1").arg(quoted(before.name)));
    exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoted(temp), quoted(after.name)));
    // Rows already there are kept as they are; new writes meet the rules.
    for (const FieldDef& f : after.fields)
        for (const QString& c : serverChecks(f))
            exec(QStringLiteral("ALTER TABLE %1 ADD %2 NOT VALID").arg(quoted(after.name), c));
    // The __rid identity sequence of the renamed copy is set just past its highest key, because
    // copying explicit keys did not advance it.
    exec(QStringLiteral("SELECT setval(%1, (SELECT coalesce(max(%2), 0) + 1 FROM %3), false)")
             .arg(QStringLiteral("'%1'").arg(sequenceOf(after.name, kServerRowKey)), kServerRowKey,
                  quoted(after.name)));
    for (const FieldDef& f : after.fields) {
        if (!f.isAutoIncrement())
            continue;
        // A field with no entry, for example one newly made auto-numbered, starts from 0. Trace:
        // 120 recorded and 100 stored gives setval(121, false), so the next row is numbered 121.
        const qint64 last = std::max(numbered.value(f.Name.toLower()), qint64(0));
        Statement s = prepare(
            QStringLiteral("SELECT setval('%1', greatest(?, (SELECT coalesce(max(%2), 0) FROM %3)) "
                           "+ 1, false)")
                .arg(sequenceOf(after.name, f.Name), quoted(f.Name), quoted(after.name)));
        s.bindAll({last});
        s.step();
    }
    createIndexes(after);
    writeTableCatalog(after);
}

// pg_get_serial_sequence takes the table as a quoted identifier and the column name as it is. It
// returns the owned sequence's qualified name, or Null when there is none, which is reported as
// itemNotFound.
QString Connection::sequenceOf(const QString& table, const QString& field) {
    Statement s = prepare(QStringLiteral("SELECT pg_get_serial_sequence(?, ?)"));
    s.bindAll({quoted(table), field});
    if (!s.step() || s.read(0, FieldType::Text).toString().isEmpty())
        throw EngineError::itemNotFound(field);
    return s.read(0, FieldType::Text).toString();
}

// Adds a field, in place when possible and otherwise by rebuilding the table. An auto-numbered
// field is added by rebuild on both engines. The rebuild maps every old field to itself, and the
// new one has no source.
void Connection::addField(const QString& tableName, FieldDef field) {
    requireWritable();
    const TableInfo before = requireTable(tableName);
    if (before.fieldIndex(field.Name) >= 0)
        throw EngineError::make(EngineError::kFieldExists,
                                QStringLiteral("Field '%1' already exists in table '%2'.")
                                    .arg(field.Name, before.name));
    if (field.Type != FieldType::Text || field.Size <= 0)
        field.Size = FieldDef::defaultSize(field.Type);
    field.SourceTable = before.name;
    TableInfo after = before;
    after.fields.append(field);
    validateTable(after);
    changeSchema([&] {
        bool altered = false;
        // On a server, ALTER ... ADD COLUMN validates the new checks against existing rows. A
        // required field is therefore added in place only when it has a default to fill those
        // rows. Otherwise the rebuild adds the checks NOT VALID, so existing rows may keep Null.
        if (m_server && !field.isAutoIncrement() &&
            (!field.Required || defaultStorage(field, false))) {
            exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                     .arg(quoted(before.name), serverColumnDefinition(field)));
            writeTableCatalog(after);
            altered = true;
        } else if (!field.isAutoIncrement() && !m_server) {
            // In place when the engine can; otherwise (a required field over existing rows)
            // by rebuilding the table.
            Statement s = prepare(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                                      .arg(quoted(before.name), columnDefinition(field)),
                                  false);
            // The statement is stepped directly, so the engine refusing the ALTER gives a result
            // code rather than an exception, and the change falls through to a rebuild.
            const int rc = sqlite3_step(s.get());
            altered = rc == SQLITE_DONE;
            if (altered)
                writeTableCatalog(after);
        }
        if (!altered) {
            QHash<QString, QString> sources;
            for (const FieldDef& f : before.fields)
                sources.insert(f.Name.toLower(), f.Name);
            rebuildTable(before, after, sources);
        }
    });
}

// Removes a field by rebuilding the table without it. A table's only field cannot be removed,
// because a table with no fields fails validation.
void Connection::deleteField(const QString& tableName, const QString& fieldName) {
    requireWritable();
    const TableInfo before = requireTable(tableName);
    const int at = before.fieldIndex(fieldName);
    if (at < 0)
        throw EngineError::itemNotFound(fieldName);
    if (before.fields.size() == 1)
        throw EngineError::make(
            EngineError::kInvalidOperation,
            QStringLiteral("Cannot delete the only field of table '%1'.").arg(before.name));
    TableInfo after = before;
    after.fields.removeAt(at);
    // Indexes over the field go with it.
    after.indexes.removeIf(
        [&](const IndexDef& x) { return x.Fields.contains(fieldName, Qt::CaseInsensitive); });
    QHash<QString, QString> sources;
    for (const FieldDef& f : after.fields)
        sources.insert(f.Name.toLower(), f.Name);
    changeSchema([&] { rebuildTable(before, after, sources); });
}

// Trace: with fields A, Price and PriceNew, replaceField(t, "Price", "PriceNew", true) leaves A
// and then Price, now with PriceNew's definition in PriceNew's place, filled from the old Price
// values. With keepValues false, the values come from PriceNew instead. Indexes over either field
// are dropped.
void Connection::replaceField(const QString& tableName, const QString& fieldName,
                              const QString& replacement, bool keepValues) {
    requireWritable();
    const TableInfo before = requireTable(tableName);
    const int at = before.fieldIndex(fieldName);
    const int with = before.fieldIndex(replacement);
    if (at < 0)
        throw EngineError::itemNotFound(fieldName);
    if (with < 0)
        throw EngineError::itemNotFound(replacement);
    const QString finalName = before.fields.at(at).Name;
    TableInfo after = before;
    after.fields[with].Name = finalName;
    after.fields.removeAt(at);
    after.indexes.removeIf([&](const IndexDef& x) {
        return x.Fields.contains(fieldName, Qt::CaseInsensitive) ||
               x.Fields.contains(replacement, Qt::CaseInsensitive);
    });
    // The name finalName is left out here so that the explicit source set on the next line decides
    // which old column fills it.
    QHash<QString, QString> sources;
    for (const FieldDef& f : before.fields)
        if (f.Name.compare(finalName, Qt::CaseInsensitive) != 0)
            sources.insert(f.Name.toLower(), f.Name);
    sources.insert(finalName.toLower(), before.fields.at(keepValues ? at : with).Name);
    changeSchema([&] { rebuildTable(before, after, sources); });
}

// Changes a field's definition with ALTER TABLE on a server, keeping its rows. Returns false
// without changing anything on SQLite, for an auto-numbered field on either side, or when
// ServerConversion has no expression for the conversion. The field keeps its old name.
bool Connection::changeFieldInPlace(const QString& tableName, const QString& fieldName,
                                    FieldDef field) {
    if (!m_server)
        return false;
    requireWritable();
    const TableInfo before = requireTable(tableName);
    const int at = before.fieldIndex(fieldName);
    if (at < 0)
        throw EngineError::itemNotFound(fieldName);
    const FieldDef old = before.fields.at(at);
    if (old.isAutoIncrement() || field.isAutoIncrement())
        return false;
    field.Name = old.Name;
    field.SourceTable = before.name;
    if (field.Type != FieldType::Text || field.Size <= 0)
        field.Size = FieldDef::defaultSize(field.Type);
    const QString column = quoted(old.Name);
    const std::optional<QString> value = ServerConversion::expression(column, old, field);
    if (!value)
        return false;
    // As after a rebuild: the field comes last and the indexes over it go.
    TableInfo after = before;
    after.fields.removeAt(at);
    after.fields.append(field);
    after.indexes.removeIf(
        [&](const IndexDef& x) { return x.Fields.contains(old.Name, Qt::CaseInsensitive); });
    validateTable(after);
    changeSchema([&] {
        const QString table = quoted(before.name);
        // Indexes over the field are dropped first, because the new type may not support them. The
        // catalog given to writeTableCatalog() no longer lists them.
        for (const IndexDef& x : before.indexes)
            if (x.Fields.contains(old.Name, Qt::CaseInsensitive))
                exec(QStringLiteral("DROP INDEX %1")
                         .arg(quoted(sqliteIndexName(before.name, x.Name))));
        QStringList changes;
        // All four possible checks and the default are dropped and then rebuilt for the new
        // definition. IF EXISTS covers the kinds the old definition did not have.
        for (const char* kind : {"r", "s", "t", "z"})
            changes.append(QStringLiteral("DROP CONSTRAINT IF EXISTS %1")
                               .arg(quoted(QLatin1String(kind) + QLatin1Char(':') + old.Name)));
        changes.append(QStringLiteral("ALTER COLUMN %1 DROP DEFAULT").arg(column));
        const QString type = serverType(field.Type);
        const bool retyped = serverType(old.Type) != type;
        // Values written anew must meet the new rules, as when the program writes them: a
        // Null in a required field or an empty text where none is allowed fails the change.
        bool changed = false;
        // Decides whether the new checks must be validated against the rows. A whole-number to
        // whole-number change counts only rows whose value the conversion alters. Any other retype
        // counts every row with a value, for example every non-Null row when Text becomes Long.
        if (retyped && (field.Required || (field.isText() && !field.AllowZeroLength))) {
            static const QStringList whole = {QStringLiteral("smallint"), QStringLiteral("integer"),
                                              QStringLiteral("bigint")};
            Statement s = prepare(
                QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE %2)")
                    .arg(table, whole.contains(serverType(old.Type)) && whole.contains(type)
                                    ? QStringLiteral("%1 IS DISTINCT FROM (%2)").arg(column, *value)
                                    : column + QStringLiteral(" IS NOT NULL")));
            s.step();
            changed = s.integer(0) != 0;
        }
        if (retyped)
            changes.append(
                QStringLiteral("ALTER COLUMN %1 TYPE %2 USING %3").arg(column, type, *value));
        // The drops and the type change go to the server as a single ALTER TABLE statement.
        exec(QStringLiteral("ALTER TABLE %1 %2").arg(table, changes.join(QStringLiteral(", "))));
        // Only the rows whose value changes are written.
        if (!retyped && *value != column)
            changed = run(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %2 IS DISTINCT FROM (%3)")
                              .arg(table, column, *value),
                          {}) > 0;
        // Rows kept as they were stay as they are; new writes meet the rules.
        QStringList rules;
        if (const auto d = defaultStorage(field, false))
            rules.append(
                QStringLiteral("ALTER COLUMN %1 SET DEFAULT %2").arg(column, sqlLiteral(*d)));
        // When rows were changed, the checks are validated and a row that breaks them fails the
        // whole change. Otherwise they are added NOT VALID.
        for (const QString& c : serverChecks(field))
            rules.append(QStringLiteral("ADD %1%2")
                             .arg(c, changed ? QString() : QStringLiteral(" NOT VALID")));
        if (!rules.isEmpty())
            exec(QStringLiteral("ALTER TABLE %1 %2").arg(table, rules.join(QStringLiteral(", "))));
        writeTableCatalog(after);
    });
    return true;
}

// Renaming to the same name in another case is allowed, since the clash is the field itself: qty
// to Qty. Index field lists follow the new name.
void Connection::renameField(const QString& tableName, const QString& oldName,
                             const QString& newName) {
    requireWritable();
    const TableInfo before = requireTable(tableName);
    const int at = before.fieldIndex(oldName);
    if (at < 0)
        throw EngineError::itemNotFound(oldName);
    const int clash = before.fieldIndex(newName);
    if (clash >= 0 && clash != at)
        throw EngineError::make(
            EngineError::kFieldExists,
            QStringLiteral("Field '%1' already exists in table '%2'.").arg(newName, before.name));
    TableInfo after = before;
    after.fields[at].Name = newName;
    for (IndexDef& x : after.indexes)
        for (QString& f : x.Fields)
            if (f.compare(oldName, Qt::CaseInsensitive) == 0)
                f = newName;
    validateTable(after);
    // The field order does not change, so the new name at each position is mapped to the old name
    // at the same position.
    QHash<QString, QString> sources;
    for (int i = 0; i < after.fields.size(); ++i)
        sources.insert(after.fields.at(i).Name.toLower(), before.fields.at(i).Name);
    changeSchema([&] { rebuildTable(before, after, sources); });
}

// Adds one index, unique whenever it is primary. A table may have only one primary index.
void Connection::addIndex(const QString& tableName, const IndexDef& index) {
    requireWritable();
    const TableInfo before = requireTable(tableName);
    TableInfo after = before;
    IndexDef x = index;
    x.Unique = x.Unique || x.Primary;
    after.indexes.append(x);
    validateTable(after);
    if (x.Primary)
        for (const IndexDef& other : before.indexes)
            if (other.Primary)
                throw EngineError::make(
                    EngineError::kInvalidOperation,
                    QStringLiteral("Table '%1' already has a primary key.").arg(before.name));
    // Only the new index is created in the engine, but the whole index list is written to the
    // catalog.
    TableInfo only = after;
    only.indexes = {x};
    changeSchema([&] {
        createIndexes(only);
        writeTableCatalog(after);
    });
}

// Every index with the name is dropped, compared case-blind. IF EXISTS covers an index that
// createIndexes() skipped on SQLite because it was the rowid key.
void Connection::deleteIndex(const QString& tableName, const QString& indexName) {
    requireWritable();
    const TableInfo before = requireTable(tableName);
    TableInfo after = before;
    const qsizetype removed = after.indexes.removeIf(
        [&](const IndexDef& x) { return x.Name.compare(indexName, Qt::CaseInsensitive) == 0; });
    if (removed == 0)
        throw EngineError::itemNotFound(indexName);
    changeSchema([&] {
        for (const IndexDef& x : before.indexes)
            if (x.Name.compare(indexName, Qt::CaseInsensitive) == 0)
                exec(QStringLiteral("DROP INDEX IF EXISTS %1")
                         .arg(quoted(sqliteIndexName(before.name, x.Name))));
        writeTableCatalog(after);
    });
}

// Stores a query by name. With mustBeNew, the name must clash with no table or query. Without it,
// the query must already exist.
void Connection::saveQuery(const QString& name, const QString& sql, bool mustBeNew) {
    requireWritable();
    if (name.trimmed().isEmpty())
        throw EngineError::make(EngineError::kInvalidArgument,
                                QStringLiteral("A saved query needs a name."));
    if (mustBeNew && (query(name) || table(name)))
        throw EngineError::make(EngineError::kTableExists,
                                QStringLiteral("Object '%1' already exists.").arg(name));
    if (!mustBeNew && !query(name))
        throw EngineError::itemNotFound(name);
    // The text is translated before it is stored, so a query the engine cannot run throws here and
    // nothing is written.
    translate(sql); // refuses a text the engine cannot run
    settleReaders();
    // A single upsert keeps the stored name and replaces the SQL on a second save; the name is
    // compared case-blind through the table's collation.
    run(m_server
            ? QStringLiteral("INSERT INTO __catalog_queries (name, sql) VALUES (?, ?) ON CONFLICT "
                             "(name) DO UPDATE SET sql = excluded.sql")
            : QStringLiteral("INSERT OR REPLACE INTO __catalog_queries (name, sql) VALUES (?, "
                             "?)"),
        {name, sql});
    refresh();
}

// The query's row is removed from __catalog_queries, and refresh() then drops it from the maps.
void Connection::deleteQuery(const QString& name) {
    requireWritable();
    if (!query(name))
        throw EngineError::itemNotFound(name);
    settleReaders();
    run(QStringLiteral("DELETE FROM __catalog_queries WHERE name = ?"), {name});
    refresh();
}

// The relation is recorded only in the catalog; no engine constraint is made for it. Its name must
// be new, both tables must exist, and it needs at least one pair whose field is found in each
// table. The table names are stored as the catalog spells them.
void Connection::saveRelation(const Relation& relation) {
    requireWritable();
    if (relation.Name.trimmed().isEmpty())
        throw EngineError::make(EngineError::kInvalidArgument,
                                QStringLiteral("A relation needs a name."));
    if (m_relations.contains(key(relation.Name)))
        throw EngineError::make(
            EngineError::kTableExists,
            QStringLiteral("Relationship '%1' already exists.").arg(relation.Name));
    const TableInfo& primary = requireTable(relation.Table);
    const TableInfo& foreign = requireTable(relation.ForeignTable);
    if (relation.Fields.isEmpty())
        throw EngineError::make(EngineError::kInvalidArgument,
                                QStringLiteral("No field defined--cannot append relation "
                                               "'%1'.")
                                    .arg(relation.Name));
    QStringList pairs;
    for (const Relation::FieldPair& p : relation.Fields) {
        if (primary.fieldIndex(p.Name) < 0)
            throw EngineError::itemNotFound(p.Name);
        if (foreign.fieldIndex(p.ForeignName) < 0)
            throw EngineError::itemNotFound(p.ForeignName);
        pairs.append(p.Name + QLatin1Char('=') + p.ForeignName);
    }
    settleReaders();
    run(QStringLiteral("INSERT INTO __catalog_relations VALUES (?, ?, ?, ?, ?)"),
        {relation.Name, primary.name, foreign.name, qint64(relation.Attributes),
         pairs.join(QLatin1Char(';'))});
    refresh();
}

// Only the relation's catalog row is removed; the tables it linked are left as they are.
void Connection::deleteRelation(const QString& name) {
    requireWritable();
    if (!m_relations.contains(key(name)))
        throw EngineError::itemNotFound(name);
    settleReaders();
    run(QStringLiteral("DELETE FROM __catalog_relations WHERE name = ?"), {name});
    refresh();
}

// A table reports its fields. A saved query reports its translation's result columns, and gives
// none when it no longer translates, for example after a table it names was dropped. A name that
// is neither also gives none.
std::optional<QList<ColumnInfo>> Connection::columns(const QString& tableOrQuery) const {
    if (const TableInfo* t = table(tableOrQuery)) {
        QList<ColumnInfo> cols;
        for (const FieldDef& f : t->fields)
            cols.append({f.Name, f.Type});
        return cols;
    }
    if (const QueryInfo* q = query(tableOrQuery)) {
        try {
            return translate(q->sql).resultColumns;
        } catch (const RuntimeError&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<QString> Connection::savedQuerySql(const QString& name) const {
    if (const QueryInfo* q = query(name))
        return q->sql;
    return std::nullopt;
}

// Uses the same lock path as createLockFile(): /data/Quotes.db becomes /data/Quotes.LDB, and
// a.b.db becomes a.b.LDB. True only when a connection in this process holds that lock.
bool Connection::isOpenHere(const QString& path) {
    const QFileInfo info(path);
    const QString lock =
        info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".LDB");
    QMutexLocker locker(&lockMutex);
    return lockCounts().value(lock) > 0;
}

// Only the first connection to a file writes the lock file, readable by its owner alone, holding
// the host name and the process id. A failure to write it is not reported, and the count is still
// raised. Later connections only raise the count.
void Connection::createLockFile() {
    const QFileInfo info(m_path);
    m_lockPath =
        info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".LDB");
    QMutexLocker lock(&lockMutex);
    int& count = lockCounts()[m_lockPath];
    if (count == 0) {
        QFile f(m_lockPath);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            f.write(QSysInfo::machineHostName().toUtf8() + ' ' +
                    QByteArray::number(QCoreApplication::applicationPid()) + '\n');
        }
    }
    ++count;
    m_ownsLock = true;
}

// m_ownsLock is cleared first, so a second call does nothing. The last connection out removes both
// the count entry and the file.
void Connection::removeLockFile() {
    if (!m_ownsLock)
        return;
    m_ownsLock = false;
    QMutexLocker lock(&lockMutex);
    int& count = lockCounts()[m_lockPath];
    if (--count <= 0) {
        lockCounts().remove(m_lockPath);
        QFile::remove(m_lockPath);
    }
}
