/*
 * Describes the current quote-database structure as in-memory definitions and writes it into a new
 * database. Small helpers turn compact FieldSpec rows into FieldDefs and assemble the TableDefs in
 * creation order. tables() builds that list once and keeps it. relations() and both query lists
 * are built again on each call, and the lookups by name throw "item not found" when nothing
 * matches. fillDelivered appends the tables, relations, queries and search index, then seeds the
 * starting rows. CreateDeliveredTavrinDatabase runs fillDelivered inside one transaction, either
 * on a server or into a ".new" file that is renamed into place only once it is complete.
 */
#include "database/TavrinSchema.h"

#include "database/Connection.h"
#include "database/Database.h"
#include "database/EngineError.h"
#include "database/SearchIndex.h"
#include "database/ServerConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kUpdatable = FieldDef::kUpdatable;
constexpr int kVariable = FieldDef::kVariable;

// The braced rows in buildTables initialise these members in declaration order. For example,
// {"Amount", Currency, 0, "0", true} gives size 0, default "0" and required. Reordering or
// inserting a member would silently reassign every such row.
struct FieldSpec {
    QString name;
    FieldType type;
    int size = 0;
    QString defaultValue = {};
    bool required = false;
    bool allowZeroLength = false;
    int attributes = kUpdatable;
};

// CreateField's own attributes are replaced by s.attributes. A spec with attributes 0, like
// Insurer's text fields, therefore ends up without the updatable attribute.
FieldDef makeField(const FieldSpec& s) {
    FieldDef f = TableDef::CreateField(s.name, s.type, s.size);
    f.DefaultValue = s.defaultValue;
    f.Required = s.required;
    f.AllowZeroLength = s.allowZeroLength;
    f.Attributes = s.attributes;
    return f;
}

// The auto-numbered key of a master table.
FieldSpec key(const QString& name) {
    // Size 0 leaves the Long at the type's default size. The key is required and may not be zero
    // length.
    return {name, FieldType::Long, 0, {}, true, false, FieldDef::kAutoIncrement | kUpdatable};
}
// Text of a delivered table: optional, may be emptied.
FieldSpec text(const QString& name, int size = 255) {
    return {name, FieldType::Text, size, {}, false, true, kVariable | kUpdatable};
}
// Keeps the FieldSpec defaults: optional, no zero length, updatable only. The default is SQL text
// such as "0", "-1" or "False", and an empty one means no default.
FieldSpec number(const QString& name, FieldType type, const QString& defaultValue = {}) {
    return {name, type, 0, defaultValue};
}
FieldSpec selected() {
    // Optional here, unlike Insurer's Selected, which is written out as required.
    return {QStringLiteral("Selected"), FieldType::Boolean, 0, "False"};
}

// Only a primary index is unique. Callers make compound keys by appending further fields to the
// single field given here, and set Unique themselves for a unique secondary index (see keyText).
IndexDef index(const QString& name, const QString& field, bool primary = false) {
    IndexDef x;
    x.Name = name;
    x.Primary = primary;
    x.Unique = primary;
    x.Fields = {field};
    return x;
}

// Field order in the list becomes column order. The result has no connection, so AppendField and
// AppendIndex only collect definitions here; nothing touches a database.
TableDef makeTable(const QString& name, const QList<FieldSpec>& fields,
                   const QList<IndexDef>& indexes) {
    TableDef t(name);
    for (const FieldSpec& f : fields)
        t.AppendField(makeField(f));
    for (const IndexDef& x : indexes)
        t.AppendIndex(x);
    return t;
}

// Every table's primary index gets the same name "Primary"; the tables are told apart by which
// table holds the index.
IndexDef primary(const QString& field) {
    return index(QStringLiteral("Primary"), field, true);
}

