/*
 * Checks RecordSearch, which turns typed words into matches grouped by kind: client, vehicle,
 * quote and insurer. The data is a small fixed set of records in a delivered database; a subclass
 * runs the same checks against a PostgreSQL server database. find() reduces each match to a (kind,
 * id) pair, so one case table, ExpectEachKindFoundByItsFields, serves both engines. Other tests
 * cover the text line for each match, the per-group limit, quote-number ordering, and that edits,
 * deletes and rolled-back writes show up as the data now is. The upgrade tests check that
 * SearchIndex::Ensure returns false once an upgrade or a repair has made the index complete again.
 */
#include "OldQuoteDatabase.h"
#include "PostgresServer.h"
#include "TestProgramFolder.h"

#include "database/Connection.h"
#include "database/Maintenance.h"
#include "database/RecordSearch.h"
#include "database/SearchIndex.h"
#include "database/TavrinSchema.h"
#include "database/TavrinUpgrade.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Kind = SearchMatch::Kind;
using Found = QList<std::pair<Kind, qint64>>;

// Clients 1 to 4, vehicles 1 to 3, quotes 1 to 3, insurers 1 and 2.
class RecordSearchTest : public ::testing::Test {
protected:
    // The file lives in the test folder. The server subclass overrides SetUp to fill a server
    // database through the same fill.
    void SetUp() override { fill(folder.filePath("TAVRIN2.MDB")); }
    // Rows are inserted in ID order, which the expected matches rely on: the first client is
    // ClientID 1, and so on. A failed ASSERT here returns from fill only, but the test is still
    // marked failed.
    void fill(const QString& path) {
        QString error;
        ASSERT_TRUE(CreateDeliveredTavrinDatabase(path, &error)) << error.toStdString();
        db = Database::Open(path);
        addClient("John", "Smith", "0412 345 678", "(02) 9876-5432");
        addClient("Mary", "O'Brien", "03 9111 2222", "");
        addClient("Wei", "Li", "", "");
        addClient("Anna", "Smithers", "", "");
        db.Execute("INSERT INTO VehicleType (Make, Model) VALUES ('Toyota', 'Corolla')");
        db.Execute("INSERT INTO VehicleType (Make, Model) VALUES ('Holden', 'Commodore')");
        // The arguments are client, vehicle type, plate and chassis. Vehicle 3 belongs to client 3
        // (Li) and is a Toyota Corolla.
        addVehicle(1, 1, "ABC 123", "JTDBR32E720012345");
        addVehicle(2, 2, "XYZ789", "6G1EK52B0SL123456");
        addVehicle(3, 1, "LI 1", "");
        // Each quote points at the vehicle with its own number. Quote 3 has no claim number, but
        // its assessor Sam Smith is why "smi" finds it.
        addQuote(1, "CL-7701", "Peter Jones");
        addQuote(2, "NR 55", "");
        addQuote(3, "", "Sam Smith");
        db.Execute("INSERT INTO Insurer (Name) VALUES ('NRMA Insurance')");
        db.Execute("INSERT INTO Insurer (Name) VALUES ('Allianz')");
    }
    void addClient(const char* first, const char* last, const char* phone, const char* fax) {
        db.Execute("INSERT INTO Client (ContactFirstName, ContactLastName, PhoneNumber, "
                   "FaxNumber) VALUES (?, ?, ?, ?)",
                   {first, last, phone, fax});
    }
    void addVehicle(int client, int type, const char* plate, const char* chassis) {
        db.Execute(
            "INSERT INTO Vehicle (ClientID, VehicleTypeID, Plate, Chassis) VALUES (?, ?, ?, ?)",
            {client, type, plate, chassis});
    }
    void addQuote(int vehicle, const char* claim, const char* assessor) {
        db.Execute("INSERT INTO Quote (VehicleID, ClaimNo, Assessor) VALUES (?, ?, ?)",
                   {vehicle, claim, assessor});
    }
    // perGroup limits the matches of each kind. The default of 8 is more than any kind has here.
    Found find(const QString& typed, int perGroup = 8) {
        Found found;
        for (const SearchMatch& m : RecordSearch(db, perGroup).Find(typed))
            found.append({m.kind, m.id});
        return found;
    }

    TestProgramFolder folder;
    Database db;
};

