#pragma once

#include "database/SqlToken.h"

#include <QList>
#include <QString>
#include <optional>

// Splits dialect SQL into tokens: names, [bracketed names], numbers, '...' and "..." text,
// #date# literals and symbols. Throws RuntimeError on text it cannot read.
class SqlTokenizer {
public:
    static constexpr int kMaxInputLength = 200000;

    static QList<SqlToken> tokenize(const QString& sql);

    // The body of a #...# literal (m/d/y, m-d-y, y-m-d, with or without a time) as days since
    // 1899-12-30; nothing when it is not a valid date or time.
    static std::optional<double> parseDate(const QString& text);
};
