/*
 * Builds the sample workshop database at a given path. It first creates the delivered empty
 * database under the path plus ".new", then fills it inside one transaction and renames it over
 * the target. The filling order is master data, vehicles, sixteen recent quotes with their lines,
 * their payments, a year of history from SampleHistory, the sample's own business table, and
 * learned line associations. The order matters: vehicles point at clients and vehicle types,
 * quotes at vehicles, employees and rate classes, payments read the quotes back through
 * QuoteDocument, and SampleHistory numbers its records after the ones already written. On any
 * failure the half-built file is deleted and the file at the target path is not touched.
 */
#include "quote/SampleWorkshop.h"

#include "core/Clock.h"
#include "core/Currency.h"
#include "core/QuoteCodes.h"
#include "core/RuntimeError.h"
#include "database/Database.h"
#include "database/LineAssociations.h"
#include "database/TavrinSchema.h"
#include "database/Transaction.h"
#include "quote/BusinessDetails.h"
#include "quote/QuoteDocument.h"
#include "quote/QuotePayments.h"
#include "quote/SampleHistory.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPair>
#include <array>
#include <filesystem>

namespace {

using Values = QList<QPair<QString, QVariant>>;

// The GST of the sample's own business details.
constexpr float kSampleGstPercent = 10;

// Builds one parameterised INSERT from name/value pairs. Each column gets a "?" placeholder, and
// the values are bound in the same order, so the pairs' order decides which value lands in which
// column.
void insert(Database& db, const QString& table, const Values& values) {
    QStringList names;
    QStringList marks;
    QVariantList bound;
    for (const auto& [name, value] : values) {
        // Column names are wrapped in square brackets, but the table name is put into the
        // statement as given.
        names << QLatin1Char('[') + name + QLatin1Char(']');
        marks << QStringLiteral("?");
        bound << value;
    }
    // The statement text holds only names and placeholders. Every value, text included, goes in as
    // a bound parameter, so quotes in values such as "O'Brien" need no escaping.
    db.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
               bound);
}

// Wraps a cent amount as a Currency variant, so money columns receive Currency values rather than
// raw integers.
QVariant money(qint64 cents) {
    return QVariant::fromValue(Currency::fromCents(cents));
}