// The order appended here is the creation order that tables() returns and fillDelivered follows.
QList<TableDef> buildTables() {
    using T = FieldType;
    QList<TableDef> t;
    // Clients are listed and walked by name.
    IndexDef byName = index("ContactName", "ContactLastName");
    // Compound index: last name first, then first name. Two clients sharing a last name are
    // therefore ordered by first name.
    byName.Fields.append(QStringLiteral("ContactFirstName"));
    // EmailAddress is spelled out because it differs from text(): it is not variable and defaults
    // to the SQL literal ''.
    t << makeTable("Client",
                   {key("ClientID"),
                    text("Title"),
                    text("ContactFirstName", 30),
                    text("ContactLastName", 50),
                    text("BillingAddress"),
                    text("City", 30),
                    text("PostalCode", 20),
                    text("PhoneNumber", 30),
                    text("FaxNumber", 30),
                    text("Notes"),
                    {"EmailAddress", T::Text, 255, "''", false, true, kUpdatable},
                    selected()},
                   {primary("ClientID"), index("ContactLastName", "ContactLastName"), byName});
    // ClientID and VehicleTypeID are plain Longs with no default and no relation; only ClientID
    // and Plate are indexed for lookups.
    t << makeTable("Vehicle",
                   {key("VehicleID"), number("ClientID", T::Long), number("VehicleTypeID", T::Long),
                    text("Plate", 15), text("Colour"), text("Chassis", 30), text("Insurer"),
                    text("Notes"), selected()},
                   {primary("VehicleID"), index("ClientID", "ClientID"), index("Plate", "Plate")});
    t << makeTable(
        "VehicleType",
        {key("VehicleTypeID"), text("Make", 30), text("Model", 30), text("Year", 10), text("Body")},
        {primary("VehicleTypeID"), index("Make", "Make")});
    // Unlike text(), these text fields carry attribute 0, neither variable nor updatable. Notes
    // defaults to '(none)', and Selected is required here.
    t << makeTable(
        "Insurer",
        {{"InsurerID", T::Long, 0, {}, true, false, FieldDef::kAutoIncrement | kUpdatable},
         {"Selected", T::Boolean, 0, "False", true},
         {"Name", T::Text, 50, {}, false, true, 0},
         {"ABN", T::Text, 50, {}, false, true, 0},
         {"PostalAddress", T::Text, 255, {}, false, true, 0},
         {"City", T::Text, 50, {}, false, true, 0},
         {"PostCode", T::Text, 20, {}, false, true, 0},
         {"PhoneNumber", T::Text, 30, {}, false, true, 0},
         {"FaxNumber", T::Text, 30, {}, false, true, 0},
         {"Notes", T::Text, 255, "'(none)'", false, true, 0},
         {"EmailAddress", T::Text, 255, "''", false, true, kUpdatable}},
        {primary("InsurerID")});
    t << makeTable("Employee",
                   {key("EmployeeID"), text("FirstName", 30), text("LastName", 50),
                    text("Initials", 4), text("Address"), text("City", 50), text("PostCode", 20),
                    text("PhoneNumber", 30), number("DateHired", T::DateTime), text("Notes"),
                    selected()},
                   {primary("EmployeeID")});
    t << makeTable("Supplier",
                   {key("SupplierID"),
                    text("Name", 50),
                    text("Contact", 50),
                    text("Address"),
                    text("City", 50),
                    text("PostCode", 20),
                    text("PhoneNumber", 30),
                    text("FaxNumber", 30),
                    text("Notes"),
                    {"EmailAddress", T::Text, 255, "''", false, true, kUpdatable},
                    selected()},
                   {primary("SupplierID")});
    // Name is the one required item text: no zero length, variable only. Type and CostPerUnit
    // default to 0.
    t << makeTable(
        "Item",
        {key("ItemID"),
         number("Type", T::Byte, "0"),
         {"Name", T::Text, 255, {}, true, false, kVariable},
         text("Abbrev", 10),
         text("Description"),
         text("SerialNumber", 20),
         number("CostPerUnit", T::Currency, "0"),
         number("RRUnits", T::Single, "0"),
         number("SupplierID", T::Long),
         number("VehicleTypeID", T::Long),
         number("LastModified", T::DateTime),
         selected()},
        {primary("ItemID"), index("Name", "Name"), index("VehicleTypeID", "VehicleTypeID")});
    // Type defaults to 2 and RateTypeID to -1. The index over RateTypeID is named "Secondary", not
    // after its field.
    t << makeTable("Rate",
                   {key("RateID"), text("Class", 20), text("SubClass", 20),
                    number("Rate", T::Currency, "0"), number("Type", T::Byte, "2"),
                    number("RateTypeID", T::Long, "-1"), number("LastModified", T::DateTime),
                    selected()},
                   {primary("RateID"), index("Secondary", "RateTypeID"), index("Class", "Class")});
    // Name and PrintName may be empty. fillDelivered gives the table its three starting rows.
    t << makeTable(
        "RateType",
        {{"RateTypeID", T::Long, 0, {}, true, false, FieldDef::kAutoIncrement | kUpdatable},
         {"Name", T::Text, 50, {}, false, true, kVariable | kUpdatable},
         {"PrintName", T::Text, 50, {}, false, true, kVariable | kUpdatable}},
        {primary("RateTypeID")});
    // No key and no index; a delivered database holds exactly one row, of MarkupDefaults.
    t << makeTable("Markup",
                   {number("NewMarkup", T::Single, "0"), number("NonGenuineMarkup", T::Single, "0"),
                    number("SHandMarkup", T::Single, "0"),
                    number("StandardFreight", T::Single, "0"),
                    number("InterStateFreight", T::Single, "0")},
                   {});
    // No primary key. Postcode is required text, so a row always carries a code, while Suburb may
    // be missing or empty.
    t << makeTable("PostCode",
                   {text("Suburb"), {"Postcode", T::Text, 20, {}, true, false, kVariable}},
                   {index("Suburb", "Suburb"), index("Postcode", "Postcode")});
    // Pic1 to Pic4 are 255-wide text with attribute 0. Date fields with no default stay Null until
    // their event; LastModifiedDate defaults to 0.
    t << makeTable(
        "Quote",
        {key("QuoteID"),
         number("VehicleID", T::Long),
         number("EmployeeID", T::Long),
         number("Date", T::DateTime),
         number("Revision", T::Integer, "0"),
         number("Status", T::Byte, "0"),
         number("AuthDate", T::DateTime),
         number("InvoiceDate", T::DateTime),
         number("PaidDate", T::DateTime),
         number("LastModifiedDate", T::DateTime, "0"),
         number("RequestedCompletionDate", T::DateTime),
         text("RateClass"),
         text("Assessor", 50),
         text("ClaimNo", 20),
         number("Excess", T::Currency, "0"),
         number("Discount", T::Currency, "0"),
         text("InvoiceNotes"),
         {"Pic1", T::Text, 255, {}, false, true, 0},
         {"Pic2", T::Text, 255, {}, false, true, 0},
         {"Pic3", T::Text, 255, {}, false, true, 0},
         {"Pic4", T::Text, 255, {}, false, true, 0},
         // Set when the quote is closed as lost; both empty while it is open.
         text("LostReason", 50),
         number("LostDate", T::DateTime)},
        {primary("QuoteID"), index("VehicleID", "VehicleID"), index("Status", "Status")});
    // QuoteDetailID is a required updatable Long without auto-increment, and the table has no
    // primary index. It has only a plain non-unique index over that field. Revision is a Byte
    // here, but an Integer on Quote.
    t << makeTable("QuoteDetail",
                   {{"QuoteDetailID", T::Long, 0, {}, true},
                    number("QuoteID", T::Long),
                    number("Revision", T::Byte, "0"),
                    number("Type", T::Byte, "0"),
                    number("ItemID", T::Long),
                    text("Name"),
                    number("Units", T::Single, "0"),
                    number("AdjustedCharge", T::Currency, "0"),
                    number("Markup", T::Single, "0"),
                    number("Freight", T::Single, "0"),
                    number("Attrib", T::Byte, "0"),
                    number("RateTypeID", T::Long, "-1"),
                    number("SectionPrintNumber", T::Integer, "-1"),
                    {"SectionPrintText", T::Text, 50, "''", false, true, kVariable},
                    number("Updated", T::Boolean, "False")},
                   {index("QuoteID", "QuoteID"), index("Name", "Name"),
                    index("Tertiary", "RateTypeID"), index("QuoteDetailID", "QuoteDetailID")});
    // QuoteID, Amount and PaymentDate are required. Amount also defaults to 0, while the other two
    // have no default.
    t << makeTable("Payment",
                   {key("PaymentID"),
                    {"QuoteID", T::Long, 0, {}, true},
                    {"Amount", T::Currency, 0, "0", true},
                    {"PaymentDate", T::DateTime, 0, {}, true},
                    number("Method", T::Byte, "0"),
                    number("Payer", T::Byte, "0"),
                    text("Reference", 50)},
                   {primary("PaymentID"), index("QuoteID", "QuoteID")});
    // The reasons offered when a quote is closed as lost.
    t << makeTable("LostReason",
                   {key("LostReasonID"), {"Name", T::Text, 50, {}, true, false, kVariable}},
                   {primary("LostReasonID")});
    // Named sets of lines a quote takes in one step; prices come from the catalogue and rates.
    t << makeTable("RepairTemplate",
                   {key("RepairTemplateID"), {"Name", T::Text, 50, {}, true, false, kVariable}},
                   {primary("RepairTemplateID"), index("Name", "Name")});
    // Lines belong to a template through the required RepairTemplateID, which is indexed.
    // LineNumber defaults to 0, so ordering by it needs values set by the writer.
    t << makeTable(
        "RepairTemplateLine",
        {key("RepairTemplateLineID"),
         {"RepairTemplateID", T::Long, 0, {}, true},
         number("LineNumber", T::Integer, "0"),
         number("Type", T::Byte, "0"),
         text("Name"),
         number("ItemID", T::Long),
         number("Attrib", T::Byte, "0"),
         number("RateTypeID", T::Long, "-1"),
         number("Units", T::Single, "0"),
         number("Markup", T::Single, "0"),
         number("Freight", T::Single, "0")},
        {primary("RepairTemplateLineID"), index("RepairTemplateID", "RepairTemplateID")});
    // What the workshop's quotes hold together: each line key (a catalogue item, a labour
    // operation of a rate type, a typed part) with the number of quotes holding it and a line to
    // add it by, the number of quotes holding each pair of keys, and the keys counted for each
    // quote (so that saving a quote changes only its own share of the counts).
    {
        // Each compound key is built as a one-field primary index and then extended. All three are
        // named "Primary", each on its own table.
        IndexDef pair = index("Primary", "LineKeyID", true);
        pair.Fields.append(QStringLiteral("OtherKeyID"));
        IndexDef quoteKey = index("Primary", "QuoteID", true);
        quoteKey.Fields.append(QStringLiteral("LineKeyID"));
        IndexDef dismissed = index("Primary", "QuoteID", true);
        dismissed.Fields.append(QStringLiteral("KeyText"));
        IndexDef keyText = index("KeyText", "KeyText");
        // Set by hand because index() makes only primary indexes unique; one LineKey row per key
        // text.
        keyText.Unique = true;
        t << makeTable("LineKey",
                       {{"LineKeyID", T::Long, 0, {}, true},
                        {"KeyText", T::Text, 255, {}, true, false, kVariable | kUpdatable},
                        number("Quotes", T::Long, "0"),
                        number("Type", T::Byte, "0"),
                        text("Name"),
                        number("ItemID", T::Long),
                        number("Attrib", T::Byte, "0"),
                        number("RateTypeID", T::Long, "-1"),
                        number("Units", T::Single, "0"),
                        number("Markup", T::Single, "0"),
                        number("Freight", T::Single, "0")},
                       {primary("LineKeyID"), keyText});
        // The compound primary key serves lookups that start from LineKeyID. The separate
        // OtherKeyID index serves lookups from the other key of a pair.
        t << makeTable("LinePair",
                       {{"LineKeyID", T::Long, 0, {}, true},
                        {"OtherKeyID", T::Long, 0, {}, true},
                        number("Quotes", T::Long, "0")},
                       {pair, index("OtherKeyID", "OtherKeyID")});
        t << makeTable("QuoteLineKey",
                       {{"QuoteID", T::Long, 0, {}, true}, {"LineKeyID", T::Long, 0, {}, true}},
                       {quoteKey});
        // The suggestions the user dismissed for a quote.
        t << makeTable("SuggestionDismissal",
                       {{"QuoteID", T::Long, 0, {}, true},
                        {"KeyText", T::Text, 255, {}, true, false, kVariable | kUpdatable}},
                       {dismissed});
    }
    // No key: one address may appear in several rows, each with its own AddressType.
    t << makeTable("EmailHistory",
                   {{"EmailAddress", T::Text, 255, "''", false, true, kUpdatable},
                    number("AddressType", T::Integer, "0")},
                   {index("EmailAddress", "EmailAddress")});
    // Five fields with no defaults and no indexes.
    t << makeTable("StatsSummaryTable",
                   {number("QuotesCompleted", T::Long), number("JobsAuthorised", T::Long),
                    number("JobsInvoiced", T::Long), number("JobsPaid", T::Long),
                    number("CashIntake", T::Currency)},
                   {});
    // Revision is 10-wide text. A delivered database holds one row set to currentRevision().
    t << makeTable("Info", {text("Revision", 10)}, {});
    return t;
}

