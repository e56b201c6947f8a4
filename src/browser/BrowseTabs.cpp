/*
 * Holds the fixed table of tab definitions and hands out its fields as QStrings by tab number. The
 * accessors index kTabs without a range check, so a tab must be 0 to kCount - 1; IsRecordTab
 * narrows that to the first kRecordTabs tabs.
 */
#include "browser/BrowseTabs.h"

namespace BrowseTabs {

namespace {
// Entries follow the Index enum; the & in a caption marks its keyboard mnemonic, and the vehicle
// type tab has an empty check message.
const Definition kTabs[kCount] = {
    {"C&lient", "Client", "AllClients", "ContactLastName,ContactFirstName",
     "Add client: you must enter a last name."},
    {"&Vehicle", "Vehicle", "AllVehicles", "Plate",
     "Add vehicle: you must enter an owner and plate."},
    {"E&mployee", "Employee", "AllEmployees", "LastName,FirstName",
     "Add employee: you must enter a last name."},
    {"&Rate", "Rate", "AllRates", "Class,SubClass",
     "Add rate: you must enter a class, subclass and rate."},
    {"&Item", "Item", "AllItems", "Name", "Add item: you must enter a name and cost/rate."},
    {"&Supplier", "Supplier", "AllSuppliers", "Name", "Add supplier: you must enter a name."},
    {"&Insurer", "Insurer", "AllInsurers", "Name", "Add insurer: you must enter a name."},
    {"Vehicle &Type", "VehicleType", "VehicleTypeByMakeModelYearBody", "Make,Model,Year,Body", ""},
};
} // namespace

const Definition& At(int tab) {
    return kTabs[tab];
}

QString Caption(int tab) {
    return QString::fromLatin1(kTabs[tab].caption);
}

QString Table(int tab) {
    return QString::fromLatin1(kTabs[tab].table);
}

QString Source(int tab) {
    return QString::fromLatin1(kTabs[tab].source);
}

QStringList OrderFields(int tab) {
    // Split on commas, e.g. the vehicle type tab gives Make, Model, Year and Body.
    return QString::fromLatin1(kTabs[tab].order).split(QLatin1Char(','));
}

QString KeyField(int tab) {
    // E.g. the vehicle tab gives VehicleID.
    return Table(tab) + QStringLiteral("ID");
}

QString CheckMessage(int tab) {
    return QString::fromLatin1(kTabs[tab].checkMessage);
}

bool IsRecordTab(int tab) {
    return tab >= 0 && tab < kRecordTabs;
}

} // namespace BrowseTabs
