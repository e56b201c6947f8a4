#pragma once

#include "database/Database.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// Records as the report sources read them and values as the documents print them.
namespace ReportValues {
// A stored value as a document prints it: amounts in the currency form, dates as "14 Mar 2026",
// singles as the quote window shows them, Booleans "Yes" / "No", Null as "".
QString text(const QVariant& value);
// Every field of a record as printed text, under the field's name, and "has" + the name: true when
// the text is not blank (an empty text is still true for a mustache section).
QVariantMap texts(const QVariantMap& record);
// The record of `table` whose key field holds `id` (field name -> stored value); empty when there
// is none or the id is Null. The table and key names are the program's own, never outside input.
QVariantMap recordById(Database& db, const QString& table, const QString& keyField,
                       const QVariant& id);
// The current record of a recordset, field name -> stored value.
QVariantMap currentRecord(Recordset& rs);
// A field of one of the records, the names matched without regard to case.
std::optional<QVariant> lookup(const QHash<QString, QVariantMap>& records, const QString& table,
                               const QString& field);
// Parts, texts joined by a blank, the empty ones left out.
QString joined(const QStringList& parts, const QString& separator = QStringLiteral(" "));
} // namespace ReportValues
