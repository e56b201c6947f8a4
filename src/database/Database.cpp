/*
 * Acts as a thin front over a shared Connection. Each call first passes through conn(), which
 * checks that the connection is open, then forwards to the connection's catalog, statement or
 * schema methods. Results come back wrapped in Recordset, TableDef, QueryDef, Relation or
 * Transaction objects that hold the same shared connection. Execute splits statements in two:
 * schema statements run directly, then the catalog tables are pruned and the catalog is reloaded;
 * other statements are translated from the dialect and run with bound values.
 */
#include "database/Database.h"

#include "database/Connection.h"
#include "database/EngineError.h"
#include "database/RecordsetImpl.h"

#include <algorithm>

namespace {
// Whitespace anywhere marks the source as SQL text rather than a bare table or query name.
bool hasSpace(QStringView text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// Compares only the first word of the trimmed text, ignoring case: "  drop table T" gives "drop"
// and true, and "SELECT ..." gives false. Empty text gives an empty first word, so false.
bool isSchemaStatement(const QString& sql) {
    const QStringView trimmed = QStringView(sql).trimmed();
    const auto end =
        std::find_if(trimmed.begin(), trimmed.end(), [](QChar c) { return c.isSpace(); });
    const QStringView first = trimmed.first(end - trimmed.begin());
    return first.compare(QLatin1String("CREATE"), Qt::CaseInsensitive) == 0 ||
           first.compare(QLatin1String("ALTER"), Qt::CaseInsensitive) == 0 ||
           first.compare(QLatin1String("DROP"), Qt::CaseInsensitive) == 0;
}
} // namespace

Database Database::Open(const QString& path, bool exclusive, bool readOnly) {
    return Database(Connection::open(path, exclusive, readOnly));
}

// The database is made first, then opened with Open's default flags.
Database Database::Create(const QString& path) {
    Connection::create(path);
    return Open(path);
}

// Both a missing connection and a closed one throw the same kInvalidOperation error, so every
// member that goes through here fails alike after Close().
Connection& Database::conn() const {
    if (!m_connection || !m_connection->isOpen())
        throw EngineError::make(EngineError::kInvalidOperation,
                                QStringLiteral("Operation is not allowed when the object is "
                                               "closed."));
    return *m_connection;
}

bool Database::isOpen() const {
    return m_connection && m_connection->isOpen();
}

const QString& Database::Name() const {
    return conn().path();
}

bool Database::Updatable() const {
    return !conn().readOnly();
}

// Unlike the other members, this does not go through conn(), so closing twice or closing an
// unopened database does not throw.
void Database::Close() {
    if (m_connection)
        m_connection->close();
}

qint64 Database::Execute(const QString& sql, const QVariantList& values) {
    Connection& c = conn();
    if (c.readOnly())
        throw EngineError::make(EngineError::kReadOnly,
                                QStringLiteral("Cannot update. Database or object is "
                                               "read-only."));
    // Recordsets still reading lazily finish before anything is written.
    c.settleReaders();
    // Schema statements return 0 rather than a count of changed rows.
    if (isSchemaStatement(sql)) {
        c.exec(sql);
        // Catalog entries of tables that are gone would describe a later table of that name.
        const QString tables =
            c.isServer() ? QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = "
                                          "current_schema()")
                         : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'");
        // (On a server the names compare as stored: table names are exact there.)
        const QString name = c.isServer() ? QStringLiteral("table_name COLLATE \"C\"")
                                          : QStringLiteral("table_name");
        c.exec(
            QStringLiteral("DELETE FROM __catalog_fields WHERE %1 NOT IN (%2)").arg(name, tables));
        c.exec(
            QStringLiteral("DELETE FROM __catalog_indexes WHERE %1 NOT IN (%2)").arg(name, tables));
        // The reload comes after the pruning, so the new catalog and its translations see only
        // tables that still exist.
        c.refresh();
        return 0;
    }
    // Select statements are refused with error 3065 because they change no rows.
    const PreparedSql p = c.translate(sql);
    if (p.kind == PreparedSql::Kind::Select)
        throw EngineError::make(3065, QStringLiteral("Cannot execute a select query."));
    // The given values are turned into stored form for the translated statement's parameters
    // before the run.
    const QVariantList stored = RecordsetImpl::bindParameters(p, values, {});
    return c.run(p.sql, stored);
}

