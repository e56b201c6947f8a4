/*
 * Builds the record form for a browser tab by dispatching on the tab number to the matching form
 * class. Only the vehicle form receives the insurance fields; every other form takes just the
 * database.
 */
#include "browser/BrowserForms.h"

#include "browser/BrowseTabs.h"
#include "browser/ClientForm.h"
#include "browser/EmployeeForm.h"
#include "browser/InsurerForm.h"
#include "browser/ItemForm.h"
#include "browser/RateForm.h"
#include "browser/SupplierForm.h"
#include "browser/VehicleForm.h"

std::unique_ptr<RecordForm> MakeRecordForm(int tab, Database& db,
                                           ConfigStore::InsuranceFields insuranceFields) {
    switch (tab) {
    case BrowseTabs::Client:
        return std::make_unique<ClientForm>(db);
    case BrowseTabs::Vehicle:
        return std::make_unique<VehicleForm>(db, insuranceFields);
    case BrowseTabs::Employee:
        return std::make_unique<EmployeeForm>(db);
    case BrowseTabs::Rate:
        return std::make_unique<RateForm>(db);
    case BrowseTabs::Item:
        return std::make_unique<ItemForm>(db);
    case BrowseTabs::Supplier:
        return std::make_unique<SupplierForm>(db);
    case BrowseTabs::Insurer:
        return std::make_unique<InsurerForm>(db);
    // Any tab number outside the seven cases gives null, so callers must check the result before
    // using the form.
    default:
        return nullptr;
    }
}
