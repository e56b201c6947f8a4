/*
 * Wraps a libpq result and converts each value, read in its text form, into the adapter's stored
 * form according to the column's type number. The shared_ptr frees the result with PQclear when
 * its last copy goes; each copy keeps its own row index. read() converts the common field types
 * straight from the text and otherwise goes through stored() and ValueCodec::fromStorage, and
 * integer() has a similar shortcut for integer columns.
 */
#include "database/ServerResult.h"

#include "core/Currency.h"
#include "database/ValueCodec.h"

#include <libpq-fe.h>

namespace {
// Type numbers of the server's built-in types.
constexpr Oid kBool = 16;
constexpr Oid kBytea = 17;
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kOid = 26;
constexpr Oid kFloat4 = 700;
constexpr Oid kFloat8 = 701;
constexpr Oid kNumeric = 1700;

// oid counts as an integer, so catalog identifiers read as numbers.
bool isInteger(Oid type) {
    return type == kInt2 || type == kInt4 || type == kInt8 || type == kOid;
}

bool isReal(Oid type) {
    return type == kFloat4 || type == kFloat8;
}

// Types stored() gives as text.
bool isText(Oid type) {
    // Covers every other type, such as varchar, dates and timestamps, and any type not listed
    // above.
    return type != kBool && type != kBytea && type != kNumeric && !isInteger(type) && !isReal(type);
}
} // namespace

ServerResult::ServerResult(pg_result* result)
    : m_result(result, PQclear), m_rows(result ? PQntuples(result) : 0) {}

bool ServerResult::next() {
    // Stops at m_rows, so further calls after the end stay false.
    if (m_row < m_rows)
        ++m_row;
    return m_row < m_rows;
}

int ServerResult::columnCount() const {
    return m_result ? PQnfields(m_result.get()) : 0;
}

QString ServerResult::columnName(int column) const {
    return QString::fromUtf8(PQfname(m_result.get(), column));
}

bool ServerResult::isNull(int column) const {
    return PQgetisnull(m_result.get(), m_row, column) != 0;
}

qint64 ServerResult::integer(int column) const {
    pg_result* r = m_result.get();
    // Integer columns are parsed straight from the text, and everything else, such as numeric
    // sums, goes through stored(). A null gives an invalid QVariant, whose toLongLong is 0.
    if (isInteger(PQftype(r, column)) && !PQgetisnull(r, m_row, column))
        return QByteArray::fromRawData(PQgetvalue(r, m_row, column), PQgetlength(r, m_row, column))
            .toLongLong();
    return stored(column).toLongLong();
}

QVariant ServerResult::read(int column, std::optional<FieldType> type) const {
    pg_result* r = m_result.get();
    // A null skips the shortcuts, so fromStorage receives an invalid QVariant.
    if (type && !PQgetisnull(r, m_row, column)) {
        // The common pairs straight from the text, with no stored value between.
        const Oid oid = PQftype(r, column);
        const QByteArray text =
            QByteArray::fromRawData(PQgetvalue(r, m_row, column), PQgetlength(r, m_row, column));
        switch (*type) {
        case FieldType::Text:
        case FieldType::Memo:
            if (isText(oid))
                return QVariant(QString::fromUtf8(text));
            break;
        case FieldType::Currency:
            if (isInteger(oid))
                return QVariant::fromValue(Currency::fromRaw(text.toLongLong()));
            break;
        case FieldType::Single:
            if (isReal(oid))
                return QVariant(float(text.toDouble()));
            break;
        case FieldType::Double:
            if (isReal(oid))
                return QVariant(text.toDouble());
            break;
        // Any other field type, and any pair whose column type does not match, falls through to
        // the general path.
        default:
            break;
        }
    }
    const QVariant value = stored(column);
    // Without a type, the stored value is returned as it is.
    return type ? ValueCodec::fromStorage(value, *type) : value;
}

QVariant ServerResult::stored(int column) const {
    pg_result* r = m_result.get();
    if (PQgetisnull(r, m_row, column))
        return QVariant();
    const char* text = PQgetvalue(r, m_row, column);
    const int length = PQgetlength(r, m_row, column);
    switch (PQftype(r, column)) {
    case kBool:
        // True becomes -1 and false becomes 0.
        return QVariant(qint64(text[0] == 't' ? -1 : 0));
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return QVariant(QByteArray::fromRawData(text, length).toLongLong());
    case kFloat4:
    case kFloat8:
        return QVariant(QByteArray::fromRawData(text, length).toDouble());
    case kNumeric: {
        // Sums of integers come as numeric: kept exact while they are whole.
        const QByteArray n = QByteArray::fromRawData(text, length);
        bool whole = false;
        // "42" gives qint64 42, while "42.5", or a whole number beyond qint64, fails toLongLong
        // and gives a double.
        const qint64 v = n.toLongLong(&whole);
        if (whole)
            return QVariant(v);
        return QVariant(n.toDouble());
    }
    case kBytea: {
        size_t size = 0;
        // The text form of bytea is escaped and needs unescaping. libpq's buffer is copied into
        // the QByteArray and then freed with PQfreemem.
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
        QByteArray b(reinterpret_cast<const char*>(bytes), qsizetype(size));
        PQfreemem(bytes);
        return QVariant(b);
    }
    default:
        return QVariant(QString::fromUtf8(text, length));
    }
}

qint64 ServerResult::affected() const {
    // PQcmdTuples gives an empty string for commands that report no count, and that reads as 0.
    return m_result ? QByteArray(PQcmdTuples(m_result.get())).toLongLong() : 0;
}
