/*
 * Gives each field type its engine storage size, with Text at its default 50 characters and 0 for
 * Memo and LongBinary.
 */
#include "database/FieldDef.h"

int FieldDef::defaultSize(FieldType type) {
    switch (type) {
    case FieldType::Boolean:
    case FieldType::Byte:
        return 1;
    case FieldType::Integer:
        return 2;
    case FieldType::Long:
    case FieldType::Single:
        return 4;
    case FieldType::Currency:
    case FieldType::Double:
    case FieldType::DateTime:
        return 8;
    case FieldType::Text:
        return 50;
    case FieldType::LongBinary:
    case FieldType::Memo:
        return 0;
    }
    // Reached only by a value outside the enumerators, which also gets 0.
    return 0;
}
