#pragma once

#include "database/QueryDef.h"
#include "database/Recordset.h"
#include "database/Relation.h"
#include "database/RowReader.h"
#include "database/TableDef.h"
#include "database/Transaction.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <memory>

class Connection;
class SchemaLookup;

// A database file and everything kept in it: tables with typed fields, indexes, relations and
// saved queries. Every failure throws RuntimeError with the engine's number and description.
//
//   Database db = Database::Open(path);                 // shared, writable
//   Transaction t = db.BeginTransaction();
//   db.Execute("UPDATE Rate SET Updated = False WHERE RateTypeID = ?", {typeId});
//   Recordset rs = db.OpenRecordset("Client", RecordsetType::Dynaset);
//   rs.FindFirst("Name = ?", {name});                   // values are bound, never pasted
//   if (!rs.NoMatch()) {
//       rs.Edit();
//       rs.Fields("Selected").SetValue(true);
//       rs.Update();
//   }
//   t.Commit();                                         // no Commit: rolled back
//   db.Close();
class Database {
public:
    Database() = default;

    static Database Open(const QString& path, bool exclusive = false, bool readOnly = false);
    // Makes a new empty database file (refused when the file exists) and opens it.
    static Database Create(const QString& path);

    bool isOpen() const;
    const QString& Name() const;
    bool Updatable() const;
    void Close();

    // An action or schema statement in the program's SQL dialect; '?' marks and named
    // parameters take the values in order. Returns the number of records affected.
    qint64 Execute(const QString& sql, const QVariantList& values = {});
    // A table name, saved query name or SELECT text.
    Recordset OpenRecordset(const QString& source, RecordsetType type = RecordsetType::Dynaset,
                            const QVariantList& values = {});

    // The same sources read forward only, each value in the type asked for (see RowReader).
    RowReader ReadRows(const QString& source, const QVariantList& values = {});

    // Table definitions, sorted by name; by name they throw "item not found".
    QList<TableDef> TableDefs() const;
    TableDef TableDefs(const QString& name) const;
    TableDef CreateTableDef(const QString& name) const { return TableDef(name); }
    void AppendTableDef(const TableDef& table);
    void DeleteTableDef(const QString& name);

    QList<QueryDef> QueryDefs() const;
    QueryDef QueryDefs(const QString& name) const;
    // Saves a query under the name (an empty name makes an unsaved one).
    QueryDef CreateQueryDef(const QString& name, const QString& sql);
    void DeleteQueryDef(const QString& name);

    QList<Relation> Relations() const;
    Relation Relations(const QString& name) const;
    static Relation CreateRelation(const QString& name, const QString& table,
                                   const QString& foreignTable, int attributes = 0);
    void AppendRelation(const Relation& relation);
    void DeleteRelation(const QString& name);

    // Reads the catalog again (after schema changes made elsewhere).
    void Refresh();
    Transaction BeginTransaction();

    const SchemaLookup& schema() const;
    std::shared_ptr<Connection> connection() const;

private:
    explicit Database(std::shared_ptr<Connection> c) : m_connection(std::move(c)) {}
    Connection& conn() const;
    std::shared_ptr<Connection> m_connection;
};
