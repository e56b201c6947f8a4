#pragma once

#include <QAbstractTableModel>
#include <QMap>
#include <QStringList>
#include <QVector>
#include <memory>
#include <optional>

class Database;

// A read-only list of the rows of a saved query, meant to be shared by every box that offers it
// (one model per open database, not one copy per window).
//
// A small list reads all its rows when it is bound and when it is refreshed. A large list shows
// one row per record of a table, ordered by a field of that table and then by the key: it knows
// its size by COUNT(*) and reads the rows a block at a time around the one a view asks for, each
// block found by key, so reaching a row (by its position or its key) never reads the rows before
// it. Only a bounded number of blocks is kept.
class LookupListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Definition {
        QString query;       // the saved query giving the rows
        QString key;         // its column that tells the rows apart
        QStringList columns; // the columns shown; the first is the list's text
        // A large list: the table whose records the rows are (its key field named as `key`)
        // and the field of that table that orders the list. The list's text starts with the
        // field's value, so typed text is looked for in that field.
        QString table;
        QString orderField;
    };

    static constexpr int kBlock = 100;

    LookupListModel(std::shared_ptr<Database> db, Definition definition, QObject* parent = nullptr);

    bool isLarge() const { return !m_def.table.isEmpty(); }
    const std::shared_ptr<Database>& database() const { return m_db; }

    // Reads the size again and forgets the rows read, so that records added, changed or
    // removed meanwhile show (the views are reset). Throws RuntimeError when the database
    // cannot be read; the list is then empty.
    void refresh();
    // Refreshes when the number of records changed since the list was read; true when it did.
    bool refreshIfResized();

    // A column of the row; null when there is no such row or column.
    QVariant value(int row, const QString& column) const;
    QVariant key(int row) const { return value(row, m_def.key); }
    // The row of the record with the key; -1 when there is none (or the database cannot be
    // read).
    int rowOfKey(const QVariant& key) const;
    // The query's columns of the record with the key, read by key alone without finding its
    // row (which in a large list counts the rows before it); empty when there is none. Throws
    // RuntimeError when the database cannot be read.
    QVector<QVariant> valuesOfKey(const QVariant& key) const;
    // A column of values read by valuesOfKey; null when there is no such column.
    QVariant valueIn(const QVector<QVariant>& values, const QString& column) const;
    // The list's text of values read by valuesOfKey.
    QString textIn(const QVector<QVariant>& values) const;
    // The first row from `from` on whose text starts with `text` (ignoring case); with `wrap`,
    // the first from the top when none after. -1 when none (or the database cannot be read).
    int firstRowStartingWith(const QString& text, int from = 0, bool wrap = true) const;
    // Rows read from the database since the model was made (shows what a step costs).
    qint64 rowsRead() const { return m_rowsRead; }
    // While paused, rows not read yet show empty and nothing is read (a view measuring every
    // row).
    void setReadsPaused(bool paused) { m_paused = paused; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A view's search by the start of the text is done by the database in a large list.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith |
                                                                Qt::MatchWrap)) const override;

private:
    struct Row {
        QVariant order; // the order field's value (large lists)
        QVariant key;
        QVector<QVariant> values; // by m_fields
    };
    struct Block {
        QVector<Row> rows;
        quint64 used = 0;
    };
    struct Bound {
        QVariant order;
        QVariant key;
    };

    void readAll();
    // The row, read with its block when it is not kept; nullptr when there is no such row.
    const Row* rowAt(int row) const;
    void readAround(int row) const;
    // Reads the records after `from` (all from the top when null) in the list's order, or
    // before it (all from the bottom), `rows` at most; each with its order value and key.
    // `also` narrows the records further.
    QVector<Row> keysFrom(const std::optional<Bound>& from, bool forward, bool inclusive, int rows,
                          const QString& also = QString(),
                          const QVariantList& alsoValues = {}) const;
    // Fills in the query's columns of the rows.
    void readValues(QVector<Row>& rows) const;
    // Keeps rows read forward as the block from `at` on, or read backward as the block ending
    // before `at`; rows already kept are not kept twice.
    void keep(int at, QVector<Row> rows, bool forward) const;
    int positionOf(const Bound& bound) const;
    // The row found by key as the block from its position on; -1 when the key is gone.
    int placeByKey(const Bound& bound) const;
    bool isKept(int row) const;
    static QString TextOf(const QVariant& value);
    void forgetOldBlocks() const;
    qint64 countWhere(const QString& condition, const QVariantList& values) const;

    std::shared_ptr<Database> m_db;
    Definition m_def;
    int m_count = 0;
    mutable QStringList m_fields;
    mutable QMap<int, Block> m_blocks; // by the row each block starts at
    mutable quint64 m_uses = 0;
    mutable qint64 m_rowsRead = 0;
    bool m_paused = false;
};
