#pragma once

#include "database/FieldType.h"

#include <QString>

// A field of a table definition as the catalog keeps it.
struct FieldDef {
    // Attribute bits.
    static constexpr int kFixed = 1;
    static constexpr int kVariable = 2;
    static constexpr int kAutoIncrement = 16;
    static constexpr int kUpdatable = 32;

    QString Name;
    FieldType Type = FieldType::Text;
    int Size = 0; // characters for Text; the storage size for the other types
    int Attributes = 0;
    bool Required = false;
    bool AllowZeroLength = false;
    QString DefaultValue; // an expression text; empty for none
    int OrdinalPosition = 0;
    QString SourceTable;

    bool isAutoIncrement() const { return (Attributes & kAutoIncrement) != 0; }
    bool isText() const { return Type == FieldType::Text || Type == FieldType::Memo; }

    // The storage size the engine gives a type (Text: its default 50).
    static int defaultSize(FieldType type);
};
