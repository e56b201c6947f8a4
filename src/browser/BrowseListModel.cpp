/*
 * Serves a browser tab's records to views in two stages: first the keys, in the sorted and
 * filtered order, then the display cells a page at a time. reload(), setFilter() and sort()
 * rebuild the keys through readKeys(), which in navigation order reads only the first kFirstKeys
 * keys and a count. keyAt(), rowOf() and page() call completeKeys() to read the rest once a row
 * beyond them is wanted. page() fetches up to kPageRows rows by key with an IN list and caches
 * them in m_pages, which each reload or sort clears. The column tables in Lists() drive both the
 * SQL built and how cells are joined and formatted.
 */
#include "browser/BrowseListModel.h"

#include "browser/BrowseTabs.h"
#include "core/RegionalRules.h"
#include "core/RuntimeError.h"
#include "database/Database.h"
#include "database/LikePattern.h"

#include <algorithm>

// caption is the header text; a currency column is formatted as money, right-aligned and left out
// of the text filter.
struct BrowseListModel::Column {
    QString caption;
    // The fields shown (joined by `separator`) and sorted by, in order.
    QStringList fields;
    QString separator = QStringLiteral(" ");
    bool currency = false;
    // A joined column makes the key query read from the tab's joins when it is sorted by, or when
    // any filter is set.
    bool joined = false; // a field of a related table
    // For example the client Last Name column orders by ContactLastName, then ContactFirstName,
    // then the key.
    QString thenBy{};    // sorts ties before the key
};

namespace {

using Columns = QList<BrowseListModel::Column>;

// One entry per record tab, looked up by tab number, so the list order must match BrowseTabs'
// Index values 0 to 6.
struct TabList {
    Columns columns;
    QString joins; // the related tables the joined columns read, in the dialect's join syntax
};

// Built on the first call and shared by every model from then on.
const QList<TabList>& Lists() {
    using C = BrowseListModel::Column;
    // thenBy defaults to null, which becomes an empty QString, so keySql adds no tie field.
    const auto text = [](const char* caption, QStringList fields, bool joined = false,
                         const char* separator = " ", const char* thenBy = nullptr) {
        return C{QString::fromLatin1(caption),
                 std::move(fields),
                 QString::fromLatin1(separator),
                 false,
                 joined,
                 QString::fromLatin1(thenBy)};
    };
    // A money column has a single field, is never joined and has no tie field.
    const auto money = [](const char* caption, const char* field) {
        return C{QString::fromLatin1(caption),
                 {QString::fromLatin1(field)},
                 QStringLiteral(" "),
                 true,
                 false};
    };
    static const QList<TabList> lists = {
        {{text("Last Name", {"Client.ContactLastName"}, false, " ", "Client.ContactFirstName"),
          text("First Name", {"Client.ContactFirstName"}),
          text("Phone Number", {"Client.PhoneNumber"}),
          text("Alternate Phone", {"Client.FaxNumber"}), text("City/Suburb", {"Client.City"}),
          text("Email Address", {"Client.EmailAddress"})},
         {}},
        {{text("Plate", {"Vehicle.Plate"}),
          text("Owner", {"Client.ContactLastName", "Client.ContactFirstName"}, true, ", "),
          text("Make/Model", {"VehicleType.Make", "VehicleType.Model"}, true),
          text("Colour", {"Vehicle.Colour"}), text("Chassis Number", {"Vehicle.Chassis"})},
         QStringLiteral("(Vehicle LEFT JOIN Client ON Vehicle.ClientID = Client.ClientID) LEFT "
                        "JOIN VehicleType ON Vehicle.VehicleTypeID = VehicleType.VehicleTypeID")},
        {{text("Last Name", {"Employee.LastName"}, false, " ", "Employee.FirstName"),
          text("First Name", {"Employee.FirstName"}), text("Initials", {"Employee.Initials"}),
          text("Phone Number", {"Employee.PhoneNumber"})},
         {}},
        {{text("Class", {"Rate.Class"}, false, " ", "Rate.SubClass"),
          text("Subclass", {"Rate.SubClass"}), money("Rate", "Rate.Rate")},
         {}},
        {{text("Name", {"Item.Name"}), text("Name Code", {"Item.Abbrev"}),
          text("Serial Code", {"Item.SerialNumber"}), money("Cost per Unit", "Item.CostPerUnit"),
          text("Supplier", {"Supplier.Name"}, true)},
         QStringLiteral("Item LEFT JOIN Supplier ON Item.SupplierID = Supplier.SupplierID")},
        {{text("Name", {"Supplier.Name"}), text("Contact Details", {"Supplier.Contact"}),
          text("City/Suburb", {"Supplier.City"}), text("Phone Number", {"Supplier.PhoneNumber"})},
         {}},
        {{text("Name", {"Insurer.Name"}), text("City/Suburb", {"Insurer.City"}),
          text("Phone Number", {"Insurer.PhoneNumber"})},
         {}},
    };
    return lists;
}

// Qualified with the table, e.g. Vehicle.VehicleID for the vehicle tab, so it stays unambiguous in
// the joined sources.
QString keyField(int tab) {
    return BrowseTabs::Table(tab) + QLatin1Char('.') + BrowseTabs::KeyField(tab);
}

} // namespace

