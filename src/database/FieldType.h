#pragma once

#include <QString>

// Field types of the catalog, with the numbers the program stores and compares.
enum class FieldType {
    Boolean = 1,
    Byte = 2,
    Integer = 3,
    Long = 4,
    Currency = 5,
    Single = 6,
    Double = 7,
    DateTime = 8,
    Text = 10,
    LongBinary = 11,
    Memo = 12,
};

// A column of a table, a saved query or a statement's result.
struct ColumnInfo {
    QString name;
    FieldType type = FieldType::Text;
};