// The same words find the same records on either engine.
void ExpectEachKindFoundByItsFields(const std::function<Found(const QString&)>& find) {
    // Each case gives the exact ordered result: clients first, then vehicles, quotes and insurers,
    // each by id. "li" finds Allianz and the plate "LI 1". The pattern characters in the last case
    // find nothing, so they are not taken as wildcards.
    const struct {
        const char* typed;
        Found expected;
    } cases[] = {
        // Any part of a name, in any case; every word must match.
        {"smi", {{Kind::Client, 1}, {Kind::Client, 4}, {Kind::Quote, 3}}},
        {"john SMITH", {{Kind::Client, 1}}},
        {"brien", {{Kind::Client, 2}}},
        // Short words are compared too.
        {"li", {{Kind::Client, 3}, {Kind::Vehicle, 3}, {Kind::Insurer, 2}}},
        // Phone and fax numbers with or without their spaces.
        {"0412 345 678", {{Kind::Client, 1}}},
        {"0412345678", {{Kind::Client, 1}}},
        {"345 678", {{Kind::Client, 1}}},
        {"(02) 9876 5432", {{Kind::Client, 1}}},
        // Registration with or without its space, VIN part, make and model.
        {"abc123", {{Kind::Vehicle, 1}}},
        {"ABC 123", {{Kind::Vehicle, 1}}},
        {"E72001", {{Kind::Vehicle, 1}}},
        {"toyota corolla", {{Kind::Vehicle, 1}, {Kind::Vehicle, 3}}},
        // Claim number, assessor; insurer names.
        {"CL-77", {{Kind::Quote, 1}}},
        {"jones", {{Kind::Quote, 1}}},
        {"nrma", {{Kind::Insurer, 1}}},
        // Nothing to look for, nothing found, characters with a meaning in a pattern.
        {"   ", {}},
        {"zzz", {}},
        {"\"%_", {}},
    };
    // The whole ordered list is compared, so an extra, missing or reordered match fails the case.
    for (const auto& c : cases)
        EXPECT_EQ(find(QString::fromUtf8(c.typed)), c.expected) << c.typed;
}

TEST_F(RecordSearchTest, FindsEachKindByItsFields) {
    ExpectEachKindFoundByItsFields([this](const QString& typed) { return find(typed); });
}

// The server searches the record tables themselves.
class PostgreSQLRecordSearch : public RecordSearchTest {
protected:
    void SetUp() override {
        PostgresServer& server = PostgresServer::instance();
        // Without a running server, SetUp stops with the server's error.
        ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
        fill(server.newDatabaseAddress());
    }
};

TEST_F(PostgreSQLRecordSearch, FindsEachKindByItsFieldsAndAsTheyNowAre) {
    // A new database comes with the trigram indexes the search uses.
    Statement indexes = db.connection()->prepare(
        "SELECT count(*) FROM pg_indexes WHERE schemaname = current_schema() AND indexname LIKE "
        "'!_!_search!_%' ESCAPE '!'",
        false);
    ASSERT_TRUE(indexes.step());
    // Counts the indexes whose names start with __search_ in the current schema. ! escapes the
    // underscores, which LIKE would otherwise take as any one character.
    EXPECT_EQ(indexes.read(0, FieldType::Long).toLongLong(), 5);
    EXPECT_FALSE(SearchIndex::Ensure(db));
    ExpectEachKindFoundByItsFields([this](const QString& typed) { return find(typed); });
    // A rename is found at once, and the quote line for client 1's quote shows the new name.
    db.Execute("UPDATE Client SET ContactLastName = 'Smyth' WHERE ClientID = 1");
    EXPECT_EQ(find("john smith"), Found());
    EXPECT_EQ(find("SMYTH"), Found({{Kind::Client, 1}}));
    EXPECT_EQ(RecordSearch(db).Find("CL-77").value(0).text,
              "Quote 1 \u2014 Smyth, John \u2014 ABC 123 \u2014 Claim CL-7701 \u2014 Peter Jones");
}

TEST_F(RecordSearchTest, QuoteWithTheTypedNumberComesFirst) {
    // Nine more quotes on vehicle 1 take IDs 4 to 12.
    for (int i = 0; i < 9; ++i)
        addQuote(1, "", "");
    auto quotes = [&](const QString& typed, int perGroup) {
        QList<qint64> ids;
        for (const SearchMatch& m : RecordSearch(db, perGroup).Find(typed))
            if (m.kind == Kind::Quote)
                ids.append(m.id);
        return ids;
    };
    // Typing 2 gives quote 2 first, then 12, the only other quote whose number contains 2. Typing
    // 1 with a limit of 3 gives 1, then 10 and 11, with 12 cut off.
    EXPECT_EQ(quotes("2", 8), QList<qint64>({2, 12}));
    EXPECT_EQ(quotes("1", 3), QList<qint64>({1, 10, 11}));
    EXPECT_EQ(quotes("99", 3), QList<qint64>());
}

