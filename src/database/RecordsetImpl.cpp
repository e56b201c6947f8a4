/*
 * Implements a recordset as a cursor over one SELECT, whose rows are read on demand by a prepared
 * reader statement that stays registered with the connection while it is open. Keyed sets keep
 * only each row's key, from a leading __rid column, and take the current row from the reader when
 * it stands there or else from a one-row query by key. Unkeyed sets keep every value, unless
 * forward-only, when only the statement's current row is at hand. m_pos is -1 before the first row
 * and count() past the last, and settle() drops rows deleted since their key was read. Edits fill
 * a buffer that update() writes.
 */
#include "database/RecordsetImpl.h"

#include "database/EngineError.h"
#include "database/ValueCodec.h"

#include <QRegularExpression>
#include <QVarLengthArray>
#include <cstring>
#include <limits>
#include <sqlite3.h>

namespace {

// An index no set reaches: fetchUpTo(kAll) reads until the reader runs out.
constexpr qint64 kAll = std::numeric_limits<qint64>::max() - 1;
// Rows a key-ordered walk reads with every column before it reads only those asked for.
constexpr qint64 kNarrowAfter = 64;

RuntimeError noCurrentRecord() {
    return EngineError::make(EngineError::kNoCurrentRecord, QStringLiteral("No current record."));
}

RuntimeError notUpdatable() {
    return EngineError::make(EngineError::kReadOnly,
                             QStringLiteral("Cannot update. Database or object is read-only."));
}

RuntimeError notSupported() {
    return EngineError::make(EngineError::kNotSupported,
                             QStringLiteral("Operation is not supported for this type of "
                                            "object."));
}

// Nine bytes: a kind letter, 'K' for a row key or 'P' for a position, then the qint64 in the
// machine's own byte order; setBookmark checks both the size and the letter.
QByteArray encodeBookmark(char kind, qint64 value) {
    QByteArray b(1 + int(sizeof value), Qt::Uninitialized);
    b[0] = kind;
    std::memcpy(b.data() + 1, &value, sizeof value);
    return b;
}

} // namespace

RecordsetImpl::RecordsetImpl(std::shared_ptr<Connection> connection, Source source)
    : m_connection(std::move(connection)), m_source(std::move(source)) {
    // A keyed set's first result column is __rid, so column i is always read at i + m_offset.
    m_offset = m_source.keyed ? 1 : 0;
    // A forward-only set keeps no values: each is read from the statement while it stands on its
    // row.
    m_keepsRows = !forwardOnly();
    startReading();
    try {
        // Reads the first row so the set starts on it; an empty set stays at position 0 with
        // count() 0, which isBOF and isEOF both report.
        fetchUpTo(0);
        m_pos = 0;
        settle(1);
    } catch (...) {
        // No destructor runs for a half-made object: leave the connection's readers here.
        close();
        throw;
    }
}

// The copy has no reader, so m_complete must be true: clone() reads the whole set first and the
// copy never asks for more rows.
RecordsetImpl::RecordsetImpl(CloneTag, const RecordsetImpl& from)
    : m_connection(from.m_connection), m_source(from.m_source), m_offset(from.m_offset),
      m_keys(from.m_keys), m_values(from.m_values), m_rowCount(from.m_rowCount), m_complete(true) {}

RecordsetImpl::~RecordsetImpl() {
    close();
}

// Builds the SQL of a table recordset: every column, with the row key first as __rid when keyed,
// ordered by the chosen index's fields or else by the row key.
std::shared_ptr<RecordsetImpl> RecordsetImpl::openTable(std::shared_ptr<Connection> connection,
                                                        const QString& table, RecordsetType type,
                                                        const QString& index) {
    const Connection::TableInfo& info = connection->requireTable(table);
    Source s;
    s.name = info.name;
    s.type = type;
    s.table = info.name;
    // Snapshot and forward-only sets carry no keys, so they are never updatable.
    s.keyed = type != RecordsetType::Snapshot && type != RecordsetType::ForwardOnly;
    s.tableType = type == RecordsetType::Table;
    for (const FieldDef& f : info.fields)
        s.columns.append({f.Name, f.Type, f.Size, f.Name, info.name});
    QString order;
    if (!index.isEmpty()) {
        const IndexDef* found = nullptr;
        // When several indexes match case-insensitively, the last one is used.
        for (const IndexDef& x : info.indexes)
            if (x.Name.compare(index, Qt::CaseInsensitive) == 0)
                found = &x;
        // "Primary" names the primary key whatever its index is called.
        if (!found && index.compare(QLatin1String("Primary"), Qt::CaseInsensitive) == 0)
            for (const IndexDef& x : info.indexes)
                if (x.Primary)
                    found = &x;
        if (!found)
            throw EngineError::make(
                EngineError::kItemNotFound,
                QStringLiteral("'%1' is not an index in this table.").arg(index));
        QStringList cols;
        for (const QString& f : found->Fields)
            cols.append(Connection::quoted(f));
        // The row key ends the order so rows with equal index values still come in one fixed
        // order, which Seek's ORDER BY repeats.
        cols.append(connection->rowKey());
        order = QStringLiteral(" ORDER BY ") + cols.join(QStringLiteral(", "));
        s.index = found->Name;
    } else {
        // The order rows were added in (a server keeps no order of its own).
        order = QStringLiteral(" ORDER BY ") + connection->rowKey();
        // Only a set in row-key order can continue its reader from the last key read, which
        // narrowReader needs.
        s.keyOrdered = s.keyed;
    }
    const QString all = connection->allColumns(info);
    // For example a keyed table gives SELECT <rowKey> AS __rid, <columns> FROM <table> ORDER BY
    // <rowKey>; loadRow recognises this head and then fetches rows straight from the table.
    s.sql =
        (s.keyed ? QStringLiteral("SELECT %1 AS __rid, %2 FROM %3").arg(connection->rowKey(), all)
                 : QStringLiteral("SELECT %1 FROM %2").arg(all))
            .arg(Connection::quoted(info.name)) +
        order;
    return std::make_shared<RecordsetImpl>(std::move(connection), std::move(s));
}

