/*
 * Adapts a Recordset to Qt's table model: cells are read through atRow(), which puts a recordset
 * on the row, and rowValues() keeps the last row's values. Without a fetch batch, bind() counts
 * every row by moving to the last one, and rows are read through a clone so that the bound
 * recordset's current record stays as moveTo() left it. With a batch, copies of the bound
 * recordset are moved by StandOn and put back, and canFetchMore()/fetchMore() grow the row count
 * one batch at a time. Edits pass parseInput(), then go either to the edit writer or straight to
 * the record.
 */
#include "ui/RecordsetModel.h"

#include "core/Currency.h"
#include "core/RegionalRules.h"
#include "ui/ErrorReporter.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace {

// Where the recordset stands: its row, -1 before the first row, the row count after the last
// (a recordset is after its last row only once it has read them all).
qint64 positionOf(Recordset& records) {
    return records.IsEOF() ? records.RecordCount() : records.AbsolutePosition();
}

// Puts the recordset on a row for the life of the object, then back where it stood.
class StandOn {
public:
    // Moves relative to where the recordset stands: standing on row 5 and asked for row 99, it
    // moves by 94. If only 40 rows exist, it ends after the last row, where positionOf reports 40.
    StandOn(Recordset& records, qint64 row) : m_records(records), m_from(positionOf(records)) {
        if (row != m_from)
            m_records.Move(row - m_from);
    }
    // A destructor must not throw, so a failed move back is swallowed; in the example above the
    // move back is 5 − 40 = −35.
    ~StandOn() {
        try {
            const qint64 at = positionOf(m_records);
            if (at != m_from)
                m_records.Move(m_from - at);
        } catch (const RuntimeError&) {
            // Left where it stands; the next move starts from there.
        }
    }
    StandOn(const StandOn&) = delete;
    StandOn& operator=(const StandOn&) = delete;

private:
    Recordset& m_records;
    qint64 m_from;
};

} // namespace

RecordsetModel::RecordsetModel(QObject* parent) : QAbstractTableModel(parent) {}

// An empty list switches to showing every field, captioned by its name and rebuilt by
// bindColumns() at each bind.
void RecordsetModel::setColumns(const QList<Column>& columns) {
    beginResetModel();
    m_columns = columns;
    m_allFields = columns.isEmpty();
    bindColumns();
    endResetModel();
}

void RecordsetModel::setRecordset(const Recordset& records) {
    bind(records, m_batch);
}

void RecordsetModel::bind(const Recordset& records, int rowsToRead) {
    // Set before the reset so that views asking canFetchMore() while handling it get false and do
    // not fetch in the middle of the rebind.
    m_announcing = true;
    beginResetModel();
    m_records = records;
    m_rowCount = 0;
    m_cachedRow = -1;
    m_reader = Recordset();
    m_allRead = true;
    try {
        // A scrolled model counts only its first batch. Otherwise the move to the last row makes
        // RecordCount() the full count, and the move back leaves the bound recordset on the first
        // row.
        if (fetchesAsScrolled()) {
            m_allRead = false;
            m_rowCount = readUpTo(rowsToRead);
        } else if (m_records.isOpen() && !(m_records.IsBOF() && m_records.IsEOF())) {
            m_records.MoveLast();
            m_rowCount = int(m_records.RecordCount());
            m_records.MoveFirst();
        }
        // Views then read through this clone, so their reads do not move the bound recordset.
        if (m_records.isOpen() && !fetchesAsScrolled())
            m_reader = m_records.Clone();
    } catch (const RuntimeError&) {
        // A failed count leaves an empty model rather than throwing out of the reset.
        m_rowCount = 0;
    }
    bindColumns();
    endResetModel();
    m_announcing = false;
}

void RecordsetModel::clear() {
    beginResetModel();
    m_records = Recordset();
    m_reader = Recordset();
    m_rowCount = 0;
    m_allRead = true;
    m_cachedRow = -1;
    // Only columns derived from the fields are dropped; columns set by setColumns() are kept for
    // the next recordset.
    if (m_allFields)
        m_columns.clear();
    m_fieldIndex.clear();
    endResetModel();
}

