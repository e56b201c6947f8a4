#pragma once

#include "core/Currency.h"

#include "database/FieldType.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

class RecordsetImpl;
struct sqlite3_stmt;

// The rows of a table, saved query or SELECT read once, first to last, each value straight from
// the engine in the type asked for: the way through many rows when no recordset is needed.
//
//   for (RowReader rows = db.ReadRows("SELECT Units, AdjustedCharge FROM ...", {id});
//        rows.next();)
//       total += rows.currency(1).multipliedBy(rows.real(0));
//
// Each value is the one a forward-only recordset's field gives, converted as QVariant's
// toLongLong(), toDouble(), value<Currency>() and toString() convert it: Currency exact, Single
// as the float it stores, Boolean -1/0, Null as 0 or empty. A write on the database while the
// rows are read does not change the rows still to come: they are kept as they were before it.
class RowReader {
public:
    // Moves to the next row, the first on the first call; false once past the last.
    bool next();

    int columnCount() const;
    // Out-of-range columns throw "item not found"; reading with no current row throws.
    bool isNull(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    Currency currency(int column) const;
    QString text(int column) const;

private:
    friend class Database;
    explicit RowReader(std::shared_ptr<RecordsetImpl> rows);
    // The statement holding the current row, or null when the recordset's value() holds it.
    sqlite3_stmt* live(int column) const;

    std::shared_ptr<RecordsetImpl> m_rows;
    QList<std::optional<FieldType>> m_types;
    bool m_started = false;
    bool m_atEnd = false;
};