// Gives a value for each parameter in the order the translated statement names them: a named value
// first, looked up by the lower-cased name, so the hash's keys must be lower case; otherwise the
// next positional value. For names [a, '', b] with named {a} and one positional value, a takes its
// named value, '' the positional one, and b is missing.
QVariantList RecordsetImpl::bindParameters(const PreparedSql& statement,
                                           const QVariantList& positional,
                                           const QHash<QString, QVariant>& named) {
    QVariantList stored;
    qsizetype next = 0;
    int missing = 0;
    for (const QString& name : statement.parameterNames) {
        QVariant value;
        const auto it = name.isEmpty() ? named.constEnd() : named.constFind(name.toLower());
        if (it != named.constEnd()) {
            value = it.value();
        } else if (next < positional.size()) {
            value = positional.at(next++);
        } else {
            ++missing;
            // Missing values are counted rather than thrown at once, so the error says how many
            // are wanted.
            continue;
        }
        std::optional<FieldType> declared;
        for (const ColumnInfo& d : statement.declared)
            if (d.name.compare(name, Qt::CaseInsensitive) == 0)
                declared = d.type;
        // A parameter whose name matches a declared one is converted for that type; others go
        // through looseStorage.
        if (declared) {
            FieldDef f;
            f.Name = name;
            f.Type = *declared;
            stored.append(ValueCodec::toStorage(value, f));
        } else {
            stored.append(ValueCodec::looseStorage(value));
        }
    }
    if (missing > 0)
        throw EngineError::make(EngineError::kTooFewParameters,
                                QStringLiteral("Too few parameters. Expected %1.").arg(missing));
    return stored;
}

// Opens a recordset on SQL text in the program's dialect, keyed, which updating needs, only when
// the translation reports one source table, the text starts with a plain SELECT without DISTINCT,
// and the type is neither snapshot nor forward-only.
std::shared_ptr<RecordsetImpl> RecordsetImpl::openSql(std::shared_ptr<Connection> connection,
                                                      const QString& name,
                                                      const QString& dialectSql, RecordsetType type,
                                                      const QVariantList& positional,
                                                      const QHash<QString, QVariant>& named) {
    if (type == RecordsetType::Table)
        throw EngineError::make(EngineError::kInvalidOperation,
                                QStringLiteral("Invalid operation: only a table opens as a table "
                                               "recordset."));
    const PreparedSql p = connection->translate(dialectSql);
    if (p.kind != PreparedSql::Kind::Select)
        throw EngineError::make(EngineError::kInvalidOperation,
                                QStringLiteral("Invalid operation: '%1' is not a SELECT "
                                               "statement.")
                                    .arg(name));
    Source s;
    s.name = name;
    s.type = type;
    s.parameters = bindParameters(p, positional, named);
    s.resultTypes = p.resultColumns;
    s.resultFields = p.sourceFieldOfColumn;
    s.resultTables = p.sourceTableOfColumn;
    const QString sql = p.sql.trimmed();
    const Connection::TableInfo* table =
        p.singleSourceTable.isEmpty() ? nullptr : connection->table(p.singleSourceTable);
    const bool plainSelect =
        sql.startsWith(QLatin1String("SELECT "), Qt::CaseInsensitive) &&
        !sql.mid(7).trimmed().startsWith(QLatin1String("DISTINCT"), Qt::CaseInsensitive);
    if (table && plainSelect && type != RecordsetType::Snapshot &&
        type != RecordsetType::ForwardOnly) {
        s.keyed = true;
        s.table = table->name;
        // mid(7) drops the leading "SELECT ", so "SELECT a, b FROM t" becomes "SELECT <rowKey> AS
        // __rid, a, b FROM t".
        s.sql = QStringLiteral("SELECT %1 AS __rid, ").arg(connection->rowKey()) + sql.mid(7);
    } else {
        s.sql = sql; // joins and summaries are read-only
    }
    return std::make_shared<RecordsetImpl>(std::move(connection), std::move(s));
}

// Many methods call this only to throw the closed-object error before doing anything.
Connection& RecordsetImpl::connection() const {
    if (!m_connection)
        throw EngineError::make(EngineError::kInvalidOperation,
                                QStringLiteral("Operation is not allowed when the object is "
                                               "closed."));
    return *m_connection;
}

// A second call does nothing, so the destructor may follow an explicit close.
void RecordsetImpl::close() {
    if (!m_connection)
        return;
    stopReading();
    m_connection.reset();
}

// Unlike close, this drops the reader without unregistering it from the connection.
void RecordsetImpl::detach() {
    m_reader.reset();
    m_readerRow = -1;
    m_connection.reset();
}

void RecordsetImpl::startReading() {
    Connection& c = connection();
    m_mayNarrow = m_source.keyOrdered;
    // A server sends a whole result at once: a walk reads its first rows alone, then the rest
    // with the columns asked for by then.
    m_limited = m_mayNarrow && c.isServer();
    m_reader.emplace(c.prepare(
        m_limited ? m_source.sql + QStringLiteral(" LIMIT %1").arg(kNarrowAfter) : m_source.sql));
    m_reader->bindAll(m_source.parameters);
    m_complete = false;
    m_readerRow = -1;
    m_readerSteps = 0;
    m_readerColumns.clear();
    m_narrowed = false;
    // SQL recordsets learn their columns from the first statement; table recordsets already have
    // them from the catalog.
    if (m_source.columns.isEmpty())
        readColumnsFromStatement(*m_reader);
    // m_asked survives a requery while the column count is unchanged, so columns read before stay
    // in the narrowed reader.
    if (m_mayNarrow && m_asked.size() != size_t(m_source.columns.size()))
        m_asked.assign(size_t(m_source.columns.size()), false);
    c.registerReader(this);
}

// Replaces the reader with one that goes on after the last key read and returns only the columns
// value() has been asked for. at[i] is a column's place in the new reader, counted from 1 because
// __rid is 0, or -1 when the column is left out: for columns A, B, C with only B asked, the reader
// selects __rid and B, and at is {-1, 1, -1}.
void RecordsetImpl::narrowReader() {
    m_narrowed = true;
    QStringList names;
    std::vector<int> at(m_asked.size(), -1);
    for (size_t i = 0; i < m_asked.size(); ++i) {
        if (!m_asked[i])
            continue;
        at[i] = int(names.size()) + 1;
        names.append(Connection::quoted(m_source.columns.at(qsizetype(i)).sourceField));
    }
    // With no column asked yet, or all of them, the new reader selects every column.
    const bool all = names.isEmpty() || names.size() == m_source.columns.size();
    if (all && m_readerColumns.empty() && !m_limited)
        return; // it reads on as it is
    if (all) {
        names.clear();
        for (const Column& col : std::as_const(m_source.columns))
            names.append(Connection::quoted(col.sourceField));
        // An empty m_readerColumns marks a reader that holds every column in its usual place.
        at.clear();
    }
    Connection& c = connection();
    const QString rowKey = c.rowKey();
    Statement next = c.prepare(
        QStringLiteral("SELECT %1 AS __rid, %2 FROM %3 WHERE %1 > ? ORDER BY %1")
            .arg(rowKey, names.join(QStringLiteral(", ")), Connection::quoted(m_source.table)));
    // Rows come by ascending row key, so starting after m_lastKeyRead neither repeats nor skips a
    // row of a key-ordered set.
    next.bindAll({m_lastKeyRead});
    m_reader.emplace(std::move(next));
    m_readerColumns = std::move(at);
    m_readerRow = -1;
    // Without LIMIT, the new reader reads to the end.
    m_limited = false;
}

