/*
 * Reads a recordset's rows one way, first to last, taking each value from the live SQLite
 * statement when the recordset exposes one and otherwise from the recordset's own value(). The
 * constructor keeps each column's type so ValueCodec can convert live values as the recordset
 * would. next() must be called before any read, and every reader checks the column through live()
 * first.
 */
#include "database/RowReader.h"

#include "database/EngineError.h"
#include "database/RecordsetImpl.h"
#include "database/ValueCodec.h"

#include <sqlite3.h>

RowReader::RowReader(std::shared_ptr<RecordsetImpl> rows) : m_rows(std::move(rows)) {
    for (const RecordsetImpl::Column& column : m_rows->columns())
        m_types.append(column.type);
}

bool RowReader::next() {
    if (m_atEnd)
        return false;
    // The first call does not move, because the recordset already stands on its first row and only
    // has to be checked for EOF. Once past the end, m_atEnd keeps every later call false without
    // touching the recordset.
    m_atEnd = m_started ? !m_rows->moveNextRow() : m_rows->isEOF();
    m_started = true;
    return !m_atEnd;
}

int RowReader::columnCount() const {
    return int(m_types.size());
}

namespace {

[[noreturn]] void throwItemNotFound(int column) {
    throw EngineError::itemNotFound(QString::number(column));
}

} // namespace

// The column is checked here so that both read paths, live statement or stored value, throw the
// same item-not-found error, carrying the column number.
inline sqlite3_stmt* RowReader::live(int column) const {
    if (column < 0 || column >= m_types.size()) [[unlikely]]
        throwItemNotFound(column);
    return m_rows->liveRow();
}

bool RowReader::isNull(int column) const {
    if (sqlite3_stmt* s = live(column))
        return sqlite3_column_type(s, column) == SQLITE_NULL;
    return m_rows->value(column).isNull();
}

qint64 RowReader::integer(int column) const {
    if (sqlite3_stmt* s = live(column))
        return ValueCodec::readInteger(s, column, m_types.at(column));
    return m_rows->value(column).toLongLong();
}

double RowReader::real(int column) const {
    if (sqlite3_stmt* s = live(column))
        return ValueCodec::readReal(s, column, m_types.at(column));
    return m_rows->value(column).toDouble();
}

Currency RowReader::currency(int column) const {
    if (sqlite3_stmt* s = live(column))
        return ValueCodec::readCurrency(s, column, m_types.at(column));
    return m_rows->value(column).value<Currency>();
}

QString RowReader::text(int column) const {
    if (sqlite3_stmt* s = live(column))
        return ValueCodec::readText(s, column, m_types.at(column));
    return m_rows->value(column).toString();
}
