#pragma once

#include "database/Recordset.h"

#include <QHash>
#include <QString>
#include <QVariant>

class Database;

// Moves through a browser tab's records in the order of its source (its sort fields, then the
// key) one step at a time: each step reads the one record after or before the current key, so
// no step depends on the size of the table. Values are always bound.
class RecordNavigator {
public:
    explicit RecordNavigator(Database& db) : m_db(db) {}

    // The key of the first / last record; null when the tab has none.
    QVariant First(int tab);
    QVariant Last(int tab);
    // The key of the record after / before the one with `key`; null at the end, or when that
    // record no longer exists.
    QVariant Next(int tab, const QVariant& key);
    QVariant Previous(int tab, const QVariant& key);
    // The same from the record as shown (its fields by name, the key among them): the step is
    // taken from where the record stands in the order as the user saw it, without reading it.
    // A record lacking a field of the order is read as above.
    QVariant Next(int tab, const QHash<QString, QVariant>& shown);
    QVariant Previous(int tab, const QHash<QString, QVariant>& shown);
    // The key of the first record whose field holds the value; null when none does.
    QVariant FirstWhere(int tab, const QString& field, const QVariant& value);
    // The record with the key alone, updatable; empty when the key is null or gone.
    Recordset Open(int tab, const QVariant& key);

private:
    QVariant Step(int tab, const QVariant& key, bool forward);
    QVariant Step(int tab, const QHash<QString, QVariant>& shown, bool forward);
    QVariant StepFrom(int tab, const QVariantList& here, bool forward);
    QVariant Top(int tab, const QString& condition, const QVariantList& values, bool forward);

    Database& m_db;
};