// Fills m_source.columns from a statement's result, skipping the __rid column; a column traced to
// a catalog field takes that field's type, size and source, and others take the type the
// translation gave, if any.
void RecordsetImpl::readColumnsFromStatement(Statement& statement) {
    sqlite3_stmt* s = statement.get();
    if (!s) {
        // A server's statement: the columns as the translation knows them.
        const int n = statement.columnCount();
        for (int i = m_offset; i < n; ++i) {
            const int at = i - m_offset;
            Column col;
            // Names come from the translation when it has one for the column, and otherwise from
            // the server's result.
            col.name = at < m_source.resultTypes.size() ? m_source.resultTypes.at(at).name
                                                        : statement.columnName(i);
            const QString table = m_source.resultTables.value(at);
            const QString field = m_source.resultFields.value(at);
            if (!table.isEmpty() && !field.isEmpty()) {
                if (const Connection::TableInfo* t = connection().table(table)) {
                    if (const FieldDef* f = t->field(field)) {
                        col.type = f->Type;
                        col.size = f->Size;
                        col.sourceField = f->Name;
                        col.sourceTable = t->name;
                    }
                }
            }
            if (!col.type && at < m_source.resultTypes.size())
                col.type = m_source.resultTypes.at(at).type;
            m_source.columns.append(col);
        }
        return;
    }
    const int n = sqlite3_column_count(s);
    // Columns mostly come from one table in a row: its catalog entry is looked up once for them.
    QByteArray lastTable;
    const Connection::TableInfo* lastInfo = nullptr;
    for (int i = m_offset; i < n; ++i) {
        Column col;
        col.name = QString::fromUtf8(sqlite3_column_name(s, i));
        // SQLite gives the table and column a result column comes straight from, or null for an
        // expression.
        const char* table = sqlite3_column_table_name(s, i);
        const char* origin = sqlite3_column_origin_name(s, i);
        if (table && origin) {
            if (!lastInfo || lastTable != table) {
                lastTable = table;
                lastInfo = connection().table(QString::fromUtf8(table));
            }
            if (const Connection::TableInfo* t = lastInfo) {
                if (const FieldDef* f = t->field(QString::fromUtf8(origin))) {
                    col.type = f->Type;
                    col.size = f->Size;
                    col.sourceField = f->Name;
                    col.sourceTable = t->name;
                }
            }
        }
        const int at = i - m_offset;
        if (!col.type && at < m_source.resultTypes.size())
            col.type = m_source.resultTypes.at(at).type;
        m_source.columns.append(col);
    }
}

// Unregisters only when there was a reader and the connection is still held, so nothing is
// unregistered after detach.
void RecordsetImpl::stopReading() {
    if (m_reader) {
        m_reader.reset();
        if (m_connection)
            m_connection->unregisterReader(this);
    }
    m_readerRow = -1;
}

// Reads rows until the one at index exists or the reader runs out, and says whether index is a
// row; a negative index reads nothing and gives false. Keyed sets store each key, forward-only
// ones only count rows, and others append every column's value, row after row.
bool RecordsetImpl::fetchUpTo(qint64 index) {
    while (!m_complete && count() <= index) {
        if (m_mayNarrow && !m_narrowed && m_readerSteps >= kNarrowAfter && m_reader)
            narrowReader();
        if (!m_reader || !m_reader->step()) {
            m_complete = true;
            // An exhausted reader is dropped and unregistered at once.
            stopReading();
            break;
        }
        ++m_readerSteps;
        if (m_source.keyed) {
            m_lastKeyRead = m_reader->integer(0);
            m_keys.push_back(m_lastKeyRead);
        } else if (!m_keepsRows) {
            ++m_rowCount; // the row stays in the statement
        } else {
            for (int i = 0; i < m_source.columns.size(); ++i)
                m_values.push_back(m_reader->read(i + m_offset, m_source.columns.at(i).type));
            ++m_rowCount;
        }
        // m_readerRow is the position the reader stands on, which value() and settle() use without
        // a query.
        m_readerRow = count() - 1;
    }
    return index >= 0 && index < count();
}

// Reads every remaining row, first saving what only the reader holds. A forward-only set starts
// keeping values here, from its current row if the reader still stands on it, and otherwise from
// the next row read. For a keyed set, the current row is copied out before the reader moves past
// it, through loadRow when the narrowed reader lacks columns.
void RecordsetImpl::finishReading() {
    if (!m_reader)
        return;
    if (!m_keepsRows) {
        // The current row and those after it are kept from here on.
        m_keepsRows = true;
        // Example: with 5 rows counted and the reader on position 4 where m_pos is, m_valuesFrom
        // becomes 4 and row 4's values come first, so value() finds row p at (p - 4) * columns.
        m_valuesFrom = m_rowCount;
        if (m_readerRow >= 0 && m_readerRow == m_pos) {
            m_valuesFrom = m_pos;
            for (int i = 0; i < m_source.columns.size(); ++i)
                m_values.push_back(m_reader->read(i + m_offset, m_source.columns.at(i).type));
        }
    }
    if (m_source.keyed && m_readerRow == m_pos && m_pos >= 0 && m_currentLoadedFor != m_pos &&
        !m_readerColumns.empty()) {
        loadRow(m_pos); // the reader holds only some of its columns
    } else if (m_source.keyed && m_readerRow == m_pos && m_pos >= 0 &&
               m_currentLoadedFor != m_pos) {
        QVector<QVariant> row(m_source.columns.size());
        for (int i = 0; i < row.size(); ++i)
            row[i] = m_reader->read(i + m_offset, m_source.columns.at(i).type);
        m_current = row;
        m_currentLoadedFor = m_pos;
    }
    fetchUpTo(kAll);
}

