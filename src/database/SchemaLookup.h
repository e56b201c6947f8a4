#pragma once

#include "database/FieldType.h"

#include <QList>
#include <QString>
#include <optional>

// What the dialect translator may ask of the catalog while it translates.
class SchemaLookup {
public:
    virtual ~SchemaLookup() = default;
    // The columns of a table or saved query in ordinal order (names as stored, matched without
    // regard to case); nothing when there is no such table or query.
    virtual std::optional<QList<ColumnInfo>> columns(const QString& tableOrQuery) const = 0;
    // The dialect SQL text of a saved query; nothing when there is no such query.
    virtual std::optional<QString> savedQuerySql(const QString& name) const = 0;
};
