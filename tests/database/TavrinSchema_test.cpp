/*
 * Checks, on each engine the fixture offers, that a freshly delivered Tavrin database matches the
 * definitions in TavrinSchema: its fields, index counts, relations, stored query SQL and starting
 * rows. SetUp creates one database for each test and opens it into db. The database sits at a path
 * in the test's program folder for SQLite, or at a new address on the shared PostgreSQL test
 * server. The later tests fill it with OldQuoteDatabase sample records and open the stored queries
 * through openQuery to check their columns, row counts and computed values. columnsOf and rowsOf
 * turn recordsets into lists that gtest can compare and print.
 */
#include "DatabaseFixture.h"
#include "OldQuoteDatabase.h"
#include "TestProgramFolder.h"
#include "core/RuntimeError.h"
#include "database/Database.h"
#include "database/TavrinSchema.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Field names in the recordset's own order; used only to show what a query really returned when an
// expected column is missing.
QStringList columnsOf(const Recordset& rs) {
    QStringList names;
    for (int i = 0; i < rs.FieldCount(); ++i)
        names << rs.Fields(i).Name();
    return names;
}

// Takes the recordset by value and walks it to EOF, reading the named fields of each row in the
// order given. The result therefore compares the same whatever column order the query has. An
// empty recordset gives an empty list.
QList<QVariantList> rowsOf(Recordset rs, const QStringList& fields) {
    QList<QVariantList> rows;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        QVariantList row;
        for (const QString& f : fields)
            row << rs.Fields(f).Value();
        rows << row;
    }
    return rows;
}

// Parameterised by engine; TAVRIN_ON_EACH_ENGINE at the end of the file runs every test once per
// engine.
class TavrinSchemaTest : public ::testing::TestWithParam<TestEngine> {
protected:
    void SetUp() override {
        // The SQLite location. For PostgreSQL it is replaced by a fresh database address, so every
        // test starts where no database exists yet.
        path = folder.filePath("TAVRIN2.MDB");
        if (GetParam() == TestEngine::PostgreSQL) {
            PostgresServer& server = PostgresServer::instance();
            // An ASSERT in SetUp ends the test here when the server is down, and shows the
            // server's error text.
            ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
            path = server.newDatabaseAddress();
        }
        QString error;
        // Creation must succeed here, because the first test relies on a second creation at the
        // same path failing.
        ASSERT_TRUE(CreateDeliveredTavrinDatabase(path, &error)) << error.toStdString();
        db = Database::Open(path);
    }
    // Looks up a stored query, sets each given parameter by name and opens the query as a
    // snapshot. With no parameters the query runs as stored.
    Recordset openQuery(const QString& name, const QVariantMap& parameters = {}) {
        QueryDef q = db.QueryDefs(name);
        for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
            q.Parameters(it.key()).SetValue(it.value());
        return q.OpenRecordset(RecordsetType::Snapshot);
    }

    // Members are destroyed in reverse order of declaration, so db is destroyed before folder.
    TestProgramFolder folder;
    QString path;
    Database db;
};

TEST_P(TavrinSchemaTest, DeliveredDatabaseHoldsEveryObjectAndItsStartingRecords) {
    QString error;
    // A second creation at an existing path must refuse and report "already exists" instead of
    // replacing the database.
    EXPECT_FALSE(CreateDeliveredTavrinDatabase(path, &error));
    EXPECT_TRUE(error.contains("already exists")) << error.toStdString();

    for (const TableDef& want : TavrinSchema::tables()) {
        SCOPED_TRACE(want.Name().toStdString());
        const TableDef got = db.TableDefs(want.Name());
        // Asserted so that the loop below never indexes past the end of got's fields. Fields are
        // compared by position, so their order matters as well as their attributes.
        ASSERT_EQ(got.Fields().size(), want.Fields().size());
        for (int i = 0; i < want.Fields().size(); ++i) {
            const FieldDef& w = want.Fields().at(i);
            const FieldDef& g = got.Fields().at(i);
            EXPECT_EQ(g.Name, w.Name);
            EXPECT_EQ(g.Type, w.Type) << w.Name.toStdString();
            EXPECT_EQ(g.Size, w.Size) << w.Name.toStdString();
            EXPECT_EQ(g.Required, w.Required) << w.Name.toStdString();
            EXPECT_EQ(g.AllowZeroLength, w.AllowZeroLength) << w.Name.toStdString();
            EXPECT_EQ(g.DefaultValue, w.DefaultValue) << w.Name.toStdString();
            EXPECT_EQ(g.Attributes, w.Attributes) << w.Name.toStdString();
        }
        // Indexes are checked by count only, not by name or by field.
        EXPECT_EQ(got.Indexes().size(), want.Indexes().size());
    }
    // Exactly two relations. Only the rate-type one is checked further, by its foreign table.
    EXPECT_EQ(db.Relations().size(), 2);
    EXPECT_EQ(db.Relations("RateType-QuoteDetail").ForeignTable, "RateType");
    // Both the delivered queries and the program's own queries are stored, and each must keep its
    // SQL text exactly.
    for (const auto& q : TavrinSchema::deliveredQueries() + TavrinSchema::programQueries())
        EXPECT_EQ(db.QueryDefs(q.name).SQL(), q.sql);

    // Info holds a single row whose Revision is the current "010.000".
    EXPECT_EQ(rowsOf(db.OpenRecordset("Info"), {"Revision"}),
              QList<QVariantList>({{QString("010.000")}}));
    const auto markup = rowsOf(db.OpenRecordset("Markup"), {"NewMarkup", "InterStateFreight"});
    ASSERT_EQ(markup.size(), 1);
    // Only NewMarkup is compared; InterStateFreight is read but left unchecked.
    EXPECT_EQ(markup.first().at(0).toDouble(), 25.0);
    EXPECT_EQ(rowsOf(db.OpenRecordset("AllRateTypes"), {"Name", "PrintName"}),
              QList<QVariantList>({{QString("Repair"), QString("Repair")},
                                   {QString("Remove and Replace"), QString("Remove and Replace")},
                                   {QString("Refinishing"), QString("Refinishing")}}));
    // Every other table that holds records starts empty.
    for (const char* empty : {"Client", "Quote", "QuoteDetail", "EmailHistory"})
        EXPECT_EQ(db.TableDefs(empty).RecordCount(), 0) << empty;
}

