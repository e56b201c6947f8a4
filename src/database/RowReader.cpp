#include "database/RowReader.h"

#include "database/EngineError.h"
#include "database/RecordsetImpl.h"

bool RowReader::next() {
    if (m_started && !m_rows->isEOF())
        m_rows->moveNext();
    m_started = true;
    return !m_rows->isEOF();
}

int RowReader::columnCount() const {
    return int(m_rows->columns().size());
}

RecordsetImpl& RowReader::at(int column) const {
    if (column < 0 || column >= columnCount())
        throw EngineError::itemNotFound(QString::number(column));
    return *m_rows;
}

bool RowReader::isNull(int column) const {
    return at(column).isNull(column);
}

qint64 RowReader::integer(int column) const {
    return at(column).integer(column);
}

double RowReader::real(int column) const {
    return at(column).real(column);
}

Currency RowReader::currency(int column) const {
    return at(column).currency(column);
}

QString RowReader::text(int column) const {
    return at(column).text(column);
}
