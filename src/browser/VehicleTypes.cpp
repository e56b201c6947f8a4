/*
 * Maps the four vehicle type texts (make, model, year, body) to rows of the VehicleType table, and
 * also backs the vehicle type grid. ProcessVehicleType is the entry point for saving a record: it
 * reads the stored type with LookupVehicleTypeID and, when the texts differ, calls AddVehicleType.
 * AddVehicleType first tries LookupVehicleTypeDetails and inserts a row only when that finds none.
 * The grid methods handle the saved query, opening, inserting and deleting, with DeleteRefusal
 * consulted before each delete. Each write runs in its own transaction, which is committed only
 * once the work is done.
 */
#include "browser/VehicleTypes.h"

#include "browser/BrowseTabs.h"
#include "core/RuntimeError.h"
#include "database/Connection.h"
#include "database/Database.h"

namespace {

// A null field reads as an empty string.
QString text(const Recordset& rs, const QString& field) {
    const QVariant v = rs.Fields(field).Value();
    return v.isNull() ? QString() : v.toString();
}

// Collects the first field of every row, skipping nulls and empty strings, so the make and model
// lists contain no blank entries.
QStringList column(Recordset rs) {
    QStringList list;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        const QVariant v = rs.Fields(0).Value();
        if (!v.isNull() && !v.toString().isEmpty())
            list.append(v.toString());
    }
    return list;
}

} // namespace

// The ID in the result is the argument itself, and missing texts read as empty.
std::optional<VehicleTypeValue> VehicleTypes::LookupVehicleTypeID(qint32 vehicleTypeID) {
    Recordset rs =
        m_db.OpenRecordset(QStringLiteral("SELECT * FROM VehicleType WHERE VehicleTypeID = ?"),
                           RecordsetType::ForwardOnly, {vehicleTypeID});
    if (rs.IsEOF())
        return std::nullopt;
    VehicleTypeValue value;
    value.VehicleTypeID = vehicleTypeID;
    value.Make = text(rs, QStringLiteral("Make"));
    value.Model = text(rs, QStringLiteral("Model"));
    value.Year = text(rs, QStringLiteral("Year"));
    value.Body = text(rs, QStringLiteral("Body"));
    return value;
}

std::optional<qint32> VehicleTypes::LookupVehicleTypeDetails(const VehicleTypeValue& value) {
    // Nz maps a null column to '', so an empty typed text matches a null column. For example, a
    // typed Body of "" finds a row whose Body is null. The first row returned supplies the ID.
    Recordset rs = m_db.OpenRecordset(
        QStringLiteral("SELECT VehicleTypeID FROM VehicleTypeByMakeModelYearBody WHERE "
                       "Nz(Make, '') = ? AND Nz(Model, '') = ? AND Nz([Year], '') = ? AND "
                       "Nz(Body, '') = ?"),
        RecordsetType::ForwardOnly, {value.Make, value.Model, value.Year, value.Body});
    if (rs.IsEOF())
        return std::nullopt;
    return rs.Fields(0).Value().toInt();
}

qint32 VehicleTypes::AddVehicleType(const VehicleTypeValue& value) {
    // An existing match is returned without opening a transaction or writing anything.
    if (const std::optional<qint32> found = LookupVehicleTypeDetails(value))
        return *found;
    Transaction transaction = m_db.BeginTransaction();
    Recordset rs = m_db.OpenRecordset(QStringLiteral("VehicleType"), RecordsetType::Dynaset);
    rs.AddNew();
    // Each text is stored trimmed, so " Ford " is saved as "Ford".
    rs.Fields(QStringLiteral("Make")).SetValue(value.Make.trimmed());
    rs.Fields(QStringLiteral("Model")).SetValue(value.Model.trimmed());
    rs.Fields(QStringLiteral("Year")).SetValue(value.Year.trimmed());
    rs.Fields(QStringLiteral("Body")).SetValue(value.Body.trimmed());
    rs.Update();
    // After Update the recordset moves to the row just written, so the VehicleTypeID the database
    // assigned can be read from it.
    rs.SetBookmark(rs.LastModified());
    const qint32 id = rs.Fields(QStringLiteral("VehicleTypeID")).Value().toInt();
    // The ID is read before the commit, while the new row is still current.
    transaction.Commit();
    return id;
}

