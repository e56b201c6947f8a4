/*
 * Turns database records into maps of field names to stored values and turns those values into
 * printed text. recordById and currentRecord read records through the program's Database and
 * Recordset. text and texts format the values for the templates. lookup finds a field among
 * several named records without regard to case. joined builds one line from the parts that are not
 * blank.
 */
#include "report/ReportValues.h"

#include "core/Currency.h"
#include "core/RegionalRules.h"

#include <QDateTime>
#include <QLocale>

namespace ReportValues {

QString text(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return {};
    // Currency is a custom metatype, so it is tested before the switch on built-in type ids.
    if (value.typeId() == qMetaTypeId<Currency>())
        return FormatCurrency(value.value<Currency>());
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        // A date-time prints only its date; the default QLocale sets the month names.
        return QLocale().toString(value.toDateTime().date(), QStringLiteral("d MMM yyyy"));
    case QMetaType::QDate:
        return QLocale().toString(value.toDate(), QStringLiteral("d MMM yyyy"));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    case QMetaType::Float:
    case QMetaType::Double:
        return FormatNumber(value.toDouble());
    default:
        return value.toString();
    }
}

QVariantMap texts(const QVariantMap& record) {
    QVariantMap out;
    for (auto it = record.cbegin(); it != record.cend(); ++it) {
        const QString value = text(it.value());
        out.insert(it.key(), value);
        // The flag is tested on the trimmed text, so a value of only blanks counts as absent.
        out.insert(QStringLiteral("has") + it.key(), !value.trimmed().isEmpty());
    }
    return out;
}

QVariantMap currentRecord(Recordset& rs) {
    QVariantMap record;
    for (int i = 0; i < rs.FieldCount(); ++i) {
        const ::Field f = rs.Fields(i);
        record.insert(f.Name(), f.Value());
    }
    return record;
}

QVariantMap recordById(Database& db, const QString& table, const QString& keyField,
                       const QVariant& id) {
    if (id.isNull() || !id.isValid())
        return {};
    // The id is bound as a parameter; only the table and key names enter the SQL text.
    Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT * FROM [%1] WHERE [%2] = ?").arg(table, keyField),
                         RecordsetType::ForwardOnly, {id});
    return rs.IsEOF() ? QVariantMap() : currentRecord(rs);
}

std::optional<QVariant> lookup(const QHash<QString, QVariantMap>& records, const QString& table,
                               const QString& field) {
    // The first table name equal to `table`, ignoring case, decides the result. A known table
    // without the field gives an invalid QVariant, which isNull reports as Null. An unknown table
    // gives nothing.
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        if (it.key().compare(table, Qt::CaseInsensitive) != 0)
            continue;
        for (auto f = it.value().cbegin(); f != it.value().cend(); ++f)
            if (f.key().compare(field, Qt::CaseInsensitive) == 0)
                return f.value();
        return QVariant();
    }
    return std::nullopt;
}

QString joined(const QStringList& parts, const QString& separator) {
    // Each part is trimmed before joining. Example: " Bolt ", "" and "M8" give "Bolt M8".
    QStringList kept;
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty())
            kept.append(p.trimmed());
    return kept.join(separator);
}

} // namespace ReportValues
