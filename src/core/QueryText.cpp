/*
 * Turns a value typed for a field into a literal for the field's type code, and splits the
 * field-list entries the query builder shows into table and field names. TryFormatDataFieldValue
 * picks a formatter by type code; numbers, currency amounts and dates are read through the
 * regional reading functions. A value that does not read gives nothing rather than a guess.
 */
#include "core/QueryText.h"

#include "core/RegionalRules.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace {

enum : int {
    kBoolean = 1,
    kByte = 2,
    kInteger = 3,
    kLong = 4,
    kCurrency = 5,
    kSingle = 6,
    kDouble = 7,
    kDateTime = 8,
    kText = 10,
    kMemo = 12,
};

std::optional<QString> formatWholeNumber(const QString& value) {
    const auto number = ReadNumber(value);
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    const double rounded = std::nearbyint(*number); // halves to even
    // The range is checked after rounding, so 2147483647.4 rounds to 2147483647 and passes, while
    // 2147483647.5 rounds to the even 2147483648 and is refused.
    if (rounded < double(std::numeric_limits<qint32>::min()) ||
        rounded > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return QString::number(qint32(rounded));
}

std::optional<QString> formatCurrency(const QString& value) {
    const auto amount = ReadCurrencyAmount(value);
    if (!amount)
        return std::nullopt;
    // Trailing zeros of the decimal part are chopped, then a bare point: "12.5000" gives "12.5"
    // and "12.0000" gives "12".
    QString plain = amount->toString();
    while (plain.endsWith(QLatin1Char('0')))
        plain.chop(1);
    if (plain.endsWith(QLatin1Char('.')))
        plain.chop(1);
    return plain;
}

// Accepts the words True and False in any case; any other text must read as a number, where any
// nonzero value is True: "-1" gives True and "0" gives False.
std::optional<QString> formatBoolean(const QString& value) {
    const QString text = value.trimmed();
    if (text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("True");
    if (text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("False");
    const auto number = ReadNumber(text);
    if (!number)
        return std::nullopt;
    return *number != 0.0 ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

std::optional<QString> TryFormatDataFieldValue(int fieldType, const QString& value) {
    switch (fieldType) {
    case kText:
    case kMemo: {
        QString escaped = value;
        // Each single quote is doubled so the value cannot end the literal early: it's becomes
        // 'it''s'.
        escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + escaped + QLatin1Char('\'');
    }
    case kDateTime: {
        const auto date = ReadDate(value);
        if (!date)
            return std::nullopt;
        // Only the date part is written, so any time of day is dropped, and the month always comes
        // first whatever the regional order.
        return QLatin1Char('#') + date->date().toString(QStringLiteral("MM-dd-yyyy")) +
               QStringLiteral("# ");
    }
    case kBoolean:
        return formatBoolean(value);
    case kCurrency:
        return formatCurrency(value);
    case kSingle:
    case kDouble: {
        const auto number = ReadNumber(value);
        if (!number || !std::isfinite(*number))
            return std::nullopt;
        // Fixed notation with the fewest digits that read back as the same double, so 0.1 is
        // written "0.1" and never in exponent form.
        return QString::number(*number, 'f', QLocale::FloatingPointShortest);
    }
    case kByte:
    case kInteger:
    case kLong:
    // Any type code not listed, including unknown ones, is written as a whole number.
    default:
        return formatWholeNumber(value);
    }
}

QString ExtractTableName(const QString& text) {
    // Only the first full stop counts: "a.b.c" gives "a".
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    return text.left(dot).trimmed();
}

QString ExtractFieldName(const QString& input) {
    const QString text = input.trimmed();
    if (text.isEmpty())
        return QString();
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    // "Item.Type = (part) 0" has its full stop at 4 and its equals sign at 10, so five characters
    // from 5 give "Type " and then "Type".
    if (dot >= 0 && equals > dot)
        return text.mid(dot + 1, equals - dot - 1).trimmed();
    // An equals sign with no full stop before it: "Selected = 1.5" has its full stop after the
    // equals sign and gives "Selected".
    if (equals >= 0)
        return text.left(equals).trimmed();
    // With no equals sign, the text after the first full stop up to the first blank:
    // "Client.LastName" gives "LastName".
    const QString afterDot = dot >= 0 ? text.mid(dot + 1) : text;
    const qsizetype blank = afterDot.indexOf(QLatin1Char(' '));
    return blank < 0 ? afterDot : afterDot.left(blank);
}
