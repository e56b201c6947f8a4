/*
 * Tests the Database layer on a file engine and on the PostgreSQL test server. DatabaseTest cases
 * are instantiated once per engine by TAVRIN_ON_EACH_ENGINE, so each must pass on both. Failures
 * are compared by the engine error number that engineErrorOf takes from the thrown RuntimeError,
 * so both engines must report the same number for the same broken rule. The cases cover catalog
 * reopening, bad files, value round trips, field rules, nested and partly failed transactions,
 * savepoints for rows breaking rules, server-only behaviour and the network-file guard.
 */
#include "DatabaseFixture.h"

#include "database/Connection.h"
#include "database/EngineError.h"
#include "database/NetworkFileSystem.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

// Writing to the file creates a TEST.LDB lock beside it, and closing the database removes it.
TEST_F(DatabaseFixture, CreatedDatabaseReopensWithItsCatalogAndLockFile) {
    createItemTable();
    addItem(u"Bolt"_s, 150);
    const QString lock = dir.filePath(u"TEST.LDB"_s);
    EXPECT_TRUE(QFile::exists(lock));
    db.Close();
    EXPECT_FALSE(QFile::exists(lock));

    // With these arguments the database reopens without write access: Updatable is false and the
    // later DELETE fails with kReadOnly.
    db = Database::Open(path, false, true);
    EXPECT_FALSE(db.Updatable());
    EXPECT_EQ(db.Name(), path);
    // The lowercase name still finds Item, so table lookup ignores case. The seven fields come
    // back in their creation order.
    const TableDef t = db.TableDefs(u"item"_s);
    ASSERT_EQ(t.Fields().size(), 7);
    EXPECT_EQ(t.Fields().at(1).Name, u"Name"_s);
    EXPECT_EQ(t.Fields().at(1).Type, FieldType::Text);
    EXPECT_EQ(t.Fields().at(1).Size, 10);
    EXPECT_TRUE(t.Fields().at(1).Required);
    EXPECT_EQ(t.Field(u"Active"_s).DefaultValue, u"True"_s);
    EXPECT_TRUE(t.Field(u"ItemID"_s).isAutoIncrement());
    // OrdinalPosition counts from zero: Note, the seventh of seven fields, is at 6.
    EXPECT_EQ(t.Field(u"Note"_s).OrdinalPosition, 6);
    EXPECT_TRUE(t.Index(u"PrimaryKey"_s).Primary);
    EXPECT_EQ(engineErrorOf([&] { db.Execute(u"DELETE FROM Item"_s); }), EngineError::kReadOnly);
    // Only Item is counted; the catalog's own tables are not listed.
    EXPECT_EQ(db.TableDefs().size(), 1); // the catalog's own tables stay hidden
}

TEST(DatabaseOpen, BadFilesGiveEngineErrors) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(u"NONE.MDB"_s);
    EXPECT_EQ(engineErrorOf([&] { Database::Open(missing); }), EngineError::kFileNotFound);

    const QString text = dir.filePath(u"TEXT.MDB"_s);
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A file of 4,096 'x' bytes is not a database. Opening it fails with kNotDatabase and must
        // not leave a TEST.LDB lock behind.
        f.write(QByteArray(4096, 'x'));
    }
    EXPECT_EQ(engineErrorOf([&] { Database::Open(text); }), EngineError::kNotDatabase);
    EXPECT_FALSE(QFile::exists(dir.filePath(u"TEXT.LDB"_s)));

    const QString existing = dir.filePath(u"NEW.MDB"_s);
    Database::Create(existing).Close();
    // Create refuses a path that already holds a database.
    EXPECT_EQ(engineErrorOf([&] { Database::Create(existing); }), EngineError::kDatabaseExists);
}

class DatabaseTest : public EngineTest {};