// One field pair that uses the same column name in both tables. For example, "Rate-RateType" pairs
// Rate.RateTypeID with RateType.RateTypeID.
Relation makeRelation(const QString& name, const QString& table, const QString& foreign,
                      const QString& field) {
    Relation r = Database::CreateRelation(name, table, foreign);
    r.Fields.append({field, field});
    return r;
}

// In the engine's dialect: & joins text, IIf and IsNull choose between values, and PARAMETERS
// names the bracketed values a caller binds. LineSubtotal computes a line's subtotal.
QList<TavrinSchema::SavedQuery> buildDeliveredQueries() {
    return {
        {"AllClients", "SELECT * FROM Client ORDER BY ContactLastName, ContactFirstName;"},
        {"AllVehicles", "SELECT * FROM Vehicle ORDER BY Plate;"},
        {"AllEmployees", "SELECT * FROM Employee ORDER BY LastName, FirstName;"},
        {"AllRates", "SELECT * FROM Rate ORDER BY Class, SubClass;"},
        {"AllItems", "SELECT * FROM Item ORDER BY Name;"},
        {"AllSuppliers", "SELECT * FROM Supplier ORDER BY Name;"},
        {"AllClientDetails",
         "SELECT ContactLastName & IIf(IsNull(ContactFirstName) Or ContactFirstName = \"\", "
         "\"\", \", \" & ContactFirstName) AS FullName, ClientID FROM Client "
         "ORDER BY ContactLastName, ContactFirstName;"},
        {"AllClientDetails2",
         "SELECT ClientID, Trim(IIf(IsNull(Title), \"\", Title & \" \") & "
         "IIf(IsNull(ContactFirstName), \"\", ContactFirstName & \" \") & ContactLastName) AS "
         "FullName, Trim(IIf(IsNull(BillingAddress) Or BillingAddress = \"\", \"\", "
         "BillingAddress & \", \") & IIf(IsNull(City), \"\", City & \" \") & PostalCode) AS "
         "FullAddress, PhoneNumber, FaxNumber FROM Client "
         "ORDER BY ContactLastName, ContactFirstName;"},
        {"AllSupplierDetails", "SELECT Name, SupplierID FROM Supplier ORDER BY Name;"},
        {"AllVehicleDetails",
         "SELECT Vehicle.VehicleID, Vehicle.Plate & \" - \" & Trim(VehicleType.Make & \" \" & "
         "VehicleType.Model & \" \" & VehicleType.[Year] & \" \" & VehicleType.Body) AS "
         "VehicleDetails, VehicleType.Make, VehicleType.Model, VehicleType.[Year], "
         "VehicleType.Body, Vehicle.Chassis, Vehicle.Colour, Vehicle.Insurer, Vehicle.ClientID "
         "FROM Vehicle LEFT JOIN VehicleType ON Vehicle.VehicleTypeID = "
         "VehicleType.VehicleTypeID ORDER BY Vehicle.Plate;"},
        {"AllEmployeeDetails", "SELECT EmployeeID, Initials FROM Employee ORDER BY Initials;"},
        {"AllMakes", "SELECT DISTINCT Make FROM VehicleType ORDER BY Make;"},
        {"ModelsGivenMake", "PARAMETERS parMake Text; SELECT DISTINCT Model FROM VehicleType "
                            "WHERE Make = [parMake] ORDER BY Model;"},
        {"DistinctRates", "SELECT DISTINCT Class FROM Rate ORDER BY Class;"},
        {"AllItemsByVehDetails",
         "SELECT Item.*, VehicleType.Make, VehicleType.Model, VehicleType.[Year], "
         "VehicleType.Body FROM Item LEFT JOIN VehicleType ON Item.VehicleTypeID = "
         "VehicleType.VehicleTypeID ORDER BY Item.Name;"},
        {"PartDetailsGivenItemAndVehicleType",
         "PARAMETERS parName Text, parAbbrev Text, parMake Text, parModel Text, parYear Text, "
         "parBody Text; SELECT Item.Name & \"  [\" & Trim(VehicleType.Make & \" \" & "
         "VehicleType.Model & \" \" & VehicleType.[Year] & \" \" & VehicleType.Body) & \"]\" "
         "AS PartDetails, Item.Name, Item.Abbrev, VehicleType.Make, VehicleType.Model, "
         "VehicleType.[Year], VehicleType.Body, Item.CostPerUnit, Item.Type, Item.LastModified, "
         "Item.ItemID, Item.RRUnits, Item.VehicleTypeID FROM Item LEFT JOIN VehicleType ON "
         "Item.VehicleTypeID = VehicleType.VehicleTypeID WHERE Item.Type = 0 AND "
         "(Item.Name & \"\") LIKE [parName] AND (Item.Abbrev & \"\") LIKE [parAbbrev] AND "
         "(VehicleType.Make & \"\") LIKE [parMake] AND (VehicleType.Model & \"\") LIKE "
         "[parModel] AND (VehicleType.[Year] & \"\") LIKE [parYear] AND (VehicleType.Body & "
         "\"\") LIKE [parBody] ORDER BY Item.Name, VehicleType.Make, VehicleType.Model;"},
        {"ExtraDetails", "SELECT Name, Abbrev, CostPerUnit, Type, LastModified, ItemID FROM Item "
                         "WHERE Type = 1 ORDER BY Name;"},
        {"QuoteDetailsGivenQuoteID",
         "PARAMETERS parQuoteID Long; SELECT QuoteDetail.*, "
         "LineSubtotal(QuoteDetail.AdjustedCharge, QuoteDetail.Units, QuoteDetail.Markup, "
         "QuoteDetail.Freight) AS Subtotal FROM "
         "QuoteDetail WHERE QuoteDetail.QuoteID = [parQuoteID] ORDER BY "
         "QuoteDetail.QuoteDetailID;"},
        {"QuoteDetailsGivenQuoteIDAndRevision",
         "PARAMETERS parQuoteID Long, parRevision Byte; SELECT QuoteDetail.*, "
         "LineSubtotal(QuoteDetail.AdjustedCharge, QuoteDetail.Units, QuoteDetail.Markup, "
         "QuoteDetail.Freight) AS Subtotal FROM QuoteDetail WHERE QuoteDetail.QuoteID = "
         "[parQuoteID] AND QuoteDetail.Revision = [parRevision] ORDER BY "
         "QuoteDetail.QuoteDetailID;"},
        {"QuoteGivenStatusRange",
         "PARAMETERS parLoStatus Byte, parHiStatus Byte; SELECT Quote.QuoteID, "
         "Client.ContactFirstName, Client.ContactLastName, VehicleType.Make, VehicleType.Model, "
         "Vehicle.Plate, Quote.[Date], Quote.AuthDate, Quote.InvoiceDate, Quote.PaidDate, "
         "Quote.Status FROM ((Quote LEFT JOIN Vehicle ON Quote.VehicleID = Vehicle.VehicleID) "
         "LEFT JOIN Client ON Vehicle.ClientID = Client.ClientID) LEFT JOIN VehicleType ON "
         "Vehicle.VehicleTypeID = VehicleType.VehicleTypeID WHERE Quote.Status BETWEEN "
         "[parLoStatus] AND [parHiStatus] ORDER BY Quote.QuoteID;"},
    };
}

