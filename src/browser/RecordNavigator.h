#pragma once

#include "database/Recordset.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <optional>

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
    // A record whole, its fields by name.
    using Row = QHash<QString, QVariant>;
    // The first / last record; nothing when the tab has none.
    std::optional<Row> FirstRow(int tab);
    std::optional<Row> LastRow(int tab);
    // The record after / before the one as shown (the key among its fields); nothing at the end.
    // The step is taken from where the record stands in the order as the user saw it, without
    // reading it again; a record lacking a field of the order is read by its key.
    std::optional<Row> NextRow(int tab, const Row& shown);
    std::optional<Row> PreviousRow(int tab, const Row& shown);
    // The key of the first record whose field holds the value; null when none does.
    QVariant FirstWhere(int tab, const QString& field, const QVariant& value);
    // The record with the key alone, updatable; empty when the key is null or gone.
    Recordset Open(int tab, const QVariant& key);

private:
    // The order fields' values of the record with the key; nothing when it is gone.
    std::optional<QVariantList> OrderValues(int tab, const QVariant& key);
    std::optional<Row> StepRow(int tab, const Row& shown, bool forward);
    std::optional<Row> StepFrom(int tab, const QVariantList& here, bool forward);
    QVariant Top(int tab, const QString& condition, const QVariantList& values, bool forward);
    std::optional<Row> TopRow(int tab, const QString& condition, const QVariantList& values,
                              bool forward);

    Database& m_db;
};
