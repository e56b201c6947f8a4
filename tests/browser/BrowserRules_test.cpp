/*
 * Exercises the browser's rules below the window level: each test builds rows with the
 * BrowserFixture helpers and calls one rules class directly against db(). RecordForm checks
 * required fields, stamps rate changes and refuses deletes of rows that other tables still use.
 * modPostCodeMgr and VehicleTypes reuse stored lookup rows regardless of case. RecordSelection,
 * RecordFinder and RecordNavigator select, search and step through a tab's records. Keys are
 * always taken from the inserts rather than assumed, and messages are compared character for
 * character, including their doubled spaces and line breaks.
 */
#include "BrowserFixture.h"
#include "browser/BrowseTabs.h"
#include "browser/BrowserForms.h"
#include "browser/RecordFinder.h"
#include "browser/RecordForm.h"
#include "browser/RecordNavigator.h"
#include "browser/RecordSelection.h"
#include "browser/VehicleTypes.h"
#include "core/Currency.h"
#include "ui/modPostCodeMgr.h"

namespace {

using Rules = BrowserFixture;

// Each case gives a tab only some of its required fields, keyed by field name, so Check must
// return a refusal. The third case shows that a whitespace-only value counts as missing: an owner
// plus a two-space plate is refused just like a plate with no owner.
TEST_F(Rules, EachRequiredFieldRefusesWithItsTabsMessage) {
    struct Case {
        int tab;
        QHash<QString, QString> texts;
        const char* message;
    };
    const Case cases[] = {
        {BrowseTabs::Client,
         {{"ContactFirstName", "John"}},
         "Add client: you must enter a last name."},
        {BrowseTabs::Vehicle,
         {{"Plate", "ABC123"}},
         "Add vehicle: you must enter an owner and plate."},
        {BrowseTabs::Vehicle,
         {{"ClientID", "3"}, {"Plate", "  "}},
         "Add vehicle: you must enter an owner and plate."},
        {BrowseTabs::Employee, {}, "Add employee: you must enter a last name."},
        {BrowseTabs::Rate,
         {{"Class", "NRMA"}, {"SubClass", "R&R"}},
         "Add rate: you must enter a class, subclass and rate."},
        {BrowseTabs::Item, {{"Name", "Bonnet"}}, "Add item: you must enter a name and cost/rate."},
        {BrowseTabs::Supplier, {{"Contact", "Bob"}}, "Add supplier: you must enter a name."},
        {BrowseTabs::Insurer, {{"ABN", "1"}}, "Add insurer: you must enter a name."},
    };
    for (const Case& c : cases) {
        // A new form is made per case, so no state carries from one tab's check to the next.
        const auto refusal = MakeRecordForm(c.tab, db())->Check(c.texts);
        // ASSERT leaves the test on the first case that unexpectedly passes, so the following
        // lines never read through an empty optional.
        ASSERT_TRUE(refusal.has_value()) << c.message;
        EXPECT_EQ(refusal->message.text, QString::fromLatin1(c.message));
        // Every tab's refusal shares the same caption and the information icon, whatever the text.
        EXPECT_EQ(refusal->message.caption, "Orlenta Tavrin");
        EXPECT_EQ(refusal->message.icon, MsgIcon::Information);
    }
    // An owner and a non-blank plate together pass, so the two vehicle cases above are refused
    // only for the field each one lacks.
    EXPECT_FALSE(
        MakeRecordForm(BrowseTabs::Vehicle, db())->Check({{"ClientID", "3"}, {"Plate", "ABC123"}}));
}

// Save takes the key (a null QVariant adds a row), the values by field name, a third argument left
// empty in every call here, and the time to stamp; its written flag says whether a row changed.
TEST_F(Rules, SavingStampsARateOnlyWhenItsAmountChanges) {
    const auto records = MakeRecordForm(BrowseTabs::Rate, db());
    const QDateTime first(QDate(2024, 3, 15), QTime(10, 0));
    const RecordForm::SaveResult added =
        records->Save(QVariant(),
                      {{"Class", "NRMA"},
                       {"SubClass", "Repair"},
                       {"Rate", QVariant::fromValue(Currency::fromCents(5500))}},
                      std::nullopt, first);
    ASSERT_TRUE(added.written);
    const qint32 id = added.key.toInt();
    // Type is not among the values passed in, so the form itself stores 2 on a new rate.
    EXPECT_EQ(field("Rate", id, "Type").toInt(), 2);
    EXPECT_EQ(field("Rate", id, "LastModified").toDateTime(), first);

    const QDateTime later = first.addDays(1);
    // Saving the same 5500 cents a day later, with only Class besides, writes nothing, so
    // LastModified keeps the first stamp; the 6000-cent save then writes and takes the later
    // stamp.
    EXPECT_FALSE(
        records
            ->Save(id,
                   {{"Class", "NRMA"}, {"Rate", QVariant::fromValue(Currency::fromCents(5500))}},
                   std::nullopt, later)
            .written);
    EXPECT_EQ(field("Rate", id, "LastModified").toDateTime(), first);
    EXPECT_TRUE(records
                    ->Save(id, {{"Rate", QVariant::fromValue(Currency::fromCents(6000))}},
                           std::nullopt, later)
                    .written);
    EXPECT_EQ(field("Rate", id, "LastModified").toDateTime(), later);

    // A number past the amounts' range is refused by the field, not by the comparison.
    try {
        records->Save(id, {{"Rate", QVariant(1e300)}}, std::nullopt, later);
        // Reaching this line means the oversized value was saved, which counts as a failure; only
        // a RuntimeError carrying the overflow text passes.
        ADD_FAILURE() << "saved";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("Numeric field overflow in field 'Rate'."));
    }
}