BrowseListModel::BrowseListModel(Database& db, int tab, QObject* parent)
    : QAbstractTableModel(parent), m_db(db), m_tab(tab) {
    // Lists() only has entries for the record tabs, so any other tab would index past it.
    Q_ASSERT(BrowseTabs::IsRecordTab(tab));
}

const QList<BrowseListModel::Column>& BrowseListModel::columns() const {
    return Lists().at(m_tab).columns;
}

QString BrowseListModel::from(bool withJoins) const {
    const QString& joins = Lists().at(m_tab).joins;
    // A tab with an empty joins string always reads its single table, whatever is asked.
    return withJoins && !joins.isEmpty() ? joins : BrowseTabs::Table(m_tab);
}

// The related tables are read only when a joined column is sorted by or filtered on.
bool BrowseListModel::needsJoins(bool sorting) const {
    // The filter tests the fields of every text column, joined ones included, so one joined column
    // anywhere is enough.
    if (!m_filter.isEmpty())
        for (const Column& column : columns())
            if (column.joined)
                return true;
    // keySql passes true; the key read then needs the joins only when the sorted column is joined.
    return sorting && columns().at(m_sortColumn).joined;
}

bool BrowseListModel::isNavigationOrder() const {
    // Only this order takes the TOP shortcut in readKeys, since its count can be taken from the
    // whole table.
    return m_sortColumn == 0 && m_order == Qt::AscendingOrder && m_filter.isEmpty();
}

QString BrowseListModel::filterCondition(QVariantList& values) const {
    if (m_filter.isEmpty())
        return QString();
    // The text is escaped by LikePattern::Literal and wrapped in * on both sides, so it matches
    // anywhere inside a field.
    const QString pattern = QLatin1Char('*') + LikePattern::Literal(m_filter) + QLatin1Char('*');
    QStringList terms;
    for (const Column& column : columns()) {
        if (column.currency)
            continue;
        for (const QString& field : column.fields) {
            // Each field is tested once and gets exactly one bound value, keeping the ? marks and
            // the values in step.
            if (!terms.contains(field + QStringLiteral(" LIKE ?"))) {
                terms.append(field + QStringLiteral(" LIKE ?"));
                values.append(pattern);
            }
        }
    }
    // The OR terms come in parentheses so the WHERE clause reads as a single condition.
    return QLatin1Char('(') + terms.join(QStringLiteral(" Or ")) + QLatin1Char(')');
}

// Builds SELECT [TOP n] key FROM source [WHERE filter] ORDER BY the column's fields, its thenBy
// and the key; the key last makes the order total, so tied rows keep one order between reads.
// Example: tab 0, column 0 descending gives ORDER BY Client.ContactLastName DESC,
// Client.ContactFirstName DESC, Client.ClientID DESC.
QString BrowseListModel::keySql(int top, QVariantList& values) const {
    const QString condition = filterCondition(values);
    QString sql = QStringLiteral("SELECT %1%2 FROM %3")
                      .arg(top > 0 ? QStringLiteral("TOP %1 ").arg(top) : QString(),
                           keyField(m_tab), from(needsJoins(true)));
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    const Column& sorted = columns().at(m_sortColumn);
    QStringList order = sorted.fields;
    if (!sorted.thenBy.isEmpty())
        order.append(sorted.thenBy);
    order.append(keyField(m_tab));
    // DESC goes on every field, the key included.
    if (m_order == Qt::DescendingOrder)
        for (QString& field : order)
            field += QStringLiteral(" DESC");
    return sql + QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
}

