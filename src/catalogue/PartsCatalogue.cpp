/*
 * Reads and writes the parts catalogue through the Database and Recordset layer. Its jobs are
 * markup rates, the part details query, finding a row in an open recordset, and adding or updating
 * Item and VehicleType rows. A search is checked with PartSearchProblem before OpenPartDetails
 * runs it, and there an empty box becomes "*" so it matches anything. Writes open a Dynaset, call
 * AddNew or Edit, set fields, then Update. New rows are reached again through
 * SetBookmark(LastModified()) to read their generated ID.
 */
#include "catalogue/PartsCatalogue.h"

#include "database/Database.h"
#include "database/LikePattern.h"
#include "database/QueryDef.h"

#include <QLocale>
#include <QStringList>
#include <QVariantList>

// An invalid moment gives an empty string. A short date format with a two-digit year is widened,
// so "d/MM/yy" becomes "d/MM/yyyy". The time is added only when it is not midnight, so date-only
// values show just the date.
QString LastModifiedText(const QDateTime& moment) {
    if (!moment.isValid())
        return QString();
    const QLocale locale;
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    QString text = locale.toString(moment.date(), format);
    if (moment.time() != QTime(0, 0))
        text += QLatin1Char(' ') + locale.toString(moment.time(), QLocale::ShortFormat);
    return text;
}

namespace PartsCatalogue {

namespace {

// An empty box searches for everything rather than for an empty value.
QString pattern(const QString& text) {
    return text.isEmpty() ? QStringLiteral("*") : text;
}

// A missing column or a null value reads as 0 instead of failing.
double percentage(const Recordset& rs, const QString& field) {
    if (!rs.HasField(field))
        return 0;
    const QVariant value = rs.Fields(field).Value();
    return value.isNull() ? 0 : value.toDouble();
}

// Empty text is stored as Null, not as an empty string.
QVariant textOrNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// "Field = ?" with the value bound, or a test for an empty field when the text is empty.
void addEquals(QStringList& terms, QVariantList& values, const QString& field,
               const QString& text) {
    // An empty column may hold either Null or '', so both are tested; %1 puts the field name into
    // both places.
    if (text.isEmpty()) {
        terms.append(QStringLiteral("(%1 Is Null OR %1 = '')").arg(field));
    } else {
        terms.append(field + QStringLiteral(" = ?"));
        values.append(text);
    }
}

// The column's defined size, used to cut text to what the table can hold.
int fieldSize(Database& db, const QString& table, const QString& field) {
    return db.TableDefs(table).Field(field).Size;
}

} // namespace

// Only the first row is read; an empty Markup table leaves every rate at its MarkupRates default.
MarkupRates ReadMarkupRates(Database& db) {
    MarkupRates rates;
    Recordset rs = db.OpenRecordset(QStringLiteral("Markup"), RecordsetType::Snapshot);
    if (!rs.IsEOF()) {
        rates.NewMarkup = percentage(rs, QStringLiteral("NewMarkup"));
        rates.NonGenuineMarkup = percentage(rs, QStringLiteral("NonGenuineMarkup"));
        rates.SHandMarkup = percentage(rs, QStringLiteral("SHandMarkup"));
        rates.StandardFreight = percentage(rs, QStringLiteral("StandardFreight"));
        rates.InterStateFreight = percentage(rs, QStringLiteral("InterStateFreight"));
    }
    return rates;
}

// The boxes are checked in dialog order, and only the first problem found is reported, naming its
// box and text. An empty result means every box can be searched.
QString PartSearchProblem(const PartSearch& search) {
    const std::pair<QString, const QString*> boxes[] = {
        {QStringLiteral("Name"), &search.Name}, {QStringLiteral("Name Code"), &search.Abbrev},
        {QStringLiteral("Make"), &search.Make}, {QStringLiteral("Model"), &search.Model},
        {QStringLiteral("Year"), &search.Year}, {QStringLiteral("Body"), &search.Body}};
    for (const auto& [caption, text] : boxes) {
        const QString problem = LikePattern::Problem(*text);
        if (!problem.isEmpty())
            return QStringLiteral("'%1' in %2 cannot be searched for: %3.\n\nTo search for *, ?, "
                                  "# or [ itself, enclose it in brackets, for example [[].")
                .arg(*text, caption, problem);
    }
    return QString();
}

// The parameter names must match those the stored query declares.
Recordset OpenPartDetails(Database& db, const PartSearch& search) {
    QueryDef query = db.QueryDefs(QStringLiteral("PartDetailsGivenItemAndVehicleType"));
    query.Parameters(QStringLiteral("parName")).SetValue(pattern(search.Name));
    query.Parameters(QStringLiteral("parAbbrev")).SetValue(pattern(search.Abbrev));
    query.Parameters(QStringLiteral("parMake")).SetValue(pattern(search.Make));
    query.Parameters(QStringLiteral("parModel")).SetValue(pattern(search.Model));
    query.Parameters(QStringLiteral("parYear")).SetValue(pattern(search.Year));
    query.Parameters(QStringLiteral("parBody")).SetValue(pattern(search.Body));
    return query.OpenRecordset(RecordsetType::Snapshot);
}

Recordset OpenExtraDetails(Database& db) {
    return db.OpenRecordset(QStringLiteral("ExtraDetails"), RecordsetType::Snapshot);
}

// Name is always compared. The vehicle fields count only for parts, and only when non-empty, so an
// empty Make matches any make. FindFirst moves the recordset to the first match, and NoMatch says
// whether there was one.
bool FindCatalogueRow(Recordset& rows, const QString& name, bool isPart, const QString& make,
                      const QString& model, const QString& year, const QString& body) {
    QStringList terms{QStringLiteral("Name = ?")};
    QVariantList values{name};
    if (isPart) {
        const std::pair<QString, QString> boxes[] = {{QStringLiteral("Model"), model},
                                                     {QStringLiteral("Make"), make},
                                                     {QStringLiteral("Year"), year},
                                                     {QStringLiteral("Body"), body}};
        for (const auto& [field, text] : boxes) {
            if (!text.isEmpty()) {
                terms.append(field + QStringLiteral(" = ?"));
                values.append(text);
            }
        }
    }
    rows.FindFirst(terms.join(QStringLiteral(" AND ")), values);
    return !rows.NoMatch();
}

// VehicleTypeID is set only for Type 0 with a non-negative ID; negative IDs and empty texts leave
// their columns unset. Name and Description are cut to their column sizes.
qint32 AddItem(Database& db, const NewCatalogueItem& item, const QDateTime& now) {
    Recordset rs = db.OpenRecordset(QStringLiteral("Item"), RecordsetType::Dynaset);
    rs.AddNew();
    if (item.Type == 0 && item.VehicleTypeID >= 0)
        rs.Fields(QStringLiteral("VehicleTypeID")).SetValue(item.VehicleTypeID);
    rs.Fields(QStringLiteral("Name"))
        .SetValue(item.Name.left(fieldSize(db, QStringLiteral("Item"), QStringLiteral("Name"))));
    rs.Fields(QStringLiteral("Abbrev")).SetValue(textOrNull(item.Abbrev));
    rs.Fields(QStringLiteral("CostPerUnit")).SetValue(QVariant::fromValue(item.CostPerUnit));
    if (item.SupplierID >= 0)
        rs.Fields(QStringLiteral("SupplierID")).SetValue(item.SupplierID);
    if (!item.Description.isEmpty())
        rs.Fields(QStringLiteral("Description"))
            .SetValue(item.Description.left(
                fieldSize(db, QStringLiteral("Item"), QStringLiteral("Description"))));
    if (!item.SerialNumber.isEmpty())
        rs.Fields(QStringLiteral("SerialNumber")).SetValue(item.SerialNumber);
    if (item.RRUnits >= 0)
        rs.Fields(QStringLiteral("RRUnits")).SetValue(item.RRUnits);
    rs.Fields(QStringLiteral("Type")).SetValue(item.Type);
    rs.Fields(QStringLiteral("LastModified")).SetValue(now);
    rs.Update();
    // After Update the new row is reached through its bookmark, so its generated ItemID can be
    // read.
    rs.SetBookmark(rs.LastModified());
    return rs.Fields(QStringLiteral("ItemID")).Value().toInt();
}

// A negative vehicleTypeID matches the name under any vehicle type. When several rows match, only
// the one with the lowest ItemID is changed; false means none matched.
bool ChangeItemCost(Database& db, const QString& name, qint32 vehicleTypeID, Currency cost,
                    const QDateTime& now) {
    QString sql = QStringLiteral("SELECT * FROM Item WHERE Name = ?");
    QVariantList values{name};
    if (vehicleTypeID >= 0) {
        sql += QStringLiteral(" AND VehicleTypeID = ?");
        values.append(vehicleTypeID);
    }
    Recordset rs =
        db.OpenRecordset(sql + QStringLiteral(" ORDER BY ItemID"), RecordsetType::Dynaset, values);
    if (rs.IsEOF())
        return false;
    rs.Edit();
    rs.Fields(QStringLiteral("CostPerUnit")).SetValue(QVariant::fromValue(cost));
    rs.Fields(QStringLiteral("LastModified")).SetValue(now);
    rs.Update();
    return true;
}

// Stores hours in RRUnits of the one item; false when the ID has no row.
bool ChangeItemRRUnits(Database& db, qint32 itemID, float hours) {
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Item WHERE ItemID = ?"),
                                    RecordsetType::Dynaset, {itemID});
    if (rs.IsEOF())
        return false;
    rs.Edit();
    rs.Fields(QStringLiteral("RRUnits")).SetValue(hours);
    rs.Update();
    return true;
}