// With true, Delete works through the selected clients rather than a single key. Here one is
// deleted, the client owning a vehicle refuses, and deleted reports only the rows removed before
// that refusal.
TEST_F(Rules, DeletingSelectedClientsStopsAtTheFirstOneStillUsed) {
    const qint32 adams = addClient("Adams", {}, true);
    const qint32 brown = addClient("Brown", {}, true);
    const qint32 clark = addClient("Clark", {}, true);
    const qint32 vehicle = addVehicle(brown, "BRN001");
    const RecordForm::DeleteResult result =
        MakeRecordForm(BrowseTabs::Client, db())->Delete(true, adams);
    EXPECT_EQ(result.deleted, 1);
    EXPECT_EQ(result.refusal,
              QString("Delete client: there are vehicles associated with this client "
                      "(VehicleID=%1).\nDelete these, then delete the client.")
                  .arg(vehicle));
    // The first client is gone, while the refusing client and the one after it are both still
    // there.
    EXPECT_EQ(count("Client", QString("ClientID = %1").arg(adams)), 0);
    EXPECT_EQ(count("Client", QString("ClientID IN (%1, %2)").arg(brown).arg(clark)), 2);
}

// Each dependent row is made so that exactly one row uses each record under test, and that row's
// key appears in the refusal text.
TEST_F(Rules, EachUseRefusesADeleteWithItsMessage) {
    const qint32 client = addClient("O'Brien");
    const qint32 vehicle = addVehicle(client, "OB1");
    const qint32 employee = insert("Employee", {"LastName"}, {"Smith"});
    const qint32 quote = insert("Quote", {"VehicleID", "EmployeeID"}, {vehicle, employee});
    const qint32 supplier = insert("Supplier", {"Name"}, {"\"Fast\" Eddie"});
    const qint32 item = insert("Item", {"Name", "SupplierID"}, {"Bonnet", supplier});
    const qint32 insurer = insert("Insurer", {"Name"}, {"NRMA"});
    struct Case {
        int tab;
        qint32 key;
        QString message;
    };
    // These three messages carry two spaces before the parenthesis, unlike the client and
    // vehicle-type texts, and the comparison is exact.
    const Case cases[] = {
        {BrowseTabs::Vehicle, vehicle,
         QString("Delete vehicle: there are quotes associated with this vehicle  (QuoteID=%1).\n"
                 "Delete these, then delete the vehicle.")
             .arg(quote)},
        {BrowseTabs::Employee, employee,
         QString("Delete employee: there are quotes associated with this employee  (QuoteID=%1)."
                 "\nDelete these, then delete the employee.")
             .arg(quote)},
        {BrowseTabs::Supplier, supplier,
         QString("Delete supplier: there are charge items associated with this supplier  "
                 "(ItemID=%1).\nDelete these, then delete the supplier.")
             .arg(item)},
    };
    for (const Case& c : cases) {
        // With false, only the given key is tried; a refusal deletes nothing.
        const RecordForm::DeleteResult result = MakeRecordForm(c.tab, db())->Delete(false, c.key);
        EXPECT_EQ(result.deleted, 0);
        EXPECT_EQ(result.refusal, c.message);
    }
    // The order matters: the insurer has no uses, and the supplier's only use is the item, so once
    // the item is deleted the supplier delete succeeds.
    EXPECT_EQ(MakeRecordForm(BrowseTabs::Insurer, db())->Delete(false, insurer).deleted, 1);
    EXPECT_EQ(MakeRecordForm(BrowseTabs::Item, db())->Delete(false, item).deleted, 1);
    EXPECT_EQ(MakeRecordForm(BrowseTabs::Supplier, db())->Delete(false, supplier).deleted, 1);
}

