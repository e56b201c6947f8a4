#pragma once

#include "browser/LookupList.h"
#include "browser/RecordForm.h"

// The vehicle record form: a client's vehicle with its make, model, year and body, and the
// insurance details picked from the insurers.
class VehicleForm : public RecordForm {
public:
    // `insuranceFields`: the configuration's AdditionalVehicleInsuranceFields (bit 2 the ABN,
    // bit 4 the postal address join the insurer's name).
    VehicleForm(Database& db, int insuranceFields);

    // The configuration's AdditionalVehicleInsuranceFields, 0 when it holds none.
    static int ReadInsuranceFields(Database& config);

    LookupList* Lookup(const QString& field) const override;
    QString Picked(const QString& field, const QVariant& key) override;
    bool HasVehicleType(const Texts& texts) const override;

private:
    int m_insuranceFields;
    std::unique_ptr<LookupList> m_owners;
    std::unique_ptr<LookupList> m_insurers;
};
