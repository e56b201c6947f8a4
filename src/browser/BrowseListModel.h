#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class Database;

// The records of a browser tab as a table: a few telling columns per tab, sorted by any of them
// and filtered by a text any of them contains. Only the keys of the rows are read when the list
// is (re)loaded, in their order; the columns are read a page of keys at a time as rows are
// shown, so a list of 200,000 vehicles opens and scrolls without reading them all. Sorted by its
// first column ascending (the default) the rows follow the tab's navigation order. Values are
// always bound. Database failures throw RuntimeError from reload() and sort(); a page that cannot
// be read shows empty cells.
class BrowseListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPageRows = 100;
    // In the tab's order only these first keys are read at once; the rest when a row beyond
    // them is wanted.
    static constexpr int kFirstKeys = 500;
    // A column: its caption, the fields it shows and sorts by.
    struct Column;

    BrowseListModel(Database& db, int tab, QObject* parent = nullptr);

    int Tab() const { return m_tab; }
    // Reads the keys again (records were added, changed or deleted).
    void reload();
    // The rows whose columns contain the text (ignoring case); empty: every record. Reloads.
    void setFilter(const QString& text);
    const QString& filter() const { return m_filter; }
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_order; }
    // Sorted by the first column ascending and not filtered: the rows are the tab's order.
    bool isNavigationOrder() const;

    // The key of the row, null outside the rows; the row of a key, -1 when it is not listed.
    // The rows next to `near` and the ends are looked at first (a step from the row shown).
    QVariant keyAt(int row) const;
    int rowOf(const QVariant& key, int near = -1) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    // The records changed while the rest of the keys were read: the list wants a reload().
    void outOfDate();

private:
    const QList<Column>& columns() const;
    QString from(bool withJoins) const;
    bool needsJoins(bool sorting) const;
    QString filterCondition(QVariantList& values) const;
    QString keySql(int top, QVariantList& values) const;
    void readKeys();
    // Reads the keys not read yet.
    void completeKeys() const;
    const QVector<QStringList>& page(int number) const;

    Database& m_db;
    int m_tab;
    QString m_filter;
    int m_sortColumn = 0;
    Qt::SortOrder m_order = Qt::AscendingOrder;
    mutable QVector<qint64> m_keys;
    mutable bool m_complete = true;
    int m_count = 0;
    mutable QHash<int, QVector<QStringList>> m_pages;
};