// LookupPostCode(suburb, postcode, flag, ask) both learns and looks up. Given a postcode, it
// stores the suburb upper-cased and returns that postcode. With the flag true and no postcode, it
// returns the code stored for the suburb matched regardless of case, or an empty string if none is
// stored.
TEST_F(Rules, PostCodesAreLearntLookedUpAndChangedOnlyWhenAgreed) {
    modPostCodeMgr postCodes(db());
    // asked counts every call to the never callback; none of the calls below that reach the
    // question use it, so it stays 0.
    int asked = 0;
    const auto never = [&asked](const QString&) {
        ++asked;
        return false;
    };
    EXPECT_EQ(postCodes.LookupPostCode("Perth", "6000", false, never), "6000");
    EXPECT_EQ(count("PostCode", "Suburb = 'PERTH' AND Postcode = '6000'"), 1);
    EXPECT_EQ(postCodes.LookupPostCode("perth", "", true, never), "6000");
    EXPECT_EQ(postCodes.LookupPostCode("Subiaco", "", true, never), "");
    // An empty suburb returns the typed postcode but stores nothing, so the table still holds one
    // row.
    EXPECT_EQ(postCodes.LookupPostCode("", "6008", false, never), "6008");
    EXPECT_EQ(count("PostCode"), 1);

    QString storedSeen;
    // A different postcode for a stored suburb calls the callback with the stored code. Answering
    // false returns the typed code but keeps the stored one; answering true replaces it.
    EXPECT_EQ(postCodes.LookupPostCode("Perth", "6001", false,
                                       [&](const QString& stored) {
                                           storedSeen = stored;
                                           return false;
                                       }),
              "6001");
    EXPECT_EQ(storedSeen, "6000");
    EXPECT_EQ(postCodes.FindSuburb("PERTH"), QString("6000"));
    postCodes.LookupPostCode("Perth", "6001", false, [](const QString&) { return true; });
    EXPECT_EQ(postCodes.FindSuburb("perth"), QString("6001"));
    EXPECT_EQ(asked, 0);
    // The question text is built statically from the suburb as typed, the stored code and the new
    // code.
    EXPECT_EQ(modPostCodeMgr::ChangeQuestionText("Perth", "6000", "6001"),
              "The postcode stored in your database for the suburb 'Perth' is '6000'.\n"
              "Would you like to change this to '6001' ?");
}

