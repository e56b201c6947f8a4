#pragma once

#include <QString>
#include <optional>

// Pieces of the search conditions the query builder writes. Field types are the catalog's codes:
// 1 Boolean, 2 Byte, 3 Integer, 4 Long, 5 Currency, 6 Single, 7 Double, 8 Date/Time, 10 Text,
// 12 Memo.

// A typed value as a literal of the query dialect: 'text' (quotes inside doubled), #mm-dd-yyyy#
// followed by a blank, True/False, whole numbers for the integer types, exact decimals for
// currency, single and double. Numbers and dates are read under the regional settings.
// Nothing when the value does not read as the field's type.
std::optional<QString> TryFormatDataFieldValue(int fieldType, const QString& value);

// "Client.LastName" -> "Client"; "" when there is no full stop.
QString ExtractTableName(const QString& text);
// "Client.LastName" -> "LastName"; "Item.Type = (part) 0" -> "Type"; "Selected = x" -> "Selected".
QString ExtractFieldName(const QString& text);