// Fetches the row at position by its key into m_current; false means no row has that key any more.
// The statement is built once: straight from the table for a table recordset or SQL that starts
// with the table's plain column list, and otherwise the set's own SQL as a subquery filtered on
// __rid, which needs the set's parameters bound before the key.
bool RecordsetImpl::loadRow(qint64 position) {
    const qint64 key = m_keys[size_t(position)];
    if (m_fetchSql.isEmpty()) {
        Connection& c = connection();
        const QString rowKey = c.rowKey();
        const QString head = QStringLiteral("SELECT %1 AS __rid, %2 FROM ")
                                 .arg(rowKey, c.allColumns(c.requireTable(m_source.table)));
        m_fetchDirect = m_source.tableType || m_source.sql.startsWith(head);
        m_fetchSql =
            m_fetchDirect
                ? head + QStringLiteral("%1 WHERE %2 = ?")
                             .arg(Connection::quoted(m_source.table), rowKey)
                : QStringLiteral("SELECT * FROM (%1) AS __q WHERE __rid = ?").arg(m_source.sql);
    }
    const bool direct = m_fetchDirect;
    const QString& sql = m_fetchSql;
    QVariantList params;
    if (!direct)
        params = m_source.parameters;
    params.append(key);
    Statement s = connection().prepare(sql);
    s.bindAll(params);
    if (!s.step())
        return false;
    QVector<QVariant> row(m_source.columns.size());
    for (int i = 0; i < row.size(); ++i)
        row[i] = s.read(i + m_offset, m_source.columns.at(i).type);
    m_current = row;
    m_currentLoadedFor = position;
    return true;
}

// Makes m_pos stand on a row that still exists, erasing the keys of rows deleted since they were
// read. Going forward, the next key slides into m_pos; going back, m_pos steps down. With keys
// [10, 11, 12], m_pos 1 and row 11 gone, direction 1 ends on 12 at position 1 and direction -1
// ends on 10 at position 0.
void RecordsetImpl::settle(int direction) {
    if (!m_source.keyed)
        return;
    while (m_pos >= 0 && fetchUpTo(m_pos)) {
        // The reader's row and a row already loaded need no query.
        if ((m_reader && m_readerRow == m_pos) || m_currentLoadedFor == m_pos || loadRow(m_pos))
            return;
        // Deleted since it was read: drop it from the set.
        m_keys.erase(m_keys.begin() + m_pos);
        // Positions after the erased key shift, so the key-to-position map is rebuilt when it is
        // next needed.
        m_positionsValid = false;
        m_currentLoadedFor = -1;
        if (m_readerRow > m_pos)
            --m_readerRow;
        if (direction < 0)
            --m_pos;
    }
    if (m_pos < 0)
        m_pos = -1;
}

// After Delete the position holds the next row, but reads fail with record deleted until the
// cursor moves.
void RecordsetImpl::requireCurrent() {
    connection();
    if (m_currentDeleted)
        throw EngineError::make(EngineError::kRecordDeleted, QStringLiteral("Record is deleted."));
    if (m_pos < 0 || !fetchUpTo(m_pos))
        throw noCurrentRecord();
}

