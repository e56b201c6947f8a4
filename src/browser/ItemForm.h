#pragma once

#include "browser/LookupList.h"
#include "browser/RecordForm.h"

// The catalogue item record form: a part (with its vehicle type) or an extra, its supplier,
// name, codes and cost.
class ItemForm : public RecordForm {
public:
    explicit ItemForm(Database& db);

    LookupList* Lookup(const QString& field) const override;
    std::optional<QString> FillOnEntry(const QString& field, const Texts& texts) const override;
    bool HasVehicleType(const Texts& texts) const override;
    QString InvalidOption(int value) const override;

private:
    std::unique_ptr<LookupList> m_suppliers;
};
