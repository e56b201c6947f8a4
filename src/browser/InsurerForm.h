#pragma once

#include "browser/RecordForm.h"

// The insurer record form: the insurance companies vehicles are insured with.
class InsurerForm : public RecordForm {
public:
    explicit InsurerForm(Database& db);

    Texts NewRecordTexts() const override;
};
