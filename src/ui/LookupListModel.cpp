/*
 * Serves the rows of a saved query to views. A small list is read whole into one block at row 0; a
 * large one learns its size from a count and reads blocks of kBlock rows on demand. Each large
 * block is found by keyset paging on the table's order field and key (keysFrom), filled by one In
 * query on those keys (readValues), and stored by keep in m_blocks under its starting row. Blocks
 * never overlap and carry a use stamp from m_uses. Lookups by key count the records before the key
 * to get its position, then read and check the block there.
 */
#include "ui/LookupListModel.h"

#include "core/RuntimeError.h"
#include "database/Database.h"
#include "database/LikePattern.h"

#include <QHash>
#include <algorithm>

namespace {

// Rows a far jump may step over from a kept block (or an end) before it is walked to instead.
constexpr int kNear = 5 * LookupListModel::kBlock;
// Blocks kept at most; the least recently used goes first.
constexpr int kKeptBlocks = 40;

// Null keys never match. The text comparison lets keys held as different variant types match when
// their text agrees, which is also how readValues pairs records with keys.
bool SameKey(const QVariant& a, const QVariant& b) {
    return !a.isNull() && !b.isNull() && (a == b || a.toString() == b.toString());
}

} // namespace

LookupListModel::LookupListModel(std::shared_ptr<Database> db, Definition definition,
                                 QObject* parent)
    : QAbstractTableModel(parent), m_db(std::move(db)), m_def(std::move(definition)) {}

// On failure the reset is ended before rethrowing, so views never stay inside an unfinished reset.
// Without a database the list stays empty.
void LookupListModel::refresh() {
    beginResetModel();
    m_blocks.clear();
    m_count = 0;
    try {
        if (m_db && isLarge())
            m_count = int(countWhere(QString(), {}));
        else if (m_db)
            readAll();
    } catch (const RuntimeError&) {
        m_blocks.clear();
        m_count = 0;
        endResetModel();
        throw;
    }
    endResetModel();
}

bool LookupListModel::refreshIfResized() {
    // Only a change in the number of records triggers a refresh. A failing count throws to the
    // caller.
    if (!m_db || countWhere(QString(), {}) == m_count)
        return false;
    refresh();
    return true;
}

// When the key column is not among the query's fields, every row's key stays null and no key is
// ever found. An empty query keeps no block and leaves the count at 0.
void LookupListModel::readAll() {
    Recordset rs = m_db->OpenRecordset(m_def.query, RecordsetType::Snapshot);
    m_fields.clear();
    for (int i = 0; i < rs.FieldCount(); ++i)
        m_fields.append(rs.Fields(i).Name());
    Block all;
    const int keyAt = int(m_fields.indexOf(m_def.key, 0));
    while (!rs.IsEOF()) {
        Row row;
        row.values.resize(m_fields.size());
        for (int i = 0; i < m_fields.size(); ++i)
            row.values[i] = rs.Fields(i).Value();
        if (keyAt >= 0)
            row.key = row.values.at(keyAt);
        all.rows.append(row);
        rs.MoveNext();
    }
    rs.Close();
    m_rowsRead += all.rows.size();
    m_count = int(all.rows.size());
    if (m_count > 0)
        m_blocks.insert(0, all);
}

qint64 LookupListModel::countWhere(const QString& condition, const QVariantList& values) const {
    QString sql = QStringLiteral("SELECT Count(*) FROM ") + (isLarge() ? m_def.table : m_def.query);
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    Recordset rs = m_db->OpenRecordset(sql, RecordsetType::ForwardOnly, values);
    return rs.IsEOF() ? 0 : rs.Fields(0).Value().toLongLong();
}

// upperBound gives the first block starting after the row, so only the block before it can hold
// the row. With blocks at 0 (100 rows) and 300, row 150 is checked against the block at 0 and, not
// being below 100, is not kept.
bool LookupListModel::isKept(int row) const {
    auto it = m_blocks.upperBound(row);
    if (it == m_blocks.begin())
        return false;
    --it;
    return row < it.key() + it->rows.size();
}

