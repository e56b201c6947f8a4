#pragma once

#include "browser/RecordForm.h"

// The employee record form: who prepares quotes.
class EmployeeForm : public RecordForm {
public:
    explicit EmployeeForm(Database& db);

    std::optional<QString> FillOnEntry(const QString& field, const Texts& texts) const override;
};
