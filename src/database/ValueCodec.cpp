/*
 * Converts values between the application's QVariants and SQLite storage, by field type. toStorage
 * checks and converts a value before bind hands it to a statement. read and fromStorage turn
 * stored values back into typed QVariants. The readInteger, readReal, readCurrency and readText
 * helpers take a direct path for common cases and otherwise fall back to read. Booleans are stored
 * as -1 or 0, Currency as its raw integer, and dates as a day count from day zero whose fraction
 * is the time of day.
 */
#include "database/ValueCodec.h"

#include "core/Currency.h"
#include "database/EngineError.h"

#include <QLocale>
#include <cmath>
#include <limits>
#include <sqlite3.h>

namespace ValueCodec {

namespace {

// Day 0 of the stored day count: 1900-01-01 is day 2, and 1899-12-29 is day -1.
const QDate kDayZero(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
// Far past any date (some 270,000 years); beyond it a day count would not fit an integer.
constexpr double kDaysLimit = 1e8;

// Thrown when a value cannot be read as the field's type at all.
RuntimeError conversionError(const FieldDef& field) {
    return EngineError::make(
        EngineError::kConversion,
        QStringLiteral("Data type conversion error in field '%1'.").arg(field.Name));
}

// Thrown when a value reads as a number but falls outside the field's range.
RuntimeError overflowError(const FieldDef& field) {
    return EngineError::make(
        EngineError::kOverflow,
        QStringLiteral("Numeric field overflow in field '%1'.").arg(field.Name));
}

// The column a value was read from, named only when a message needs its name.
struct Source {
    // Left null by fromStorage, which has no statement, so the message then names no field.
    sqlite3_stmt* statement = nullptr;
    int column = 0;
};

// A stored number that its field's type cannot hold (1e300 in a Long field, a Currency past its
// range): refused, as it would read as another number.
[[noreturn]] void throwStoredOverflow(Source source) {
    const char* name =
        source.statement ? sqlite3_column_name(source.statement, source.column) : nullptr;
    throw EngineError::make(
        EngineError::kOverflow,
        name ? QStringLiteral("Numeric field overflow in field '%1'.").arg(QString::fromUtf8(name))
             : QStringLiteral("Numeric field overflow."));
}

int storedInteger(double value, Source source) {
    // Rounds to the nearest whole number; the negated comparison also sends NaN to the overflow
    // error.
    const double whole = std::nearbyint(value);
    if (!(whole >= double(std::numeric_limits<int>::min()) &&
          whole <= double(std::numeric_limits<int>::max())))
        throwStoredOverflow(source);
    return int(whole);
}

int storedInteger(qint64 value, Source source) {
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throwStoredOverflow(source);
    return int(value);
}

Currency storedCurrency(double raw, Source source) {
    // Refuses anything at or beyond 2^63 in magnitude, and NaN, so llround always gets a value it
    // can represent.
    if (!(std::fabs(raw) < 9223372036854775808.0))
        throwStoredOverflow(source);
    return Currency::fromRaw(std::llround(raw));
}

QDateTime storedDate(double days, Source source) {
    if (!(std::fabs(days) < kDaysLimit))
        throwStoredOverflow(source);
    return fromDays(days);
}

bool isText(const QVariant& v) {
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray;
}

bool isCurrency(const QVariant& v) {
    return v.typeId() == qMetaTypeId<Currency>();
}

bool isDateLike(const QVariant& v) {
    const int t = v.typeId();
    return t == QMetaType::QDateTime || t == QMetaType::QDate || t == QMetaType::QTime;
}

double dateValue(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QDate:
        // A date alone counts as midnight, so it gives a whole day count.
        return toDays(QDateTime(v.toDate(), QTime(0, 0)));
    case QMetaType::QTime:
        // A time alone is placed on day zero, so it gives only the fraction: 06:00 becomes 0.25.
        return toDays(QDateTime(kDayZero, v.toTime()));
    default:
        return toDays(v.toDateTime());
    }
}

// A number from a text: plain C-locale form or the user's locale form.
std::optional<double> parseNumber(const QString& text) {
    // Tries the C-locale form first, so "1.5" reads the same everywhere; the locale's form then
    // takes, for example, "1,5" under a comma-decimal locale.
    const QString t = text.trimmed();
    bool ok = false;
    double d = t.toDouble(&ok);
    if (ok)
        return d;
    d = QLocale().toDouble(t, &ok);
    if (ok)
        return d;
    return std::nullopt;
}

std::optional<double> numberOf(const QVariant& v) {
    if (isCurrency(v))
        return v.value<Currency>().toDouble();
    // True counts as -1, the same number a Boolean field stores.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? -1.0 : 0.0;
    if (isDateLike(v))
        return dateValue(v);
    if (isText(v))
        return parseNumber(v.toString());
    // Any other type is left to QVariant's own conversion to double.
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

QVariant integral(const QVariant& v, const FieldDef& field, qint64 low, qint64 high) {
    qint64 n = 0;
    const int t = v.typeId();
    // Integer types are taken exactly; everything else goes through numberOf and is rounded.
    if (t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt ||
        t == QMetaType::Short || t == QMetaType::UShort || t == QMetaType::Char ||
        t == QMetaType::UChar || t == QMetaType::SChar || t == QMetaType::Long) {
        n = v.toLongLong();
    } else {
        const auto d = numberOf(v);
        if (!d || !std::isfinite(*d))
            throw conversionError(field);
        // The range is checked on the double before the cast, since casting a double too large for
        // qint64 is undefined: 300.4 in a Byte field rounds to 300 and overflows, while 254.6
        // rounds to 255 and fits.
        const double r = std::nearbyint(*d);
        if (r < double(low) || r > double(high))
            throw overflowError(field);
        n = qint64(r);
    }
    // Catches integer inputs outside the range, which skip the check above.
    if (n < low || n > high)
        throw overflowError(field);
    return QVariant(n);
}

QString textOf(const QVariant& v) {
    // Trailing zeros and then a bare decimal point are chopped, so a Currency shown as "12.50"
    // becomes "12.5".
    if (isCurrency(v)) {
        QString s = v.value<Currency>().toString();
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
        return s;
    }
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        // A date-time at midnight is shown as its date alone.
        return dt.time() == QTime(0, 0) ? QLocale().toString(dt.date(), QLocale::ShortFormat)
                                        : QLocale().toString(dt, QLocale::ShortFormat);
    }
    if (v.typeId() == QMetaType::QDate)
        return QLocale().toString(v.toDate(), QLocale::ShortFormat);
    return v.toString();
}

} // namespace

double toDays(const QDateTime& moment) {
    const qint64 days = kDayZero.daysTo(moment.date());
    const double fraction = moment.time().msecsSinceStartOfDay() / kMsPerDay;
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

// The inverse of toDays: -1.25 splits into day -1 and 0.25 of a day, giving 1899-12-29 06:00. It
// returns an invalid QDateTime past kDaysLimit.
QDateTime fromDays(double days) {
    if (!(std::fabs(days) < kDaysLimit))
        return QDateTime();
    const double whole = std::trunc(days);
    qint64 ms = qint64(std::llround(std::fabs(days - whole) * kMsPerDay));
    qint64 day = qint64(whole);
    // Rounding the fraction can reach a whole day (0.9999999999 gives 86400000 ms), which is
    // carried into the next day away from zero.
    if (ms >= qint64(kMsPerDay)) {
        ms -= qint64(kMsPerDay);
        day += days >= 0 ? 1 : -1;
    }
    return QDateTime(kDayZero.addDays(day), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QVariant toStorage(const QVariant& value, const FieldDef& field) {
    // A null or invalid value is stored as null whatever the field's type.
    if (value.isNull() || !value.isValid())
        return QVariant();
    switch (field.Type) {
    case FieldType::Boolean: {
        if (value.typeId() == QMetaType::Bool)
            return QVariant(qint64(value.toBool() ? -1 : 0));
        // Text is matched case-insensitively against True/Yes and False/No. Other text falls
        // through to numberOf, so "2" stores -1 and "maybe" is a conversion error.
        if (isText(value)) {
            const QString t = value.toString().trimmed();
            if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
                t.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0)
                return QVariant(qint64(-1));
            if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 ||
                t.compare(QLatin1String("No"), Qt::CaseInsensitive) == 0)
                return QVariant(qint64(0));
        }
        const auto d = numberOf(value);
        if (!d)
            throw conversionError(field);
        // Every nonzero number stores -1.
        return QVariant(qint64(*d != 0 ? -1 : 0));
    }
    case FieldType::Byte:
        return integral(value, field, 0, 255);
    case FieldType::Integer:
        return integral(value, field, -32768, 32767);
    case FieldType::Long:
        return integral(value, field, std::numeric_limits<qint32>::min(),
                        std::numeric_limits<qint32>::max());
    case FieldType::Currency: {
        // A Currency is stored as its raw integer, unchanged.
        if (isCurrency(value))
            return QVariant(qint64(value.value<Currency>().raw()));
        const int t = value.typeId();
        // Whole numbers are scaled to raw units; the bounds are checked by dividing the limits
        // first, so the multiplication cannot overflow.
        if (t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt) {
            const qint64 n = value.toLongLong();
            if (n > std::numeric_limits<qint64>::max() / Currency::kScale ||
                n < std::numeric_limits<qint64>::min() / Currency::kScale)
                throw overflowError(field);
            return QVariant(n * Currency::kScale);
        }
        if (isText(value)) {
            // Text is parsed as a Currency first, so its digits are taken without going through a
            // double; only text that parse refuses is read by numberOf.
            if (const auto c = Currency::parse(value.toString().trimmed()))
                return QVariant(qint64(c->raw()));
        }
        const auto d = numberOf(value);
        if (!d || !std::isfinite(*d))
            throw conversionError(field);
        if (std::fabs(*d) >= 9.2e14)
            throw overflowError(field);
        return QVariant(qint64(Currency::fromDouble(*d).raw()));
    }
    case FieldType::Single: {
        const auto d = numberOf(value);
        if (!d)
            throw conversionError(field);
        // Only finite values beyond float's range overflow; infinities and NaN pass through.
        if (std::isfinite(*d) && std::fabs(*d) > std::numeric_limits<float>::max())
            throw overflowError(field);
        // Stored as the float-rounded value widened back to double, so 0.1 is stored as
        // 0.10000000149011612.
        return QVariant(double(float(*d)));
    }
    case FieldType::Double: {
        const auto d = numberOf(value);
        if (!d)
            throw conversionError(field);
        return QVariant(*d);
    }
    case FieldType::DateTime: {
        if (isDateLike(value))
            return QVariant(dateValue(value));
        if (isText(value)) {
            const QString t = value.toString().trimmed();
            // Tried in order: ISO form, then the locale's short date-time, then the locale's short
            // date at midnight.
            QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
            if (!dt.isValid())
                dt = QLocale().toDateTime(t, QLocale::ShortFormat);
            if (!dt.isValid()) {
                const QDate d = QLocale().toDate(t, QLocale::ShortFormat);
                if (d.isValid())
                    dt = QDateTime(d, QTime(0, 0));
            }
            if (!dt.isValid())
                throw conversionError(field);
            return QVariant(toDays(dt));
        }
        // A number is taken as a day count as it stands: 2.5 stores 1900-01-01 12:00.
        const auto d = numberOf(value);
        if (!d)
            throw conversionError(field);
        return QVariant(*d);
    }
    case FieldType::Text:
    case FieldType::Memo: {
        // Bytes are decoded as UTF-8.
        if (value.typeId() == QMetaType::QByteArray)
            return QVariant(QString::fromUtf8(value.toByteArray()));
        const QString s = textOf(value);
        // Size counts QString UTF-16 units; a Size of 0 or less means no limit, and Memo is never
        // checked.
        if (field.Type == FieldType::Text && field.Size > 0 && s.size() > field.Size)
            throw EngineError::make(EngineError::kFieldTooSmall,
                                    QStringLiteral("The field '%1' is too small to accept the "
                                                   "amount of data you attempted to add. Try "
                                                   "inserting or pasting less data.")
                                        .arg(field.Name));
        return QVariant(s);
    }
    case FieldType::LongBinary:
        // A string given for a Long binary field is stored as its UTF-8 bytes.
        if (value.typeId() == QMetaType::QString)
            return QVariant(value.toString().toUtf8());
        return QVariant(value.toByteArray());
    }
    // Reached only for a type value outside the enumeration.
    return QVariant();
}

// Encodes a value that has no field to check it against. It uses the same forms as toStorage for
// Currency, dates and booleans, keeps integers as qint64, floating types as double and bytes as
// they are, and turns anything else into text.
QVariant looseStorage(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return QVariant();
    if (isCurrency(value))
        return QVariant(qint64(value.value<Currency>().raw()));
    if (isDateLike(value))
        return QVariant(dateValue(value));
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QVariant(qint64(value.toBool() ? -1 : 0));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return QVariant(value.toLongLong());
    case QMetaType::Float:
    case QMetaType::Double:
        return QVariant(value.toDouble());
    case QMetaType::QByteArray:
        return value;
    default:
        return QVariant(value.toString());
    }
}

// Binds a value in the form toStorage or looseStorage produce: Int and LongLong as integers,
// Double as a real, bytes as a blob, and every other type as UTF-8 text. SQLITE_TRANSIENT makes
// SQLite copy the data, so the local arrays may go when this returns.
void bind(sqlite3_stmt* statement, int index, const QVariant& stored) {
    if (stored.isNull() || !stored.isValid()) {
        sqlite3_bind_null(statement, index);
        return;
    }
    switch (stored.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        sqlite3_bind_int64(statement, index, stored.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_bind_double(statement, index, stored.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = stored.toByteArray();
        sqlite3_bind_blob64(statement, index, b.constData(), sqlite3_uint64(b.size()),
                            SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray u = stored.toString().toUtf8();
        // Bound as ending at its NUL (unless it holds one), so that functions reading it as
        // text take it as it is instead of copying it on every call.
        if (u.contains('\0'))
            sqlite3_bind_text64(statement, index, u.constData(), sqlite3_uint64(u.size()),
                                SQLITE_TRANSIENT, SQLITE_UTF8);
        else
            sqlite3_bind_text(statement, index, u.constData(), -1, SQLITE_TRANSIENT);
        break;
    }
    }
}

// Turns a stored value back into its field type. Integer and Currency fields also accept a real
// stored in the column, checking its range.
QVariant fromStorage(const QVariant& stored, FieldType type) {
    if (stored.isNull() || !stored.isValid())
        return QVariant();
    switch (type) {
    case FieldType::Boolean:
        // Any nonzero stored value reads as -1.
        return QVariant(stored.toLongLong() != 0 ? -1 : 0);
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long:
        if (stored.typeId() == QMetaType::Double)
            return QVariant(storedInteger(stored.toDouble(), Source{}));
        return QVariant(storedInteger(stored.toLongLong(), Source{}));
    case FieldType::Currency:
        if (stored.typeId() == QMetaType::Double)
            return QVariant::fromValue(storedCurrency(stored.toDouble(), Source{}));
        return QVariant::fromValue(Currency::fromRaw(stored.toLongLong()));
    case FieldType::Single:
        // Narrowed to float, matching what toStorage stored for Single.
        return QVariant(float(stored.toDouble()));
    case FieldType::Double:
        return QVariant(stored.toDouble());
    case FieldType::DateTime:
        return QVariant(storedDate(stored.toDouble(), Source{}));
    case FieldType::Text:
    case FieldType::Memo:
        return QVariant(stored.toString());
    case FieldType::LongBinary:
        return QVariant(stored.toByteArray());
    }
    return stored;
}

// Reads one column after a single look-up of its value. Without a type the result follows the
// storage class, and an integer that fits an int comes back as int. With a type, SQLite's own
// coercion supplies the number or text the type needs.
QVariant read(sqlite3_stmt* statement, int column, std::optional<FieldType> type) {
    // One look-up of the column, as in readInteger.
    sqlite3_value* value = sqlite3_column_value(statement, column);
    const int storage = sqlite3_value_type(value);
    if (storage == SQLITE_NULL)
        return QVariant();
    if (!type) {
        switch (storage) {
        case SQLITE_INTEGER: {
            const qint64 n = sqlite3_value_int64(value);
            if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
                return QVariant(int(n));
            return QVariant(n);
        }
        case SQLITE_FLOAT:
            return QVariant(sqlite3_value_double(value));
        case SQLITE_BLOB: {
            const void* p = sqlite3_value_blob(value);
            return QVariant(QByteArray(static_cast<const char*>(p), sqlite3_value_bytes(value)));
        }
        default:
            break;
        }
        // Text, and any other storage class, reads as UTF-8 text of the stated byte length.
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return QVariant(QString::fromUtf8(p, sqlite3_value_bytes(value)));
    }
    switch (*type) {
    case FieldType::Boolean:
        // A null never reaches here; any nonzero value reads as -1.
        return QVariant(sqlite3_value_int64(value) != 0 ? -1 : 0);
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long:
        if (storage == SQLITE_FLOAT)
            return QVariant(storedInteger(sqlite3_value_double(value), Source{statement, column}));
        return QVariant(storedInteger(sqlite3_value_int64(value), Source{statement, column}));
    case FieldType::Currency:
        if (storage == SQLITE_FLOAT)
            return QVariant::fromValue(
                storedCurrency(sqlite3_value_double(value), Source{statement, column}));
        return QVariant::fromValue(Currency::fromRaw(sqlite3_value_int64(value)));
    case FieldType::Single:
        return QVariant(float(sqlite3_value_double(value)));
    case FieldType::Double:
        return QVariant(sqlite3_value_double(value));
    case FieldType::DateTime:
        // Out-of-range day counts throw with the column's name in the message.
        return QVariant(storedDate(sqlite3_value_double(value), Source{statement, column}));
    case FieldType::Text:
    case FieldType::Memo: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return QVariant(QString::fromUtf8(p, sqlite3_value_bytes(value)));
    }
    case FieldType::LongBinary: {
        const void* p = sqlite3_value_blob(value);
        return QVariant(QByteArray(static_cast<const char*>(p), sqlite3_value_bytes(value)));
    }
    }
    return QVariant();
}

// Returns an integer without building a QVariant where it can; null reads as 0. An untyped integer
// and Byte, Integer and Long fields are read directly, and every other case goes through read.
qint64 readInteger(sqlite3_stmt* statement, int column, std::optional<FieldType> type) {
    if (type == FieldType::Boolean) // Null reads as 0 here too
        return sqlite3_column_int64(statement, column) != 0 ? -1 : 0;
    // Type and value read from one look-up of the column. Fine for a connection only one thread
    // uses at a time, which is how connections are opened (without a mutex).
    sqlite3_value* value = sqlite3_column_value(statement, column);
    const int storage = sqlite3_value_type(value);
    if (storage == SQLITE_NULL)
        return 0;
    // An untyped non-integer, such as the text "7", goes through read and its QVariant conversion
    // instead.
    if (!type) {
        if (storage == SQLITE_INTEGER)
            return sqlite3_value_int64(value);
    } else if (*type == FieldType::Byte || *type == FieldType::Integer ||
               *type == FieldType::Long) {
        if (storage == SQLITE_FLOAT)
            return storedInteger(sqlite3_value_double(value), Source{statement, column});
        return storedInteger(sqlite3_value_int64(value), Source{statement, column});
    }
    return read(statement, column, type).toLongLong();
}

// Returns a double directly for Single and Double fields and for untyped reals; every other case
// goes through read and is converted from its QVariant.
double readReal(sqlite3_stmt* statement, int column, std::optional<FieldType> type) {
    // Null reads as 0.0 here too.
    if (type == FieldType::Single)
        return float(sqlite3_column_double(statement, column));
    if (type == FieldType::Double)
        return sqlite3_column_double(statement, column);
    // A null reads as 0.0 rather than reaching read.
    const int storage = sqlite3_column_type(statement, column);
    if (storage == SQLITE_NULL)
        return 0.0;
    if (!type && storage == SQLITE_FLOAT)
        return sqlite3_column_double(statement, column);
    return read(statement, column, type).toDouble();
}

// A null reads as a default Currency; a Currency field is read directly, taking a stored real
// through the same range check as fromStorage.
Currency readCurrency(sqlite3_stmt* statement, int column, std::optional<FieldType> type) {
    sqlite3_value* value = sqlite3_column_value(statement, column); // as in readInteger
    const int storage = sqlite3_value_type(value);
    if (storage == SQLITE_NULL)
        return Currency();
    if (type == FieldType::Currency) {
        if (storage == SQLITE_FLOAT)
            return storedCurrency(sqlite3_value_double(value), Source{statement, column});
        return Currency::fromRaw(sqlite3_value_int64(value));
    }
    return read(statement, column, type).value<Currency>();
}

// Returns the text directly for Text and Memo fields and untyped text; other types go through
// read, so a Long field holding 5 gives "5" and a true Boolean gives "-1".
QString readText(sqlite3_stmt* statement, int column, std::optional<FieldType> type) {
    const int storage = sqlite3_column_type(statement, column);
    if (storage == SQLITE_NULL)
        return QString();
    if ((!type && storage == SQLITE_TEXT) || type == FieldType::Text || type == FieldType::Memo) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return QString::fromUtf8(p, sqlite3_column_bytes(statement, column));
    }
    return read(statement, column, type).toString();
}

} // namespace ValueCodec