// Looks twice with at most one read between. While reads are paused, in a small list, or when the
// read fails, a row that is not kept gives nullptr, which data shows as empty text. A hit stamps
// its block as most recently used.
const LookupListModel::Row* LookupListModel::rowAt(int row) const {
    if (row < 0 || row >= m_count)
        return nullptr;
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto it = m_blocks.upperBound(row);
        if (it != m_blocks.begin()) {
            --it;
            if (row < it.key() + it->rows.size()) {
                it->used = ++m_uses;
                return &it->rows.at(row - it.key());
            }
        }
        if (attempt == 0 && !m_paused) {
            try {
                readAround(row);
            } catch (const RuntimeError&) {
                return nullptr;
            }
        }
    }
    return nullptr;
}

// Grows kept blocks toward the row, or starts one at an end, one block per step, until the row is
// kept or six steps pass. Example: with rows 0 to 99 kept and row 350 wanted, the gap after the
// block is 250, so blocks starting at 100, 200 and 300 are read forward in three steps.
void LookupListModel::readAround(int row) const {
    if (!isLarge())
        return;
    const auto boundOf = [](const Row& r) { return Bound{r.order, r.key}; };
    for (int step = 0; step <= kNear / kBlock + 1 && !isKept(row); ++step) {
        const auto after = m_blocks.upperBound(row);
        if (after != m_blocks.begin()) {
            const auto before = std::prev(after);
            const int end = before.key() + int(before->rows.size());
            if (row - end < kNear) {
                QVector<Row> rows = keysFrom(boundOf(before->rows.last()), true, false, kBlock);
                // No records lie past this one, as when records were removed since the count, so
                // the row stays unread.
                if (rows.isEmpty())
                    return;
                readValues(rows);
                keep(end, rows, true);
                continue;
            }
        }
        if (after != m_blocks.end() && after.key() - row <= kNear) {
            QVector<Row> rows = keysFrom(boundOf(after->rows.first()), false, false, kBlock);
            if (rows.isEmpty())
                return;
            readValues(rows);
            keep(after.key(), rows, false);
            continue;
        }
        if (row < kNear) {
            QVector<Row> rows = keysFrom(std::nullopt, true, false, kBlock);
            readValues(rows);
            keep(0, rows, true);
            continue;
        }
        if (m_count - row <= kNear) {
            QVector<Row> rows = keysFrom(std::nullopt, false, false, kBlock);
            readValues(rows);
            keep(m_count, rows, false);
            continue;
        }
        // A jump far from anything read (a scroll bar dragged): the record at the row is found
        // by walking the keys in order, without reading the records themselves.
        Recordset walk = m_db->OpenRecordset(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %2, %1")
                                                 .arg(m_def.key, m_def.orderField, m_def.table),
                                             RecordsetType::ForwardOnly);
        // This order matches keysFrom's forward order, so after stepping over row records the
        // recordset stands on the record at that position.
        for (int i = 0; i < row && !walk.IsEOF(); ++i)
            walk.MoveNext();
        if (walk.IsEOF())
            return;
        const Bound at{walk.Fields(1).Value(), walk.Fields(0).Value()};
        walk.Close();
        QVector<Row> rows = keysFrom(at, true, true, kBlock);
        readValues(rows);
        keep(row, rows, true);
    }
}