// The two rows differ only in case. AddVehicleType matches make, model, body and year regardless
// of case and returns the earlier row without inserting, so the count stays 2. The braces hold a
// leading 0, then make, model, body, year, unlike addVehicleType's make, model, year, body.
TEST_F(Rules, VehicleTypesAreReusedIgnoringCaseAndKeptWhenUnchanged) {
    VehicleTypes types(db());
    const qint32 falcon = addVehicleType("Ford", "Falcon", "1998", "Sedan");
    const qint32 twin = addVehicleType("FORD", "FALCON", "1998", "SEDAN");
    EXPECT_EQ(types.AddVehicleType({0, "ford", "falcon", "Sedan", "1998"}), falcon);
    EXPECT_EQ(count("VehicleType"), 2);
    // A record without a type gets the matching one.
    EXPECT_EQ(types.ProcessVehicleType(QVariant(), {0, "Ford", "Falcon", "Sedan", "1998"}), falcon);
    // Unchanged values keep the stored type even though another row holds them too.
    EXPECT_EQ(types.ProcessVehicleType(twin, {0, "FORD", "FALCON", "SEDAN", "1998"}), std::nullopt);
    // Changed values move the record to a new type, trimmed.
    const auto moved = types.ProcessVehicleType(falcon, {0, "Ford ", "Territory", "Wagon", "2010"});
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(types.LookupVehicleTypeID(*moved)->Model, "Territory");
    EXPECT_EQ(types.LookupVehicleTypeID(*moved)->Make, "Ford");
    // A stored type key with no row throws instead of creating a type.
    EXPECT_THROW(types.ProcessVehicleType(9999, {0, "A", "B", "C", "D"}), RuntimeError);
    // Both case variants of the make come back as one entry, and the model list likewise holds two
    // models, one per model name regardless of case.
    EXPECT_EQ(types.Makes(), QStringList({"Ford"}));
    const QStringList models = types.ModelsGivenMake("Ford");
    EXPECT_EQ(models.size(), 2);
    EXPECT_TRUE(models.contains("Territory"));
}

// DeleteRefusal names the first dependent row it finds, vehicles or items, and returns nullopt for
// a type nothing uses.
TEST_F(Rules, AVehicleTypeInUseIsNotDeleted) {
    VehicleTypes types(db());
    const qint32 used = addVehicleType("Ford", "Falcon", "1998", "Sedan");
    const qint32 part = addVehicleType("Holden", "Astra", "2001", "Hatchback");
    const qint32 vehicle = addVehicle(addClient("Smith"), "S1", used);
    const qint32 item = insert("Item", {"Name", "VehicleTypeID"}, {"Bonnet", part});
    EXPECT_EQ(types.DeleteRefusal(used),
              QString("Delete vehicle type: there are vehicles associated with this vehicle type "
                      "(VehicleID=%1).\nDelete these, then delete the vehicle type.")
                  .arg(vehicle));
    EXPECT_EQ(types.DeleteRefusal(part),
              QString("Delete vehicle type: there are items associated with this vehicle type "
                      "(ItemID=%1).\nDelete these, then delete the vehicle type.")
                  .arg(item));
    EXPECT_EQ(types.DeleteRefusal(addVehicleType("A", "B", "C", "D")), std::nullopt);
}

// SelectAll(tab, select) returns a status text. The empty-dataset text depends on the direction.
// Otherwise it counts only the rows whose flag changes: with 3 of 10 clients already selected it
// reports 7, and a repeat reports that nothing was left to change.
TEST_F(Rules, SelectAllAndNoneReportWhatTheyDid) {
    RecordSelection selection(db());
    EXPECT_EQ(selection.SelectAll(BrowseTabs::Client, false),
              "Unable to de-select any records as the dataset is empty.");
    EXPECT_EQ(selection.SelectAll(BrowseTabs::Client, true),
              "Unable to select any records as the dataset is empty.");
    for (int i = 0; i < 10; ++i)
        addClient(QString("Client%1").arg(i), {}, i < 3);
    EXPECT_EQ(selection.SelectAll(BrowseTabs::Client, true), "7 record(s) selected.");
    EXPECT_EQ(count("Client", "Selected = True"), 10);
    EXPECT_EQ(selection.SelectAll(BrowseTabs::Client, true),
              "All records in the dataset are already selected.");
    EXPECT_EQ(selection.SelectAll(BrowseTabs::Client, false), "10 record(s) deselected.");
    EXPECT_EQ(selection.SelectAll(BrowseTabs::Client, false),
              "All records in the dataset are already de-selected.");
}