Recordset Database::OpenRecordset(const QString& source, RecordsetType type,
                                  const QVariantList& values) {
    Connection& c = conn();
    // A source is looked up as a table first, then as a saved query, and only then treated as SQL
    // text.
    if (c.table(source))
        return Recordset(RecordsetImpl::openTable(m_connection, source, type));
    if (const Connection::QueryInfo* q = c.query(source))
        return Recordset(RecordsetImpl::openSql(m_connection, q->name, q->sql, type, values, {}));
    // A Table recordset, or a name without whitespace, is checked with requireTable, so a misspelt
    // name such as "Ordrs" is reported as missing. Text like "SELECT * FROM T" goes straight to
    // openSql.
    if (type == RecordsetType::Table || !hasSpace(source))
        c.requireTable(source); // a bare name that is neither a table nor a query
    return Recordset(RecordsetImpl::openSql(m_connection, source, source, type, values, {}));
}

// The reader takes the implementation of a forward-only recordset.
RowReader Database::ReadRows(const QString& source, const QVariantList& values) {
    return RowReader(OpenRecordset(source, RecordsetType::ForwardOnly, values).m_impl);
}

QList<TableDef> Database::TableDefs() const {
    QList<TableDef> list;
    for (const QString& name : conn().tableNames())
        list.append(TableDefs(name));
    return list;
}

TableDef Database::TableDefs(const QString& name) const {
    const Connection::TableInfo* info = conn().table(name);
    if (!info)
        throw EngineError::itemNotFound(name);
    // The TableDef is named with the catalog's spelling of the name, not the caller's, and reads
    // its fields only after the connection is attached.
    TableDef t(info->name);
    t.m_connection = m_connection;
    t.reload();
    return t;
}

void Database::AppendTableDef(const TableDef& table) {
    conn().createTable(table.Name(), table.Fields(), table.Indexes());
}

void Database::DeleteTableDef(const QString& name) {
    if (!conn().table(name))
        throw EngineError::itemNotFound(name);
    conn().dropTable(name);
}

QList<QueryDef> Database::QueryDefs() const {
    QList<QueryDef> list;
    for (const QString& name : conn().queryNames())
        list.append(QueryDefs(name));
    return list;
}

QueryDef Database::QueryDefs(const QString& name) const {
    const Connection::QueryInfo* q = conn().query(name);
    if (!q)
        throw EngineError::itemNotFound(name);
    QueryDef d;
    d.m_name = q->name;
    d.m_sql = q->sql;
    d.m_connection = m_connection;
    d.readParameters();
    return d;
}

// With an empty name the definition is never saved and serves only this call. Otherwise mustBeNew
// is true, so an existing name is not overwritten.
QueryDef Database::CreateQueryDef(const QString& name, const QString& sql) {
    Connection& c = conn();
    QueryDef d;
    d.m_name = name;
    d.m_sql = sql;
    d.m_connection = m_connection;
    if (!name.isEmpty())
        c.saveQuery(name, sql, true);
    d.readParameters();
    return d;
}

void Database::DeleteQueryDef(const QString& name) {
    conn().deleteQuery(name);
}

QList<Relation> Database::Relations() const {
    return conn().relations();
}

// The name is matched regardless of case, and the first matching relation is returned.
Relation Database::Relations(const QString& name) const {
    for (const Relation& r : conn().relations())
        if (r.Name.compare(name, Qt::CaseInsensitive) == 0)
            return r;
    throw EngineError::itemNotFound(name);
}

// Only builds the value. Nothing is stored until AppendRelation.
Relation Database::CreateRelation(const QString& name, const QString& table,
                                  const QString& foreignTable, int attributes) {
    Relation r;
    r.Name = name;
    r.Table = table;
    r.ForeignTable = foreignTable;
    r.Attributes = attributes;
    return r;
}

void Database::AppendRelation(const Relation& relation) {
    conn().saveRelation(relation);
}

void Database::DeleteRelation(const QString& name) {
    conn().deleteRelation(name);
}

void Database::Refresh() {
    conn().refresh();
}

Transaction Database::BeginTransaction() {
    // Called only for its open check; the Transaction keeps the shared connection.
    conn();
    return Transaction(m_connection);
}

// The connection itself answers column and saved-query lookups.
const SchemaLookup& Database::schema() const {
    return conn();
}

std::shared_ptr<Connection> Database::connection() const {
    return m_connection;
}