// Each query asks only for the next rows keys beyond the bound, ascending when forward and
// descending when backward, so the nearest records come first.
QVector<LookupListModel::Row> LookupListModel::keysFrom(const std::optional<Bound>& from,
                                                        bool forward, bool inclusive, int rows,
                                                        const QString& also,
                                                        const QVariantList& alsoValues) const {
    const QString& o = m_def.orderField;
    const QString& k = m_def.key;
    const QString order =
        forward ? QStringLiteral("%1, %2").arg(o, k) : QStringLiteral("%1 DESC, %2 DESC").arg(o, k);
    QVector<Row> found;
    // Appends to found, so a second call continues the same list. `also` is ANDed after the
    // condition, and its values follow the condition's to match the placeholder order.
    const auto read = [&](const QString& condition, QVariantList values, int wanted) {
        QStringList terms;
        if (!condition.isEmpty())
            terms.append(QLatin1Char('(') + condition + QLatin1Char(')'));
        if (!also.isEmpty()) {
            terms.append(QLatin1Char('(') + also + QLatin1Char(')'));
            values += alsoValues;
        }
        QString sql = QStringLiteral("SELECT TOP %1 %2, %3 FROM %4")
                          .arg(QString::number(wanted), k, o, m_def.table);
        if (!terms.isEmpty())
            sql += QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" And "));
        sql += QStringLiteral(" ORDER BY ") + order;
        Recordset rs = m_db->OpenRecordset(sql, RecordsetType::ForwardOnly, values);
        while (!rs.IsEOF()) {
            Row r;
            r.key = rs.Fields(0).Value();
            r.order = rs.Fields(1).Value();
            found.append(r);
            rs.MoveNext();
        }
    };
    const QString beyond = forward ? (inclusive ? QStringLiteral(">=") : QStringLiteral(">"))
                                   : (inclusive ? QStringLiteral("<=") : QStringLiteral("<"));
    if (!from) {
        read(QString(), {}, rows);
    } else if (from->order.isNull()) {
        // The records without an order value come first of all, in key order.
        if (forward)
            read(QStringLiteral("(%1 Is Null And %2 %3 ?) Or %1 Is Not Null").arg(o, k, beyond),
                 {from->key}, rows);
        else
            read(QStringLiteral("%1 Is Null And %2 %3 ?").arg(o, k, beyond), {from->key}, rows);
    } else {
        // A range on the order field lets its index find the records.
        read(QStringLiteral("%1 %2 ? And (%1 %3 ? Or %4 %5 ?)")
                 .arg(o, forward ? QStringLiteral(">=") : QStringLiteral("<="),
                      forward ? QStringLiteral(">") : QStringLiteral("<"), k, beyond),
             {from->order, from->order, from->key}, rows);
        // When a backward read from a record with an order value runs short, it continues into the
        // records that have no order value, since they sort before all others. Example: asking for
        // 100 rows and finding 30 reads up to 70 null ones, highest key first.
        if (!forward && found.size() < rows)
            read(QStringLiteral("%1 Is Null").arg(o), {}, rows - int(found.size()));
    }
    return found;
}

// Records are paired back to rows by the text of their key, so the order in which the database
// returns them does not matter. A key whose record is gone gets a row of nulls as wide as
// m_fields.
void LookupListModel::readValues(QVector<Row>& rows) const {
    if (rows.isEmpty())
        return;
    QStringList marks;
    QVariantList keys;
    for (const Row& r : rows) {
        marks.append(QStringLiteral("?"));
        keys.append(r.key);
    }
    Recordset rs =
        m_db->OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE %2 In (%3)")
                                .arg(m_def.query, m_def.key, marks.join(QStringLiteral(", "))),
                            RecordsetType::ForwardOnly, keys);
    if (m_fields.isEmpty())
        for (int i = 0; i < rs.FieldCount(); ++i)
            m_fields.append(rs.Fields(i).Name());
    const int keyAt = int(m_fields.indexOf(m_def.key, 0));
    QHash<QString, QVector<QVariant>> byKey;
    while (!rs.IsEOF()) {
        QVector<QVariant> values(m_fields.size());
        for (int i = 0; i < values.size(); ++i)
            values[i] = rs.Fields(i).Value();
        if (keyAt >= 0)
            byKey.insert(values.at(keyAt).toString(), values);
        rs.MoveNext();
    }
    for (Row& r : rows)
        r.values = byKey.value(r.key.toString(), QVector<QVariant>(m_fields.size()));
    m_rowsRead += rows.size();
}