TEST_F(Rules, FindListsFieldsAndReturnsMatchesOfRelatedTables) {
    RecordFinder finder(db());
    // FieldList starts with a heading naming the source, shows coded fields as one entry per value
    // with its label, includes fields of joined tables, and leaves out the key and foreign-key
    // columns checked here.
    const QList<RecordFinder::FieldEntry> items = finder.FieldList(BrowseTabs::Item);
    QStringList entries;
    for (const auto& e : items)
        entries.append(e.entry);
    EXPECT_EQ(entries.first(), "<---- Fields from 'AllItems' ---->");
    EXPECT_TRUE(entries.contains("Item.Type = (extra) 1"));
    EXPECT_TRUE(entries.contains("Item.Type = (part) 0"));
    EXPECT_TRUE(entries.contains("Item.Selected = (not selected) False"));
    EXPECT_TRUE(entries.contains("VehicleType.Make"));
    EXPECT_FALSE(entries.contains("Item.ItemID"));
    EXPECT_FALSE(entries.contains("Item.SupplierID"));

    const qint32 obrien = addClient("O'Brien", "Pat");
    const qint32 smith = addClient("Smith");
    const qint32 falcon = addVehicleType("Ford", "Falcon", "1998", "Sedan");
    const qint32 first = addVehicle(smith, "AAA111", falcon);
    const qint32 second = addVehicle(obrien, "BBB222", falcon);
    // MatchingKeys applies the condition over the tab's source with its joined tables, so a
    // vehicle can be found by its type's make or its owner's first name.
    EXPECT_EQ(finder.MatchingKeys(BrowseTabs::Client, "Client.ContactLastName = 'Smith'"),
              QVariantList{QVariant(smith)});
    EXPECT_EQ(finder.MatchingKeys(BrowseTabs::Vehicle, "VehicleType.Make = 'Ford'").size(), 2);
    EXPECT_EQ(finder.MatchingKeys(BrowseTabs::Vehicle, "Client.ContactFirstName = 'Pat'"),
              QVariantList{QVariant(second)});
    // The condition is used as written: an unescaped apostrophe breaks it, and the error surfaces
    // as a RuntimeError rather than an empty list.
    EXPECT_THROW(finder.MatchingKeys(BrowseTabs::Client, "Client.ContactLastName = 'O'Brien'"),
                 RuntimeError);
    RecordSelection selection(db());
    // The LIKE pattern uses * as its wildcard. Only the first plate matches, so one row is
    // selected and the other vehicle's flag is untouched.
    EXPECT_EQ(selection.SelectMatches(BrowseTabs::Vehicle, "Vehicle.Plate LIKE 'A*'"), 1);
    EXPECT_EQ(field("Vehicle", first, "Selected").toBool(), true);
    EXPECT_EQ(field("Vehicle", second, "Selected").toBool(), false);
}

} // namespace

