/*
 * Defines the vehicle record form: its fields, two lookup lists, and how a picked insurer becomes
 * insurance text. The owner lookup reads the AllClientDetails source and the insurer lookup reads
 * insurers by name. Lookup hands RecordForm the right list for each field. When an insurer is
 * chosen in the lstVehicleInsurers picker, Picked builds the text for that picker's target, the
 * Insurer field, adding the ABN and postal address only when the configuration flags allow them.
 */
#include "browser/VehicleForm.h"

#include "browser/BrowseTabs.h"
#include "database/Database.h"

namespace {

// A null field reads as an empty string rather than the text form of a null QVariant.
QString text(const Recordset& rs, const QString& field) {
    const QVariant v = rs.Fields(field).Value();
    return v.isNull() ? QString() : v.toString();
}

} // namespace

// Both lookup lists are created here and owned by the form, so Lookup can hand out raw pointers
// that stay valid for the form's lifetime.
VehicleForm::VehicleForm(Database& db, ConfigStore::InsuranceFields insuranceFields)
    : RecordForm(db, BrowseTabs::Vehicle), m_insuranceFields(insuranceFields),
      m_owners(std::make_unique<LookupList>(db, QStringLiteral("AllClientDetails"),
                                            QStringLiteral("FullName"), QStringLiteral("ClientID"),
                                            QStringLiteral("Client"))),
      m_insurers(std::make_unique<LookupList>(
          db, QStringLiteral("SELECT InsurerID, Name FROM Insurer ORDER BY Name"),
          QStringLiteral("Name"), QStringLiteral("InsurerID"), QStringLiteral("Insurer"))) {
    AddField({.name = QStringLiteral("VehicleID"),
              .caption = QStringLiteral("VehicleID"),
              .kind = Kind::Key});
    // The field stores ClientID while the user picks from the owner lookup, which shows FullName.
    AddField({.name = QStringLiteral("ClientID"),
              .caption = QStringLiteral("Owner"),
              .kind = Kind::Lookup,
              .toolTip = QStringLiteral(
                  "Name of vehicle owner. To find the client quickly, select this list and type "
                  "the first few characters of the client's last name."),
              .objectName = QStringLiteral("dbcVehicleOwner")});
    AddField({.name = QStringLiteral("Plate"), .caption = QStringLiteral("Plate"), .length = 15});
    AddField({.name = QStringLiteral("VehicleTypeID"), .kind = Kind::VehicleType});
    AddField({.name = QStringLiteral("Colour"),
              .caption = QStringLiteral("Colour"),
              .kind = Kind::Combo,
              .items = {QStringLiteral("Black"), QStringLiteral("Blue"), QStringLiteral("Green"),
                        QStringLiteral("Red"), QStringLiteral("Yellow"), QStringLiteral("White"),
                        QStringLiteral("Dk Blue"), QStringLiteral("Dk Green"),
                        QStringLiteral("Dk Red"), QStringLiteral("Dk Yellow"),
                        QStringLiteral("Dk Gray"), QStringLiteral("Lt Gray")}});
    AddField({.name = QStringLiteral("Chassis"),
              .caption = QStringLiteral("Chassis Number"),
              .length = 30});
    // The picker is not a table column. Its name is the key Lookup uses to return the insurer
    // list, and its target names the field that receives the text Picked returns.
    AddField({.name = QStringLiteral("lstVehicleInsurers"),
              .caption = QStringLiteral("Insurance Provider (optional)"),
              .kind = Kind::Picker,
              .objectName = QStringLiteral("lstVehicleInsurers"),
              .target = QStringLiteral("Insurer")});
    // The multi-line field holds the free text built by Picked, and the user can edit it
    // afterwards.
    AddField({.name = QStringLiteral("Insurer"),
              .caption = QStringLiteral("Insurance Details"),
              .kind = Kind::Multi,
              .length = 255});
    AddField({.name = QStringLiteral("Notes"), .caption = QStringLiteral("Notes"), .length = 255});
    // A vehicle cannot be saved without an owner and a plate.
    SetRequired({QStringLiteral("ClientID"), QStringLiteral("Plate")});
    // The Client relation lets a switch between the Client and Vehicle tabs carry ClientID across.
    AddRelated(QStringLiteral("Client"), QStringLiteral("ClientID"));
    // The query is given the vehicle's ID; %1 in the message receives the first QuoteID that
    // refers to the vehicle.
    SetUseCheck(QStringLiteral("SELECT QuoteID FROM Quote WHERE VehicleID = ?"),
                QStringLiteral("Delete vehicle: there are quotes associated with this vehicle  "
                               "(QuoteID=%1).\nDelete these, then delete the vehicle."));
}

// Any field other than the two named here has no lookup list, and the result is null.
LookupList* VehicleForm::Lookup(const QString& field) const {
    if (field == QLatin1String("ClientID"))
        return m_owners.get();
    if (field == QLatin1String("lstVehicleInsurers"))
        return m_insurers.get();
    return nullptr;
}

// The insurer's name, then its ABN and postal address when the configuration asks for them.
QString VehicleForm::Picked(const QString&, const QVariant& key) {
    // The field name is ignored because the picker is the form's only one; the key is the
    // InsurerID chosen.
    Recordset rs = m_db.OpenRecordset(QStringLiteral("SELECT * FROM Insurer WHERE InsurerID = ?"),
                                      RecordsetType::ForwardOnly, {key});
    // An insurer that no longer exists yields empty text.
    if (rs.IsEOF())
        return QString();
    QString details = text(rs, QStringLiteral("Name")) + QLatin1Char('.');
    const QString abn = text(rs, QStringLiteral("ABN"));
    // Example: Name "X", ABN "1" and the abn flag set give "X. ABN: 1.". When the ABN is empty,
    // nothing is added even if the flag is set.
    if (m_insuranceFields.abn && !abn.isEmpty())
        details += QStringLiteral(" ABN: ") + abn + QLatin1Char('.');
    const QString postal = text(rs, QStringLiteral("PostalAddress"));
    // The postal address part is added only when the flag is set and PostalAddress is non-empty.
    // City and PostCode follow it even when they are empty, which gives something like "Postal
    // Address: P, C 9.".
    if (m_insuranceFields.postalAddress && !postal.isEmpty())
        details += QStringLiteral(" Postal Address: ") + postal + QStringLiteral(", ") +
                   text(rs, QStringLiteral("City")) + QLatin1Char(' ') +
                   text(rs, QStringLiteral("PostCode")) + QLatin1Char('.');
    return details;
}

// Every vehicle record counts as having a vehicle type, whatever its texts hold.
bool VehicleForm::HasVehicleType(const Texts&) const {
    return true;
}