// Backward rows are reversed and their start moved back: at 300 with 100 rows, they become rows
// 200 to 299. Positions outside the list or already kept split the rows into separate blocks, so
// no row is kept twice.
void LookupListModel::keep(int at, QVector<Row> rows, bool forward) const {
    if (!forward) {
        std::reverse(rows.begin(), rows.end());
        at -= int(rows.size());
    }
    Block run;
    int runStart = -1;
    const auto flush = [&] {
        if (!run.rows.isEmpty()) {
            run.used = ++m_uses;
            m_blocks.insert(runStart, run);
        }
        run = Block();
    };
    for (int i = 0; i < rows.size(); ++i) {
        const int position = at + i;
        if (position < 0 || position >= m_count || isKept(position)) {
            flush();
            continue;
        }
        if (run.rows.isEmpty())
            runStart = position;
        run.rows.append(rows.at(i));
    }
    flush();
    forgetOldBlocks();
}

// Finds the smallest use stamp by a linear search. Blocks from keep hold at most kBlock rows, so a
// large list keeps at most about 4000 rows.
void LookupListModel::forgetOldBlocks() const {
    while (m_blocks.size() > kKeptBlocks) {
        auto oldest = m_blocks.begin();
        for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it)
            if (it->used < oldest->used)
                oldest = it;
        m_blocks.erase(oldest);
    }
}

// Counts the records before the bound in list order, which gives its row. Example: 3 records with
// no order value, 10 below the bound's value and 2 equal to it with smaller keys give row 15.
int LookupListModel::positionOf(const Bound& bound) const {
    const QString& o = m_def.orderField;
    const QString& k = m_def.key;
    if (bound.order.isNull())
        return int(countWhere(QStringLiteral("%1 Is Null And %2 < ?").arg(o, k), {bound.key}));
    return int(countWhere(QStringLiteral("%1 Is Null").arg(o), {}) +
               countWhere(QStringLiteral("%1 < ?").arg(o), {bound.order}) +
               countWhere(QStringLiteral("%1 = ? And %2 < ?").arg(o, k), {bound.order, bound.key}));
}

// The count and the block come from separate queries, so records changed between them can put
// another record at the position. The key check catches this, drops every block and reads once
// more at the same position before giving -1.
int LookupListModel::placeByKey(const Bound& bound) const {
    const int position = positionOf(bound);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!isKept(position)) {
            QVector<Row> rows = keysFrom(bound, true, true, kBlock);
            readValues(rows);
            keep(position, rows, true);
        }
        const Row* row = rowAt(position);
        if (row && SameKey(row->key, bound.key))
            return position;
        // Records changed since these rows were read: read them again.
        m_blocks.clear();
    }
    return -1;
}

int LookupListModel::rowOfKey(const QVariant& key) const {
    if (key.isNull() || !m_db)
        return -1;
    if (!isLarge()) {
        for (int row = 0; row < m_count; ++row)
            if (const Row* r = rowAt(row); r && SameKey(r->key, key))
                return row;
        return -1;
    }
    try {
        // The order value read by key forms the bound. A missing record or a read error gives -1.
        Recordset rs = m_db->OpenRecordset(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                               .arg(m_def.orderField, m_def.table, m_def.key),
                                           RecordsetType::ForwardOnly, {key});
        if (rs.IsEOF())
            return -1;
        const Bound bound{rs.Fields(0).Value(), key};
        rs.Close();
        return placeByKey(bound);
    } catch (const RuntimeError&) {
        return -1;
    }
}