// Kept apart from the delivered set because these are the ones an upgrade creates where they are
// missing. Their names do not repeat any delivered name.
QList<TavrinSchema::SavedQuery> buildProgramQueries() {
    return {
        {"QuoteCountByDate", "PARAMETERS parStartDate Date, parEndDate Date; "
                             "SELECT COUNT(1) As [QuoteCountByDate] FROM Quote "
                             "WHERE Quote.Date BETWEEN [parStartDate] AND [parEndDate];"},
        {"QuoteCountByRevisionAndDate",
         "PARAMETERS parStatus Byte, parStartDate Date, parEndDate Date; "
         "SELECT COUNT(1) As [QuoteCountByRevisionAndDate] FROM Quote "
         "WHERE Status = [parStatus] AND Quote.Date BETWEEN [parStartDate] AND [parEndDate];"},
        {"SumOfQuoteDetailsByRevisionAndQuoteDate",
         "PARAMETERS parDetailRevision Byte, parStartDate Date, parEndDate Date; "
         "SELECT SUM(LineSubtotal(QuoteDetail.AdjustedCharge, QuoteDetail.Units, "
         "QuoteDetail.Markup, QuoteDetail.Freight)) AS [SumOfQuoteDetailsByRevisionAndQuoteDate] "
         "FROM QuoteDetail INNER JOIN Quote ON Quote.QuoteID = QuoteDetail.QuoteID "
         "WHERE Quote.Status = 3 AND QuoteDetail.Revision = [parDetailRevision] AND Quote.Date "
         "BETWEEN [parStartDate] AND [parEndDate];"},
        {"AllInsurers", "SELECT * From Insurer ORDER BY Name;"},
        {"AllVehiclesByClientAndVehDetails",
         "SELECT Vehicle.*, VehicleType.*, Client.* FROM Vehicle, VehicleType, Client WHERE "
         "Client.ClientID=Vehicle.ClientID AND Vehicle.VehicleTypeID=VehicleType.VehicleTypeID;"},
        {"AllRateTypes", "SELECT * From RateType ORDER BY RateTypeID;"},
        {"AllRatesByRateType", "SELECT Rate.*, RateType.* FROM Rate, RateType WHERE "
                               "Rate.RateTypeID=RateType.RateTypeID ORDER BY RateType.RateTypeID;"},
        {"RateDetailsGivenClass", "PARAMETERS parClass Text; SELECT SubClass, Rate, Type, "
                                  "LastModified, RateTypeID From Rate WHERE Class = [parClass] "
                                  "ORDER BY SubClass DESC; "},
        {"EmailHistoryPartialMatch",
         "PARAMETERS parPartialEmailAddress String; SELECT EmailAddress, AddressType FROM "
         "EmailHistory WHERE EmailAddress LIKE parPartialEmailAddress ORDER BY EmailAddress;"},
        {"VehicleTypeByMakeModelYearBody",
         "SELECT * FROM VehicleType ORDER BY Make, Model, Year, Body"},
    };
}

