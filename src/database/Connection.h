#pragma once

#include "database/FieldDef.h"
#include "database/IndexDef.h"
#include "database/Relation.h"
#include "database/SchemaLookup.h"
#include "database/Statement.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class ConnectionReader;
class ServerConnection;

// A statement ready for SQLite: its text and what is known about its parameters and result.
struct PreparedSql {
    enum class Kind { Select, Insert, Update, Delete, Other };
    Kind kind = Kind::Other;
    QString sql;
    QStringList parameterNames;
    QList<ColumnInfo> declared;
    QList<ColumnInfo> resultColumns;
    QString singleSourceTable;
    QStringList sourceFieldOfColumn;
    QStringList sourceTableOfColumn;
};

// An open database: a SQLite file or a PostgreSQL server database (named by its connection
// string, postgresql://host:port/database), the catalog read from it, cached statements,
// transactions and the recordsets open on it.
class Connection : public SchemaLookup, public std::enable_shared_from_this<Connection> {
public:
    struct TableInfo {
        QString name;
        QList<FieldDef> fields;
        QList<IndexDef> indexes;
        bool catalogued = false; // its fields read from the catalog, not guessed from the columns
        int fieldIndex(const QString& name) const;
        const FieldDef* field(const QString& name) const;
    };
    struct QueryInfo {
        QString name;
        QString sql;
    };

    // A file on a network file system opens (or is made) only when allowed, with a rollback
    // journal and exclusive locking: for one user (the --allow-network-file option).
    static void setNetworkFilesAllowed(bool allowed);
    static bool networkFilesAllowed();

    // True while this process has the file open.
    static bool isOpenHere(const QString& path);
    static std::shared_ptr<Connection> open(const QString& path, bool exclusive, bool readOnly);
    // A new empty database: a file, or a database on a server with the catalog and functions.
    static void create(const QString& path);
    // Drops a server database (open connections to it are ended); nothing when it is missing.
    static void dropServerDatabase(const QString& address);
    ~Connection() override;

    const QString& path() const { return m_path; }
    bool readOnly() const { return m_readOnly; }
    bool isOpen() const { return m_db != nullptr || m_server != nullptr; }
    bool isServer() const { return m_server != nullptr; }
    void close();
    // The SQLite connection; null for a server database.
    sqlite3* handle() const;
    // The column that keys a row in recordsets, and a table's columns without it.
    QString rowKey() const;
    QString allColumns(const TableInfo& table) const;
    // The number the next new row's auto-increment field will get.
    qint64 nextNumber(const QString& table, const FieldDef& field);
    // Makes `next` the number the next new row gets (never one at or below the highest there),
    // as after rows were written with their numbers given.
    void setNextNumber(const QString& table, const FieldDef& field, qint64 next);
    // Writes each row's value (stored form) into `column`, the rows named by their rowKey().
    void writeColumn(const QString& table, const QString& column,
                     const std::vector<std::pair<qint64, QVariant>>& rows, size_t from,
                     size_t count);
    // Runs an INSERT and gives the new row's key. `meetsRules`: the row is known to meet every
    // rule the server checks (insertMeetsRules), so it needs no savepoint of its own.
    qint64 insertRow(const QString& sql, const QVariantList& stored, bool meetsRules = false);
    // On a server: true when an INSERT into `table` of the stored values into the written fields
    // (the others Null, the numbered field left to the server) certainly meets the table's rules:
    // required fields, text sizes and empty texts, value ranges; its only unique keys are
    // numbered by the server. False on a file, or when in doubt.
    bool insertMeetsRules(const QString& table, std::span<const FieldDef* const> written,
                          const QVariantList& stored);

    // Statements: cached ones go back to the cache when released. The idle ones are forgotten
    // when the cache holds this many.
    static constexpr qsizetype kStatementCacheSize = 200;
    Statement prepare(const QString& sql, bool cache = true);
    void exec(const QString& sql);
    // Runs a statement with stored values bound; the number of rows changed.
    qint64 run(const QString& sql, const QVariantList& stored);

    // Turns a dialect statement or condition into SQLite SQL.
    PreparedSql translate(const QString& dialectSql) const;
    PreparedSql translateCondition(const QString& expression, const QList<ColumnInfo>& scope) const;

    // Transactions nest as savepoints.
    void begin();
    void commit();
    void rollback();
    int transactionDepth() const { return m_depth; }
    // Changes whenever the catalog is read again.
    quint64 generation() const { return m_generation; }

    // Before any write: recordsets still reading lazily finish their reading.
    void settleReaders();
    void registerReader(ConnectionReader* rs);
    void unregisterReader(ConnectionReader* rs);

