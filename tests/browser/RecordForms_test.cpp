/*
 * Tests the record forms behind the browser tabs directly against the fixture's database, with no
 * window shown. MakeRecordForm builds the form for a tab index. Save writes one record together
 * with the vehicle type found or added for it and returns a SaveResult. Read gives the stored
 * values back by key, and each lookup list maps display names to keys and back. The tests make
 * writes fail with an insert trigger that aborts, then check the tables through the fixture's
 * count, field and lastID.
 */
#include "BrowserFixture.h"
#include "browser/BrowseTabs.h"
#include "browser/BrowserForms.h"
#include "browser/LookupList.h"
#include "browser/RecordForm.h"
#include "browser/VehicleForm.h"
#include "core/TextRules.h"
#include "database/Connection.h"

namespace {

using Forms = BrowserFixture;

// The vehicle type found or added for a record is part of the record's save: a record that
// cannot be written leaves no new vehicle type behind.
TEST_F(Forms, AVehicleAndTheVehicleTypeItAddsAreSavedTogether) {
    const qint32 client = addClient("Smith");
    const auto vehicles = MakeRecordForm(BrowseTabs::Vehicle, db());
    const VehicleTypeValue falcon{0, "Ford", "Falcon", "Sedan", "1998"};
    // Every insert into Vehicle now aborts, so the record's write fails after its vehicle type has
    // been looked up or added; the type count of 0 below shows that the type's insert was undone
    // along with the vehicle.
    db().connection()->exec(QStringLiteral(
        "CREATE TRIGGER refuseVehicle BEFORE INSERT ON Vehicle BEGIN SELECT RAISE(ABORT, 'disk "
        "full'); END"));
    // A null QVariant key makes Save add a new record; the values map, the vehicle type and the
    // time stamp follow.
    EXPECT_THROW(vehicles->Save(QVariant(), {{"ClientID", client}, {"Plate", "S1"}}, falcon,
                                QDateTime::currentDateTime()),
                 RuntimeError);
    EXPECT_EQ(count("VehicleType"), 0);
    EXPECT_EQ(count("Vehicle"), 0);

    // With the trigger gone, the same values and the same vehicle type save normally.
    db().connection()->exec(QStringLiteral("DROP TRIGGER refuseVehicle"));
    // The plate is 20 characters long; the expectation below shows it stored cut to 15.
    const RecordForm::SaveResult saved =
        vehicles->Save(QVariant(), {{"ClientID", client}, {"Plate", QString(20, u'P')}}, falcon,
                       QDateTime::currentDateTime());
    ASSERT_TRUE(saved.written);
    // vehicleTypeChecked reports that a vehicle type was looked up or added for this save.
    EXPECT_TRUE(saved.vehicleTypeChecked);
    // VehicleType was empty before this save, so its newest row can only be the one added here,
    // and the vehicle must point at it.
    EXPECT_EQ(field("Vehicle", saved.key.toInt(), "VehicleTypeID").toInt(), lastID("VehicleType"));
    // Texts are cut to what the field holds.
    EXPECT_EQ(field("Vehicle", saved.key.toInt(), "Plate").toString(), QString(15, u'P'));
    const std::optional<RecordForm::Values> read = vehicles->Read(saved.key);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->value("ClientID").toInt(), client);
    // An absent key gives an empty optional rather than an exception.
    EXPECT_FALSE(vehicles->Read(9999).has_value());
}

// A record whose vehicle type has gone is still saved; the loss is told and its type is kept.
TEST_F(Forms, AVehicleWhoseTypeIsGoneIsSavedAndTheLossTold) {
    // The vehicle refers to type 4711, and the test adds no VehicleType row with that key.
    const qint32 vehicle = addVehicle(addClient("Smith"), "S1", 4711);
    const auto vehicles = MakeRecordForm(BrowseTabs::Vehicle, db());
    QString told;
    // The last argument receives the RuntimeError, so the missing type is reported through it and
    // the save goes on instead of throwing.
    const RecordForm::SaveResult saved =
        vehicles->Save(vehicle, {{"Plate", "S2"}}, VehicleTypeValue{0, "Ford", "", "", ""},
                       QDateTime::currentDateTime(),
                       [&told](const RuntimeError& err) { told = err.description(); });
    EXPECT_TRUE(saved.written);
    EXPECT_EQ(told, "unable to find VehicleTypeID");
    EXPECT_EQ(field("Vehicle", vehicle, "Plate").toString(), "S2");
    // The stored type key is left as it was, not cleared or replaced.
    EXPECT_EQ(field("Vehicle", vehicle, "VehicleTypeID").toInt(), 4711);

    std::optional<FormMessage> missing;
    // The form shows an empty type for a stored key that has no row and fills in the warning to
    // put to the user.
    const VehicleTypeValue shown = vehicles->ShownVehicleType(*vehicles->Read(vehicle), missing);
    EXPECT_TRUE(shown.IsEmpty());
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->text, "Warning: vehicle make, model etc. not located");
    EXPECT_EQ(missing->caption, "Tavrin");
    EXPECT_EQ(missing->buttons, MsgButtons::OKCancel);
}