namespace {

// Stepping by key visits the records of the tab's source in its order, both ways: ties on the
// sort fields, empty names and letters in either case included.
TEST_F(Rules, SteppingByKeyVisitsTheSourcesRecordsInItsOrder) {
    // Names repeat in different case, some first names are missing, and the last row has no last
    // name, so the navigator must follow the source's handling of ties and nulls.
    addClient(QStringLiteral("smith"), QStringLiteral("Anne"));
    addClient(QStringLiteral("Brown"));
    addClient(QStringLiteral("Smith"), QStringLiteral("anne"));
    addClient(QStringLiteral("Adams"), QStringLiteral("Zed"));
    addClient(QStringLiteral("Brown"), QStringLiteral("Carl"));
    addClient(QStringLiteral("SMITH"));
    db().Execute(QStringLiteral("INSERT INTO Client (ContactFirstName) VALUES ('Nobody')"));
    QList<QVariant> expected;
    // The expected order is whatever the tab's source yields as a snapshot, so the test never
    // fixes the sort rule itself.
    for (Recordset rs =
             db().OpenRecordset(BrowseTabs::Source(BrowseTabs::Client), RecordsetType::Snapshot);
         !rs.IsEOF(); rs.MoveNext())
        expected.append(rs.Fields(QStringLiteral("ClientID")).Value());
    // At least the seven inserted rows must be present before positions such as at(4) and size()-3
    // are read.
    ASSERT_GE(expected.size(), 7);

    RecordNavigator navigator(db());
    QList<QVariant> forward;
    // First and Next return a null QVariant past the end, which ends the loop.
    for (QVariant key = navigator.First(BrowseTabs::Client); !key.isNull();
         key = navigator.Next(BrowseTabs::Client, key))
        forward.append(key);
    EXPECT_EQ(forward, expected);
    QList<QVariant> backward;
    // Stepping backward is prepended, so it must give the same list as stepping forward.
    for (QVariant key = navigator.Last(BrowseTabs::Client); !key.isNull();
         key = navigator.Previous(BrowseTabs::Client, key))
        backward.prepend(key);
    EXPECT_EQ(backward, expected);

    // The three clients of that last name, in any case, end the source order, so the first match
    // regardless of case is the third from last.
    EXPECT_EQ(navigator.FirstWhere(BrowseTabs::Client, QStringLiteral("ContactLastName"),
                                   QStringLiteral("SMITH")),
              expected.at(expected.size() - 3));
    // Stepping from a null key gives a null key rather than the first record.
    EXPECT_TRUE(navigator.Next(BrowseTabs::Client, QVariant()).isNull());
    // Open returns a recordset holding just the one record, so one MoveNext reaches EOF.
    Recordset alone = navigator.Open(BrowseTabs::Client, expected.at(1));
    EXPECT_EQ(alone.Fields(QStringLiteral("ClientID")).Value(), expected.at(1));
    alone.MoveNext();
    EXPECT_TRUE(alone.IsEOF());
    alone.Close();

    // Whole records from the record as shown, read or not: the same steps, and a record deleted
    // since it was shown still leads to its neighbours.
    const auto key = [](const std::optional<RecordNavigator::Row>& row) {
        return row ? row->value(QStringLiteral("ClientID")) : QVariant();
    };
    QList<QVariant> rows;
    for (std::optional<RecordNavigator::Row> row = navigator.FirstRow(BrowseTabs::Client); row;
         row = navigator.NextRow(BrowseTabs::Client, *row))
        rows.append(key(row));
    EXPECT_EQ(rows, expected);
    rows.clear();
    for (std::optional<RecordNavigator::Row> row = navigator.LastRow(BrowseTabs::Client); row;
         row = navigator.PreviousRow(BrowseTabs::Client, *row))
        rows.prepend(key(row));
    EXPECT_EQ(rows, expected);
    // A row holding only the key is enough for NextRow; the row it returns carries the neighbour's
    // other fields, as the stored first name shows.
    const std::optional<RecordNavigator::Row> gone =
        navigator.NextRow(BrowseTabs::Client, {{QStringLiteral("ClientID"), expected.at(2)}});
    ASSERT_EQ(key(gone), expected.at(3));
    EXPECT_EQ(gone->value(QStringLiteral("ContactFirstName")),
              field("Client", expected.at(3).toInt(), "ContactFirstName"));
    // After the shown record is deleted, stepping from its row still finds both neighbours, while
    // stepping from its bare key finds nothing.
    db().Execute(QStringLiteral("DELETE FROM Client WHERE ClientID = ?"), {expected.at(3)});
    EXPECT_EQ(key(navigator.NextRow(BrowseTabs::Client, *gone)), expected.at(4));
    EXPECT_EQ(key(navigator.PreviousRow(BrowseTabs::Client, *gone)), expected.at(2));
    EXPECT_TRUE(navigator.Next(BrowseTabs::Client, expected.at(3)).isNull());
}

} // namespace
