#pragma once

#include "core/RuntimeError.h"
#include "database/Recordset.h"

#include <QAbstractTableModel>
#include <QList>
#include <QVector>
#include <functional>
#include <optional>
#include <utility>

// A grid, list or combo box over a recordset. Rows are read from the recordset as they are shown
// (one row is kept for repeated reads); nothing else is copied. Edits in place are written at
// once: by the edit writer when one is set, else to the record through the bound recordset, whose
// current record moveTo() chooses.
//
// By default binding reads the whole recordset to count its rows. A model that fetches as it is
// scrolled reads a batch of rows when bound and the next batch each time the view reaches the
// end of those (canFetchMore/fetchMore), so a large search shows its first rows at once; its
// rowCount() is the rows read so far. It reads through the bound recordset itself (moving it and
// putting its current record back), which suits snapshots.
class RecordsetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Format { Plain, Currency, Percent };
    struct Column {
        QString field;
        QString caption;
        Format format = Format::Plain;
        bool editable = false;
        // A read-only column worked out from the row (value() reads its fields) in place of the
        // field's stored value.
        std::function<QVariant(int row)> computed = {};
    };

    explicit RecordsetModel(QObject* parent = nullptr);

    // The columns shown; none set: every field of the recordset, read-only.
    void setColumns(const QList<Column>& columns);
    const QList<Column>& columns() const { return m_columns; }
    // Rows read at a time when the model fetches as it is scrolled; 0 (the default): all rows
    // when bound. Takes effect at the next setRecordset().
    void setFetchBatch(int rows) { m_batch = rows; }
    int fetchBatch() const { return m_batch; }
    // Binds the records (the model keeps the recordset; copies share its cursor).
    void setRecordset(const Recordset& records);
    void clear();
    bool isBound() const { return m_records.isOpen(); }
    Recordset& recordset() { return m_records; }
    // Reads the size and rows again after records were added or deleted through the recordset.
    void refresh();
    // Queries the records again after they were written elsewhere: with as many rows as before
    // the cells change in place (the views keep their selection), else as refresh().
    void reread();

    // Makes the row the bound recordset's current record; false when there is no such row.
    bool moveTo(int row);
    // The row of the bound recordset's current record, -1 when there is none.
    int currentRow() const;
    QVariant value(int row, const QString& field) const;
    QByteArray bookmark(int row) const;
    // The first row from `from` on whose field equals the value, -1 when none. A model that
    // fetches as it is scrolled reads further batches until it finds the row or has read all.
    int findRow(const QString& field, const QVariant& value, int from = 0);
    // Reads rows until `rows` are read or there are no more (a model that fetches as it is
    // scrolled); the rows now read.
    int fetchTo(int rows);

    // Called with the error when writing an edit fails; by default the error is reported.
    void setWriteErrorHandler(std::function<void(const RuntimeError&)> handler);

    // Writes an edit in place of the model, with the row, the column's field and the value read
    // from the input: a reason refuses the edit (editRefused carries it), empty means written.
    // The writer's owner reads the rows again (reread()); a RuntimeError goes to the write error
    // handler.
    using EditWriter = std::function<QString(int row, const QString& field, const QVariant& value)>;
    void setEditWriter(EditWriter writer) { m_editWriter = std::move(writer); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // The text a cell shows for a stored value.
    static QString displayText(const QVariant& value, Format format);

signals:
    // An edit that could not be read as the column's kind of value; nothing was written.
    void inputRefused(int row, int column, const QString& text);
    // An edit the edit check refused, with the reason; nothing was written.
    void editRefused(int row, int column, const QString& reason);
    // An edit was written to the record.
    void rowWritten(int row);

private:
    // Calls `read` with a recordset standing on the row; false when there is no such row.
    bool atRow(int row, const std::function<void(Recordset&)>& read) const;
    const QVector<QVariant>* rowValues(int row) const;
    bool fetchesAsScrolled() const { return m_batch > 0; }
    // Binds the records; a model that fetches as it is scrolled reads `rowsToRead` rows first.
    void bind(const Recordset& records, int rowsToRead);
    // Reads rows up to `rows` in all, as far as there are; the rows now read.
    int readUpTo(int rows);
    int fieldIndex(int column) const;
    void bindColumns();
    std::optional<QVariant> parseInput(const Column& column, int field,
                                       const QVariant& value) const;

    Recordset m_records;
    mutable Recordset m_reader;
    QList<Column> m_columns;
    bool m_allFields = true;
    QVector<int> m_fieldIndex; // per column, the recordset's field ordinal
    int m_rowCount = 0;
    int m_batch = 0;
    bool m_allRead = true;
    // Set while the model tells its views of a change: no fetching from their handlers.
    bool m_announcing = false;
    mutable int m_cachedRow = -1;
    mutable QVector<QVariant> m_cached;
    std::function<void(const RuntimeError&)> m_writeError;
    EditWriter m_editWriter;
};