// With top 500, a full 500 keys means more may exist: Count(*) over the plain table gives m_count,
// say 200,000, while m_keys holds 500 and m_complete stays false until completeKeys reads the
// rest. Fewer than 500 keys means the whole list was read.
void BrowseListModel::readKeys() {
    // The tab's order follows an index: its first rows and the count come at once.
    const int top = isNavigationOrder() ? kFirstKeys : 0;
    QVariantList values;
    QVector<qint64> keys;
    for (RowReader rows = m_db.ReadRows(keySql(top, values), values); rows.next();)
        keys.append(rows.integer(0));
    m_keys = std::move(keys);
    m_count = int(m_keys.size());
    m_complete = top == 0 || m_count < top;
    if (!m_complete) {
        RowReader count = m_db.ReadRows(QStringLiteral("SELECT Count(*) FROM ") + from(false));
        if (count.next())
            m_count = int(qMax<qint64>(count.integer(0), m_keys.size()));
        // Exactly 500 records also ends here as complete.
        m_complete = m_count == m_keys.size();
    }
}

// Marks the list complete before reading, so a failed read is not retried on every row; a failure
// leaves m_keys as it was.
void BrowseListModel::completeKeys() const {
    if (m_complete)
        return;
    m_complete = true;
    try {
        QVariantList values;
        QVector<qint64> keys;
        for (RowReader rows = m_db.ReadRows(keySql(0, values), values); rows.next();)
            keys.append(rows.integer(0));
        m_keys = std::move(keys);
    } catch (const RuntimeError&) {
        // The rows not read show empty until the list is read again.
    }
    // The views were told m_count rows; when the keys now differ, outOfDate is queued to the event
    // loop instead of resetting the model inside a const call made from data() or rowOf().
    if (m_keys.size() != m_count)
        QMetaObject::invokeMethod(const_cast<BrowseListModel*>(this), &BrowseListModel::outOfDate,
                                  Qt::QueuedConnection);
}

void BrowseListModel::reload() {
    // On failure the reset is still ended before the error goes to the caller, leaving an empty
    // model and views outside any reset.
    beginResetModel();
    // Cached pages are keyed by row position, which the new keys can change.
    m_pages.clear();
    try {
        readKeys();
    } catch (const RuntimeError&) {
        m_keys.clear();
        m_count = 0;
        m_complete = true;
        endResetModel();
        throw;
    }
    endResetModel();
}

void BrowseListModel::setFilter(const QString& text) {
    // A text of only spaces counts as no filter.
    m_filter = text.trimmed();
    reload();
}

void BrowseListModel::sort(int column, Qt::SortOrder order) {
    // A column outside the tab's columns leaves the order as it was.
    if (column < 0 || column >= columns().size())
        return;
    m_sortColumn = column;
    m_order = order;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The views' selection and current row follow their records to their new rows.
    const QModelIndexList before = persistentIndexList();
    QList<QVariant> keys;
    for (const QModelIndex& index : before)
        keys.append(keyAt(index.row()));
    m_pages.clear();
    // Maps each old index to its record's new row through rowOf; a record no longer listed gets an
    // invalid index.
    const auto moved = [&] {
        QModelIndexList after;
        for (int i = 0; i < before.size(); ++i) {
            const int row = rowOf(keys.at(i));
            after.append(row < 0 ? QModelIndex() : index(row, before.at(i).column()));
        }
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    };
    try {
        readKeys();
    } catch (const RuntimeError&) {
        m_keys.clear();
        m_count = 0;
        m_complete = true;
        // layoutAboutToBeChanged was already emitted, so the layout change is completed even when
        // the read failed.
        moved();
        throw;
    }
    moved();
}

// A row between the keys read and m_count makes completeKeys read the rest; when that still falls
// short, as after deletions, the key is null.
QVariant BrowseListModel::keyAt(int row) const {
    if (row < 0 || row >= m_count)
        return QVariant();
    if (row >= m_keys.size())
        completeKeys();
    if (row >= m_keys.size())
        return QVariant();
    // Keys are read as 64-bit but handed out as qint32.
    return QVariant(qint32(m_keys.at(row)));
}

