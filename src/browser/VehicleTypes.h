#pragma once

#include "database/Recordset.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class Database;

// A make, model, year and body: one row of table VehicleType.
struct VehicleTypeValue {
    qint32 VehicleTypeID = 0;
    QString Make;
    QString Model;
    QString Body;
    QString Year;

    bool IsEmpty() const {
        return Make.isEmpty() && Model.isEmpty() && Year.isEmpty() && Body.isEmpty();
    }
};

// The vehicle types that vehicles and parts refer to by VehicleTypeID: lookups, finding or
// adding the type four typed values denote, the make and model lists, and the check before a
// type is deleted. Values are always bound. Failures throw RuntimeError.
class VehicleTypes {
public:
    explicit VehicleTypes(Database& db) : m_db(db) {}

    // The row with the value's VehicleTypeID (a missing text reads as empty), nothing when none.
    std::optional<VehicleTypeValue> LookupVehicleTypeID(qint32 vehicleTypeID);
    // The ID of the first row whose four texts equal the value's, ignoring case.
    std::optional<qint32> LookupVehicleTypeDetails(const VehicleTypeValue& value);
    // The ID of the matching row; a row with the trimmed texts is added when none matches.
    qint32 AddVehicleType(const VehicleTypeValue& value);

    // The ID a vehicle or part being saved with the typed values should store, nothing when its
    // present one stays: a record without a type gets the matching (or a new) type; a record
    // whose stored type still has exactly the trimmed values keeps it. Throws when the stored
    // type no longer exists.
    std::optional<qint32> ProcessVehicleType(const QVariant& storedVehicleTypeID,
                                             const VehicleTypeValue& typed);

    // The refusal message when a vehicle or item still uses the type, else nothing.
    std::optional<QString> DeleteRefusal(qint32 vehicleTypeID);

    // Creates the saved query the grid and the lookups read when the database lacks it.
    void EnsureGridSource();
    // Every vehicle type in make, model, year and body order, updatable, for the grid.
    Recordset OpenGrid();
    // Adds a vehicle type with empty texts; its ID.
    qint32 InsertEmpty();
    // Deletes the vehicle type (the caller has asked DeleteRefusal).
    void Delete(qint32 vehicleTypeID);

    QStringList Makes();
    QStringList ModelsGivenMake(const QString& make);

private:
    Database& m_db;
};