    // Catalog.
    void refresh();
    QStringList tableNames() const; // sorted without regard to case
    const TableInfo* table(const QString& name) const;
    const TableInfo& requireTable(const QString& name) const;
    const QueryInfo* query(const QString& name) const;
    QStringList queryNames() const;
    QList<Relation> relations() const;

    void createTable(const QString& name, QList<FieldDef> fields, const QList<IndexDef>& indexes);
    void dropTable(const QString& name);
    void addField(const QString& table, FieldDef field);
    void deleteField(const QString& table, const QString& field);
    // Drops `field` and gives `replacement` its name, in one rebuild of the table; with
    // `keepValues` the replacement takes the values of `field`.
    void replaceField(const QString& table, const QString& field, const QString& replacement,
                      bool keepValues = false);
    // On a server: gives the field `field`'s definition in place, its values converted by the
    // server as the program converts them; it becomes the table's last field and the indexes
    // over it go, as with replaceField(). False (nothing done) when the server cannot convert
    // these types as the program does; throws when a value turns out to be one only the program
    // converts (the change is then undone).
    bool changeFieldInPlace(const QString& table, const QString& fieldName, FieldDef field);
    void renameField(const QString& table, const QString& oldName, const QString& newName);
    void addIndex(const QString& table, const IndexDef& index);
    void deleteIndex(const QString& table, const QString& index);
    void saveQuery(const QString& name, const QString& sql, bool mustBeNew);
    void deleteQuery(const QString& name);
    void saveRelation(const Relation& relation);
    void deleteRelation(const QString& name);

    // The column description of a field (SQL DDL with its rule checks).
    static QString columnDefinition(const FieldDef& field);
    // The same on a server; its rule checks apart, as ALTER TABLE clauses.
    static QString serverColumnDefinition(const FieldDef& field, bool withChecks = true);
    // The server's column type of a field type.
    static QString serverType(FieldType type);
    static QStringList serverChecks(const FieldDef& field);
    static QString quoted(const QString& identifier);
    // The stored default of a field when its default expression is a constant (or, with
    // functions, Now() and Date()).
    static std::optional<QVariant> defaultStorage(const FieldDef& field, bool withFunctions);

    // SchemaLookup
    std::optional<QList<ColumnInfo>> columns(const QString& tableOrQuery) const override;
    std::optional<QString> savedQuerySql(const QString& name) const override;

private:
    Connection() = default;
    static std::shared_ptr<Connection> openServer(const QString& address, bool readOnly);
    static void createServer(const QString& address);
    void readServerTables(QMap<QString, TableInfo>& tables);
    QString createTableSql(const QString& name, const QList<FieldDef>& fields) const;
    void configure(bool exclusive, bool rollbackJournal);
    // Refuses a file on a network file system unless allowed; true when it is on one.
    static bool checkNetworkFile(const QString& path);
    void ensureCatalog();
    void requireWritable() const;
    void writeTableCatalog(const TableInfo& info);
    // Runs one schema change in its own transaction, then reloads the catalog.
    void changeSchema(const std::function<void()>& change);
    void rebuildTable(const TableInfo& before, const TableInfo& after,
                      const QHash<QString, QString>& sourceOfField);
    void rebuildServerTable(const TableInfo& before, const TableInfo& after,
                            const QStringList& into, const QStringList& from);
    // Whether the server checks exactly the rules the catalog gives the table (read once per
    // catalog).
    bool serverRulesKnown(const TableInfo& table);
    // The sequence numbering a server table's field, quoted for SQL.
    QString sequenceOf(const QString& table, const QString& field);
    void createIndexes(const TableInfo& info);
    static QString sqliteIndexName(const QString& table, const QString& index);
    void createLockFile();
    void removeLockFile();

    sqlite3* m_db = nullptr;
    std::unique_ptr<ServerConnection> m_server;
    QString m_path;
    QString m_lockPath;
    bool m_ownsLock = false;
    bool m_readOnly = false;
    int m_depth = 0;
    quint64 m_generation = 0;
    struct CachedStatement {
        sqlite3_stmt* statement = nullptr;
        std::shared_ptr<bool> inUse;
    };
    QHash<QString, CachedStatement> m_cache;
    QSet<ConnectionReader*> m_readers;
    QMap<QString, TableInfo> m_tables; // by lower-case name
    QMap<QString, QueryInfo> m_queries;
    QMap<QString, Relation> m_relations;
    // Translations depend on the catalog: dropped whenever it is read again.
    mutable QHash<QString, PreparedSql> m_translations;
    mutable QHash<QString, PreparedSql> m_conditions;
    QHash<QString, bool> m_serverRulesKnown; // by lower-case table name
};