// Local date-time with a default time of 09:00. It is used for fixed dates such as hire dates and
// LastModified stamps.
QDateTime at(int year, int month, int day, int hour = 9, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// The rate types of the delivered database, by their keys.
enum RateTypeKey { Repair = 1, RemoveAndReplace = 2, Refinishing = 3 };

// A client's name parts, written as Title, ContactFirstName and ContactLastName.
struct Person {
    const char* title;
    const char* first;
    const char* last;
};

// Thirty clients. ClientID is the index plus one, and vehicles refer to clients through i % 30 +
// 1.
constexpr std::array<Person, 30> kClients = {{
    {"Mr", "Daniel", "Ashworth"},     {"Ms", "Priya", "Banerjee"},
    {"Mrs", "Helen", "Carmody"},      {"Mr", "Tomas", "Delaney"},
    {"Dr", "Aisha", "Eldridge"},      {"Mr", "Lachlan", "Fairweather"},
    {"Ms", "Grace", "Gallagher"},     {"Mr", "Hamish", "Hollis"},
    {"Mrs", "Irene", "Ivanova"},      {"Mr", "Jack", "Jorgensen"},
    {"Ms", "Kiri", "Kaawa"},          {"Mr", "Luca", "Lombardi"},
    {"Mrs", "Margaret", "McAlister"}, {"Mr", "Nathan", "Nguyen"},
    {"Ms", "Olivia", "O'Brien"},      {"Mr", "Peter", "Papadopoulos"},
    {"Ms", "Quinn", "Quigley"},       {"Mr", "Rohan", "Raman"},
    {"Mrs", "Sarah", "Sutherland"},   {"Mr", "Tariq", "Taha"},
    {"Ms", "Uma", "Underwood"},       {"Mr", "Victor", "Vance"},
    {"Mrs", "Wendy", "Whitfield"},    {"Mr", "Xavier", "Xuereb"},
    {"Ms", "Yasmin", "Yilmaz"},       {"Mr", "Zac", "Zimmerman"},
    {"Ms", "Bethany", "Brooks"},      {"Mr", "Callum", "Crowe"},
    {"Mrs", "Dianne", "Doyle"},       {"Mr", "Ethan", "Everett"},
}};

// Suburb and postcode; clients take them in turn by i % 8, and suppliers take the first six.
struct Place {
    const char* suburb;
    const char* postcode;
};

// Employees all take the first place, and suppliers use kPlaces[i] directly, which stays in range
// because there are only six suppliers.
constexpr std::array<Place, 8> kPlaces = {{
    {"Wagga Wagga", "2650"},
    {"Albury", "2640"},
    {"Tamworth", "2340"},
    {"Orange", "2800"},
    {"Dubbo", "2830"},
    {"Bathurst", "2795"},
    {"Goulburn", "2580"},
    {"Armidale", "2350"},
}};

// Picked by i % 10 for client addresses and by (i + 3) % 10 for employee addresses.
constexpr std::array<const char*, 10> kStreets = {
    "Wattle Street",   "Banksia Road",     "Kurrajong Avenue", "Jacaranda Crescent",
    "Murray Street",   "Bottlebrush Lane", "Station Street",   "Hume Highway",
    "Grevillea Drive", "Ironbark Close"};

// Make, model, year and body of a VehicleType row. The year is stored as text.
struct VehicleKind {
    const char* make;
    const char* model;
    const char* year;
    const char* body;
};

// VehicleTypeID is the index plus one. CatalogueItem.vehicleType and the vehicles' i % 12 + 1 both
// refer to these IDs.
constexpr std::array<VehicleKind, 12> kVehicleTypes = {{
    {"Toyota", "Corolla", "2019", "Hatch"},
    {"Toyota", "Hilux", "2021", "Utility"},
    {"Mazda", "3", "2020", "Sedan"},
    {"Mazda", "CX-5", "2022", "Wagon"},
    {"Ford", "Ranger", "2020", "Utility"},
    {"Hyundai", "i30", "2018", "Hatch"},
    {"Holden", "Commodore", "2016", "Sedan"},
    {"Subaru", "Forester", "2019", "Wagon"},
    {"Mitsubishi", "Triton", "2017", "Utility"},
    {"Kia", "Cerato", "2021", "Sedan"},
    {"Nissan", "X-Trail", "2018", "Wagon"},
    {"Volkswagen", "Golf", "2019", "Hatch"},
}};

// Vehicle colours, taken in turn by i % 8.
constexpr std::array<const char*, 8> kColours = {"White", "Silver", "Graphite Grey", "Black",
                                                 "Red",   "Blue",   "Bronze",        "Green"};

// Insurer rows get IDs 1 to 6. Vehicles store the insurer's name as text, not the ID.
constexpr std::array<const char*, 6> kInsurers = {
    "Southern Cross Insurance", "Harbour Mutual",          "Ridgeline Assurance",
    "Coastal General",          "Pioneer Motor Insurance", "Bluegum Underwriting"};

// SupplierID is the index plus one, and CatalogueItem.supplier refers to it.
constexpr std::array<const char*, 6> kSuppliers = {
    "Riverina Auto Parts", "Central West Panel Supplies", "Murray Paint Co", "Tableland Glass",
    "Outback Wreckers",    "Eastern Tyre Wholesale"};

// Employee name parts plus the initials written to the Employee row.
struct Worker {
    const char* first;
    const char* last;
    const char* initials;
};

// EmployeeID is the index plus one. Quotes take employees in turn by i % 5 + 1, and the first one
// gets the "Workshop manager" note.
constexpr std::array<Worker, 5> kEmployees = {{
    {"Graham", "Pollard", "GP"},
    {"Sophie", "Kwan", "SK"},
    {"Mick", "Donnelly", "MD"},
    {"Anita", "Rossi", "AR"},
    {"Ben", "Taufa", "BT"},
}};

// One catalogue row. cents becomes CostPerUnit and rrHours becomes RRUnits.
struct CatalogueItem {
    int type;
    const char* name;
    const char* abbrev;
    qint64 cents;
    double rrHours;
    int vehicleType; // 1-based, 0 for none
    int supplier;    // 1-based
};

// ItemID is the index plus one, so reordering entries renumbers the catalogue. "Paint and
// materials" has no unit cost because each repair line gives its own charge.
constexpr std::array<CatalogueItem, 36> kItems = {{
    {ItemType::Part, "Front bumper bar", "FBB", 42000, 2.5, 1, 1},
    {ItemType::Part, "Front bumper reinforcement", "FBR", 16000, 1.0, 1, 1},
    {ItemType::Part, "Headlamp assembly, left", "HLL", 31000, 0.8, 1, 1},
    {ItemType::Part, "Radiator support panel", "RSP", 26500, 1.5, 1, 2},
    {ItemType::Part, "Tail lamp, right", "TLR", 14500, 0.5, 2, 5},
    {ItemType::Part, "Door moulding, left front", "DMLF", 7840, 0.3, 3, 1},
    {ItemType::Part, "Windscreen moulding kit", "WMK", 9500, 1.0, 4, 4},
    {ItemType::Part, "Bonnet insulator", "BI", 6400, 0.4, 5, 2},
    {ItemType::Part, "Door mirror, right, power fold", "DMR", 38500, 0.8, 6, 1},
    {ItemType::Part, "Tyre 205/55R16", "TYR", 16800, 0.5, 0, 6},
    {ItemType::Part, "Rear bumper bar", "RBB", 39000, 2.0, 7, 1},
    {ItemType::Part, "Bonnet", "BON", 68000, 1.2, 8, 2},
    {ItemType::Part, "Left front guard", "LFG", 29500, 1.8, 9, 2},
    {ItemType::Part, "Grille", "GRL", 18500, 0.6, 10, 1},
    {ItemType::Part, "Tailgate handle", "TGH", 8900, 0.5, 11, 5},
    {ItemType::Part, "Fog lamp, right", "FLR", 11200, 0.4, 12, 1},
    {ItemType::Extra, "Paint and materials", "P&M", 0, 0, 0, 3},
    {ItemType::Extra, "Stripes and decals", "DEC", 5500, 0, 0, 3},
    {ItemType::Extra, "Urethane adhesive kit", "URE", 3850, 0, 0, 4},
    {ItemType::Extra, "Tyre disposal", "TDIS", 650, 0, 0, 6},
    {ItemType::Extra, "Towing", "TOW", 18000, 0, 0, 5},
    {ItemType::Extra, "Hazardous waste levy", "HAZ", 1500, 0, 0, 3},
    {ItemType::Extra, "Wheel alignment", "ALIGN", 8900, 0, 0, 6},
    {ItemType::Extra, "Courtesy car, per day", "CAR", 4500, 0, 0, 5},
    // The small parts and consumables that go with the panels above.
    {ItemType::Part, "Front bumper clip kit", "FBCK", 2450, 0, 0, 1},
    {ItemType::Part, "Rear bumper clip kit", "RBCK", 2200, 0, 0, 1},
    {ItemType::Part, "Headlamp bracket, left", "HLBL", 3600, 0.3, 1, 1},
    {ItemType::Part, "Door trim clip kit", "DTCK", 1850, 0, 0, 1},
    {ItemType::Part, "Guard liner, left front", "GLLF", 8900, 0.5, 9, 2},
    {ItemType::Part, "Tail lamp, left", "TLL", 14500, 0.5, 2, 5},
    {ItemType::Part, "Bonnet hinge set", "BHS", 7400, 0.5, 8, 2},
    {ItemType::Part, "Radiator", "RAD", 32000, 1.5, 0, 2},
    {ItemType::Part, "Parking sensor", "PDC", 9500, 0.4, 0, 1},
    {ItemType::Part, "Mirror glass, right", "MGR", 6800, 0.3, 6, 1},
    {ItemType::Extra, "Coolant", "COOL", 2800, 0, 0, 3},
    {ItemType::Extra, "Air conditioning regas", "ACR", 16500, 0, 0, 6},
}};

// Rates of each class in cents an hour, by rate type.
struct RateClass {
    // Written to Rate.Class and to Quote.RateClass, so quotes refer to rate classes by this name.
    const char* name;
    // Indexed by rate type minus one. For example, Insurance remove-and-replace is cents[1] =
    // 8500, i.e. 85.00 an hour.
    std::array<qint64, 3> cents; // repair, remove and replace, refinishing
};

// Index 1 (Insurance) is used for every insured quote. Index 0 and index 2 serve the other quotes,
// as chosen in addQuotes.
constexpr std::array<RateClass, 3> kRateClasses = {{
    {"Standard", {9500, 8800, 10200}},
    {"Insurance", {9000, 8500, 9800}},
    {"Fleet", {8600, 8000, 9400}},
}};

// A line of a repair: labour lines take their rate from the quote's rate class.
struct SampleLine {
    // The quote view the line belongs to, written to QuoteDetail.Revision.
    int view;
    int type;
    const char* name;
    double units;
    // For parts and extras this is the AdjustedCharge per unit. Labour lines carry 0 here.
    qint64 cents; // charge per unit; unused for labour
    // Markup and freight are stored as given, as fractions such as 0.25.
    double markup;
    double freight;
    // A PartAttrib value. Labour and extra lines carry New only to fill the column.
    int attrib;
    // A RateTypeKey from 1 to 3 used to index RateClass::cents. Non-labour lines carry 0 and are
    // written with a null RateTypeID.
    int rateType; // labour only
};

// One- or two-letter aliases that keep each line of the repairs() table short. E, S, A and U are
// quote views, and P, X and L are item types.
constexpr int E = QuoteView::Estimate;
constexpr int S = QuoteView::Sublet;
constexpr int A = QuoteView::Adjustment;
constexpr int U = QuoteView::Supplementary;
constexpr int P = ItemType::Part;
constexpr int X = ItemType::Extra;
constexpr int L = ItemType::Labour;
constexpr int New = PartAttrib::New;

// A repair kind: notes become the quote's InvoiceNotes with a full stop added, and lines become
// its QuoteDetail rows.
struct RepairJob {
    const char* notes;
    QList<SampleLine> lines;
};

// Six repair kinds, used in turn by quote index i % 6. Built fresh on each call because QList
// cannot be constexpr.
QList<RepairJob> repairs() {
    return {
        {"Front end collision",
         {{E, P, "Front bumper bar", 1, 42000, 0.25, 0.05, New, 0},
          {E, P, "Front bumper reinforcement", 1, 16000, 0.25, 0.05, New, 0},
          {E, P, "Headlamp assembly, left", 1, 31000, 0.20, 0.05, PartAttrib::NonGenuine, 0},
          {E, L, "R&R front bumper bar", 2.5, 0, 0, 0, New, RemoveAndReplace},
          {E, L, "Repair left front guard", 3, 0, 0, 0, New, Repair},
          {E, L, "Refinish front bumper bar", 2, 0, 0, 0, New, Refinishing},
          {E, X, "Paint and materials", 1, 18500, 0, 0, New, 0},
          {S, X, "Wheel alignment (sublet)", 1, 8900, 0, 0, New, 0},
          {A, X, "Betterment: headlamp", 1, 4000, 0, 0, New, 0},
          {U, P, "Radiator support panel", 1, 26500, 0.25, 0.05, New, 0},
          {U, L, "R&R radiator support panel", 1.5, 0, 0, 0, New, RemoveAndReplace}}},
        {"Reversed into a post",
         {{E, L, "Repair right rear quarter panel", 6, 0, 0, 0, New, Repair},
          {E, L, "Refinish right rear quarter panel", 3.5, 0, 0, 0, New, Refinishing},
          {E, P, "Tail lamp, right", 1, 14500, 0.15, 0, PartAttrib::SecondHand, 0},
          {E, X, "Paint and materials", 1, 16000, 0, 0, New, 0},
          {E, X, "Stripes and decals", 1, 5500, 0, 0, New, 0}}},
        {"Car park door dent",
         {{E, L, "Repair left front door", 2.5, 0, 0, 0, New, Repair},
          {E, L, "Refinish left front door", 2.5, 0, 0, 0, New, Refinishing},
          {E, P, "Door moulding, left front", 1, 7840, 0.25, 0.05, New, 0},
          {E, X, "Paint and materials", 1, 12000, 0, 0, New, 0},
          {S, X, "Paintless dent removal (sublet)", 1, 15000, 0, 0, New, 0}}},
        {"Stone through the windscreen",
         {{S, X, "Windscreen replacement (sublet)", 1, 54000, 0, 0, New, 0},
          {E, L, "R&R windscreen mouldings", 1, 0, 0, 0, New, RemoveAndReplace},
          {E, P, "Windscreen moulding kit", 1, 9500, 0.25, 0.05, New, 0},
          {E, X, "Urethane adhesive kit", 1, 3850, 0, 0, New, 0},
          {A, X, "Customer supplied wiper blades", 1, 2200, 0, 0, New, 0}}},
        {"Hail damage to bonnet and roof",
         {{E, L, "Paintless repair, bonnet (hail)", 4, 0, 0, 0, New, Repair},
          {E, L, "Paintless repair, roof (hail)", 7, 0, 0, 0, New, Repair},
          {E, L, "Refinish bonnet", 3, 0, 0, 0, New, Refinishing},
          {E, P, "Bonnet insulator", 1, 6400, 0.25, 0.05, PartAttrib::Exchange, 0},
          {E, X, "Paint and materials", 1, 21000, 0, 0, New, 0},
          {U, L, "Repair left A-pillar (hail)", 2, 0, 0, 0, New, Repair},
          {U, X, "Paint and materials", 1, 4500, 0, 0, New, 0}}},
        {"Side swipe, mirror and tyres",
         {{E, P, "Door mirror, right, power fold", 1, 38500, 0.25, 0.05, New, 0},
          {E, L, "R&R right door mirror", 0.8, 0, 0, 0, New, RemoveAndReplace},
          {E, P, "Tyre 205/55R16", 2, 16800, 0.25, 0, New, 0},
          {E, X, "Tyre disposal", 2, 650, 0, 0, New, 0},
          {A, X, "Betterment: tyres (half tread)", 1, 8400, 0, 0, New, 0}}},
    };
}

// Insured quotes take an assessor by (i / 2) % 4.
constexpr std::array<const char*, 4> kAssessors = {"R. Hendricks", "J. Moana", "L. Petrakis",
                                                   "C. Whitlam"};

// Writes the fixed tables with explicit IDs starting at 1. Vehicles, quotes, catalogue items and
// rates written later refer to these IDs, so this must run first.
void addMasterData(Database& db) {
    for (int i = 0; i < int(kVehicleTypes.size()); ++i) {
        const VehicleKind& v = kVehicleTypes[i];
        insert(db, QStringLiteral("VehicleType"),
               {{"VehicleTypeID", i + 1},
                {"Make", v.make},
                {"Model", v.model},
                {"Year", v.year},
                {"Body", v.body}});
    }
    // Every derived field comes from the index. For client 1 (Priya Banerjee) the address is 3 + 7
    // = "10 Banksia Road", the phone is 1010 + 37 = "(02) 6555 1047", and the place is Albury.
    for (int i = 0; i < int(kClients.size()); ++i) {
        const Person& c = kClients[i];
        const Place& place = kPlaces[i % kPlaces.size()];
        const QString email = QStringLiteral("%1.%2@example.com")
                                  .arg(QString::fromLatin1(c.first).toLower(),
                                       QString::fromLatin1(c.last).toLower().remove('\''));
        // Notes go only to clients 0, 5, 10 and so on. The others get a null string.
        insert(db, QStringLiteral("Client"),
               {{"ClientID", i + 1},
                {"Title", c.title},
                {"ContactFirstName", c.first},
                {"ContactLastName", c.last},
                {"BillingAddress", QStringLiteral("%1 %2").arg(3 + i * 7).arg(
                                       QString::fromLatin1(kStreets[i % kStreets.size()]))},
                {"City", place.suburb},
                {"PostalCode", place.postcode},
                {"PhoneNumber", QStringLiteral("(02) 6555 %1").arg(1010 + i * 37)},
                {"Notes", i % 5 == 0 ? QStringLiteral("Prefers a call after 3 pm") : QString()},
                {"EmailAddress", email},
                {"Selected", false}});
    }
    // For insurer 0 the ABN works out as "51 004 100 300", and each later insurer shifts the three
    // groups by 3, 111 and 17.
    for (int i = 0; i < int(kInsurers.size()); ++i)
        insert(
            db, QStringLiteral("Insurer"),
            {{"InsurerID", i + 1},
             {"Selected", false},
             {"Name", kInsurers[i]},
             {"ABN",
              QStringLiteral("%1 004 %2 %3").arg(51 + i * 3).arg(100 + i * 111).arg(300 + i * 17)},
             {"PostalAddress", QStringLiteral("Locked Bag %1").arg(2000 + i * 150)},
             {"City", "Sydney"},
             {"PostCode", "2001"},
             {"PhoneNumber", QStringLiteral("13 %1").arg(2040 + i * 11)},
             {"Notes", "Claims by e-mail only"},
             {"EmailAddress", QStringLiteral("claims%1@example.net").arg(i + 1)}});
    // A supplier's contact is an employee's first name taken two places on. Supplier 0 gets Mick,
    // and supplier 3 wraps round to Graham.
    for (int i = 0; i < int(kSuppliers.size()); ++i)
        insert(db, QStringLiteral("Supplier"),
               {{"SupplierID", i + 1},
                {"Name", kSuppliers[i]},
                {"Contact", kEmployees[(i + 2) % kEmployees.size()].first},
                {"Address", QStringLiteral("%1 Industrial Drive").arg(10 + i * 4)},
                {"City", kPlaces[i].suburb},
                {"PostCode", kPlaces[i].postcode},
                {"PhoneNumber", QStringLiteral("(02) 6922 %1").arg(4000 + i * 123)},
                {"FaxNumber", QStringLiteral("(02) 6922 %1").arg(4001 + i * 123)},
                {"Notes", "Account 30 days"},
                {"EmailAddress", QStringLiteral("orders%1@example.org").arg(i + 1)},
                {"Selected", false}});
    // Hire dates step one year and two months per employee, from 10 January 2015 to 10 September
    // 2019 for the fifth, so the month never passes 12.
    for (int i = 0; i < int(kEmployees.size()); ++i) {
        const Worker& w = kEmployees[i];
        insert(db, QStringLiteral("Employee"),
               {{"EmployeeID", i + 1},
                {"FirstName", w.first},
                {"LastName", w.last},
                {"Initials", w.initials},
                {"Address", QStringLiteral("%1 %2")
                                .arg(20 + i * 9)
                                .arg(QString::fromLatin1(kStreets[(i + 3) % kStreets.size()]))},
                {"City", kPlaces[0].suburb},
                {"PostCode", kPlaces[0].postcode},
                {"PhoneNumber", QStringLiteral("0412 555 %1").arg(100 + i * 41)},
                {"DateHired", at(2015 + i, 1 + i * 2, 10)},
                {"Notes", i == 0 ? QStringLiteral("Workshop manager") : QString()},
                {"Selected", false}});
    }
    // Only parts get a serial number, PN-48210 plus 13 per index. Items with vehicleType 0 get a
    // null VehicleTypeID, not 0.
    for (int i = 0; i < int(kItems.size()); ++i) {
        const CatalogueItem& item = kItems[i];
        insert(db, QStringLiteral("Item"),
               {{"ItemID", i + 1},
                {"Type", item.type},
                {"Name", item.name},
                {"Abbrev", item.abbrev},
                {"Description", QString()},
                {"SerialNumber", item.type == ItemType::Part
                                     ? QStringLiteral("PN-%1").arg(48210 + i * 13)
                                     : QString()},
                {"CostPerUnit", money(item.cents)},
                {"RRUnits", item.rrHours},
                {"SupplierID", item.supplier},
                {"VehicleTypeID", item.vehicleType ? QVariant(item.vehicleType) : QVariant()},
                {"LastModified", at(2026, 1, 12 + i % 8, 14)},
                {"Selected", false}});
    }
    // The subclass names in the same order as RateTypeKey and RateClass::cents.
    const std::array<const char*, 3> subClasses = {"Repair", "Remove and Replace", "Refinishing"};
    // Rates are numbered 1 to 9 class by class, with RateTypeID t + 1 matching RateTypeKey.
    int rateId = 0;
    for (const RateClass& rateClass : kRateClasses)
        for (int t = 0; t < 3; ++t)
            insert(db, QStringLiteral("Rate"),
                   {{"RateID", ++rateId},
                    {"Class", rateClass.name},
                    {"SubClass", subClasses[t]},
                    {"Rate", money(rateClass.cents[t])},
                    {"Type", ItemType::Labour},
                    {"RateTypeID", t + 1},
                    {"LastModified", at(2026, 1, 5, 8)},
                    {"Selected", false}});
}

// 36 vehicles over the 30 clients; every other one insured.
void addVehicles(Database& db) {
    // The plate letters come from fixed offsets. i = 1 gives 'B', 'B' + 7 = 'I', 'K' + 3 = 'N' and
    // 10 + 23 = 33, so "BIN-33". Clients 1 to 6 get two vehicles each, since ClientID is i % 30 +
    // 1.
    for (int i = 0; i < 36; ++i) {
        const QString plate = QStringLiteral("%1%2%3-%4")
                                  .arg(QChar('A' + i % 26))
                                  .arg(QChar('B' + (i * 7) % 24))
                                  .arg(QChar('K' + (i * 3) % 16))
                                  .arg(10 + i * 23 % 90);
        insert(db, QStringLiteral("Vehicle"),
               {{"VehicleID", i + 1},
                {"ClientID", i % int(kClients.size()) + 1},
                {"VehicleTypeID", i % int(kVehicleTypes.size()) + 1},
                {"Plate", plate},
                {"Colour", kColours[i % kColours.size()]},
                {"Chassis", QStringLiteral("6T1BF3EK%1").arg(700100 + i * 977)},
                {"Insurer", i % 2 == 0 ? QString::fromLatin1(kInsurers[(i / 2) % kInsurers.size()])
                                       : QString()},
                {"Notes", QString()},
                {"Selected", false}});
    }
}

// 16 quotes, one a day in the five weeks before today: the job status runs through all four in
// turn, the repair through the six kinds. Even quotes are insurance jobs on insured vehicles, with
// assessor, claim and excess.
void addQuotes(Database& db, const QDate& today) {
    // Called once so the loop indexes one list. RepairJob holds a reference into it for each
    // quote.
    const QList<RepairJob> kinds = repairs();
    // Runs on across all quotes, so QuoteDetailID stays unique over the sixteen quotes' lines.
    qint32 detailId = 0;
    // Status is i % 4 and is compared with JobStatus values, so a higher status also gets every
    // earlier stage's date.
    for (int i = 0; i < 16; ++i) {
        const int status = i % 4;
        const bool insured = i % 2 == 0;
        // Insured quotes use Insurance rates. Of the others, i % 4 == 1 uses Standard, and i % 4
        // == 3 uses Fleet.
        const RateClass& rateClass = kRateClasses[insured ? 1 : (i % 4 == 1 ? 0 : 2)];
        // Quote i is dated 35 - i days ago, at 8 + i % 8 hours and 15 * (i % 4) minutes. For
        // example, i = 5 is 30 days ago at 13:15.
        const QDateTime quoted(today.addDays(-35 + i), QTime(8 + i % 8, 15 * (i % 4)));
        // Dates are set only when the status has reached that stage, at +2 days (authorised), +9
        // (invoiced) and +16 (paid). The last paid quote, i = 15, is dated 20 days ago, so its
        // PaidDate is 4 days ago and nothing falls after today.
        const auto dateFrom = [&](int forStatus, int days) {
            return status >= forStatus ? QVariant(quoted.addDays(days)) : QVariant();
        };
        // Repair kinds repeat every six quotes, so quotes i and i + 6 have the same lines.
        const RepairJob& repair = kinds[i % kinds.size()];
        // Vehicle IDs: an insured quote takes vehicle i * 2 % 36 + 1 (i = 2 gives 5), whose index
        // is even, so the vehicle has an insurer. The others take vehicle i + 1. The excess is
        // 500.00 when i % 4 == 0 and 750.00 when i % 4 == 2, and the discount of 50.00 falls on i
        // = 3, 8 and 13.
        insert(db, QStringLiteral("Quote"),
               {{"QuoteID", i + 1},
                {"VehicleID", insured ? i * 2 % 36 + 1 : i + 1},
                {"EmployeeID", i % int(kEmployees.size()) + 1},
                {"Date", quoted},
                {"Revision", i % 3 == 2 ? 1 : 0},
                {"Status", status},
                {"AuthDate", dateFrom(JobStatus::Authorised, 2)},
                {"InvoiceDate", dateFrom(JobStatus::Invoiced, 9)},
                {"PaidDate", dateFrom(JobStatus::Paid, 16)},
                {"LastModifiedDate", quoted.addSecs(3600)},
                {"RequestedCompletionDate", QDateTime(quoted.date().addDays(14), QTime(0, 0))},
                {"RateClass", rateClass.name},
                {"Assessor", insured ? QString::fromLatin1(kAssessors[(i / 2) % 4]) : QString()},
                {"ClaimNo", insured ? QStringLiteral("CLM-26-%1").arg(4100 + i * 17) : QString()},
                {"Excess", money(insured ? (i % 4 == 0 ? 50000 : 75000) : 0)},
                {"Discount", money(i % 5 == 3 ? 5000 : 0)},
                {"InvoiceNotes", QString::fromLatin1(repair.notes) + QLatin1Char('.')}});
        // Each line is copied as given, except that labour lines are charged at the quote's rate.
        // For example, "R&R front bumper bar" on an Insurance quote gets 8500 cents an hour.
        for (const SampleLine& line : repair.lines) {
            const bool labour = line.type == ItemType::Labour;
            insert(db, QStringLiteral("QuoteDetail"),
                   {{"QuoteDetailID", ++detailId},
                    {"QuoteID", i + 1},
                    {"Revision", line.view},
                    {"Type", line.type},
                    {"Name", line.name},
                    {"Units", line.units},
                    {"AdjustedCharge",
                     money(labour ? rateClass.cents[line.rateType - 1] : line.cents)},
                    {"Markup", line.markup},
                    {"Freight", line.freight},
                    {"Attrib", line.attrib},
                    {"RateTypeID", labour ? QVariant(line.rateType) : QVariant()},
                    {"Updated", false}});
        }
    }
}

// The payments of the invoiced and paid jobs, worked out from their totals at the sample's GST of
// 10 %. Paid jobs are paid in full by the owner, one of them in two parts (a deposit when the job
// was authorised); two invoiced insurance jobs have the owner's excess paid and await the
// insurer.
void addPayments(Database& db) {
    // How one fully paid quote is settled. A zero deposit means a single payment.
    struct Plan {
        qint32 quote;
        Currency deposit; // paid on the authorisation day, by cash
        int method;       // of the rest, paid on the paid day
        const char* reference;
    };
    // Quotes 4, 8, 12 and 16 are i = 3, 7, 11 and 15: status 3, not insured and on Fleet rates, so
    // they have no excess.
    const Plan paid[] = {
        {4, {}, Payment::Card, "EFTPOS 104471"},
        {8, Currency::fromCents(20000), Payment::BankTransfer, "TFR 26-0218"},
        {12, {}, Payment::Cheque, "Chq 000312"},
        {16, {}, Payment::BankTransfer, "TFR 26-0304"},
    };
    // Used only to read back the quotes written by addQuotes, so this must run after it inside the
    // same transaction.
    QuoteDocument quote(db, nullptr);
    qint32 paymentId = 0;
    // Writes one Payment row with the next ID. The date keeps only its day, with the time set to
    // midnight.
    const auto record = [&](qint32 quoteId, Currency amount, const QVariant& date, int method,
                            int payer, const QString& reference) {
        insert(db, QStringLiteral("Payment"),
               {{"PaymentID", ++paymentId},
                {"QuoteID", quoteId},
                {"Amount", QVariant::fromValue(amount)},
                {"PaymentDate", QDateTime(date.toDateTime().date(), QTime(0, 0))},
                {"Method", method},
                {"Payer", payer},
                {"Reference", reference}});
    };
    // The amount owed comes from the Estimate view's totals at the sample's 10 % GST, with the
    // quote's discount and excess, and then QuotePayments::amountOwed. This keeps the payments
    // consistent with what the quote window shows.
    for (const Plan& plan : paid) {
        quote.LoadQuote(plan.quote);
        const Currency excess = quote.field(QStringLiteral("Excess")).value<Currency>();
        const QuoteTotals totals = QuoteTotals::calculate(
            quote.lines(), QuoteView::Estimate, {}, kSampleGstPercent,
            quote.field(QStringLiteral("Discount")).value<Currency>(), excess);
        const Currency owed = QuotePayments::amountOwed(totals, excess);
        // Only quote 8 has a deposit: 200.00 in cash on its authorisation date. The rest, owed
        // minus 200.00, follows on the paid date, so the two payments add up to the amount owed.
        if (plan.deposit > Currency())
            record(plan.quote, plan.deposit, quote.field(QStringLiteral("AuthDate")), Payment::Cash,
                   Payment::Owner, QStringLiteral("Deposit"));
        record(plan.quote, owed - plan.deposit, quote.field(QStringLiteral("PaidDate")),
               plan.method, Payment::Owner, QString::fromLatin1(plan.reference));
    }
    // Quotes 3 and 11 are i = 2 and 10: insured, status 2, with an excess of 750.00. Each gets one
    // card payment of exactly the excess on its invoice date, and the remainder is left for the
    // insurer.
    for (const qint32 id : {3, 11}) {
        quote.LoadQuote(id);
        record(id, quote.field(QStringLiteral("Excess")).value<Currency>(),
               quote.field(QStringLiteral("InvoiceDate")), Payment::Card, Payment::Owner,
               QStringLiteral("Excess"));
    }
}

// The sample's own letterhead, so its documents are complete without the user's business
// settings being touched: a one-record table with the Config record's business fields.
void addBusiness(Database& db) {
    // Creates the business-details table in the sample database itself, with text fields of 255
    // characters, memo fields for the longer texts and a single-precision GST.
    TableDef business(BusinessDetails::tableName());
    for (const char* name : {"Organisation", "Address", "City", "PostCode", "PhoneNumber",
                             "FaxNumber", "EmailAddress", "ABN", "RBNHeading"})
        business.AppendField(
            TableDef::CreateField(QString::fromLatin1(name), FieldType::Text, 255));
    for (const char* name : {"QuoteHeader", "QuoteFooter", "InvoiceText", "PaymentThankyouText"})
        business.AppendField(TableDef::CreateField(QString::fromLatin1(name), FieldType::Memo));
    business.AppendField(TableDef::CreateField(QStringLiteral("GST"), FieldType::Single));
    // The table definition must be appended before the insert, because insert() only runs SQL
    // against an existing table.
    db.AppendTableDef(business);
    // FaxNumber and QuoteHeader are not given a value. The GST here is the same 10 % used to work
    // out the payments, so the totals printed on documents match the amounts paid.
    insert(db, BusinessDetails::tableName(),
           {{"Organisation", QStringLiteral("Riverina Smash Repairs")},
            {"Address", QStringLiteral("14 Docker Street")},
            {"City", QStringLiteral("Wagga Wagga")},
            {"PostCode", QStringLiteral("2650")},
            {"PhoneNumber", QStringLiteral("02 6921 0000")},
            {"EmailAddress", QStringLiteral("office@riverinasmash.example.com")},
            {"ABN", QStringLiteral("51 824 753 556")},
            {"RBNHeading", QStringLiteral("ABN")},
            {"QuoteFooter", QStringLiteral("All repairs carry our lifetime workmanship warranty.")},
            {"InvoiceText", QStringLiteral("Payment is due within 14 days. Bank transfer: BSB "
                                           "032-999, account 123456, Riverina Smash Repairs.")},
            {"PaymentThankyouText", QStringLiteral("Thank you for choosing Riverina Smash Repairs. "
                                                   "We hope to see you again.")},
            {"GST", kSampleGstPercent}});
}

} // namespace

