/*
 * Builds the data for a list report from the first of the template's tables. It reads either the
 * single record whose key the formula pins to a number, or every record in that table's fixed
 * order. Each record is joined to the records of the other listed tables through its key columns,
 * and the record is kept only when the formula holds on that combined row. The kept records fill
 * both the template's "records" list and a spreadsheet table whose columns are the recordset's
 * fields, except "Selected".
 */
#include "report/RecordListSource.h"

#include "core/Clock.h"
#include "core/Currency.h"
#include "report/ReportValues.h"

#include <QHash>

using namespace ReportValues;

namespace {
// The listed table, its key and its order.
struct ListedTable {
    const char* table;
    const char* order;
};

// Only these tables can be listed. Each order ends with the key column, so records with equal
// names always come out in the same order.
constexpr ListedTable kTables[] = {
    {"Client", "ContactLastName, ContactFirstName, ClientID"},
    {"Vehicle", "Plate, VehicleID"},
    {"Employee", "LastName, FirstName, EmployeeID"},
    {"Supplier", "Name, SupplierID"},
    {"Item", "Name, ItemID"},
    {"Rate", "Class, SubClass, RateID"},
    {"Insurer", "Name, InsurerID"},
    {"VehicleType", "Make, Model, VehicleTypeID"},
    {"RateType", "RateTypeID"},
};

// An exact, case-sensitive name match. The pointer is into the static table, so it stays valid for
// the whole program.
const ListedTable* listed(const QString& table) {
    for (const ListedTable& t : kTables)
        if (table == QLatin1String(t.table))
            return &t;
    return nullptr;
}

// A table's key column and the column that refers to it in other tables share this name: "Client"
// gives "ClientID".
QString keyOf(const QString& table) {
    return table + QStringLiteral("ID");
}

// Null or invalid values become an empty string and Currency stays as money. Int, LongLong, UInt,
// Float and Double become double, and any other type is written as text.
QVariant sheetCell(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return QString();
    if (value.typeId() == qMetaTypeId<Currency>())
        return value;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Float:
    case QMetaType::Double:
        return value.toDouble();
    default:
        return text(value);
    }
}
} // namespace

RecordListSource::RecordListSource(Database db, ReportConfig config)
    : m_db(std::move(db)), m_config(std::move(config)) {}

bool RecordListSource::knowsTable(const QString& table) {
    return listed(table) != nullptr;
}

ReportData RecordListSource::records(const QString& title, const QStringList& tables,
                                     const SelectionFormula& formula) {
    // The title, print time and business values are set before the table check, so an unlistable
    // first table still yields a heading with no "records" or "count".
    ReportData data;
    data.values.insert(QStringLiteral("title"), title);
    data.values.insert(QStringLiteral("printed"), text(Clock::now()));
    data.values.insert(QStringLiteral("business"), m_config.business);
    data.sheet.title = title;
    // value(0) gives an empty name on an empty list, which is not listed, so the run returns
    // early.
    const ListedTable* main = listed(tables.value(0));
    if (!main)
        return data;
    const QString table = QString::fromLatin1(main->table);
    QStringList related;
    // Tables after the first that cannot be listed are dropped without error.
    for (const QString& t : tables.mid(1))
        if (listed(t))
            related.append(t);

    Recordset rs;
    const QString key = keyOf(table);
    // When the formula requires the key to be one number, only that row is read, through a bound
    // parameter. The formula is still applied to it below.
    if (const auto id = formula.requiredNumber(table, key))
        rs = m_db.OpenRecordset(QStringLiteral("SELECT * FROM [%1] WHERE [%2] = ?").arg(table, key),
                                RecordsetType::ForwardOnly, {*id});
    else
        rs = m_db.OpenRecordset(QStringLiteral("SELECT * FROM [%1] ORDER BY %2")
                                    .arg(table, QString::fromLatin1(main->order)),
                                RecordsetType::ForwardOnly);
    for (int i = 0; i < rs.FieldCount(); ++i) {
        const QString name = rs.Fields(i).Name();
        if (name != QLatin1String("Selected"))
            data.sheet.headings.append(name);
    }
    QVariantList records;
    while (!rs.IsEOF()) {
        QHash<QString, QVariantMap> row;
        const QVariantMap record = currentRecord(rs);
        // The cursor moves on before the formula test, so the `continue` below cannot stall the
        // loop on a rejected record.
        rs.MoveNext();
        row.insert(table, record);
        for (const QString& t : related)
            row.insert(t, recordById(m_db, t, keyOf(t), record.value(keyOf(t))));
        // The formula sees the main and related records together, so its conditions may name
        // fields of either.
        if (!formula.matches(
                [&row](const QString& t, const QString& f) { return lookup(row, t, f); }))
            continue;
        QVariantMap values = texts(record);
        for (const QString& t : related)
            values.insert(t, texts(row.value(t)));
        records.append(values);
        QVariantList cells;
        for (const QString& heading : std::as_const(data.sheet.headings))
            cells.append(sheetCell(record.value(heading)));
        data.sheet.rows.append(cells);
    }
    data.values.insert(QStringLiteral("records"), records);
    // The template gets the count as text, while the spreadsheet total is a number.
    data.values.insert(QStringLiteral("count"), QString::number(records.size()));
    data.sheet.totals.append({QStringLiteral("Records"), double(records.size())});
    return data;
}
