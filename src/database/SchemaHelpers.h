#pragma once

#include "core/RuntimeError.h"
#include "database/Database.h"

#include <QString>
#include <QVariant>

class ProgressSink;

// Helpers that inspect and alter a database's schema. Each traps its own errors, gives them in
// *error when asked and returns its "not found" or failure value; none throws or reports. Name
// comparisons are exact.

// Why a helper failed: the error, and the handler (or, for a refused call, the procedure) of the
// module "modTavrinProcs" it belongs to.
struct SchemaError {
    QString handler;
    RuntimeError error;
};

bool TableExists(const Database& db, const QString& tableName, SchemaError* error = nullptr);
bool IndexExists(const TableDef& table, const QString& indexName);
bool QueryDefExists(const Database& db, const QString& queryName, SchemaError* error = nullptr);
bool RelationExists(const Database& db, const QString& relationName, SchemaError* error = nullptr);
// A missing table is an error and gives false.
bool IsFieldInTable(const Database& db, const QString& tableName, const QString& fieldName,
                    SchemaError* error = nullptr);
// Zero-based position among the table definitions, -1 when there is none.
int GetTableDefIndex(const Database& db, const QString& tableName, SchemaError* error = nullptr);
// Records of a table or query (opened as a snapshot); 0 when empty or on error.
qint64 GetNumberOfRecordsInRecordSet(Database& db, const QString& tableOrQuery,
                                     SchemaError* error = nullptr);
// -1 when there is no open recordset, it has no fields or no field of that name.
int GetFieldOrdinalPosition(const QString& fieldName, const Recordset* rs);

// True when the field exists afterwards. `defaultValue`: an empty text for none, a number or
// boolean for its value, a text for an expression.
bool AddFieldToTable(Database& db, const QString& tableName, const QString& fieldName,
                     FieldType type, int size, const QVariant& defaultValue, bool allowZeroLength,
                     bool required, int attributes, bool* alreadyExists = nullptr,
                     SchemaError* error = nullptr);
// Changes a field's definition keeping its values (converted; Null where they cannot be). The
// field becomes the table's last. Shows progress on `progress` when given.
bool ModifyFieldInTable(ProgressSink* progress, Database& db, const QString& tableName,
                        const QString& fieldName, FieldType type, int size,
                        const QVariant& defaultValue, bool allowZeroLength, int attributes,
                        bool required, SchemaError* error = nullptr);
// Stores the value in the table's first record.
bool SetFieldValue(Database& db, const QString& tableName, const QString& fieldName,
                   const QVariant& value, SchemaError* error = nullptr);