void RecordsetModel::refresh() {
    if (!m_records.isOpen()) {
        clear();
        return;
    }
    // Remembers the current record by bookmark, or by an empty one when there is no current record
    // or it cannot be read, so the record can be made current again after the rebind.
    const QByteArray current = [this] {
        try {
            return m_records.IsBOF() || m_records.IsEOF() ? QByteArray() : m_records.Bookmark();
        } catch (const RuntimeError&) {
            return QByteArray();
        }
    }();
    // Rebinding with at least the rows already read keeps a scrolled view from shrinking: with a
    // batch of 100 and 350 rows read, 350 are read again.
    bind(m_records, qMax(m_batch, m_rowCount));
    if (!current.isEmpty()) {
        try {
            m_records.SetBookmark(current);
        } catch (const RuntimeError&) {
            // The record is gone: the first one stays current.
        }
    }
}

void RecordsetModel::reread() {
    if (!m_records.isOpen() || fetchesAsScrolled()) {
        refresh();
        return;
    }
    try {
        m_records.Requery();
        int rows = 0;
        if (!(m_records.IsBOF() && m_records.IsEOF())) {
            m_records.MoveLast();
            rows = int(m_records.RecordCount());
            m_records.MoveFirst();
        }
        // With an unchanged count, the rows and the views' selection stay: the model takes a fresh
        // reader clone, empties the cache and emits one dataChanged over every cell. Any other
        // count, or a failure, falls through to refresh().
        if (rows == m_rowCount) {
            m_reader = m_records.Clone();
            m_cachedRow = -1;
            if (rows > 0)
                emit dataChanged(index(0, 0), index(rows - 1, int(m_columns.size()) - 1));
            return;
        }
    } catch (const RuntimeError&) {
        // Bound again below.
    }
    refresh();
}

void RecordsetModel::bindColumns() {
    m_fieldIndex.clear();
    if (!m_records.isOpen())
        return;
    if (m_allFields) {
        m_columns.clear();
        for (int i = 0; i < m_records.FieldCount(); ++i)
            m_columns.append({m_records.Fields(i).Name(), m_records.Fields(i).Name()});
    }
    // Columns are matched to fields by case-insensitive name, and with two matching fields the
    // later ordinal wins. An unmatched column keeps -1, which leaves its cells empty and not
    // editable.
    for (const Column& c : m_columns) {
        int found = -1;
        for (int i = 0; i < m_records.FieldCount(); ++i)
            if (m_records.Fields(i).Name().compare(c.field, Qt::CaseInsensitive) == 0)
                found = i;
        m_fieldIndex.append(found);
    }
}

int RecordsetModel::fieldIndex(int column) const {
    return column >= 0 && column < m_fieldIndex.size() ? m_fieldIndex.at(column) : -1;
}

bool RecordsetModel::atRow(int row, const std::function<void(Recordset&)>& read) const {
    if (row < 0 || row >= m_rowCount || !m_records.isOpen())
        return false;
    try {
        // A scrolled model reads through a copy of the bound recordset, which StandOn puts back
        // once `read` has run.
        if (fetchesAsScrolled()) {
            Recordset records = m_records;
            const StandOn on(records, row);
            if (records.IsEOF() || records.IsBOF())
                return false;
            read(records);
            return true;
        }
        if (!m_reader.isOpen())
            return false;
        // The reader moves relative to where the last read left it, so row 7 after row 5 is a move
        // of 2. A negative position means it stands on no row, so it is first put on row 0.
        qint64 at = m_reader.AbsolutePosition();
        if (at < 0) {
            m_reader.MoveFirst();
            at = 0;
        }
        if (row != at)
            m_reader.Move(row - at);
        if (m_reader.IsEOF() || m_reader.IsBOF())
            return false;
        read(m_reader);
        return true;
    } catch (const RuntimeError&) {
        return false;
    }
}