TEST_F(RecordSearchTest, LinesShowEachRecordAndGroupsAreLimited) {
    // With one match per group, "smi" keeps client 1 (not 4) and quote 3.
    const QList<SearchMatch> found = RecordSearch(db, 1).Find("smi");
    ASSERT_EQ(found.size(), 2);
    // A client line joins last name, first name and phone with em dashes; the fax does not appear.
    EXPECT_EQ(found[0], (SearchMatch{Kind::Client, 1, "Smith, John \u2014 0412 345 678"}));
    // A quote without a claim number has no Claim part in its line.
    EXPECT_EQ(found[1], (SearchMatch{Kind::Quote, 3,
                                     "Quote 3 \u2014 Li, Wei \u2014 LI 1 \u2014 "
                                     "Sam Smith"}));
    EXPECT_EQ(RecordSearch(db).Find("0412").value(0).text, "Smith, John \u2014 0412 345 678");
    // A vehicle line is plate, make and model, then chassis.
    EXPECT_EQ(RecordSearch(db).Find("XYZ").value(0).text,
              "XYZ789 \u2014 Holden Commodore \u2014 6G1EK52B0SL123456");
    EXPECT_EQ(RecordSearch(db).Find("CL-77").value(0).text,
              "Quote 1 \u2014 Smith, John \u2014 ABC 123 \u2014 Claim CL-7701 \u2014 Peter Jones");
}

TEST_F(RecordSearchTest, EditedAndDeletedRecordsAreFoundAsTheyNowAre) {
    db.Execute("UPDATE Client SET ContactLastName = 'Smyth', PhoneNumber = '0499 000 111' "
               "WHERE ClientID = 1");
    EXPECT_EQ(find("john smith"), Found());
    EXPECT_EQ(find("smyth"), Found({{Kind::Client, 1}}));
    EXPECT_EQ(find("0499000111"), Found({{Kind::Client, 1}}));

    // Changing the model renames both type-1 vehicles, so the search follows VehicleType as well
    // as Vehicle.
    db.Execute("UPDATE VehicleType SET Model = 'Camry' WHERE VehicleTypeID = 1");
    EXPECT_EQ(find("corolla"), Found());
    EXPECT_EQ(find("camry"), Found({{Kind::Vehicle, 1}, {Kind::Vehicle, 3}}));
    db.Execute("UPDATE Vehicle SET VehicleTypeID = 2, Plate = 'NEW 1' WHERE VehicleID = 3");
    EXPECT_EQ(find("commodore"), Found({{Kind::Vehicle, 2}, {Kind::Vehicle, 3}}));
    // "new1" matches the plate "NEW 1" without its space.
    EXPECT_EQ(find("new1"), Found({{Kind::Vehicle, 3}}));

    db.Execute("UPDATE Quote SET Assessor = 'Kim Lau' WHERE QuoteID = 1");
    EXPECT_EQ(find("jones"), Found());
    EXPECT_EQ(find("lau"), Found({{Kind::Quote, 1}}));

    db.Execute("DELETE FROM Client WHERE ClientID = 4");
    db.Execute("DELETE FROM Insurer WHERE InsurerID = 1");
    db.Execute("DELETE FROM VehicleType WHERE VehicleTypeID = 2");
    // After the deletes, "smi" keeps only quote 3. Vehicle 2 is still found by its plate, though
    // no longer by its deleted type's model.
    EXPECT_EQ(find("smi"), Found({{Kind::Quote, 3}}));
    EXPECT_EQ(find("nrma"), Found());
    EXPECT_EQ(find("commodore"), Found());
    EXPECT_EQ(find("xyz"), Found({{Kind::Vehicle, 2}}));
}

TEST_F(RecordSearchTest, WritesRolledBackLeaveTheIndexAsItWas) {
    {
        // The transaction ends without Commit. The search afterwards still finds the old name and
        // not Smyth.
        Transaction t = db.BeginTransaction();
        db.Execute("UPDATE Client SET ContactLastName = 'Smyth' WHERE ClientID = 1");
    }
    EXPECT_EQ(find("john smith"), Found({{Kind::Client, 1}}));
    EXPECT_EQ(find("smyth"), Found());
}

