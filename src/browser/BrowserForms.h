#pragma once

#include "browser/RecordForm.h"

#include <memory>

// The record form of a browser tab (0 to 6). `insuranceFields`: the configuration's
// AdditionalVehicleInsuranceFields for the vehicle form.
std::unique_ptr<RecordForm> MakeRecordForm(int tab, Database& db, int insuranceFields);