const QVector<QVariant>* RecordsetModel::rowValues(int row) const {
    // One row is cached, so the data() calls for every cell of a row read the recordset once.
    if (row >= 0 && row == m_cachedRow)
        return &m_cached;
    // The cache is emptied first so that a failed read leaves no stale row. Values are stored by
    // field ordinal, not by column, and the pointer is valid only until another row is read.
    m_cachedRow = -1;
    const bool read = atRow(row, [this](Recordset& records) {
        m_cached.resize(records.FieldCount());
        for (int i = 0; i < m_cached.size(); ++i)
            m_cached[i] = records.Fields(i).Value();
    });
    if (!read)
        return nullptr;
    m_cachedRow = row;
    return &m_cached;
}

int RecordsetModel::readUpTo(int rows) {
    if (!m_records.isOpen() || rows <= 0) {
        m_allRead = true;
        return 0;
    }
    try {
        if (m_records.IsBOF() && m_records.IsEOF()) {
            m_allRead = true;
            return 0;
        }
        // Standing on row rows−1 and moving straight back makes the recordset read that far, and a
        // count below `rows` means it ran out. For example, with a batch of 100 and only 40 rows,
        // the count is 40, all rows are marked read and 40 is returned.
        Recordset records = m_records;
        { const StandOn on(records, rows - 1); }
        const qint64 read = records.RecordCount();
        if (read < rows)
            m_allRead = true;
        return int(qMin<qint64>(read, rows));
    } catch (const RuntimeError&) {
        // The rows already counted stay, and no further fetch is tried.
        m_allRead = true;
        return m_rowCount;
    }
}

bool RecordsetModel::canFetchMore(const QModelIndex& parent) const {
    // Only the root of a scrolled model fetches, and never while the model is announcing a change.
    return !parent.isValid() && fetchesAsScrolled() && !m_allRead && !m_announcing &&
           m_records.isOpen();
}

void RecordsetModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    // Asks for one batch beyond the rows read, so 100 rows read with a batch of 100 asks for 200.
    // No gain means the end has been reached.
    const int rows = readUpTo(m_rowCount + m_batch);
    if (rows <= m_rowCount) {
        m_allRead = true;
        return;
    }
    m_announcing = true;
    beginInsertRows(QModelIndex(), m_rowCount, rows - 1);
    m_rowCount = rows;
    endInsertRows();
    m_announcing = false;
}

bool RecordsetModel::moveTo(int row) {
    if (row < 0 || row >= m_rowCount || !m_records.isOpen())
        return false;
    try {
        // Unlike atRow(), this moves the bound recordset itself, which makes the row current for
        // direct writes and for refresh()'s bookmark.
        qint64 at = m_records.AbsolutePosition();
        if (at < 0) {
            m_records.MoveFirst();
            at = 0;
        }
        if (row != at)
            m_records.Move(row - at);
        return !m_records.IsEOF() && !m_records.IsBOF();
    } catch (const RuntimeError&) {
        return false;
    }
}

int RecordsetModel::currentRow() const {
    if (!m_records.isOpen())
        return -1;
    try {
        return int(m_records.AbsolutePosition());
    } catch (const RuntimeError&) {
        return -1;
    }
}

QVariant RecordsetModel::value(int row, const QString& field) const {
    const QVector<QVariant>* values = rowValues(row);
    if (!values || !m_records.isOpen())
        return {};
    // The name is looked up case-insensitively among the fields, and the cached value at that
    // ordinal is returned; an unknown name gives an invalid QVariant.
    for (int i = 0; i < m_records.FieldCount() && i < values->size(); ++i)
        if (m_records.Fields(i).Name().compare(field, Qt::CaseInsensitive) == 0)
            return values->at(i);
    return {};
}

QByteArray RecordsetModel::bookmark(int row) const {
    QByteArray found;
    atRow(row, [&found](Recordset& records) { found = records.Bookmark(); });
    return found;
}