// The trimmed values are matched exactly. An empty value matches Null or '', and with duplicates
// the lowest ID is returned. A new row stores empty values as Null, which the same test finds on a
// later call.
qint32 FindOrAddVehicleType(Database& db, const QString& make, const QString& model,
                            const QString& year, const QString& body) {
    const QString texts[] = {make.trimmed(), model.trimmed(), year.trimmed(), body.trimmed()};
    const QString fields[] = {QStringLiteral("Make"), QStringLiteral("Model"),
                              QStringLiteral("Year"), QStringLiteral("Body")};
    QStringList terms;
    QVariantList values;
    for (int i = 0; i < 4; ++i)
        addEquals(terms, values, fields[i], texts[i]);
    Recordset found = db.OpenRecordset(QStringLiteral("SELECT VehicleTypeID FROM VehicleType "
                                                      "WHERE ") +
                                           terms.join(QStringLiteral(" AND ")) +
                                           QStringLiteral(" ORDER BY VehicleTypeID"),
                                       RecordsetType::Snapshot, values);
    if (!found.IsEOF())
        return found.Fields(0).Value().toInt();

    Recordset rs = db.OpenRecordset(QStringLiteral("VehicleType"), RecordsetType::Dynaset);
    rs.AddNew();
    for (int i = 0; i < 4; ++i)
        rs.Fields(fields[i]).SetValue(textOrNull(texts[i]));
    rs.Update();
    rs.SetBookmark(rs.LastModified());
    return rs.Fields(QStringLiteral("VehicleTypeID")).Value().toInt();
}

} // namespace PartsCatalogue