// In a small list, rowOfKey's -1 makes rowAt give nullptr, so the result is empty.
QVector<QVariant> LookupListModel::valuesOfKey(const QVariant& key) const {
    if (key.isNull() || !m_db)
        return {};
    if (!isLarge()) {
        const Row* r = rowAt(rowOfKey(key));
        return r ? r->values : QVector<QVariant>();
    }
    // A missing record comes back from readValues as nulls, and the null key column turns that
    // into an empty result. Read errors reach the caller.
    Row found;
    found.key = key;
    QVector<Row> rows{found};
    readValues(rows);
    const QVector<QVariant>& values = rows.first().values;
    const int keyAt = int(m_fields.indexOf(m_def.key, 0));
    if (keyAt < 0 || keyAt >= values.size() || values.at(keyAt).isNull())
        return {};
    return values;
}

// Matches the column name ignoring case, then takes the value at the same index as in m_fields.
QVariant LookupListModel::valueIn(const QVector<QVariant>& values, const QString& column) const {
    for (int i = 0; i < m_fields.size() && i < values.size(); ++i)
        if (m_fields.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return values.at(i);
    return {};
}

QString LookupListModel::textIn(const QVector<QVariant>& values) const {
    return TextOf(valueIn(values, m_def.columns.value(0)));
}

QString LookupListModel::TextOf(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

int LookupListModel::firstRowStartingWith(const QString& text, int from, bool wrap) const {
    if (m_count == 0 || !m_db)
        return -1;
    from = std::clamp(from, 0, m_count - 1);
    // Takes rows modulo the count when wrapping, so the rows before from are checked last.
    if (!isLarge()) {
        for (int i = 0; i < m_count; ++i) {
            const int row = from + i;
            if (row >= m_count && !wrap)
                break;
            if (value(row % m_count, m_def.columns.value(0))
                    .toString()
                    .startsWith(text, Qt::CaseInsensitive))
                return row % m_count;
        }
        return -1;
    }
    try {
        // Matches the order field against the text run through LikePattern::Literal and followed
        // by *. The search starts at the record of row from itself and, with wrap, starts again
        // from the top when nothing follows.
        const QString like = m_def.orderField + QStringLiteral(" Like ?");
        const QVariantList pattern = {LikePattern::Literal(text) + QLatin1Char('*')};
        QVector<Row> found;
        if (from > 0) {
            if (const Row* start = rowAt(from))
                found = keysFrom(Bound{start->order, start->key}, true, true, 1, like, pattern);
        }
        if (found.isEmpty() && (from == 0 || wrap))
            found = keysFrom(std::nullopt, true, false, 1, like, pattern);
        if (found.isEmpty())
            return -1;
        return placeByKey(Bound{found.first().order, found.first().key});
    } catch (const RuntimeError&) {
        return -1;
    }
}

QVariant LookupListModel::value(int row, const QString& column) const {
    const Row* r = rowAt(row);
    return r ? valueIn(r->values, column) : QVariant();
}

int LookupListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_count;
}

int LookupListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_def.columns.size());
}

// Only the display and edit roles give text. A null value or an unread row shows as an empty
// string.
QVariant LookupListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole) ||
        index.column() >= m_def.columns.size())
        return {};
    return TextOf(value(index.row(), m_def.columns.at(index.column())));
}

QVariant LookupListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_def.columns.value(section);
    return section + 1;
}

Qt::ItemFlags LookupListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// Only a case-insensitive starts-with search for one hit in column 0 under the display role goes
// to the database. Every other search, and every search in a small list, uses the base
// implementation, which reads each row it passes.
QModelIndexList LookupListModel::match(const QModelIndex& start, int role, const QVariant& value,
                                       int hits, Qt::MatchFlags flags) const {
    const bool byStart = (flags & Qt::MatchTypeMask) == Qt::MatchStartsWith &&
                         !(flags & Qt::MatchCaseSensitive) && !(flags & Qt::MatchRecursive);
    if (!isLarge() || role != Qt::DisplayRole || !byStart || hits != 1 || start.column() != 0 ||
        start.parent().isValid())
        return QAbstractTableModel::match(start, role, value, hits, flags);
    const int row =
        firstRowStartingWith(value.toString(), qMax(0, start.row()), flags.testFlag(Qt::MatchWrap));
    if (row < 0)
        return {};
    return {index(row, 0)};
}
