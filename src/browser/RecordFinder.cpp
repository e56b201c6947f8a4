/*
 * Builds the list of fields that the query builder offers for a browser tab, and runs a finished
 * condition against the tab's search source to collect the keys of the matching records. FieldList
 * walks the tab's own table and then its related tables through AddTable, which reads each table's
 * field definitions from the database. MatchingKeys places the condition unchanged in the WHERE
 * clause of a SELECT of the tab's key field.
 */
#include "browser/RecordFinder.h"

#include "browser/BrowseTabs.h"
#include "database/Database.h"

namespace {
// For example, the name "Client" gives "<---- Fields from 'Client' ---->". AddTable adds it with
// type 0 as a heading line.
QString header(const QString& name) {
    return QStringLiteral("<----") + QStringLiteral(" Fields from '") + name +
           QStringLiteral("' ") + QStringLiteral("---->");
}
} // namespace

// Vehicles, items and rates are searched through saved queries that also carry their related
// tables, so conditions on the related fields listed by FieldList can be met. Every other tab
// searches its own source.
QString RecordFinder::SearchSource(int tab) {
    switch (tab) {
    case BrowseTabs::Vehicle:
        return QStringLiteral("AllVehiclesByClientAndVehDetails");
    case BrowseTabs::Item:
        return QStringLiteral("AllItemsByVehDetails");
    case BrowseTabs::Rate:
        return QStringLiteral("AllRatesByRateType");
    default:
        return BrowseTabs::Source(tab);
    }
}

void RecordFinder::AddTable(QList<FieldEntry>& list, int tab, const QString& table,
                            const QString& heading) {
    list.append({header(heading), 0});
    const TableDef definition = m_db.TableDefs(table);
    for (const FieldDef& field : definition.Fields()) {
        const QString name = field.Name;
        const QString entry = table + QLatin1Char('.') + name;
        const int type = int(field.Type);
        // Fields whose names end in "ID", of any case, are left out, for example ClientID.
        if (name.size() > 1 && name.endsWith(QStringLiteral("ID"), Qt::CaseInsensitive))
            continue;
        // Type is offered only for the item tab's own table, as two ready conditions with the
        // values 1 and 0; in every other table it is dropped.
        if (name.compare(QStringLiteral("Type"), Qt::CaseInsensitive) == 0) {
            if (tab == BrowseTabs::Item && table == BrowseTabs::Table(tab)) {
                list.append({entry + QStringLiteral(" = (extra) ") + QStringLiteral("1"), type});
                list.append({entry + QStringLiteral(" = (part) ") + QStringLiteral("0"), type});
            }
            continue;
        }
        // Selected is offered only as its two ready conditions, never as a bare field.
        if (name.compare(QStringLiteral("Selected"), Qt::CaseInsensitive) == 0) {
            list.append({entry + QStringLiteral(" = (selected) True"), type});
            list.append({entry + QStringLiteral(" = (not selected) False"), type});
            continue;
        }
        list.append({entry, type});
    }
}

QList<RecordFinder::FieldEntry> RecordFinder::FieldList(int tab) {
    QList<FieldEntry> list;
    AddTable(list, tab, BrowseTabs::Table(tab), BrowseTabs::Source(tab));
    if (tab == BrowseTabs::Vehicle)
        AddTable(list, tab, QStringLiteral("Client"), QStringLiteral("Client"));
    if (tab == BrowseTabs::Rate)
        AddTable(list, tab, QStringLiteral("RateType"), QStringLiteral("RateType"));
    if (tab == BrowseTabs::Vehicle || tab == BrowseTabs::Item)
        AddTable(list, tab, QStringLiteral("VehicleType"), QStringLiteral("VehicleType"));
    return list;
}

// The key column is prefixed with the tab's table name, so it stays unambiguous in a source that
// joins several tables.
QList<QVariant> RecordFinder::MatchingKeys(int tab, const QString& criterion) {
    QList<QVariant> keys;
    // Keys are Long: each is read straight from the engine, as many as match.
    for (RowReader rows = m_db.ReadRows(QStringLiteral("SELECT %1.%2 FROM %3 WHERE %4")
                                            .arg(BrowseTabs::Table(tab), BrowseTabs::KeyField(tab),
                                                 SearchSource(tab), criterion));
         rows.next();)
        keys.append(QVariant(qint32(rows.integer(0))));
    return keys;
}
