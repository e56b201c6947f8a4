/*
 * Builds one server SQL expression that turns a column's stored values from one field type into
 * another, giving the values the program's own conversion gives. expression sorts both types with
 * kindOf and then takes one of two paths. A text target goes through a text-building expression
 * and then fitted. A number target goes through number, which reads the source as a double the way
 * the program reads it, and then a server helper function. guarded then sends floating values the
 * server cannot match to a failing call, and pairs the server cannot handle come back as nullopt.
 */
#include "database/ServerConversion.h"

#include "database/Connection.h"

namespace ServerConversion {

namespace {

// How a stored value converts; Other marks the types with no conversion on the server.
enum class Kind { Flag, Whole, Money, Single, Double, Words, Other };

Kind kindOf(FieldType type) {
    switch (type) {
    case FieldType::Boolean:
        return Kind::Flag;
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long:
        return Kind::Whole;
    case FieldType::Currency:
        return Kind::Money;
    case FieldType::Single:
        return Kind::Single;
    case FieldType::Double:
        return Kind::Double;
    case FieldType::Text:
    case FieldType::Memo:
        return Kind::Words;
    // DateTime and LongBinary break out of the switch to reach Other, so expression refuses any
    // pair that involves them.
    case FieldType::DateTime:
    case FieldType::LongBinary:
        break;
    }
    return Kind::Other;
}

// The value as a number, as the program reads it from a field of its kind.
QString number(const QString& c, Kind kind) {
    switch (kind) {
    // True reads as -1 and false as 0, so a stored 1 becomes -1.0; a null matches neither WHEN and
    // stays null.
    case Kind::Flag:
        return QStringLiteral("CAST(CASE WHEN %1 <> 0 THEN -1 WHEN %1 = 0 THEN 0 END AS double "
                              "precision)")
            .arg(c);
    case Kind::Whole:
        return QStringLiteral("CAST(%1 AS double precision)").arg(c);
    // Currency is stored in ten-thousandths, so 25000 reads as 2.5.
    case Kind::Money:
        return QStringLiteral("(CAST(%1 AS double precision) / 10000)").arg(c);
    // The double round trip through real reads the value at Single precision.
    case Kind::Single:
        return QStringLiteral("CAST(CAST(%1 AS real) AS double precision)").arg(c);
    default:
        return c;
    }
}

// Floating point values outside what the server converts like the program (NaN, infinities;
// for a Single also the values a Single cannot hold) go to the program.
QString guarded(const QString& c, Kind kind, const QString& value, const QString& type) {
    QString plain;
    // Only floating sources get a guard; whole, money and flag sources are finite integers and
    // return the value untouched.
    if (kind == Kind::Single)
        plain = QStringLiteral("%1 = 0 OR (abs(%1) >= 1.1754943508222875e-38 AND abs(%1) <= "
                               "3.4028234663852886e38)")
                    .arg(c);
    else if (kind == Kind::Double)
        plain = QStringLiteral("abs(%1) < 'Infinity'").arg(c);
    else
        return value;
    // A null passes through before the range test. On the server NaN orders above Infinity, so for
    // a Double abs(c) < 'Infinity' is false for NaN and both infinities, which reach ELSE. The
    // failing call is cast to the target's server type so that every CASE branch has one type.
    return QStringLiteral("CASE WHEN %1 IS NULL THEN NULL WHEN %2 THEN %3 ELSE "
                          "CAST(tavrin_not_in_place() AS %4) END")
        .arg(c, plain, value, type);
}

// Null where the text is longer than the field allows, counted as the program counts.
QString fitted(const QString& text, const FieldDef& to, bool ascii) {
    // Only Text targets are limited, and a size of zero or less applies no limit.
    if (to.Type != FieldType::Text || to.Size <= 0)
        return text;
    // ascii means the text is made only of digits, signs, a point or True/False, so its character
    // count is already the program's count.
    if (ascii)
        return QStringLiteral("CASE WHEN length(%1) <= %2 THEN %1 END").arg(text).arg(to.Size);
    // UTF-8 never has fewer bytes than UTF-16 has code units, so a text within Size bytes passes
    // on the cheaper first test. Only longer byte counts need the UTF-16 count.
    return QStringLiteral("CASE WHEN octet_length(%1) <= %2 OR tavrin_utf16_length(%1) <= %2 "
                          "THEN %1 END")
        .arg(text)
        .arg(to.Size);
}

} // namespace

std::optional<QString> expression(const QString& c, const FieldDef& from, const FieldDef& to) {
    const Kind source = kindOf(from.Type);
    const Kind target = kindOf(to.Type);
    if (source == Kind::Other || target == Kind::Other)
        return std::nullopt;
    // Floating sources have no case here and fall to default, so Single or Double to text is left
    // to the program.
    if (target == Kind::Words) {
        switch (source) {
        case Kind::Words:
            // Text to text changes nothing but the length check.
            return fitted(c, to, false);
        case Kind::Flag:
            return fitted(
                QStringLiteral("(CASE WHEN %1 <> 0 THEN 'True' WHEN %1 = 0 THEN 'False' END)")
                    .arg(c),
                to, true);
        case Kind::Whole:
            return fitted(QStringLiteral("CAST(%1 AS text)").arg(c), to, true);
        case Kind::Money: {
            // As Currency writes itself: four decimals, their trailing zeros and point dropped.
            const QString magnitude = QStringLiteral("abs(CAST(%1 AS numeric))").arg(c);
            // For 12345000 this gives 1234 || '.' || '5000', trimmed to '1234.5'. 12340000 gives
            // '1234.0000', then '1234.', then '1234'. -5000 gives '-0.5', with the sign taken
            // apart from the magnitude.
            return fitted(QStringLiteral("((CASE WHEN %1 < 0 THEN '-' ELSE '' END) || "
                                         "rtrim(rtrim(div(%2, 10000) || '.' || "
                                         "lpad(CAST(mod(%2, 10000) AS text), 4, '0'), '0'), "
                                         "'.'))")
                              .arg(c, magnitude),
                          to, true);
        }
        default:
            return std::nullopt;
        }
    }
    // Text never converts to a number here.
    if (source == Kind::Words)
        return std::nullopt;
    // x is the source as the program reads it; guarded below still tests the raw column c.
    const QString x = number(c, source);
    QString value;
    switch (to.Type) {
    case FieldType::Boolean:
        value = QStringLiteral("tavrin_to_boolean(%1)").arg(x);
        break;
    case FieldType::Byte:
        // Each whole type checks its own range after rounding: an Integer value of 300 changed to
        // Byte rounds to 300, falls outside 0..255 and becomes Null.
        value = QStringLiteral("tavrin_to_whole(%1, 0, 255)").arg(x);
        break;
    case FieldType::Integer:
        value = QStringLiteral("tavrin_to_whole(%1, -32768, 32767)").arg(x);
        break;
    case FieldType::Long:
        value = QStringLiteral("tavrin_to_whole(%1, -2147483648, 2147483647)").arg(x);
        break;
    case FieldType::Currency:
        // Ten-thousandths are kept as they are; a whole number is exact in floating point.
        value = source == Kind::Money ? c : QStringLiteral("tavrin_to_currency(%1)").arg(x);
        break;
    case FieldType::Single:
        value = QStringLiteral("tavrin_to_single(%1)").arg(x);
        break;
    case FieldType::Double:
        // A Double target takes the read value as it is.
        value = x;
        break;
    default:
        return std::nullopt;
    }
    // The guard is chosen by the source kind, and the failing branch is cast to the target's
    // server type.
    return guarded(c, source, value, Connection::serverType(to.Type));
}

} // namespace ServerConversion
