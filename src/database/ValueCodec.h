#pragma once

#include "database/FieldDef.h"

#include <QDateTime>
#include <QVariant>
#include <optional>

struct sqlite3_stmt;
class Currency;

// Converts between the program's values and what the engine stores: Boolean -1/0, Currency as
// ten-thousandths, Single rounded to float, Date/Time as days since 1899-12-30.
namespace ValueCodec {

// The value a field stores for `value`; throws a conversion, overflow or size error.
QVariant toStorage(const QVariant& value, const FieldDef& field);
// The stored form of a value bound without a known field (criteria, parameters).
QVariant looseStorage(const QVariant& value);
void bind(sqlite3_stmt* statement, int index, const QVariant& stored);
// Reads a column as the given type; without a type, as what the engine holds.
QVariant read(sqlite3_stmt* statement, int column, std::optional<FieldType> type);
// The same as read() converted with toLongLong(), toDouble(), value<Currency>() or toString(),
// with no QVariant for the types that hold such a value.
qint64 readInteger(sqlite3_stmt* statement, int column, std::optional<FieldType> type);
double readReal(sqlite3_stmt* statement, int column, std::optional<FieldType> type);
Currency readCurrency(sqlite3_stmt* statement, int column, std::optional<FieldType> type);
QString readText(sqlite3_stmt* statement, int column, std::optional<FieldType> type);
// Converts a stored value (as bound) back to the program's form for the type.
QVariant fromStorage(const QVariant& stored, FieldType type);

double toDays(const QDateTime& moment);
QDateTime fromDays(double days);

} // namespace ValueCodec
