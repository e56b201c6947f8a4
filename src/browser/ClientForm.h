#pragma once

#include "browser/RecordForm.h"

// The client record form: a workshop's customer, owner of vehicles.
class ClientForm : public RecordForm {
public:
    explicit ClientForm(Database& db);
};