int BrowseListModel::rowOf(const QVariant& key, int near) const {
    bool ok = false;
    const qint64 wanted = key.toLongLong(&ok);
    if (key.isNull() || !ok)
        return -1;
    // Only rows below both m_count and the keys read are tried.
    const int kept = int(qMin(qsizetype(m_count), m_keys.size()));
    // Moving from row 10 to 11 finds the key at near + 1 without a scan; with the default near of
    // -1 only rows 0 and the last are tried.
    for (const int row : {near, near + 1, near - 1, 0, m_complete ? kept - 1 : -1})
        if (row >= 0 && row < kept && m_keys.at(row) == wanted)
            return row;
    // A scan of the keys is quicker than keeping an index of them up to date.
    auto found = std::find(m_keys.cbegin(), m_keys.cend(), wanted);
    if (found == m_keys.cend() && !m_complete) {
        completeKeys();
        found = std::find(m_keys.cbegin(), m_keys.cend(), wanted);
    }
    // A row the list does not count yet is not listed until it is read again.
    const int row = found == m_keys.cend() ? -1 : int(found - m_keys.cbegin());
    // A key found at or past m_count, read in by completeKeys after the views were told the count,
    // gives -1.
    return row < m_count ? row : -1;
}

int BrowseListModel::rowCount(const QModelIndex& parent) const {
    // A flat table: an item has no child rows.
    return parent.isValid() ? 0 : m_count;
}

int BrowseListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns().size());
}

QVariant BrowseListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || section < 0)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    return section < columns().size() ? QVariant(columns().at(section).caption) : QVariant();
}

QVariant BrowseListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_count || index.column() >= columns().size())
        return QVariant();
    if (role == Qt::TextAlignmentRole && columns().at(index.column()).currency)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return QVariant();
    // Row 250 with 100 rows a page is page 2, offset 50.
    const QVector<QStringList>& rows = page(index.row() / kPageRows);
    const int offset = index.row() % kPageRows;
    // The page can be shorter than kPageRows when fewer keys were read than m_count.
    if (offset >= rows.size())
        return QVariant();
    return rows.at(offset).value(index.column());
}

// The columns of one page of rows, read by their keys.
const QVector<QStringList>& BrowseListModel::page(int number) const {
    const auto cached = m_pages.constFind(number);
    if (cached != m_pages.cend())
        return cached.value();
    // Pages far from the ones shown are dropped, so a long scroll keeps little in memory.
    if (m_pages.size() >= 64)
        m_pages.clear();
    // The entry is made before reading, so a failed read stays cached as empty rows until the next
    // reload or sort.
    QVector<QStringList>& rows = m_pages[number];
    const int first = number * kPageRows;
    // The page runs past the keys read, so the rest are read first.
    if (first + kPageRows > m_keys.size())
        completeKeys();
    // With 250 keys, page 2 gets min(100, 50) = 50 rows and page 3 gets none.
    const int count = qMin(kPageRows, int(m_keys.size()) - first);
    if (count <= 0)
        return rows;
    // Result column 0 is the key and the columns' fields follow in order, which is why `at` starts
    // at 1 below.
    QStringList fields{keyField(m_tab)};
    for (const Column& column : columns())
        fields += column.fields;
    QStringList marks;
    QVariantList keys;
    for (int i = 0; i < count; ++i) {
        marks.append(QStringLiteral("?"));
        keys.append(m_keys.at(first + i));
    }
    // Cells need the joined tables whenever the tab has any joined column, whether or not it is
    // sorted or filtered.
    const bool joins = std::any_of(columns().cbegin(), columns().cend(),
                                   [](const Column& column) { return column.joined; });
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (%4)")
                            .arg(fields.join(QStringLiteral(", ")), from(joins), keyField(m_tab),
                                 marks.join(QStringLiteral(", ")));
    QHash<qint64, QStringList> read;
    try {
        // The rows come back in any order; they are keyed by ID here and placed in key order
        // below.
        for (RowReader row = m_db.ReadRows(sql, keys); row.next();) {
            QStringList cells;
            int at = 1;
            for (const Column& column : columns()) {
                QStringList parts;
                for (int i = 0; i < column.fields.size(); ++i, ++at) {
                    // Null and empty parts are skipped, so an owner with no first name shows only
                    // the last name with no trailing ", ".
                    if (row.isNull(at))
                        continue;
                    const QString part =
                        column.currency ? FormatCurrency(row.currency(at)) : row.text(at);
                    if (!part.isEmpty())
                        parts.append(part);
                }
                cells.append(parts.join(column.separator));
            }
            read.insert(row.integer(0), cells);
        }
    } catch (const RuntimeError&) {
        // Shown empty; the next reload reads it again.
    }
    rows.reserve(count);
    // A key with no row read gets an empty list, so its cells show empty.
    for (int i = 0; i < count; ++i)
        rows.append(read.value(m_keys.at(first + i)));
    return rows;
}