// Tables come first because the relations, saved queries and search index all name them. Rows are
// written last, into tables that now exist. The caller supplies the transaction.
void fillDelivered(Database& db) {
    for (const TableDef& t : TavrinSchema::tables())
        db.AppendTableDef(t);
    for (const Relation& r : TavrinSchema::relations())
        db.AppendRelation(r);
    for (const auto& q : TavrinSchema::deliveredQueries())
        db.CreateQueryDef(q.name, q.sql);
    for (const auto& q : TavrinSchema::programQueries())
        db.CreateQueryDef(q.name, q.sql);
    SearchIndex::Ensure(db);

    // The struct's member initialisers give 25, 20, 15, 5 and 10, bound to the five placeholders
    // in the same order.
    const TavrinSchema::MarkupDefaults m;
    db.Execute(
        QStringLiteral("INSERT INTO Markup (NewMarkup, NonGenuineMarkup, SHandMarkup, "
                       "StandardFreight, InterStateFreight) VALUES (?, ?, ?, ?, ?)"),
        {m.NewMarkup, m.NonGenuineMarkup, m.SHandMarkup, m.StandardFreight, m.InterStateFreight});
    // Name and PrintName start out the same text for each of the three rate types.
    for (const char* name : {"Repair", "Remove and Replace", "Refinishing"})
        db.Execute(QStringLiteral("INSERT INTO RateType (Name, PrintName) VALUES (?, ?)"),
                   {QString::fromLatin1(name), QString::fromLatin1(name)});
    // Rows follow defaultLostReasons order, from "Price" to "Other".
    TavrinSchema::AddDefaultLostReasons(db);
    // Marks the new database as already at the current revision.
    db.Execute(QStringLiteral("INSERT INTO Info (Revision) VALUES (?)"),
               {TavrinSchema::currentRevision()});
}

} // namespace

