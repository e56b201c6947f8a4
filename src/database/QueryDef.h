#pragma once

#include "database/FieldType.h"
#include "database/Recordset.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

class Connection;

// A parameter of a saved query: its name, declared type and the value it is opened with.
class QueryParameter {
public:
    QString Name;
    FieldType Type = FieldType::Text;
    QVariant Value() const { return m_value; }
    void SetValue(const QVariant& value) { m_value = value; }

private:
    QVariant m_value;
};

// A saved query: its name and dialect SQL text, kept in the database file.
class QueryDef {
public:
    QueryDef() = default;

    const QString& Name() const { return m_name; }
    const QString& SQL() const { return m_sql; }
    // Changes the text (kept in the file at once for a saved query).
    void SetSQL(const QString& sql);

    const QList<QueryParameter>& Parameters() const { return m_parameters; }
    // Throws "item not found" for a parameter the query does not have.
    QueryParameter& Parameters(const QString& name);

    Recordset OpenRecordset(RecordsetType type = RecordsetType::Dynaset) const;
    // Runs an action query with the parameter values.
    qint64 Execute() const;

private:
    friend class Connection;
    friend class Database;
    void readParameters();

    QString m_name;
    QString m_sql;
    QList<QueryParameter> m_parameters;
    std::shared_ptr<Connection> m_connection;
};