TEST(SearchIndexUpgrade, OldDatabaseGetsTheIndexAndAMissingPartIsMadeAgain) {
    TestProgramFolder folder;
    const QString path = folder.filePath("OLD.MDB");
    // An old-revision database with its own records must get the search index when upgraded.
    OldQuoteDatabase::build(path, "009.000");
    Database db = Database::Open(path);
    ASSERT_TRUE(UpgradeTavrinDatabase(db, "009.000", nullptr, {}).ok());
    auto clients = [&](const QString& typed) {
        QList<qint64> ids;
        for (const SearchMatch& m : RecordSearch(db).Find(typed))
            if (m.kind == Kind::Client)
                ids.append(m.id);
        return ids;
    };
    EXPECT_EQ(clients("smith"), QList<qint64>({1}));
    // A vehicle without a chassis shows only plate, make and model.
    EXPECT_EQ(RecordSearch(db).Find("falcon").value(0).text, "XYZ789 \u2014 Ford Falcon");

    // Complete: nothing to do. A trigger gone (a rebuilt table loses its own): made again with
    // the records written meanwhile.
    EXPECT_FALSE(SearchIndex::Ensure(db));
    // With the client insert trigger gone, Nguyen goes in unindexed. The upgrade to the current
    // revision must make the trigger again and add Nguyen, ClientID 3.
    db.connection()->exec("DROP TRIGGER __search_client_insert");
    db.Execute("INSERT INTO Client (ContactLastName) VALUES ('Nguyen')");
    ASSERT_TRUE(UpgradeTavrinDatabase(db, TavrinSchema::currentRevision(), nullptr, {}).ok());
    EXPECT_EQ(clients("nguyen"), QList<qint64>({3}));
    EXPECT_FALSE(SearchIndex::Ensure(db));
}

TEST(SearchIndexUpgrade, TableRebuildKeepsTheOtherTablesTriggersWorking) {
    TestProgramFolder folder;
    const QString path = folder.filePath("NEW.MDB");
    QString error;
    ASSERT_TRUE(CreateDeliveredTavrinDatabase(path, &error)) << error.toStdString();
    Database db = Database::Open(path);
    // A vehicle's trigger reads VehicleType: rebuilding that table must still work.
    FieldDef extra = TableDef::CreateField("Extra", FieldType::Text, 10);
    // Adding and then deleting a field changes VehicleType. The vehicle insert afterwards fires a
    // trigger that reads that table, and the bongo match shows it still works.
    db.connection()->addField("VehicleType", extra);
    db.connection()->deleteField("VehicleType", "Extra");
    db.Execute("INSERT INTO VehicleType (Make, Model) VALUES ('Mazda', 'Bongo')");
    db.Execute("INSERT INTO Vehicle (VehicleTypeID, Plate) VALUES (1, 'MZ1')");
    EXPECT_EQ(RecordSearch(db).Find("bongo").value(0).id, 1);
}

TEST(SearchIndexUpgrade, RepairedDamagedFileGetsTheIndexAgainWhenOpened) {
    TestProgramFolder folder;
    const QString path = folder.filePath("TAVRIN2.MDB");
    QString error;
    ASSERT_TRUE(CreateDeliveredTavrinDatabase(path, &error)) << error.toStdString();
    {
        Database db = Database::Open(path);
        Transaction t = db.BeginTransaction();
        // 3000 clients with 200-character notes spread the records over many pages, inside one
        // transaction.
        for (int i = 0; i < 3000; ++i)
            db.Execute("INSERT INTO Client (ContactLastName, Notes) VALUES (?, ?)",
                       {QStringLiteral("Client%1").arg(i), QString(200, QChar(u'a' + i % 26))});
        t.Commit();
    }
    // A tenth of the pages overwritten, from 30% of the way in.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Pages are counted in 4096-byte units. With 1000 pages, pages 300 to 399 are overwritten.
    const qint64 pages = file.size() / 4096;
    for (qint64 p = pages * 3 / 10; p < pages * 4 / 10; ++p) {
        file.seek(p * 4096);
        file.write(QByteArray(4096, '\x5a'));
    }
    file.close();

    RepairDatabase(path);
    Database db = Database::Open(path);
    // After repair, upgrading from the revision stored in the file must leave a complete index.
    ASSERT_TRUE(UpgradeTavrinDatabase(db, ReadTavrinRevision(db), nullptr, {}).ok());
    EXPECT_FALSE(SearchIndex::Ensure(db));
    // With one match per group, "client1" yields a single client match and no other kind.
    const QList<SearchMatch> found = RecordSearch(db, 1).Find("client1");
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].kind, Kind::Client);
}

} // namespace