namespace TavrinSchema {

// Fixed three-digit parts keep plain string comparison in numeric order. For example, "009.000" <
// "010.000" holds as text.
QString currentRevision() {
    return QStringLiteral("010.000");
}

QList<TableDef> tables() {
    // Built on the first call only, through a function-local static. Each caller gets a QList that
    // shares the cached data.
    static const QList<TableDef> all = buildTables();
    return all;
}

// Names compare without regard to case, and the first match in creation order wins.
TableDef table(const QString& name) {
    for (const TableDef& t : tables())
        if (t.Name().compare(name, Qt::CaseInsensitive) == 0)
            return t;
    throw EngineError::itemNotFound(name);
}

// Built anew on each call; the two relations tie Rate and QuoteDetail to RateType through
// RateTypeID.
QList<Relation> relations() {
    return {makeRelation("Rate-RateType", "Rate", "RateType", "RateTypeID"),
            makeRelation("RateType-QuoteDetail", "QuoteDetail", "RateType", "RateTypeID")};
}

// Unlike table(), the name must match exactly, case included.
Relation relation(const QString& name) {
    for (const Relation& r : relations())
        if (r.Name == name)
            return r;
    throw EngineError::itemNotFound(name);
}

// Built anew on each call, so callers may change the returned list freely.
QList<SavedQuery> deliveredQueries() {
    return buildDeliveredQueries();
}

QList<SavedQuery> programQueries() {
    return buildProgramQueries();
}

QStringList defaultLostReasons() {
    return {QStringLiteral("Price"), QStringLiteral("Insurer chose another repairer"),
            QStringLiteral("Customer did not proceed"), QStringLiteral("Written off"),
            QStringLiteral("Other")};
}

// Adds rows without checking what the table already holds, so calling it twice would repeat every
// reason.
void AddDefaultLostReasons(Database& db) {
    for (const QString& name : defaultLostReasons())
        db.Execute(QStringLiteral("INSERT INTO LostReason (Name) VALUES (?)"), {name});
}

// Searches the delivered queries before the program queries. The match is case-sensitive.
SavedQuery query(const QString& name) {
    for (const SavedQuery& q : deliveredQueries() + programQueries())
        if (q.name == name)
            return q;
    throw EngineError::itemNotFound(name);
}

} // namespace TavrinSchema

