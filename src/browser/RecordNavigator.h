#pragma once

#include "database/Recordset.h"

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
    // The key of the first record whose field holds the value; null when none does.
    QVariant FirstWhere(int tab, const QString& field, const QVariant& value);
    // The record with the key alone, updatable; empty when the key is null or gone.
    Recordset Open(int tab, const QVariant& key);

private:
    QVariant Step(int tab, const QVariant& key, bool forward);
    QVariant Top(int tab, const QString& condition, const QVariantList& values, bool forward);

    Database& m_db;
};