// Caches each name as given, misses included as -1; the cache is emptied when the column count
// changes or when it holds 256 names. Matching is case-insensitive and the first column wins.
int RecordsetImpl::columnIndex(const QString& name) const {
    if (m_columnOfNameFor != m_source.columns.size() || m_columnOfName.size() >= 256) {
        m_columnOfName.clear();
        m_columnOfNameFor = m_source.columns.size();
    }
    const auto known = m_columnOfName.constFind(name);
    if (known != m_columnOfName.constEnd())
        return *known;
    int found = -1;
    for (int i = 0; i < m_source.columns.size() && found < 0; ++i)
        if (m_source.columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            found = i;
    m_columnOfName.insert(name, found);
    return found;
}

bool RecordsetImpl::updatable() const {
    return m_connection && m_source.keyed && m_source.type != RecordsetType::Snapshot &&
           !m_connection->readOnly();
}

bool RecordsetImpl::isBOF() {
    connection();
    if (m_pos < 0)
        return true;
    return count() == 0 && !fetchUpTo(0);
}

// Before the first row the set is EOF only when it is empty; otherwise it is EOF once m_pos is
// past the last row, reading more rows to find out.
bool RecordsetImpl::isEOF() {
    connection();
    if (m_pos < 0)
        return count() == 0 && !fetchUpTo(0);
    return !fetchUpTo(m_pos);
}

// Throws away any AddNew or Edit in progress; the move methods call it, so moving discards unsaved
// changes.
void RecordsetImpl::endEdit() {
    m_mode = EditModeType::None;
    m_buffer.clear();
    m_stored.clear();
    m_dirty.clear();
    m_pendingKeyColumn = -1;
}

void RecordsetImpl::requireScrollable() const {
    if (forwardOnly())
        throw notSupported();
}

void RecordsetImpl::moveFirst() {
    connection();
    requireScrollable();
    endEdit();
    m_currentDeleted = false;
    // An empty set throws no current record and leaves the position as it was.
    if (!fetchUpTo(0))
        throw noCurrentRecord();
    m_pos = 0;
    settle(1);
}

void RecordsetImpl::moveLast() {
    connection();
    requireScrollable();
    endEdit();
    m_currentDeleted = false;
    // Reads the rest of the set so the last row is known and the count is exact.
    finishReading();
    if (count() == 0)
        throw noCurrentRecord();
    m_pos = count() - 1;
    // settle(-1) walks back past trailing rows deleted since they were read.
    settle(-1);
}

void RecordsetImpl::moveNext() {
    // Forward-only sets may use this; only backward moves call requireScrollable.
    if (isEOF())
        throw noCurrentRecord();
    endEdit();
    // Delete has already slid the next row into m_pos, so the position stays.
    if (m_currentDeleted)
        m_currentDeleted = false;
    else
        ++m_pos;
    if (fetchUpTo(m_pos))
        settle(1);
    else
        m_pos = count();
}

// Moves one row and says whether it lands on one. Unkeyed sets are never updatable, so no edit can
// be in progress that would need ending.
bool RecordsetImpl::moveNextRow() {
    if (m_source.keyed) {
        moveNext();
        return !isEOF();
    }
    // Rows that are neither keyed nor edited: nothing to settle or to end.
    if (isEOF())
        throw noCurrentRecord();
    ++m_pos;
    if (fetchUpTo(m_pos))
        return true;
    m_pos = count();
    return false;
}

void RecordsetImpl::movePrevious() {
    requireScrollable();
    if (isBOF())
        throw noCurrentRecord();
    endEdit();
    // Clearing the deleted flag makes Previous from a deleted row go to the row before it, which
    // m_pos - 1 still holds.
    m_currentDeleted = false;
    --m_pos;
    // Keeps the target within the rows read when m_pos was beyond the last one.
    if (m_pos >= count())
        m_pos = count() - 1;
    settle(-1);
}

// Move(0) reloads the current row from the database, unless the reader stands on it, so changes
// made elsewhere show; a row deleted meanwhile is dropped and the next one taken.
void RecordsetImpl::move(qint64 rows) {
    if (rows < 0)
        requireScrollable();
    if (rows == 0) {
        requireCurrent();
        endEdit();
        m_currentLoadedFor = -1;
        settle(1);
        return;
    }
    if (isBOF() && isEOF())
        throw noCurrentRecord();
    endEdit();
    qint64 target = m_pos + rows;
    // After Delete the next row already sits at m_pos, so a forward move counts it as the first
    // step: from deleted position 2, Move(1) lands on position 2.
    if (m_currentDeleted && rows > 0)
        --target;
    m_currentDeleted = false;
    // Moving before the first row gives BOF and moving past the last gives EOF; neither throws.
    if (target < 0) {
        m_pos = -1;
        return;
    }
    if (!fetchUpTo(target)) {
        m_pos = count();
        return;
    }
    m_pos = target;
    settle(rows > 0 ? 1 : -1);
}

// A table recordset counts the table itself, which is exact at once; others give the rows read so
// far.
qint64 RecordsetImpl::recordCount() {
    connection();
    if (m_source.tableType) {
        Statement s = connection().prepare(
            QStringLiteral("SELECT count(*) FROM %1").arg(Connection::quoted(m_source.table)));
        s.step();
        return s.integer(0);
    }
    return count();
}

// Also -1 while the current row is deleted.
qint64 RecordsetImpl::absolutePosition() {
    if (m_currentDeleted || m_pos < 0 || !fetchUpTo(m_pos))
        return -1;
    return m_pos;
}

// For each column, the catalog field a write would go to and its default, rebuilt when the column
// count or the connection's generation changes. Only columns traced to a field of the set's own
// table get one; columns showing the same field are marked shared, so update() writes that field
// once.
const RecordsetImpl::FieldCache& RecordsetImpl::fieldCache(int column) const {
    const Connection& c = connection();
    if (m_fieldCache.size() != m_source.columns.size() || m_fieldGeneration != c.generation()) {
        m_fieldCache = QVector<FieldCache>(m_source.columns.size());
        m_fieldGeneration = c.generation();
        const Connection::TableInfo* t =
            m_source.table.isEmpty() ? nullptr : c.table(m_source.table);
        for (int i = 0; t && i < m_source.columns.size(); ++i) {
            const Column& col = m_source.columns.at(i);
            if (col.sourceField.isEmpty() ||
                col.sourceTable.compare(m_source.table, Qt::CaseInsensitive) != 0)
                continue;
            const FieldDef* f = t->field(col.sourceField);
            if (!f)
                continue;
            FieldCache& fc = m_fieldCache[i];
            for (int j = 0; j < i; ++j) {
                FieldCache& earlier = m_fieldCache[j];
                if (earlier.field && earlier.field->Name.compare(f->Name, Qt::CaseInsensitive) == 0)
                    fc.shared = earlier.shared = true;
            }
            fc.field = *f;
            // A constant default is kept here; a function default is evaluated again by addNew for
            // each new row.
            fc.constantDefault = Connection::defaultStorage(*f, false);
            fc.functionDefault = !fc.constantDefault && Connection::defaultStorage(*f, true);
        }
    }
    return m_fieldCache.at(column);
}

const FieldDef* RecordsetImpl::fieldOf(int column) const {
    const FieldCache& fc = fieldCache(column);
    return fc.field ? &*fc.field : nullptr;
}

// Reads a column of the current row from wherever the set keeps it: the edit buffer, the
// forward-only statement, the snapshot values, the reader standing on the row, or m_current loaded
// by key.
QVariant RecordsetImpl::value(int column) {
    if (m_mode != EditModeType::None) {
        // The auto-increment number is fetched on its first read only, so reading it again during
        // the same AddNew gives the same number.
        if (column == m_pendingKeyColumn) {
            // The number the engine will give the new row.
            m_buffer[column] = int(connection().nextNumber(m_source.table, *fieldOf(column)));
            m_pendingKeyColumn = -1;
        }
        return m_buffer.at(column);
    }
    requireCurrent();
    if (!m_keepsRows)
        return m_reader->read(column + m_offset, m_source.columns.at(column).type);
    if (!m_source.keyed)
        return m_values[size_t((m_pos - m_valuesFrom) * m_source.columns.size() + column)];
    if (m_mayNarrow)
        m_asked[size_t(column)] = true;
    if (m_reader && m_readerRow == m_pos) {
        const int at = readerColumn(column);
        if (at >= 0)
            return m_reader->read(at, m_source.columns.at(column).type);
        // A column the narrowed reader leaves out: it reads on with this one too.
        narrowReader();
    }
    // Also reached after narrowReader, which leaves the reader off this row.
    if (m_currentLoadedFor != m_pos && !loadRow(m_pos))
        throw EngineError::make(EngineError::kRecordDeleted, QStringLiteral("Record is deleted."));
    return m_current.at(column);
}

// Changes a column in the edit buffer only. Columns with no field in the set's table, such as
// computed ones or ones from another table, and auto-increment columns cannot be set. The buffer
// gets the value as it reads back after conversion for storage, m_stored keeps what update()
// writes, and m_dirty marks the column for writing.
void RecordsetImpl::setValue(int column, const QVariant& value) {
    connection();
    if (m_mode == EditModeType::None)
        throw EngineError::make(EngineError::kUpdateWithoutEdit,
                                QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    const FieldDef* f = fieldOf(column);
    if (!f || f->isAutoIncrement())
        throw EngineError::make(
            3164,
            QStringLiteral("Field '%1' cannot be updated.").arg(m_source.columns.at(column).name));
    const QVariant stored = ValueCodec::toStorage(value, *f);
    m_buffer[column] = ValueCodec::fromStorage(stored, f->Type);
    m_stored[column] = stored;
    m_dirty[column] = true;
}

// A keyed bookmark names the row's key, so it still finds the same row after rows before it are
// added or deleted; an unkeyed one names a position.
QByteArray RecordsetImpl::bookmark() {
    requireScrollable();
    requireCurrent();
    if (m_source.keyed)
        return encodeBookmark('K', m_keys[size_t(m_pos)]);
    return encodeBookmark('P', m_pos);
}

void RecordsetImpl::buildPositions() {
    finishReading();
    m_positions.clear();
    m_positions.reserve(qsizetype(m_keys.size()));
    for (size_t i = 0; i < m_keys.size(); ++i)
        m_positions.insert(m_keys[i], qint64(i));
    m_positionsValid = true;
}

// The map is rebuilt after any key is erased and needs every key read first, so the first call
// reads the whole set; the result is -1 when the key is not in the set.
qint64 RecordsetImpl::positionOfKey(qint64 key) {
    if (!m_positionsValid || !m_complete)
        buildPositions();
    return m_positions.value(key, -1);
}

// The bookmark's kind must match the set's: a key bookmark on a keyed set, a position bookmark on
// an unkeyed one. A key bookmark whose row has been deleted moves the cursor to the next existing
// row before throwing not a valid bookmark.
void RecordsetImpl::setBookmark(const QByteArray& bookmark) {
    connection();
    requireScrollable();
    const RuntimeError invalid = EngineError::make(3159, QStringLiteral("Not a valid bookmark."));
    if (bookmark.size() != 1 + int(sizeof(qint64)))
        throw invalid;
    qint64 value = 0;
    std::memcpy(&value, bookmark.constData() + 1, sizeof value);
    qint64 position = -1;
    if (m_source.keyed && bookmark.at(0) == 'K') {
        position = positionOfKey(value);
    } else if (!m_source.keyed && bookmark.at(0) == 'P') {
        position = fetchUpTo(value) ? value : -1;
    }
    if (position < 0)
        throw invalid;
    endEdit();
    m_currentDeleted = false;
    m_pos = position;
    if (m_source.keyed && m_currentLoadedFor != m_pos && !(m_reader && m_readerRow == m_pos) &&
        !loadRow(m_pos)) {
        settle(1);
        throw invalid;
    }
}

std::shared_ptr<RecordsetImpl> RecordsetImpl::clone() {
    connection();
    requireScrollable();
    finishReading();
    return std::shared_ptr<RecordsetImpl>(new RecordsetImpl(CloneTag{}, *this));
}

// Translates Filter criteria against the set's columns and converts the values in place. The
// values needed are counted from the parameters the translation names, or, when it names none,
// taken to be as many as were given.
QString RecordsetImpl::conditionSql(const QString& criteria, QVariantList& values) const {
    QList<ColumnInfo> scope;
    for (const Column& c : m_source.columns)
        scope.append({c.name, c.type.value_or(FieldType::Text)});
    const PreparedSql p = connection().translateCondition(criteria, scope);
    const qsizetype marks = p.parameterNames.isEmpty() ? values.size() : p.parameterNames.size();
    if (values.size() < marks)
        throw EngineError::make(
            EngineError::kTooFewParameters,
            QStringLiteral("Too few parameters. Expected %1.").arg(marks - values.size()));
    for (QVariant& v : values)
        v = ValueCodec::looseStorage(v);
    return p.sql;
}

// Moves to the nearest match of criteria in the chosen direction, or leaves the position alone and
// sets NoMatch. The statement is cached by the criteria's text; it selects, from the set's own SQL
// as a subquery, the whole row on a keyed file set, only __rid on a keyed server set, or a row
// number counted from 0 on an unkeyed set. Each match becomes a position, and the best one for the
// mode is kept.
void RecordsetImpl::find(FindMode mode, const QString& criteria, const QVariantList& values) {
    connection();
    requireScrollable();
    auto cached = m_findSql.constFind(criteria);
    if (cached == m_findSql.constEnd()) {
        QList<ColumnInfo> scope;
        for (const Column& c : m_source.columns)
            scope.append({c.name, c.type.value_or(FieldType::Text)});
        const PreparedSql p = connection().translateCondition(criteria, scope);
        FindStatement f;
        f.marks = p.parameterNames.size();
        // On a file, the match found is read with its key: no second statement to load it.
        f.withRow = m_source.keyed && !connection().isServer();
        if (f.withRow)
            f.sql = QStringLiteral("SELECT * FROM (%1) AS __q WHERE %2").arg(m_source.sql, p.sql);
        else if (m_source.keyed)
            f.sql =
                QStringLiteral("SELECT __rid FROM (%1) AS __q WHERE %2").arg(m_source.sql, p.sql);
        else
            f.sql = QStringLiteral("SELECT __pos FROM (SELECT row_number() OVER () - 1 AS __pos, "
                                   "* FROM (%1) AS __q) AS __p WHERE %2")
                        .arg(m_source.sql, p.sql);
        // Bounded as the connection's statement cache is: a recordset may be searched with
        // any number of different criteria in its life.
        if (m_findSql.size() >= Connection::kStatementCacheSize)
            m_findSql.clear();
        cached = m_findSql.insert(criteria, f);
    }
    const FindStatement& statement = cached.value();
    if (values.size() < statement.marks)
        throw EngineError::make(EngineError::kTooFewParameters,
                                QStringLiteral("Too few parameters. Expected %1.")
                                    .arg(statement.marks - values.size()));
    QVariantList bound;
    for (const QVariant& v : values)
        bound.append(ValueCodec::looseStorage(v));
    const QString sql = statement.sql;
    endEdit();
    // All rows are read, so every key has a position and n is the full count.
    finishReading();
    // The set's own parameters bind to the subquery's marks, ahead of the criteria's.
    QVariantList params = m_source.parameters;
    params.append(bound);
    const qint64 n = count();
    const qint64 current = (m_pos >= 0 && m_pos < n) ? m_pos : -1;
    // Forward searches keep the best match's row as they go; a backward one would read every
    // match's row, so it loads the one it ends on.
    const bool keepRow = statement.withRow && (mode == FindMode::First || mode == FindMode::Next);
    qint64 best = -1;
    QVector<QVariant> bestRow;
    {
        Statement s = connection().prepare(sql);
        s.bindAll(params);
        while (s.step()) {
            const qint64 v = s.integer(0);
            const qint64 p = m_source.keyed ? positionOfKey(v) : v;
            // Rows dropped from the set, or beyond it, are not matches.
            if (p < 0 || p >= n)
                continue;
            const qint64 earlier = best;
            switch (mode) {
            case FindMode::First:
                if (best < 0 || p < best)
                    best = p;
                break;
            case FindMode::Last:
                if (p > best)
                    best = p;
                break;
            case FindMode::Next: {
                // From BOF any match counts as after, and from EOF none does; after Delete, the
                // row that slid into m_pos counts too, as it has not been visited. Example: with
                // current 3 and matches at 1, 3 and 6, Next gives 6, or 3 when row 3 is the one
                // after a deleted row.
                const bool after =
                    current < 0 ? m_pos < 0 : (m_currentDeleted ? p >= current : p > current);
                if (after && (best < 0 || p < best))
                    best = p;
                break;
            }
            case FindMode::Previous: {
                // From EOF any match counts as before, and from BOF none does.
                const bool before = current < 0 ? m_pos >= n : p < current;
                if (before && p > best)
                    best = p;
                break;
            }
            }
            // Copied only when this match improves on the best so far.
            if (keepRow && best != earlier) {
                bestRow.resize(m_source.columns.size());
                for (int i = 0; i < bestRow.size(); ++i)
                    bestRow[i] = s.read(i + m_offset, m_source.columns.at(i).type);
            }
        }
    }
    m_noMatch = best < 0;
    if (m_noMatch)
        return;
    m_currentDeleted = false;
    m_pos = best;
    if (keepRow) {
        m_current = std::move(bestRow);
        m_currentLoadedFor = m_pos;
    } else if (m_source.keyed && m_currentLoadedFor != m_pos && !loadRow(m_pos)) {
        settle(1);
    }
}

// Only stored: it applies to recordsets opened by openFiltered, not to this one.
void RecordsetImpl::setFilter(const QString& criteria, const QVariantList& values) {
    m_filter = criteria;
    m_filterValues = values;
}

namespace {
// "Name DESC, [Other]" as an ORDER BY over known columns.
QString orderBySql(const QString& sort, const QList<RecordsetImpl::Column>& columns) {
    QStringList parts;
    for (QString item : sort.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        item = item.trimmed();
        QString direction;
        static const QRegularExpression dirRe(QStringLiteral("\\s+(ASC|DESC)$"),
                                              QRegularExpression::CaseInsensitiveOption);
        const auto m = dirRe.match(item);
        if (m.hasMatch()) {
            direction = QLatin1Char(' ') + m.captured(1).toUpper();
            item = item.left(m.capturedStart()).trimmed();
        }
        if (item.startsWith(QLatin1Char('[')) && item.endsWith(QLatin1Char(']')))
            item = item.mid(1, item.size() - 2);
        bool known = false;
        for (const RecordsetImpl::Column& c : columns)
            known = known || c.name.compare(item, Qt::CaseInsensitive) == 0;
        if (!known)
            throw EngineError::itemNotFound(item);
        parts.append(Connection::quoted(item) + direction);
    }
    return parts.join(QStringLiteral(", "));
}
} // namespace

// Opens a new set over this one's SQL as a subquery, with Filter as its WHERE and Sort as its
// ORDER BY. The source is copied, so a keyed set stays keyed and updates the same table, and the
// columns need not be read again.
std::shared_ptr<RecordsetImpl> RecordsetImpl::openFiltered(RecordsetType type) {
    connection();
    Source s = m_source;
    s.tableType = false;
    s.index.clear();
    s.type = type == RecordsetType::Table ? RecordsetType::Dynaset : type;
    QString sql = QStringLiteral("SELECT * FROM (%1) AS __q").arg(m_source.sql);
    if (!m_filter.trimmed().isEmpty()) {
        QVariantList bound = m_filterValues;
        sql += QStringLiteral(" WHERE ") + conditionSql(m_filter, bound);
        // Filter values bind after the set's own parameters, as their marks come later in the
        // text.
        s.parameters.append(bound);
    }
    if (!m_sort.trimmed().isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBySql(m_sort, m_source.columns);
    s.sql = sql;
    return std::make_shared<RecordsetImpl>(m_connection, std::move(s));
}

// Drops every row read and reopens the reader at the first row; the Find and fetch statements
// already built are kept, as the SQL is unchanged.
void RecordsetImpl::requery() {
    connection();
    endEdit();
    stopReading();
    m_keys.clear();
    m_values.clear();
    m_valuesFrom = 0;
    m_keepsRows = !forwardOnly();
    m_rowCount = 0;
    m_positions.clear();
    m_positionsValid = false;
    m_currentLoadedFor = -1;
    m_currentDeleted = false;
    startReading();
    fetchUpTo(0);
    m_pos = 0;
    settle(1);
}

// Starts a new row in the edit buffer without moving: an auto-increment column is numbered only
// when it is read, a constant default is filled in, and a function default is evaluated now.
void RecordsetImpl::addNew() {
    connection();
    if (!updatable())
        throw notUpdatable();
    endEdit();
    const int n = int(m_source.columns.size());
    m_buffer = QVector<QVariant>(n);
    m_stored = QVector<QVariant>(n);
    m_dirty = QVector<bool>(n, false);
    for (int i = 0; i < n; ++i) {
        const FieldCache& fc = fieldCache(i);
        if (!fc.field)
            continue;
        if (fc.field->isAutoIncrement()) {
            m_pendingKeyColumn = i;
        } else if (fc.constantDefault) {
            m_stored[i] = *fc.constantDefault;
            m_buffer[i] = ValueCodec::fromStorage(m_stored[i], fc.field->Type);
        } else if (fc.functionDefault) {
            m_stored[i] = *Connection::defaultStorage(*fc.field, true);
            m_buffer[i] = ValueCodec::fromStorage(m_stored[i], fc.field->Type);
        }
    }
    m_mode = EditModeType::Add;
}

// Copies the current row into the buffer through value() before m_mode changes, since once an edit
// is in progress value() returns the buffer. m_stored starts empty, as only changed columns are
// written.
void RecordsetImpl::edit() {
    requireCurrent();
    if (!updatable())
        throw notUpdatable();
    QVector<QVariant> values(m_source.columns.size());
    for (int i = 0; i < values.size(); ++i)
        values[i] = value(i);
    m_buffer = values;
    m_stored = QVector<QVariant>(values.size());
    m_dirty = QVector<bool>(values.size(), false);
    m_mode = EditModeType::InProgress;
}

// Writes the buffer after calling the connection's settleReaders: INSERT for AddNew, UPDATE by row
// key for Edit. Edit writes the changed columns, and AddNew also those holding a default;
// auto-increment columns and columns with no field are never written, and a field shown by two
// columns is written once. A mask of written columns, '1' or '0' each, plus 'A' or 'E' picks the
// cached statement: with three columns and only the second changed in an Edit, it is "010E".
void RecordsetImpl::update() {
    Connection& c = connection();
    if (m_mode == EditModeType::None)
        throw EngineError::make(EngineError::kUpdateWithoutEdit,
                                QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    c.settleReaders();
    // Which columns are written; the statement for that choice is built once.
    const int n = int(m_source.columns.size());
    QByteArray mask(n + 1, '0');
    QVariantList stored;
    QVarLengthArray<const FieldDef*, 32> written;
    for (int i = 0; i < n; ++i) {
        const FieldCache& fc = fieldCache(i);
        const FieldDef* f = fc.field ? &*fc.field : nullptr;
        if (!f || f->isAutoIncrement())
            continue;
        if (m_mode == EditModeType::InProgress ? !m_dirty[i]
                                               : (!m_dirty[i] && m_stored[i].isNull()))
            continue;
        bool twice = false;
        for (qsizetype w = 0; fc.shared && w < written.size(); ++w)
            twice = twice || written[w]->Name.compare(f->Name, Qt::CaseInsensitive) == 0;
        if (twice)
            continue;
        written.append(f);
        mask[i] = '1';
        stored.append(m_stored[i]);
    }
    const bool adding = m_mode == EditModeType::Add;
    mask[n] = adding ? 'A' : 'E';
    QString& sql = m_writeSql[mask];
    if (sql.isEmpty()) {
        const QString table = Connection::quoted(m_source.table);
        QStringList names;
        for (const FieldDef* f : written)
            names.append(Connection::quoted(f->Name));
        // A new row with nothing to write takes the table's defaults for every column.
        if (adding && names.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
        } else if (adding) {
            sql =
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(table, names.join(QStringLiteral(", ")),
                         QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
        } else if (!names.isEmpty()) {
            QStringList sets;
            for (const QString& name : std::as_const(names))
                sets.append(name + QStringLiteral(" = ?"));
            sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                      .arg(table, sets.join(QStringLiteral(", ")), c.rowKey());
        }
    }
    if (adding) {
        const qint64 key = c.insertRow(
            sql, stored, c.isServer() && c.insertMeetsRules(m_source.table, written, stored));
        // A new row is appended at the end of the set, whatever the set's order.
        m_keys.push_back(key);
        if (m_positionsValid)
            m_positions.insert(key, qint64(m_keys.size()) - 1);
        m_lastModified = encodeBookmark('K', key);
    } else {
        const qint64 key = m_keys[size_t(m_pos)];
        // An Edit with nothing changed runs no statement but still sets LastModified.
        if (!written.isEmpty()) {
            stored.append(key);
            c.run(sql, stored);
        }
        m_lastModified = encodeBookmark('K', key);
        // The next read loads the row again, so it shows what the database stored.
        m_currentLoadedFor = -1;
    }
    endEdit();
}

void RecordsetImpl::cancelUpdate() {
    connection();
    if (m_mode == EditModeType::None)
        throw EngineError::make(EngineError::kUpdateWithoutEdit,
                                QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    endEdit();
}

// Deletes the current row from the table and its key from the set; m_pos then holds the following
// row, and the deleted flag keeps reads failing until a move.
void RecordsetImpl::deleteCurrent() {
    requireCurrent();
    if (!updatable())
        throw notUpdatable();
    endEdit();
    Connection& c = connection();
    c.settleReaders();
    const qint64 key = m_keys[size_t(m_pos)];
    c.run(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
              .arg(Connection::quoted(m_source.table), c.rowKey()),
          {key});
    m_keys.erase(m_keys.begin() + m_pos);
    m_positionsValid = false;
    m_currentLoadedFor = -1;
    m_currentDeleted = true;
}

// Rebuilds the table's SQL ordered by the named index; an unknown index throws inside openTable
// before anything here changes, and an empty name returns to row-key order. Statements built for
// the old SQL are dropped, and requery starts again at the first row.
void RecordsetImpl::setIndex(const QString& name) {
    connection();
    if (!m_source.tableType)
        throw notSupported();
    auto fresh = openTable(m_connection, m_source.table, RecordsetType::Table, name);
    endEdit();
    stopReading();
    m_source = fresh->m_source;
    m_fetchSql.clear();
    m_findSql.clear();
    m_keys.clear();
    requery();
}

// Finds the nearest row whose leading index fields compare with keys as asked, taking one value
// for each field, up to all of the index's fields, and comparing as a row value when there are
// several. '<' and '<=' sort descending so that LIMIT 1 takes the nearest row below: Seek("<",
// {"Smith"}) on an index of Last gives the last row before Smith. No match leaves the position
// alone.
void RecordsetImpl::seek(const QString& comparison, const QVariantList& keys) {
    connection();
    if (!m_source.tableType)
        throw notSupported();
    if (m_source.index.isEmpty())
        throw EngineError::make(3019, QStringLiteral("Operation invalid without a current "
                                                     "index."));
    const Connection::TableInfo& t = connection().requireTable(m_source.table);
    const IndexDef* index = nullptr;
    for (const IndexDef& x : t.indexes)
        if (x.Name.compare(m_source.index, Qt::CaseInsensitive) == 0)
            index = &x;
    if (!index)
        throw EngineError::itemNotFound(m_source.index);
    if (keys.isEmpty() || keys.size() > index->Fields.size())
        throw EngineError::make(
            EngineError::kInvalidArgument,
            QStringLiteral("Seek needs one to %1 key values.").arg(index->Fields.size()));
    const QString op = comparison.trimmed();
    static const QStringList ops = {QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="),
                                    QStringLiteral(">"), QStringLiteral(">=")};
    if (!ops.contains(op))
        throw EngineError::make(EngineError::kInvalidArgument,
                                QStringLiteral("'%1' is not a Seek comparison.").arg(comparison));
    QStringList cols, marks;
    QVariantList stored;
    for (int i = 0; i < keys.size(); ++i) {
        const FieldDef* f = t.field(index->Fields.at(i));
        if (!f)
            throw EngineError::itemNotFound(index->Fields.at(i));
        cols.append(Connection::quoted(f->Name));
        marks.append(QStringLiteral("?"));
        stored.append(ValueCodec::toStorage(keys.at(i), *f));
    }
    const bool descending = op.startsWith(QLatin1Char('<'));
    QStringList order;
    for (const QString& col : cols)
        order.append(col + (descending ? QStringLiteral(" DESC") : QString()));
    const QString rowKey = connection().rowKey();
    order.append(descending ? rowKey + QStringLiteral(" DESC") : rowKey);
    const QString lhs = cols.size() == 1
                            ? cols.first()
                            : QLatin1Char('(') + cols.join(QStringLiteral(", ")) + QLatin1Char(')');
    const QString rhs =
        marks.size() == 1 ? marks.first()
                          : QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 %4 %5 ORDER BY %6 LIMIT 1")
                            .arg(rowKey, Connection::quoted(t.name), lhs, op, rhs,
                                 order.join(QStringLiteral(", ")));
    qint64 key = 0;
    {
        Statement s = connection().prepare(sql);
        s.bindAll(stored);
        m_noMatch = !s.step();
        if (!m_noMatch)
            key = s.integer(0);
    }
    if (m_noMatch)
        return;
    // A row added since the set was read has no position and counts as no match.
    const qint64 position = positionOfKey(key);
    if (position < 0) {
        m_noMatch = true;
        return;
    }
    endEdit();
    m_currentDeleted = false;
    m_pos = position;
    // If the row was deleted after the query found it, settle moves on to the next row.
    if (m_currentLoadedFor != m_pos && !loadRow(m_pos))
        settle(1);
}
