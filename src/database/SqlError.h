#pragma once

// Engine error numbers raised by the dialect translator (tokenizer, parser and translator).
namespace SqlError {
constexpr long InvalidStatement = 3129;   // not a statement the engine knows
constexpr long SyntaxInExpression = 3075; // malformed expression or condition
constexpr long SyntaxInFrom = 3131;
constexpr long UnknownSource = 3078; // no such table or query
constexpr long UnknownField = 3127;  // INSERT INTO / UPDATE names a missing field
constexpr long AmbiguousField = 3079;
constexpr long UndefinedFunction = 3085;
constexpr long TooComplex = 3360; // nesting or size beyond the translator's limits
constexpr long NotUpdatable = 3073;
} // namespace SqlError
