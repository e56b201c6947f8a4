#pragma once

#include "browser/LookupList.h"
#include "browser/RecordForm.h"
#include "database/ConfigStore.h"

// The vehicle record form: a client's vehicle with its make, model, year and body, and the
// insurance details picked from the insurers.
class VehicleForm : public RecordForm {
public:
    // `insuranceFields`: what joins the insurer's name in the insurance details.
    VehicleForm(Database& db, ConfigStore::InsuranceFields insuranceFields);

    LookupList* Lookup(const QString& field) const override;
    QString Picked(const QString& field, const QVariant& key) override;
    bool HasVehicleType(const Texts& texts) const override;

private:
    ConfigStore::InsuranceFields m_insuranceFields;
    std::unique_ptr<LookupList> m_owners;
    std::unique_ptr<LookupList> m_insurers;
};
