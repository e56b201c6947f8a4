#pragma once

#include "database/FieldType.h"
#include "database/SchemaLookup.h"

#include <QList>
#include <QString>
#include <QStringList>

// A dialect statement translated for the engine: what the parser and the translator both speak of.

struct ParameterDecl {
    QString name;
    FieldType type = FieldType::Text;
};

struct TranslatedSql {
    enum class Kind { Select, Insert, Update, Delete, Other };
    Kind kind = Kind::Other;
    QString sql;                     // SQLite SQL, '?' for each parameter
    QStringList parameterNames;      // one per '?', in order; "" for an anonymous '?'
    QList<ParameterDecl> declared;   // PARAMETERS name Type
    QList<ColumnInfo> resultColumns; // SELECT only: output names and (inferred) types
    QString singleSourceTable;       // SELECT from exactly one table, no join/group/distinct/union
    QStringList sourceFieldOfColumn; // per result column: the base field name, or "" when computed
    QStringList sourceTableOfColumn; // per result column: the base table name, or "" when computed
};