bool CreateDeliveredTavrinDatabase(const QString& path, QString* error) {
    // error may be null; the reason is then dropped and only false reaches the caller.
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (ServerConnection::isServerAddress(path)) {
        // On a server the new database is made and filled in one transaction; on failure it
        // is dropped again.
        bool made = false;
        try {
            Database db = Database::Create(path);
            made = true;
            Transaction t = db.BeginTransaction();
            fillDelivered(db);
            t.Commit();
            // Closed only after the commit, so the database is left open only when an exception
            // escapes.
            db.Close();
        } catch (const RuntimeError& e) {
            if (made)
                Connection::dropServerDatabase(path);
            return fail(QStringLiteral("Unable to create the quote database '%1': %2")
                            .arg(ServerConnection::displayName(path), e.description()));
        }
        return true;
    }
    // Only a local path is refused when it exists; the server branch above has no such check.
    if (QFileInfo::exists(path))
        return fail(
            QStringLiteral("The file '%1' already exists.").arg(QDir::toNativeSeparators(path)));
    // Building under a separate name means a failed or partial build never sits at path. For
    // example, "q.db" is built as "q.db.new".
    const QString building = path + QStringLiteral(".new");
    // Clears what an earlier failed attempt may have left, so Create starts with no file there.
    QFile::remove(building);
    try {
        Database db = Database::Create(building);
        {
            Transaction t = db.BeginTransaction();
            fillDelivered(db);
            t.Commit();
        }
        db.Close();
    } catch (const RuntimeError& e) {
        // The half-built file is removed before reporting, leaving neither path nor the ".new"
        // file behind.
        QFile::remove(building);
        return fail(QStringLiteral("Unable to create the quote database '%1': %2")
                        .arg(QDir::toNativeSeparators(path), e.description()));
    }
    // QFile::rename does not overwrite, so a file that appeared at path meanwhile makes this fail;
    // the finished copy is then removed.
    if (!QFile::rename(building, path)) {
        QFile::remove(building);
        return fail(QStringLiteral("Unable to create the quote database '%1'.")
                        .arg(QDir::toNativeSeparators(path)));
    }
    return true;
}
