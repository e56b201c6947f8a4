#pragma once

#include "database/FieldDef.h"
#include "database/IndexDef.h"

#include <QList>
#include <QString>
#include <memory>

class Connection;

// A table definition. A new one collects fields and indexes until the database appends it; one
// read from a database changes the table itself when fields or indexes are appended, deleted or
// renamed, keeping the data of the other fields.
class TableDef {
public:
    TableDef() = default;
    explicit TableDef(const QString& name) : m_name(name) {}

    const QString& Name() const { return m_name; }
    const QList<FieldDef>& Fields() const { return m_fields; }
    const QList<IndexDef>& Indexes() const { return m_indexes; }
    // Throws "item not found" for a name that is not there (names match without regard to case).
    FieldDef Field(const QString& name) const;
    IndexDef Index(const QString& name) const;
    bool HasField(const QString& name) const;
    bool HasIndex(const QString& name) const;

    // A field with the type's default size and the updatable attribute.
    static FieldDef CreateField(const QString& name, FieldType type, int size = 0);

    void AppendField(const FieldDef& field);
    void DeleteField(const QString& name);
    void RenameField(const QString& oldName, const QString& newName);
    void AppendIndex(const IndexDef& index);
    void DeleteIndex(const QString& name);

    // Rows in the table (a table read from a database only).
    qint64 RecordCount() const;
    bool isLive() const { return m_connection != nullptr; }

private:
    friend class Database;
    void reload();

    QString m_name;
    QList<FieldDef> m_fields;
    QList<IndexDef> m_indexes;
    std::shared_ptr<Connection> m_connection;
};
