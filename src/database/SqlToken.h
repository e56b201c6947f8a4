#pragma once

#include <QString>

// One lexical unit of the dialect.
struct SqlToken {
    enum class Type { End, Name, Bracketed, Number, String, Date, Symbol };
    Type type = Type::End;
    QString text;     // name, bracketed name, number text, string value or symbol
    double date = 0;  // Date: days since 1899-12-30
    int position = 0; // offset in the input

    bool isSymbol(const char* s) const { return type == Type::Symbol && text == QLatin1String(s); }
    // A bare name equal to the keyword, ignoring case.
    bool isKeyword(const char* k) const {
        return type == Type::Name && text.compare(QLatin1String(k), Qt::CaseInsensitive) == 0;
    }
};
