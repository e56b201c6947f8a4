#pragma once

#include "database/DialectFunctions.h"
#include "database/FieldType.h"
#include "database/SchemaLookup.h"
#include "database/SqlError.h"
#include "database/TranslatedSql.h"

#include <QList>
#include <QString>
#include <QStringList>

// Translates the desktop engine's SQL dialect (saved queries, criteria, filters) into SQLite SQL
// (or PostgreSQL SQL over the same storage and the same functions)
// that matches the adapter's storage: Boolean -1/0, Currency as ten-thousandths, Date/Time as
// days since 1899-12-30, text compared without regard to case.
//
//   TranslatedSql t = translateStatement("SELECT * FROM Quote WHERE QuoteID = [parQuoteID]",
//   schema);
//   // t.sql holds one '?' per parameter, named in t.parameterNames.
//
// Every failure throws RuntimeError with an engine error number and a description naming the
// offending text.

// The engine the SQL is written for.
enum class SqlTarget { SQLite, PostgreSQL };

// A whole statement: SELECT, INSERT INTO, UPDATE or DELETE, optionally after PARAMETERS.
TranslatedSql translateStatement(const QString& dialectSql, const SchemaLookup& schema,
                                 SqlTarget target = SqlTarget::SQLite);

// A criteria / filter / WHERE expression over the given columns (emitted as bare quoted names);
// may hold '?' for bound values. Refuses anything that is not one expression.
TranslatedSql translateCondition(const QString& expression, const QList<ColumnInfo>& scope,
                                 const SchemaLookup& schema, SqlTarget target = SqlTarget::SQLite);
