#include "browser/BrowseTabs.h"

namespace BrowseTabs {

namespace {
const Definition kTabs[kCount] = {
    {"C&lient", "Client", "AllClients", "Add client: you must enter a last name."},
    {"&Vehicle", "Vehicle", "AllVehicles", "Add vehicle: you must enter an owner and plate."},
    {"E&mployee", "Employee", "AllEmployees", "Add employee: you must enter a last name."},
    {"&Rate", "Rate", "AllRates", "Add rate: you must enter a class, subclass and rate."},
    {"&Item", "Item", "AllItems", "Add item: you must enter a name and cost/rate."},
    {"&Supplier", "Supplier", "AllSuppliers", "Add supplier: you must enter a name."},
    {"&Insurer", "Insurer", "AllInsurers", "Add insurer: you must enter a name."},
    {"Vehicle &Type", "VehicleType", "VehicleTypeByMakeModelYearBody", ""},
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

QString KeyField(int tab) {
    return Table(tab) + QStringLiteral("ID");
}

QString CheckMessage(int tab) {
    return QString::fromLatin1(kTabs[tab].checkMessage);
}

bool IsRecordTab(int tab) {
    return tab >= 0 && tab < kRecordTabs;
}

} // namespace BrowseTabs
