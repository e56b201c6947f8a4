#pragma once

#include "database/FieldDef.h"

#include <QString>
#include <optional>

// A field's values changed to another type by the server itself, giving exactly the values the
// program's own conversion gives (Null where a value does not fit the new type), with the server
// functions made with the schema.
namespace ServerConversion {

// The SQL expression of each row's new stored value over `column` (quoted), of the server type
// of `to`; nothing for the pairs of types only the program converts (dates, text to numbers,
// numbers to text in floating point, long binary). A row holding a value the server writes as
// a word (NaN, Infinity) makes the statement fail with tavrin_not_in_place().
std::optional<QString> expression(const QString& column, const FieldDef& from, const FieldDef& to);

} // namespace ServerConversion