int RecordsetModel::findRow(const QString& field, const QVariant& wanted, int from) {
    // Reaching the end of the rows read fetches another batch, and the search stops with -1 once
    // nothing more can be read.
    for (int row = qMax(0, from);; ++row) {
        if (row >= m_rowCount) {
            if (!canFetchMore(QModelIndex()))
                return -1;
            fetchMore(QModelIndex());
            if (row >= m_rowCount)
                return -1;
        }
        const QVariant v = value(row, field);
        if (!v.isNull() && v == wanted)
            return row;
        // The text comparison lets differently typed values match when their text agrees; a null
        // value never matches.
        if (!v.isNull() && v.toString() == wanted.toString())
            return row;
    }
}

int RecordsetModel::fetchTo(int rows) {
    if (rows > m_rowCount && canFetchMore(QModelIndex())) {
        // Reads at least one batch more than before: fetchTo(150) with 100 rows read and a batch
        // of 100 reads up to 200.
        const int read = readUpTo(qMax(rows, m_rowCount + m_batch));
        if (read > m_rowCount) {
            m_announcing = true;
            beginInsertRows(QModelIndex(), m_rowCount, read - 1);
            m_rowCount = read;
            endInsertRows();
            m_announcing = false;
        }
    }
    return m_rowCount;
}

void RecordsetModel::setWriteErrorHandler(std::function<void(const RuntimeError&)> handler) {
    m_writeError = std::move(handler);
}

int RecordsetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rowCount;
}

int RecordsetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString RecordsetModel::displayText(const QVariant& value, Format format) {
    if (value.isNull())
        return {};
    switch (format) {
    case Format::Currency:
        if (value.typeId() == qMetaTypeId<Currency>())
            return FormatCurrency(value.value<Currency>());
        // A real past the amounts' range shows as the number it is (a view never raises).
        if (const double amount = value.toDouble(); std::fabs(amount) < 9.2e14)
            return FormatCurrency(Currency::fromDouble(amount));
        return FormatNumber(value.toDouble());
    case Format::Percent:
        // Percent values are stored as fractions, so 0.125 shows as 12.50 followed by a percent
        // sign, in the locale's number form.
        return QLocale().toString(value.toDouble() * 100.0, 'f', 2) + QLatin1Char('%');
    case Format::Plain:
        break;
    }
    if (value.typeId() == qMetaTypeId<Currency>())
        return value.value<Currency>().toString();
    // Plain reals show at most 7 significant digits, so 1234.5678 shows as 1234.568, written with
    // the locale's marks.
    if (value.typeId() == QMetaType::Float || value.typeId() == QMetaType::Double)
        return QLocale().toString(value.toDouble(), 'g', 7);
    if (value.typeId() == QMetaType::QDateTime)
        return QLocale().toString(value.toDateTime(), QLocale::ShortFormat);
    return value.toString();
}

QVariant RecordsetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= m_columns.size())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::TextAlignmentRole)
        return {};
    const Column& column = m_columns.at(index.column());
    if (role == Qt::TextAlignmentRole) {
        if (column.format != Format::Plain)
            return QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    }
    QVariant v;
    // A computed column is asked only for rows already read, and it receives the row number rather
    // than the values.
    if (column.computed) {
        if (index.row() >= m_rowCount)
            return {};
        v = column.computed(index.row());
    } else {
        const int field = fieldIndex(index.column());
        const QVector<QVariant>* values = rowValues(index.row());
        if (field < 0 || !values || field >= values->size())
            return {};
        v = values->at(field);
    }
    // The editor gets text that parseInput() can read back: no currency formatting, and a percent
    // as a bare number, so 0.125 edits as 12.5. A null value edits as empty text.
    if (role == Qt::EditRole) {
        if (v.isNull())
            return QString();
        switch (column.format) {
        case Format::Currency:
            return displayText(v, Format::Plain);
        case Format::Percent:
            return QLocale().toString(v.toDouble() * 100.0, 'g', 7);
        case Format::Plain:
            return displayText(v, Format::Plain);
        }
    }
    return displayText(v, column.format);
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_columns.size() ? QVariant(m_columns.at(section).caption)
                                                          : QVariant();
    return section + 1;
}