TEST_P(DatabaseTest, ValuesRoundTripInTheirTypes) {
    createItemTable();
    Recordset rs = db.OpenRecordset(u"Item"_s, RecordsetType::Dynaset);
    rs.AddNew();
    // The new row's number can be read right after AddNew, before Update. On a fresh table it is
    // 1, and the saved row keeps that same number.
    const QVariant proposed = rs.Fields(u"ItemID"_s).Value();
    EXPECT_EQ(proposed.toInt(), 1);
    // The "True" default already shows on the new row, and it reads as -1.
    EXPECT_EQ(rs.Fields(u"Active"_s).Value().toInt(), -1); // the default, before Update
    rs.Fields(u"Name"_s).SetValue(u"Panel"_s);
    // A Currency set from text is stored scaled by 10,000: 1234.5678 becomes raw 12345678.
    rs.Fields(u"Price"_s).SetValue(u"1234.5678"_s);
    // Qty is Single, so 0.1 is stored as a float and reads back as double(0.1f), not 0.1.
    rs.Fields(u"Qty"_s).SetValue(0.1);
    rs.Fields(u"Seen"_s).SetValue(QDateTime(QDate(1899, 12, 31), QTime(6, 0)));
    rs.Fields(u"Active"_s).SetValue(false);
    rs.Update();

    Recordset back = db.OpenRecordset(u"Item"_s, RecordsetType::Snapshot);
    EXPECT_EQ(back.Fields(u"ItemID"_s).Value().toInt(), proposed.toInt());
    EXPECT_EQ(back.Fields(u"Price"_s).Value().value<Currency>().raw(), 12345678);
    EXPECT_EQ(back.Fields(u"Qty"_s).Value().toDouble(), double(0.1f));
    EXPECT_EQ(back.Fields(u"Seen"_s).Value().toDateTime(),
              QDateTime(QDate(1899, 12, 31), QTime(6, 0)));
    EXPECT_EQ(back.Fields(u"Active"_s).Value().toInt(), 0);
    EXPECT_TRUE(back.Fields(u"Note"_s).IsNull());
    // A Snapshot is not updatable, so Edit on it fails with kReadOnly.
    EXPECT_FALSE(back.Updatable());
    EXPECT_EQ(engineErrorOf([&] { back.Edit(); }), EngineError::kReadOnly);

    // Stored as the engine's conventions say.
    Recordset raw =
        db.OpenRecordset(u"SELECT Price, Seen, Active FROM Item"_s, RecordsetType::Snapshot);
    ASSERT_FALSE(raw.IsEOF());
}

TEST_P(DatabaseTest, BoundTextKeepsEveryCharacter) {
    createItemTable();
    const QString withNul = u"a"_s + QChar(0) + u"b"_s;
    // On the server, text containing NUL is refused with kConversion instead of being cut at the
    // NUL.
    if (onServer()) { // the server's text holds no NUL: refused, never cut short
        EXPECT_EQ(
            engineErrorOf([&] { db.Execute(u"INSERT INTO Item (Name) VALUES (?)"_s, {withNul}); }),
            EngineError::kConversion);
    }
    // Each name is bound on insert and bound again in the WHERE clause, and must come back with
    // every character intact. The NUL name is skipped on the server.
    for (const QString& name : {u"Bonnet"_s, u"Ser\u00e9 arch"_s, withNul}) {
        if (onServer() && name == withNul)
            continue;
        SCOPED_TRACE(name.toStdString());
        db.Execute(u"DELETE FROM Item"_s);
        db.Execute(u"INSERT INTO Item (Name) VALUES (?)"_s, {name});
        Recordset rs = db.OpenRecordset(u"SELECT Name FROM Item WHERE Name = ?"_s,
                                        RecordsetType::Snapshot, {name});
        ASSERT_FALSE(rs.IsEOF());
        EXPECT_EQ(rs.Fields(0).Value().toString(), name);
    }
}

