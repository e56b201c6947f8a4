#pragma once

#include "browser/LookupList.h"
#include "browser/RecordForm.h"

// The labour rate record form: a rate class and subclass with its hourly rate and rate type.
class RateForm : public RecordForm {
public:
    explicit RateForm(Database& db);

    LookupList* Lookup(const QString& field) const override;

private:
    std::unique_ptr<LookupList> m_rateTypes;
};
