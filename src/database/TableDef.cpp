/*
 * Holds a table's field and index definitions and edits them in one of two modes. When a
 * connection is attached, each change goes to the connection and the whole definition is then
 * reloaded from the connection's table info, so the local lists follow storage. When detached,
 * changes apply only to the in-memory lists, with checks for duplicate and missing names. Names
 * are matched without regard to case throughout, and looking up a missing name throws the engine's
 * item-not-found error.
 */
#include "database/TableDef.h"

#include "database/Connection.h"
#include "database/EngineError.h"

FieldDef TableDef::Field(const QString& name) const {
    for (const FieldDef& f : m_fields)
        if (f.Name.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    throw EngineError::itemNotFound(name);
}

IndexDef TableDef::Index(const QString& name) const {
    for (const IndexDef& x : m_indexes)
        if (x.Name.compare(name, Qt::CaseInsensitive) == 0)
            return x;
    throw EngineError::itemNotFound(name);
}

bool TableDef::HasField(const QString& name) const {
    for (const FieldDef& f : m_fields)
        if (f.Name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TableDef::HasIndex(const QString& name) const {
    for (const IndexDef& x : m_indexes)
        if (x.Name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

FieldDef TableDef::CreateField(const QString& name, FieldType type, int size) {
    FieldDef f;
    f.Name = name;
    f.Type = type;
    // Only a Text field keeps the caller's size, and only when it is positive. For example, Text
    // with 50 keeps 50, while Text with 0 or any other type with 50 gets the type's default size.
    f.Size = type == FieldType::Text && size > 0 ? size : FieldDef::defaultSize(type);
    f.Attributes = FieldDef::kUpdatable;
    return f;
}

void TableDef::AppendField(const FieldDef& field) {
    if (m_connection) {
        // The connection applies the change in storage. The reload then replaces the name, fields
        // and indexes, so no local duplicate check is made in this mode.
        m_connection->addField(m_name, field);
        reload();
        return;
    }
    if (HasField(field.Name))
        throw EngineError::make(
            EngineError::kFieldExists,
            QStringLiteral("Field '%1' is defined more than once.").arg(field.Name));
    FieldDef f = field;
    // The position is the field count before appending, so the first field gets 0 and the third
    // gets 2.
    f.OrdinalPosition = int(m_fields.size());
    f.SourceTable = m_name;
    m_fields.append(f);
}

void TableDef::DeleteField(const QString& name) {
    if (m_connection) {
        m_connection->deleteField(m_name, name);
        reload();
        return;
    }
    if (!HasField(name))
        throw EngineError::itemNotFound(name);
    m_fields.removeIf(
        [&](const FieldDef& f) { return f.Name.compare(name, Qt::CaseInsensitive) == 0; });
}

void TableDef::RenameField(const QString& oldName, const QString& newName) {
    if (m_connection) {
        m_connection->renameField(m_name, oldName, newName);
        reload();
        return;
    }
    for (FieldDef& f : m_fields)
        if (f.Name.compare(oldName, Qt::CaseInsensitive) == 0) {
            // The rename stops at the first case-insensitive match.
            f.Name = newName;
            return;
        }
    throw EngineError::itemNotFound(oldName);
}

void TableDef::AppendIndex(const IndexDef& index) {
    if (m_connection) {
        m_connection->addIndex(m_name, index);
        reload();
        return;
    }
    // A duplicate index is reported under the same error number as a duplicate field.
    if (HasIndex(index.Name))
        throw EngineError::make(EngineError::kFieldExists,
                                QStringLiteral("Index '%1' already exists.").arg(index.Name));
    m_indexes.append(index);
}

void TableDef::DeleteIndex(const QString& name) {
    if (m_connection) {
        m_connection->deleteIndex(m_name, name);
        reload();
        return;
    }
    if (!HasIndex(name))
        throw EngineError::itemNotFound(name);
    m_indexes.removeIf(
        [&](const IndexDef& x) { return x.Name.compare(name, Qt::CaseInsensitive) == 0; });
}

qint64 TableDef::RecordCount() const {
    // A detached definition has no stored rows, so it reports zero.
    if (!m_connection)
        return 0;
    Statement s = m_connection->prepare(
        QStringLiteral("SELECT count(*) FROM %1").arg(Connection::quoted(m_name)));
    // count(*) always returns exactly one row, so a single step places the statement on it before
    // the value is read.
    s.step();
    return s.integer(0);
}

void TableDef::reload() {
    const Connection::TableInfo& info = m_connection->requireTable(m_name);
    // The name is taken from the connection's info, so its stored spelling replaces the spelling
    // used to look it up.
    m_name = info.name;
    m_fields = info.fields;
    m_indexes = info.indexes;
}