Qt::ItemFlags RecordsetModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Editable only when the column asks for it, is not computed and has a matching field, and
    // there is an edit writer or the recordset accepts updates.
    if (index.column() < m_columns.size() && m_columns.at(index.column()).editable &&
        !m_columns.at(index.column()).computed && fieldIndex(index.column()) >= 0 &&
        m_records.isOpen() && (m_editWriter || m_records.Updatable()))
        f |= Qt::ItemIsEditable;
    return f;
}

std::optional<QVariant> RecordsetModel::parseInput(const Column& column, int field,
                                                   const QVariant& value) const {
    // Emptiness is judged on the trimmed text: a blank entry stores an empty string in text and
    // memo fields and null in every other type.
    const QString text = value.toString().trimmed();
    const FieldType type = m_records.Fields(field).Type();
    if (text.isEmpty())
        return type == FieldType::Text || type == FieldType::Memo ? QVariant(QString())
                                                                  : QVariant();
    // The column's format is checked first: a percent entry may end in a percent sign, so 12.5
    // with a trailing percent sign stores 0.125.
    switch (column.format) {
    case Format::Currency:
        if (const auto amount = ReadCurrencyAmount(text))
            return QVariant::fromValue(*amount);
        return std::nullopt;
    case Format::Percent: {
        QString number = text;
        if (number.endsWith(QLatin1Char('%')))
            number.chop(1);
        if (const auto n = ReadNumber(number))
            return QVariant(*n / 100.0);
        return std::nullopt;
    }
    case Format::Plain:
        break;
    }
    // Plain columns follow the field's type, and text and memo fields keep the entry untrimmed. An
    // entry that cannot be read as the type returns nothing, which refuses the edit.
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo:
        return QVariant(value.toString());
    case FieldType::Currency:
        if (const auto amount = ReadCurrencyAmount(text))
            return QVariant::fromValue(*amount);
        return std::nullopt;
    case FieldType::DateTime:
        if (const auto d = ReadDate(text))
            return QVariant(*d);
        return std::nullopt;
    default:
        if (const auto n = ReadNumber(text))
            return QVariant(*n);
        return std::nullopt;
    }
}

bool RecordsetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const Column column = m_columns.at(index.column());
    const int field = fieldIndex(index.column());
    const std::optional<QVariant> stored = parseInput(column, field, value);
    if (!stored) {
        emit inputRefused(index.row(), index.column(), value.toString());
        return false;
    }
    try {
        // With an edit writer, the record is not touched here: the writer stores the value, a
        // non-empty reason refuses the edit, and the cache waits for the owner's reread().
        if (m_editWriter) {
            const QString reason = m_editWriter(index.row(), column.field, *stored);
            if (!reason.isEmpty()) {
                emit editRefused(index.row(), index.column(), reason);
                return false;
            }
            emit rowWritten(index.row());
            return true;
        }
        if (!moveTo(index.row()))
            return false;
        m_records.Edit();
        m_records.Fields(field).SetValue(*stored);
        m_records.Update();
    } catch (const RuntimeError& err) {
        // Backs out of an open edit buffer; a failure while cancelling is ignored so that the
        // first error still reaches the handler or the report.
        try {
            if (m_records.EditMode() != EditModeType::None)
                m_records.CancelUpdate();
        } catch (const RuntimeError&) {
        }
        if (m_writeError)
            m_writeError(err);
        else
            ReportNonCriticalError(QStringLiteral("RecordsetModel"), err,
                                   QStringLiteral("setData:ErrorHandler"));
        return false;
    }
    // After a direct write the cached row is stale and the reader is cloned again from the written
    // recordset; the whole row is then announced as changed.
    m_cachedRow = -1;
    if (!fetchesAsScrolled())
        m_reader = m_records.Clone();
    emit dataChanged(this->index(index.row(), 0),
                     this->index(index.row(), int(m_columns.size()) - 1));
    emit rowWritten(index.row());
    return true;
}
