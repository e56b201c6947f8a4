#pragma once

#include <QString>

// Patterns of the dialect's LIKE: * any run of characters, ? any one character, # any digit,
// [abc], [a-z] and [!...] one character of (or not of) a set; anything else stands for itself,
// ignoring case.
namespace LikePattern {

// Why the engine refuses the pattern, in words for the user ("the '[' has no closing ']'");
// empty when it accepts it.
QString Problem(const QString& pattern);

// A pattern that matches exactly `value`: each character that LIKE reads as a wildcard is put
// in brackets ("Corolla [AE]" becomes "Corolla [[]AE]").
QString Literal(const QString& value);

} // namespace LikePattern
