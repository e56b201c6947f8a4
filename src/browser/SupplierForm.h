#pragma once

#include "browser/RecordForm.h"

// The supplier record form: who supplies the catalogue's parts and extras.
class SupplierForm : public RecordForm {
public:
    explicit SupplierForm(Database& db);
};
