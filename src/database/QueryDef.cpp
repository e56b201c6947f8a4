/*
 * Keeps a query's text and its parameter list in step: each change of text rebuilds the parameters
 * from the connection's translation of it and keeps the values of parameters whose names remain.
 * Opening and executing pass the values that are not null to the recordset layer, keyed by
 * lower-case name.
 */
#include "database/QueryDef.h"

#include "database/Connection.h"
#include "database/EngineError.h"
#include "database/RecordsetImpl.h"

void QueryDef::SetSQL(const QString& sql) {
    // A named query is saved through the connection; an unnamed one is only translated, not
    // stored.
    if (m_connection && !m_name.isEmpty())
        m_connection->saveQuery(m_name, sql, false);
    else if (m_connection)
        m_connection->translate(sql);
    m_sql = sql;
    readParameters();
}

QueryParameter& QueryDef::Parameters(const QString& name) {
    for (QueryParameter& p : m_parameters)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0)
            return p;
    throw EngineError::itemNotFound(name);
}

void QueryDef::readParameters() {
    QList<QueryParameter> previous = m_parameters;
    m_parameters.clear();
    // Without a connection the parameter list stays empty.
    if (!m_connection)
        return;
    const PreparedSql p = m_connection->translate(m_sql);
    // Names are compared without case: a name already added is skipped, and a name that existed
    // before keeps its old value. Declared parameters come first with their declared types, and
    // other names found in the text follow as Text.
    auto add = [&](const QString& name, FieldType type) {
        if (name.isEmpty())
            return;
        for (const QueryParameter& q : std::as_const(m_parameters))
            if (q.Name.compare(name, Qt::CaseInsensitive) == 0)
                return;
        QueryParameter q;
        q.Name = name;
        q.Type = type;
        for (const QueryParameter& old : previous)
            if (old.Name.compare(name, Qt::CaseInsensitive) == 0)
                q.SetValue(old.Value());
        m_parameters.append(q);
    };
    for (const ColumnInfo& d : p.declared)
        add(d.name, d.type);
    for (const QString& n : p.parameterNames)
        add(n, FieldType::Text);
}

namespace {
QHash<QString, QVariant> valuesByName(const QList<QueryParameter>& parameters) {
    QHash<QString, QVariant> named;
    for (const QueryParameter& p : parameters)
        if (!p.Value().isNull())
            named.insert(p.Name.toLower(), p.Value());
    return named;
}
} // namespace

Recordset QueryDef::OpenRecordset(RecordsetType type) const {
    if (!m_connection || !m_connection->isOpen())
        throw EngineError::make(EngineError::kInvalidOperation,
                                QStringLiteral("Operation is not allowed when the object is "
                                               "closed."));
    // A saved query is opened by its name along with its text; an unnamed one uses its text for
    // both.
    return Recordset(RecordsetImpl::openSql(m_connection, m_name.isEmpty() ? m_sql : m_name, m_sql,
                                            type, {}, valuesByName(m_parameters)));
}

qint64 QueryDef::Execute() const {
    if (!m_connection || !m_connection->isOpen())
        throw EngineError::make(EngineError::kInvalidOperation,
                                QStringLiteral("Operation is not allowed when the object is "
                                               "closed."));
    const PreparedSql p = m_connection->translate(m_sql);
    // A select query is refused with error 3065; only action queries run here.
    if (p.kind == PreparedSql::Kind::Select)
        throw EngineError::make(3065, QStringLiteral("Cannot execute a select query."));
    const QVariantList stored = RecordsetImpl::bindParameters(p, {}, valuesByName(m_parameters));
    m_connection->settleReaders();
    return m_connection->run(p.sql, stored);
}
