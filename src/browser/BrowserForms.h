#pragma once

#include "browser/RecordForm.h"
#include "database/ConfigStore.h"

#include <memory>

// The record form of a browser tab (0 to 6). `insuranceFields`: what the vehicle form adds to
// the insurance details.
std::unique_ptr<RecordForm> MakeRecordForm(int tab, Database& db,
                                           ConfigStore::InsuranceFields insuranceFields = {});
