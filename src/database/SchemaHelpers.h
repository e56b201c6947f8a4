#pragma once

#include "database/Database.h"

#include <QString>
#include <QVariant>

class ProgressSink;

// Helpers that inspect and alter a database's schema. Each traps its own errors, reports them
// (module "modTavrinProcs") and returns its "not found" or failure value; none throws. Name
// comparisons are exact.

bool TableExists(const Database& db, const QString& tableName);
bool IndexExists(const TableDef& table, const QString& indexName);
bool QueryDefExists(const Database& db, const QString& queryName);
bool RelationExists(const Database& db, const QString& relationName);
// A missing table is reported and gives false.
bool IsFieldInTable(const Database& db, const QString& tableName, const QString& fieldName);
// Zero-based position among the table definitions, -1 when there is none.
int GetTableDefIndex(const Database& db, const QString& tableName);
// Records of a table or query (opened as a snapshot); 0 when empty or on error.
qint64 GetNumberOfRecordsInRecordSet(Database& db, const QString& tableOrQuery);
// -1 when there is no open recordset, it has no fields or no field of that name.
int GetFieldOrdinalPosition(const QString& fieldName, const Recordset* rs);

// True when the field exists afterwards. `defaultValue`: an empty text for none, a number or
// boolean for its value, a text for an expression.
bool AddFieldToTable(Database& db, const QString& tableName, const QString& fieldName,
                     FieldType type, int size, const QVariant& defaultValue, bool allowZeroLength,
                     bool required, int attributes, bool* alreadyExists = nullptr);
// Changes a field's definition keeping its values (converted; Null where they cannot be). The
// field becomes the table's last. Shows progress on `progress` when given.
bool ModifyFieldInTable(ProgressSink* progress, Database& db, const QString& tableName,
                        const QString& fieldName, FieldType type, int size,
                        const QVariant& defaultValue, bool allowZeroLength, int attributes,
                        bool required);
// Stores the value in the table's first record.
bool SetFieldValue(Database& db, const QString& tableName, const QString& fieldName,
                   const QVariant& value);