std::optional<qint32> VehicleTypes::ProcessVehicleType(const QVariant& storedVehicleTypeID,
                                                       const VehicleTypeValue& typed) {
    // A record with no type yet always gets an ID back, either the matching type's or a new one's.
    if (storedVehicleTypeID.isNull())
        return AddVehicleType(typed);
    const std::optional<VehicleTypeValue> stored = LookupVehicleTypeID(storedVehicleTypeID.toInt());
    // A stored ID whose row has gone is an error, not a prompt to add a new type.
    if (!stored)
        throw RuntimeError(-1, QStringLiteral("unable to find VehicleTypeID"));
    // Only the typed side is trimmed, and the comparison is exact. For example, stored "Ford" with
    // typed " Ford " counts as the same, and the record keeps its type.
    if (stored->Make == typed.Make.trimmed() && stored->Model == typed.Model.trimmed() &&
        stored->Year == typed.Year.trimmed() && stored->Body == typed.Body.trimmed())
        return std::nullopt;
    const qint32 id = AddVehicleType(typed);
    // Example: stored type 5, with the body changed from Sedan to Ute. If the new texts match type
    // 9, then 9 is returned. If they somehow resolve back to 5, or to a non-positive ID, the
    // record keeps what it has.
    if (id <= 0 || id == storedVehicleTypeID.toInt())
        return std::nullopt;
    return id;
}

std::optional<QString> VehicleTypes::DeleteRefusal(qint32 vehicleTypeID) {
    Recordset vehicles =
        m_db.OpenRecordset(QStringLiteral("SELECT VehicleID FROM Vehicle WHERE VehicleTypeID = ?"),
                           RecordsetType::ForwardOnly, {vehicleTypeID});
    // Vehicles are checked before items, and the message names the first ID found.
    if (!vehicles.IsEOF())
        return QStringLiteral("Delete vehicle type: there are vehicles associated with this "
                              "vehicle type (VehicleID=%1).\nDelete these, then delete the "
                              "vehicle type.")
            .arg(vehicles.Fields(0).Value().toLongLong());
    Recordset items =
        m_db.OpenRecordset(QStringLiteral("SELECT ItemID FROM Item WHERE VehicleTypeID = ?"),
                           RecordsetType::ForwardOnly, {vehicleTypeID});
    if (!items.IsEOF())
        return QStringLiteral("Delete vehicle type: there are items associated with this vehicle "
                              "type (ItemID=%1).\nDelete these, then delete the vehicle type.")
            .arg(items.Fields(0).Value().toLongLong());
    return std::nullopt;
}

void VehicleTypes::EnsureGridSource() {
    const QString source = BrowseTabs::Source(BrowseTabs::VehicleType);
    // The saved query is created only when the connection does not already have one by that name,
    // so calling this again changes nothing.
    if (!m_db.connection()->query(source))
        m_db.CreateQueryDef(source, QStringLiteral("SELECT * FROM VehicleType ORDER BY Make, "
                                                   "Model, Year, Body"));
}

Recordset VehicleTypes::OpenGrid() {
    return m_db.OpenRecordset(BrowseTabs::Source(BrowseTabs::VehicleType), RecordsetType::Dynaset);
}

qint32 VehicleTypes::InsertEmpty() {
    Transaction transaction = m_db.BeginTransaction();
    // The new row has empty texts, and the user fills them in the grid.
    m_db.Execute(QStringLiteral(
        "INSERT INTO VehicleType (Make, Model, [Year], Body) VALUES ('', '', '', '')"));
    qint32 id = 0;
    {
        Recordset added = m_db.OpenRecordset(
            QStringLiteral("SELECT Max(VehicleTypeID) FROM VehicleType"), RecordsetType::Snapshot);
        id = added.Fields(0).Value().toInt();
    }
    transaction.Commit();
    return id;
}

void VehicleTypes::Delete(qint32 vehicleTypeID) {
    Transaction transaction = m_db.BeginTransaction();
    m_db.Execute(QStringLiteral("DELETE FROM VehicleType WHERE VehicleTypeID = ?"),
                 {vehicleTypeID});
    transaction.Commit();
}

QStringList VehicleTypes::Makes() {
    return column(m_db.OpenRecordset(QStringLiteral("AllMakes"), RecordsetType::ForwardOnly));
}

QStringList VehicleTypes::ModelsGivenMake(const QString& make) {
    // The saved query ModelsGivenMake takes the make through its parMake parameter.
    QueryDef query = m_db.QueryDefs(QStringLiteral("ModelsGivenMake"));
    query.Parameters(QStringLiteral("parMake")).SetValue(make);
    return column(query.OpenRecordset(RecordsetType::ForwardOnly));
}