namespace SampleWorkshop {

// The bare file name of the sample database, without a directory.
QString fileName() {
    return QStringLiteral("SAMPLE.MDB");
}

// Returns true once the finished database is at path. On failure it returns false, fills *error
// when error is non-null, and leaves no ".new" file behind.
bool Create(const QString& path, QString* error) {
    // Builds under a separate name so that a half-built database never takes the sample's place.
    const QString building = path + QStringLiteral(".new");
    // Clears a leftover from an earlier run that did not finish, before the empty database is
    // created there.
    QFile::remove(building);
    QString reason;
    // If the empty database cannot be created, the raw reason is passed on without the path prefix
    // added further down.
    if (!CreateDeliveredTavrinDatabase(building, &reason)) {
        if (error)
            *error = reason;
        return false;
    }
    try {
        Database db = Database::Open(building, true);
        {
            // Every step runs inside this one transaction. SampleHistory::Add relies on it, since
            // it runs inside the caller's transaction.
            Transaction t = db.BeginTransaction();
            addMasterData(db);
            addVehicles(db);
            // Both the recent quotes and the year of history are dated from the clock, so the
            // sample always ends at the day it was built.
            addQuotes(db, Clock::today());
            addPayments(db);
            SampleHistory::Add(db, Clock::now(), kSampleGstPercent);
            addBusiness(db);
            // Runs last, after every quote line has been written, so the associations are learned
            // from both the recent quotes and the history.
            LineAssociations(db).LearnAll();
            t.Commit();
        }
        // The database is closed before the rename, so the file is no longer held open when it is
        // moved.
        db.Close();
    } catch (const RuntimeError& e) {
        // Any RuntimeError thrown by the steps above ends up as the failure reason. The rename is
        // skipped, and the built file is removed below.
        reason = e.description();
    }
    if (reason.isEmpty()) {
        // Replaces the old sample in one step.
        std::error_code failed;
        // The error_code overload reports failure through failed instead of throwing.
        std::filesystem::rename(building.toStdString(), path.toStdString(), failed);
        if (failed)
            reason = QString::fromStdString(failed.message());
    }
    if (reason.isEmpty())
        return true;
    // Any failure, whether while filling the database or during the rename, deletes the file being
    // built.
    QFile::remove(building);
    // Wraps the reason with the target path in native separators.
    if (error)
        *error = QStringLiteral("Unable to create the sample workshop '%1': %2")
                     .arg(QDir::toNativeSeparators(path), reason);
    return false;
}

} // namespace SampleWorkshop
