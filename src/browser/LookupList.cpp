/*
 * Reads a lookup's names and keys from the database. Open and Entries give the whole list,
 * Signature gives a cheap change marker, and KeyFor and NameFor each answer for one record. Only
 * the name or key is bound as a parameter; the source, field and table names are placed into the
 * SQL text.
 */
#include "browser/LookupList.h"

#include "database/Database.h"

LookupList::LookupList(Database& db, QString source, QString nameField, QString keyField,
                       QString table)
    : m_db(db), m_source(std::move(source)), m_nameField(std::move(nameField)),
      m_keyField(std::move(keyField)), m_table(std::move(table)) {}

Recordset LookupList::Open() const {
    return m_db.OpenRecordset(m_source, RecordsetType::Snapshot);
}

QList<LookupList::Entry> LookupList::Entries() const {
    QList<Entry> entries;
    for (Recordset rs = m_db.OpenRecordset(m_source, RecordsetType::ForwardOnly); !rs.IsEOF();
         rs.MoveNext()) {
        const QVariant name = rs.Fields(m_nameField).Value();
        entries.append(
            {name.isNull() ? QString() : name.toString(), rs.Fields(m_keyField).Value()});
    }
    return entries;
}

QString LookupList::Signature() const {
    Recordset rs = m_db.OpenRecordset(
        QStringLiteral("SELECT Count(*), Max(%1) FROM %2").arg(m_keyField, m_table),
        RecordsetType::ForwardOnly);
    // The marker is the count and the highest key joined by a slash. For example, 12 records with
    // highest key 40 give "12/40"; an edit that changes neither number leaves the marker the same.
    return rs.Fields(0).Value().toString() + QLatin1Char('/') + rs.Fields(1).Value().toString();
}

std::optional<qint32> LookupList::KeyFor(const QString& name) const {
    Recordset rs = m_db.OpenRecordset(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(m_keyField, m_source, m_nameField),
        RecordsetType::ForwardOnly, {name});
    if (rs.IsEOF())
        return std::nullopt;
    // With several records of the same name, the first row read is taken.
    return rs.Fields(0).Value().toInt();
}

QString LookupList::NameFor(const QVariant& key) const {
    // A null key answers empty without querying.
    if (key.isNull())
        return QString();
    Recordset rs = m_db.OpenRecordset(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(m_nameField, m_source, m_keyField),
        RecordsetType::ForwardOnly, {key});
    if (rs.IsEOF())
        return QString();
    const QVariant name = rs.Fields(0).Value();
    return name.isNull() ? QString() : name.toString();
}
