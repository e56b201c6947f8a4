#pragma once

#include "database/Recordset.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

class Database;

// The records of a table as a list of names with their keys, for a control that lets the user
// pick one by its name (a vehicle's owner, an item's supplier, a rate's type, an insurer).
// Values are always bound. Failures throw RuntimeError.
class LookupList {
public:
    struct Entry {
        QString name;
        QVariant key;
    };

    // `source`: a saved query or SELECT giving the names in the list's order in the column
    // `nameField` with their keys in `keyField`; `table`: the table the records live in.
    LookupList(Database& db, QString source, QString nameField, QString keyField, QString table);

    QString NameField() const { return m_nameField; }
    QString KeyField() const { return m_keyField; }
    QString Table() const { return m_table; }

    // The whole list, read-only, for a control's model.
    Recordset Open() const;
    // The whole list, copied (for short lists).
    QList<Entry> Entries() const;
    // Changes whenever records are added to or deleted from the table, or the last one changes.
    QString Signature() const;
    // The key of the first record with the name (a source that is a SELECT serves only Open and
    // Entries), nothing when none has it.
    std::optional<qint32> KeyFor(const QString& name) const;
    // The name of the record with the key, empty when there is none.
    QString NameFor(const QVariant& key) const;

private:
    Database& m_db;
    QString m_source;
    QString m_nameField;
    QString m_keyField;
    QString m_table;
};