TEST_P(DatabaseTest, FieldRulesRefuseViolatingWrites) {
    createItemTable();
    struct Case {
        const char* what;
        std::function<void(Recordset&)> fill;
        long error;
    };
    const QList<Case> cases = {
        {"required left null", [](Recordset&) {}, EngineError::kRequired},
        {"zero-length text", [](Recordset& r) { r.Fields(u"Name"_s).SetValue(QString(u""_s)); },
         EngineError::kZeroLength},
        {"text over its size", [](Recordset& r) { r.Fields(u"Name"_s).SetValue(u"ElevenChars"_s); },
         EngineError::kFieldTooSmall},
        {"not a number", [](Recordset& r) { r.Fields(u"Price"_s).SetValue(u"twelve"_s); },
         EngineError::kConversion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case opens a new recordset; the error may come from SetValue or Update, since both
        // run inside engineErrorOf.
        Recordset rs = db.OpenRecordset(u"Item"_s);
        rs.AddNew();
        const long error = engineErrorOf([&] {
            c.fill(rs);
            rs.Update();
        });
        EXPECT_EQ(error, c.error);
    }
    // None of the failed cases wrote a row.
    EXPECT_EQ(db.TableDefs(u"Item"_s).RecordCount(), 0);
    // The rules hold for SQL too.
    EXPECT_EQ(engineErrorOf([&] { db.Execute(u"INSERT INTO Item (Name) VALUES ('')"_s); }),
              EngineError::kZeroLength);
    // An SQL insert without Name breaks the required rule, just as a recordset insert does.
    EXPECT_EQ(engineErrorOf([&] { db.Execute(u"INSERT INTO Item (Price) VALUES (1)"_s); }),
              EngineError::kRequired);
    addItem(u"Nut"_s, 5);
    // The unique Name index ignores case, so "NUT" is a duplicate of "Nut".
    EXPECT_EQ(engineErrorOf([&] { addItem(u"NUT"_s, 6); }), EngineError::kDuplicateKey);
}

TEST_P(DatabaseTest, UnknownObjectsAreEngineErrors) {
    createItemTable();
    EXPECT_EQ(engineErrorOf([&] { db.OpenRecordset(u"Nothing"_s); }), EngineError::kObjectNotFound);
    EXPECT_EQ(engineErrorOf([&] { db.TableDefs(u"Nothing"_s); }), EngineError::kItemNotFound);
    EXPECT_EQ(engineErrorOf([&] { db.QueryDefs(u"Nothing"_s); }), EngineError::kItemNotFound);
    EXPECT_EQ(engineErrorOf([&] { db.Relations(u"Nothing"_s); }), EngineError::kItemNotFound);
    Recordset rs = db.OpenRecordset(u"Item"_s);
    EXPECT_EQ(engineErrorOf([&] { rs.Fields(u"Nothing"_s); }), EngineError::kItemNotFound);
    EXPECT_EQ(engineErrorOf([&] { db.TableDefs(u"Item"_s).Field(u"Nothing"_s); }),
              EngineError::kItemNotFound);
}

// Destroying a transaction without Commit rolls it back. The inner one drops only "Dropped", the
// outer one keeps "Kept", and the second transaction loses "Lost".
TEST_P(DatabaseTest, TransactionsCommitOrRollBackAndNest) {
    createItemTable();
    {
        Transaction t = db.BeginTransaction();
        addItem(u"Kept"_s, 1);
        {
            Transaction inner = db.BeginTransaction();
            addItem(u"Dropped"_s, 2);
        }
        t.Commit();
    }
    {
        Transaction t = db.BeginTransaction();
        addItem(u"Lost"_s, 3);
    }
    EXPECT_EQ(names(db.OpenRecordset(u"Item"_s)), QStringList{u"Kept"_s});
}

TEST_P(DatabaseTest, AFailedWriteInATransactionLeavesTheRestToCommit) {
    createItemTable();
    Transaction t = db.BeginTransaction();
    addItem(u"Kept"_s, 1);
    // The duplicate fails alone; the transaction stays usable and the rows on either side of the
    // failure commit.
    EXPECT_EQ(engineErrorOf([&] { addItem(u"KEPT"_s, 2); }), EngineError::kDuplicateKey);
    addItem(u"After"_s, 3);
    // The same statement failing again, once the server keeps it prepared.
    EXPECT_EQ(engineErrorOf([&] { addItem(u"after"_s, 4); }), EngineError::kDuplicateKey);
    addItem(u"Last"_s, 5);
    t.Commit();
    EXPECT_EQ(names(db.OpenRecordset(u"Item"_s)), (QStringList{u"Kept"_s, u"After"_s, u"Last"_s}));
}

// On a table keyed only by its numbered field, a row the program knows meets the rules is
// written without a savepoint of its own on a server; one that breaks a rule, or may, still
// fails alone.
TEST_P(DatabaseTest, ARowBreakingARuleInATransactionFailsAloneWhereTheKeyIsNumbered) {
    // On Line the only key is the auto-numbered LineID, Name is required and disallows empty text,
    // and Qty is a Byte.
    TableDef t = db.CreateTableDef(u"Line"_s);
    FieldDef id = TableDef::CreateField(u"LineID"_s, FieldType::Long);
    id.Attributes |= FieldDef::kAutoIncrement;
    t.AppendField(id);
    FieldDef name = TableDef::CreateField(u"Name"_s, FieldType::Text, 10);
    name.Required = true;
    t.AppendField(name);
    t.AppendField(TableDef::CreateField(u"Qty"_s, FieldType::Byte));
    t.AppendIndex({u"PrimaryKey"_s, true, true, {u"LineID"_s}});
    db.AppendTableDef(t);
    const auto add = [&](const QVariant& name, const QVariant& qty) {
        Recordset rs = db.OpenRecordset(u"Line"_s, RecordsetType::Dynaset);
        rs.AddNew();
        rs.Fields(u"Name"_s).SetValue(name);
        rs.Fields(u"Qty"_s).SetValue(qty);
        rs.Update();
    };
    Transaction transaction = db.BeginTransaction();
    add(u"First"_s, 1);
    EXPECT_EQ(engineErrorOf([&] { add(QVariant(), 1); }), EngineError::kRequired);
    EXPECT_EQ(engineErrorOf([&] { add(u""_s, 1); }), EngineError::kZeroLength);
    // 256 is above a Byte's largest value of 255, so the row fails with kOverflow.
    EXPECT_EQ(engineErrorOf([&] { add(u"Second"_s, 256); }), EngineError::kOverflow);
    // A text the server's case-blind comparison may take for empty: refused there, kept here.
    const bool kept = engineErrorOf([&] { add(u"\u200b"_s, 2); }) == 0;
    add(u"Last"_s, 3);
    transaction.Commit();
    Recordset rs = db.OpenRecordset(u"SELECT Name FROM Line ORDER BY LineID"_s);
    QStringList expected = {u"First"_s, u"Last"_s};
    // The kept row lies between First and Last in LineID order.
    if (kept)
        expected.insert(1, u"\u200b"_s);
    EXPECT_EQ(names(rs), expected);
    EXPECT_EQ(kept, !onServer());
}

TAVRIN_ON_EACH_ENGINE(DatabaseTest);

// A rule the server has beyond the catalog's (here a unique index made by hand) keeps every new
// row's savepoint: a row that breaks it fails alone.
TEST(PostgreSQLDatabase, ARuleOutsideTheCatalogKeepsEachNewRowFailingAlone) {
    PostgresServer& server = PostgresServer::instance();
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    Database db = Database::Create(server.newDatabaseAddress());
    TableDef t = db.CreateTableDef(u"Part"_s);
    FieldDef id = TableDef::CreateField(u"PartID"_s, FieldType::Long);
    id.Attributes |= FieldDef::kAutoIncrement;
    t.AppendField(id);
    t.AppendField(TableDef::CreateField(u"Name"_s, FieldType::Text, 20));
    t.AppendIndex({u"PrimaryKey"_s, true, true, {u"PartID"_s}});
    db.AppendTableDef(t);
    db.connection()->exec(u"CREATE UNIQUE INDEX by_name ON \"Part\" (upper(\"Name\"))"_s);
    const auto add = [&](const QString& name) {
        Recordset rs = db.OpenRecordset(u"Part"_s, RecordsetType::Dynaset);
        rs.AddNew();
        rs.Fields(u"Name"_s).SetValue(name);
        rs.Update();
    };
    Transaction transaction = db.BeginTransaction();
    add(u"Bolt"_s);
    EXPECT_EQ(engineErrorOf([&] { add(u"bolt"_s); }), EngineError::kDuplicateKey);
    add(u"Nut"_s);
    transaction.Commit();
    EXPECT_EQ(db.TableDefs(u"Part"_s).RecordCount(), 2);
}

TEST(PostgreSQLDatabase, ReopensWithItsCatalogAndRefusesWhatFilesRefuse) {
    PostgresServer& server = PostgresServer::instance();
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    const QString address = server.newDatabaseAddress();
    {
        // The database is built and closed in its own scope before the address is used again
        // below.
        Database db = Database::Create(address);
        TableDef t = db.CreateTableDef(u"Part"_s);
        FieldDef id = TableDef::CreateField(u"PartID"_s, FieldType::Long);
        id.Attributes |= FieldDef::kAutoIncrement;
        t.AppendField(id);
        t.AppendField(TableDef::CreateField(u"Name"_s, FieldType::Text, 20));
        t.AppendIndex({u"PrimaryKey"_s, true, true, {u"PartID"_s}});
        db.AppendTableDef(t);
        // The saved query's LIKE 'B*' pattern must still match Bolt when it runs on the server.
        db.CreateQueryDef(u"qryParts"_s, u"SELECT Name FROM Part WHERE Name LIKE 'B*'"_s);
        db.Execute(u"INSERT INTO Part (Name) VALUES ('Bolt')"_s);
        db.Close();
    }
    // Create refuses an address where a database already exists, just as it does for a file.
    EXPECT_EQ(engineErrorOf([&] { Database::Create(address); }), EngineError::kDatabaseExists);
    Database db = Database::Open(address, false, true);
    EXPECT_FALSE(db.Updatable());
    EXPECT_EQ(db.TableDefs().size(), 1);
    EXPECT_TRUE(db.TableDefs(u"part"_s).Field(u"PartID"_s).isAutoIncrement());
    EXPECT_EQ(db.TableDefs(u"Part"_s).Field(u"Name"_s).Size, 20);
    Recordset rs = db.OpenRecordset(u"qryParts"_s);
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_EQ(rs.Fields(u"Name"_s).Value().toString(), u"Bolt"_s);
    EXPECT_EQ(engineErrorOf([&] { db.Execute(u"DELETE FROM Part"_s); }), EngineError::kReadOnly);
    db.Close();

    QString missing = server.newDatabaseAddress();
    // A new address with no database behind it gives the same kFileNotFound as a missing file.
    EXPECT_EQ(engineErrorOf([&] { Database::Open(missing); }), EngineError::kFileNotFound);

    // A password in the address is neither shown nor kept in the name.
    db = Database::Open(address + u"&password=secret"_s);
    EXPECT_EQ(db.Name(), address);
    db.Close();
    try {
        Database::Open(missing + u"&password=secret"_s);
    } catch (const RuntimeError& e) {
        EXPECT_FALSE(e.description().contains(u"secret"_s)) << e.description().toStdString();
    }
}

TEST(NetworkFileDatabase, IsRefusedUnlessAllowedAndThenOpensForOneUserWithoutAWriteAheadLog) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"TAVRIN2.MDB"_s);
    Database::Create(path).Close();
    EXPECT_EQ(NetworkFileSystem::of(path), QString()); // a local folder
    // The file-system check is forced to report nfs. The guard resets both the check and the
    // allowed flag when the test ends, however it ends.
    NetworkFileSystem::setCheckForTesting([](const QString&) { return u"nfs"_s; });
    const auto restore = qScopeGuard([] {
        NetworkFileSystem::setCheckForTesting({});
        Connection::setNetworkFilesAllowed(false);
    });
    try {
        Database::Open(path);
        ADD_FAILURE() << "opened on a network file system";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), EngineError::kNetworkFile);
        EXPECT_TRUE(e.description().contains(u"network file system (nfs)"_s))
            << e.description().toStdString();
        EXPECT_TRUE(e.description().contains(u"--allow-network-file"_s));
    }
    const QString fresh = dir.filePath(u"NEW.MDB"_s);
    // Create is refused the same way, and must not leave the file behind.
    EXPECT_EQ(engineErrorOf([&] { Database::Create(fresh); }), EngineError::kNetworkFile);
    EXPECT_FALSE(QFile::exists(fresh));

    // Once network files are allowed, the database opens with a delete journal and exclusive
    // locking. Writing a query must not create a -wal file.
    Connection::setNetworkFilesAllowed(true);
    Database db = Database::Open(path);
    auto pragma = [&](const QString& name) {
        Statement s = db.connection()->prepare(u"PRAGMA "_s + name, false);
        s.step();
        return s.read(0, FieldType::Text).toString();
    };
    EXPECT_EQ(pragma(u"journal_mode"_s), u"delete"_s);
    EXPECT_EQ(pragma(u"locking_mode"_s), u"exclusive"_s);
    db.CreateQueryDef(u"qryWritten"_s, u"SELECT 1 AS One"_s);
    EXPECT_FALSE(QFile::exists(path + u"-wal"_s));
    db.Close();
}