// Each case checks that the listed columns exist and that the row count matches. The list may be a
// subset of a query's columns, and any extra columns are allowed.
TEST_P(TavrinSchemaTest, EveryDeliveredQueryOpensWithTheColumnsItsUsersRead) {
    OldQuoteDatabase::fill(db, 10);
    struct Case {
        const char* query;
        QVariantMap parameters;
        QStringList columns;
        int rows;
    };
    const QStringList allDetail = {"QuoteDetailID",
                                   "QuoteID",
                                   "Revision",
                                   "Type",
                                   "ItemID",
                                   "Name",
                                   "Units",
                                   "AdjustedCharge",
                                   "Markup",
                                   "Freight",
                                   "Attrib",
                                   "RateTypeID",
                                   "SectionPrintNumber",
                                   "SectionPrintText",
                                   "Updated",
                                   "Subtotal"};
    const QString star = "*";
    const QList<Case> cases = {
        {"AllClients", {}, {"ClientID", "ContactLastName", "EmailAddress", "Selected"}, 2},
        {"AllVehicles", {}, {"VehicleID", "Plate", "Insurer", "Selected"}, 2},
        {"AllEmployees", {}, {"EmployeeID", "Initials", "DateHired"}, 1},
        {"AllRates", {}, {"RateID", "Class", "SubClass", "Rate", "RateTypeID"}, 3},
        {"AllItems", {}, {"ItemID", "Name", "CostPerUnit", "RRUnits"}, 3},
        {"AllSuppliers", {}, {"SupplierID", "Name", "EmailAddress"}, 1},
        {"AllClientDetails", {}, {"FullName", "ClientID"}, 2},
        {"AllClientDetails2",
         {},
         {"ClientID", "FullName", "FullAddress", "PhoneNumber", "FaxNumber"},
         2},
        {"AllSupplierDetails", {}, {"Name", "SupplierID"}, 1},
        {"AllVehicleDetails",
         {},
         {"VehicleID", "VehicleDetails", "Make", "Model", "Year", "Body", "Chassis", "Colour",
          "Insurer", "ClientID"},
         2},
        {"AllEmployeeDetails", {}, {"EmployeeID", "Initials"}, 1},
        {"AllMakes", {}, {"Make"}, 2},
        {"ModelsGivenMake", {{"parMake", "holden"}}, {"Model"}, 1},
        {"DistinctRates", {}, {"Class"}, 1},
        {"AllItemsByVehDetails", {}, {"ItemID", "Name", "Make", "Model", "Year", "Body"}, 3},
        {"PartDetailsGivenItemAndVehicleType",
         {{"parName", star},
          {"parAbbrev", star},
          {"parMake", star},
          {"parModel", star},
          {"parYear", star},
          {"parBody", star}},
         {"PartDetails", "Name", "Abbrev", "Make", "Model", "Year", "Body", "CostPerUnit", "Type",
          "LastModified", "ItemID", "RRUnits", "VehicleTypeID"},
         2},
        {"PartDetailsGivenItemAndVehicleType",
         {{"parName", "Rear*"},
          {"parAbbrev", star},
          {"parMake", "Ford"},
          {"parModel", star},
          {"parYear", "20??"},
          {"parBody", star}},
         {"PartDetails"},
         1},
        {"ExtraDetails",
         {},
         {"Name", "Abbrev", "CostPerUnit", "Type", "LastModified", "ItemID"},
         1},
        {"QuoteDetailsGivenQuoteID", {{"parQuoteID", 1}}, allDetail, 4},
        {"QuoteDetailsGivenQuoteIDAndRevision",
         {{"parQuoteID", 1}, {"parRevision", 0}},
         allDetail,
         3},
        {"QuoteGivenStatusRange",
         {{"parLoStatus", 1}, {"parHiStatus", 2}},
         {"QuoteID", "ContactFirstName", "ContactLastName", "Make", "Model", "Plate", "Date",
          "AuthDate", "InvoiceDate", "PaidDate", "Status"},
         2},
        {"AllInsurers", {}, {"InsurerID", "Name", "EmailAddress"}, 1},
        {"AllRatesByRateType", {}, {"Class", "SubClass", "PrintName"}, 3},
        {"AllVehiclesByClientAndVehDetails", {}, {"Plate", "Make", "ContactLastName"}, 2},
        {"RateDetailsGivenClass",
         {{"parClass", "NRMA"}},
         {"SubClass", "Rate", "Type", "LastModified", "RateTypeID"},
         3},
        {"EmailHistoryPartialMatch",
         {{"parPartialEmailAddress", "j*"}},
         {"EmailAddress", "AddressType"},
         0},
        {"VehicleTypeByMakeModelYearBody", {}, {"VehicleTypeID", "Make"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        // A RuntimeError is caught for each case, so one broken query is reported through
        // ADD_FAILURE and the remaining cases still run.
        try {
            Recordset rs = openQuery(c.query, c.parameters);
            for (const QString& col : c.columns)
                EXPECT_TRUE(rs.HasField(col))
                    << col.toStdString() << " in " << columnsOf(rs).join(',').toStdString();
            int n = 0;
            for (; !rs.IsEOF(); rs.MoveNext())
                ++n;
            EXPECT_EQ(n, c.rows);
        } catch (const RuntimeError& e) {
            ADD_FAILURE() << e.description().toStdString();
        }
    }
}

TEST_P(TavrinSchemaTest, ComputedColumnsGiveTheirTextsAndAmounts) {
    OldQuoteDatabase::fill(db, 10);
    EXPECT_EQ(rowsOf(openQuery("AllClientDetails"), {"FullName"}),
              QList<QVariantList>({{QString("O'Brien, Mary")}, {QString("Smith, John")}}));
    const auto details = rowsOf(openQuery("AllClientDetails2"), {"FullName", "FullAddress"});
    ASSERT_EQ(details.size(), 2);
    EXPECT_EQ(details.at(1),
              QVariantList({QString("Mr John Smith"), QString("1 George St, Sydney 2000")}));
    // The rows come back with Mary O'Brien first. Her FullName has no title, whereas John Smith's
    // is "Mr John Smith".
    EXPECT_EQ(details.at(0).at(0).toString(), "Mary O'Brien");
    const auto vehicles = rowsOf(openQuery("AllVehicleDetails"), {"VehicleDetails"});
    EXPECT_EQ(vehicles.first().first().toString(), "ABC123 - Holden Commodore 1999 Sedan");

    // 450.00 x 1 x 1.30, 12.50 x 2 x 1.10, 60.00 x 1.5
    const auto lines = rowsOf(
        openQuery("QuoteDetailsGivenQuoteIDAndRevision", {{"parQuoteID", 1}, {"parRevision", 0}}),
        {"Name", "Subtotal"});
    ASSERT_EQ(lines.size(), 3);
    // From the formula above: 450.00 x 1 x 1.30 = 585.00, 12.50 x 2 x 1.10 = 27.50 and 60.00 x 1.5
    // = 90.00, which are 58500, 2750 and 9000 cents.
    const QList<qint64> cents = {58500, 2750, 9000};
    for (int i = 0; i < 3; ++i) {
        const QVariant v = lines.at(i).at(1);
        // Subtotal may arrive as a Currency or as a plain number. raw()/100 gives cents, so 585.00
        // has a raw value of 5850000. A double is rounded rather than truncated, so 584.9999 still
        // counts as 58500.
        const qint64 got = v.canConvert<Currency>() && v.userType() == qMetaTypeId<Currency>()
                               ? v.value<Currency>().raw() / 100
                               : qRound64(v.toDouble() * 100);
        EXPECT_EQ(got, cents.at(i)) << lines.at(i).at(0).toString().toStdString();
    }
}

TEST_P(TavrinSchemaTest, RelationsDoNotStopDeletingARateType) {
    OldQuoteDatabase::fill(db, 10);
    // One rate type is removed, and all three Rate records remain. The relation therefore neither
    // blocks the delete nor cascades it.
    EXPECT_EQ(db.Execute("DELETE FROM RateType WHERE Name = ?", {"Repair"}), 1);
    EXPECT_EQ(db.TableDefs("Rate").RecordCount(), 3);
}

TAVRIN_ON_EACH_ENGINE(TavrinSchemaTest);

} // namespace