// ConfigStore::Unpack turns the bit mask into a configuration. In the cases below, bit 2 adds the
// ABN and bit 4 adds the postal address. With 6, the insurer that has no postal address still gets
// only its ABN.
TEST_F(Forms, TheInsurerPickedWritesItsDetailsAsTheConfigurationAsks) {
    const qint32 nrma = insert("Insurer", {"Name", "ABN", "PostalAddress", "City", "PostCode"},
                               {"NRMA", "", "PO Box 1", "Perth", "6000"});
    const qint32 aami = insert("Insurer", {"Name", "ABN"}, {"AAMI", "12 345"});
    // Each case gives a configuration mask, the insurer picked and the details text expected.
    const struct {
        int bits;
        qint32 insurer;
        const char* details;
    } cases[] = {
        {0, aami, "AAMI."},
        {2, aami, "AAMI. ABN: 12 345."},
        {2, nrma, "NRMA."}, // an empty ABN adds nothing
        {4, nrma, "NRMA. Postal Address: PO Box 1, Perth 6000."},
        {6, aami, "AAMI. ABN: 12 345."},
    };
    for (const auto& c : cases) {
        VehicleForm vehicles(db(), ConfigStore::Unpack(c.bits));
        EXPECT_EQ(vehicles.Picked("lstVehicleInsurers", c.insurer), c.details) << c.bits;
    }
    // The entries come out ordered by name: the second insurer added is listed first.
    const QList<LookupList::Entry> insurers =
        VehicleForm(db(), {}).Lookup("lstVehicleInsurers")->Entries();
    ASSERT_EQ(insurers.size(), 2);
    EXPECT_EQ(insurers.first().name, "AAMI");
}

// FillOnEntry proposes text for a box that is entered while empty. It gives nullopt when the box
// already holds text or when there is nothing to build from.
TEST_F(Forms, BoxesEnteredEmptyAreFilledFromTheOthers) {
    const auto employees = MakeRecordForm(BrowseTabs::Employee, db());
    // Initials are taken from the first letters of the first and last names, giving "JS".
    EXPECT_EQ(employees->FillOnEntry("Initials", {{"FirstName", "John"}, {"LastName", "Smith"}}),
              QString("JS"));
    EXPECT_EQ(employees->FillOnEntry("Initials", {{"Initials", "JX"}, {"LastName", "Smith"}}),
              std::nullopt);
    EXPECT_EQ(employees->FillOnEntry("Initials", {}), std::nullopt);
    const auto items = MakeRecordForm(BrowseTabs::Item, db());
    // The proposed abbreviation is the same one MakeAbbreviation gives with a limit of 10.
    EXPECT_EQ(items->FillOnEntry("Abbrev", {{"Name", "Front Bumper Bar"}}),
              MakeAbbreviation("Front Bumper Bar", 10));
    EXPECT_EQ(items->FillOnEntry("Abbrev", {{"Name", "Bonnet"}, {"Abbrev", "BN"}}), std::nullopt);
    // An item of type "1" has no vehicle type and one of type "0" has one.
    EXPECT_FALSE(items->HasVehicleType({{"Type", "1"}}));
    EXPECT_TRUE(items->HasVehicleType({{"Type", "0"}}));
    // Only types 0 and 1 are accepted as item types; any other value gives this message.
    EXPECT_EQ(items->InvalidOption(3),
              "argument 'ItemType' refers to a type other than part or extra - value = 3");
    // A new insurer record starts with "(none)" in its notes.
    EXPECT_EQ(MakeRecordForm(BrowseTabs::Insurer, db())->NewRecordTexts().value("Notes"),
              "(none)");
}

// RelatedField gives the key field two forms share, whichever side asks, and an empty string when
// the tables have none in common.
TEST_F(Forms, RelatedTablesShareTheirKeyField) {
    // One form is built for each record tab, indexed by tab number.
    std::array<std::unique_ptr<RecordForm>, BrowseTabs::kRecordTabs> forms;
    for (int tab = 0; tab < BrowseTabs::kRecordTabs; ++tab)
        forms[size_t(tab)] = MakeRecordForm(tab, db());
    const auto related = [&forms](int to, int from) {
        return forms[size_t(to)]->RelatedField(*forms[size_t(from)]);
    };
    EXPECT_EQ(related(BrowseTabs::Vehicle, BrowseTabs::Client), "ClientID");
    EXPECT_EQ(related(BrowseTabs::Client, BrowseTabs::Vehicle), "ClientID");
    EXPECT_EQ(related(BrowseTabs::Item, BrowseTabs::Supplier), "SupplierID");
    EXPECT_EQ(related(BrowseTabs::Supplier, BrowseTabs::Item), "SupplierID");
    EXPECT_EQ(related(BrowseTabs::Vehicle, BrowseTabs::Insurer), "");
    EXPECT_EQ(related(BrowseTabs::Client, BrowseTabs::Employee), "");
}

TEST_F(Forms, ALookupListFindsKeysByNameAndNamesByKey) {
    const qint32 obrien = addClient("O'Brien", "Pat");
    addClient("Smith");
    const auto vehicles = MakeRecordForm(BrowseTabs::Vehicle, db());
    LookupList& owners = *vehicles->Lookup("ClientID");
    // Keys are found by the display text "Last, First", including a name with an apostrophe.
    EXPECT_EQ(owners.KeyFor("O'Brien, Pat"), obrien);
    EXPECT_EQ(owners.KeyFor("Nobody"), std::nullopt);
    EXPECT_EQ(owners.NameFor(obrien), "O'Brien, Pat");
    // An unknown key gives an empty name and an unknown name gives nullopt; neither throws.
    EXPECT_EQ(owners.NameFor(9999), "");
    const QString before = owners.Signature();
    addClient("Jones");
    // Adding a client changes the signature of a list read before it.
    EXPECT_NE(owners.Signature(), before);
    // The client form has no lookup list for its own key.
    EXPECT_EQ(MakeRecordForm(BrowseTabs::Client, db())->Lookup("ClientID"), nullptr);
}

} // namespace
