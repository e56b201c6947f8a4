/*
 * Tests the options store kept in the single Config record of CONFIG.MDB. Each test gets a freshly
 * created delivered file in a temporary folder, which SetUp opens and upgrades before the test
 * body runs. Saves are checked to be all-or-nothing, and reads are checked to fall back to null,
 * false or empty when the record or a field is missing. The quote-lost range rule, the four
 * recent-quote slots, the insurance-field bit packing and the de-duplicated logon accounts are
 * checked through Save and the typed readers. The last test finishes markups that a failed save
 * left pending for a server quote database.
 */
#include "core/RuntimeError.h"
#include "database/ConfigStore.h"
#include "database/Database.h"
#include "database/TavrinSchema.h"

#include "PostgresServer.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The members are declared so that store is constructed after config. SetUp assigns the opened
// file to config after both members exist, so the tests use store only once SetUp has run.
class ConfigStoreTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QString error;
        ASSERT_TRUE(ConfigStore::CreateDelivered(dir.filePath("CONFIG.MDB"), &error))
            << error.toStdString();
        config = Database::Open(dir.filePath("CONFIG.MDB"));
        // Upgrade runs on every fresh file before any test reads or saves through store.
        store.Upgrade();
    }

    QTemporaryDir dir;
    Database config;
    ConfigStore store{config};
};

// The first save sets both fields; the later saves must leave those values untouched.
TEST_F(ConfigStoreTest, ASaveWritesAllItsFieldsOrNone) {
    store.Save({{"Organisation", "Smith Panels"}, {"GST", 10}});
    EXPECT_EQ(store.Text("Organisation"), "Smith Panels");
    EXPECT_EQ(store.Gst(), 10.0f);

    // One unknown field makes the whole save throw, and the Organisation value in the same call is
    // not written either.
    EXPECT_THROW(store.Save({{"Organisation", "Jones Smash"}, {"NoSuchField", 1}}), RuntimeError);
    // This trigger makes every UPDATE of Config abort inside the database, so the next save fails
    // in the write itself and not at a field check.
    config.Execute("CREATE TRIGGER fault BEFORE UPDATE ON Config BEGIN SELECT "
                   "RAISE(ABORT, 'disk full'); END");
    EXPECT_THROW(store.Save({{"Organisation", "Jones Smash"}, {"GST", 15}}), RuntimeError);
    EXPECT_EQ(store.Text("Organisation"), "Smith Panels");
    EXPECT_EQ(store.Gst(), 10.0f);
}

TEST_F(ConfigStoreTest, WithoutTheRecordReadsAreEmptyAndASaveFails) {
    // Deleting the only row leaves the store with no record; every read below must still return
    // without throwing.
    config.Execute("DELETE FROM Config");
    EXPECT_FALSE(store.HasRecord());
    EXPECT_TRUE(store.Values().isEmpty());
    EXPECT_TRUE(store.Value("Organisation").isNull());
    // Gst and RecentQuoteIds test false here: an empty result, unlike the zero-valued results they
    // give when a record exists.
    EXPECT_FALSE(store.Gst());
    EXPECT_FALSE(store.RecentQuoteIds());
    try {
        store.Save("Organisation", "Smith Panels");
        FAIL() << "saved without a record";
    } catch (const RuntimeError& err) {
        EXPECT_EQ(err.number(), 3021);
    }
}

// The dashboard's "quotes are lost after N days": the options' range of 1 to 365, else 30.
TEST_F(ConfigStoreTest, QuotesAreLostAfterTheDaysSetOrThirty) {
    EXPECT_EQ(store.QuoteLostDays(), 30);
    // Stored values from 1 to 365 read back as they are; 0, 366 and -5 fall outside that range, so
    // each reads as 30.
    const QList<std::pair<QVariant, int>> cases = {{45, 45}, {1, 1},    {365, 365},
                                                   {0, 30},  {366, 30}, {-5, 30}};
    for (const auto& [stored, days] : cases) {
        store.Save("QuoteLostDays", stored);
        EXPECT_EQ(store.QuoteLostDays(), days) << stored.toString().toStdString();
    }
}

TEST_F(ConfigStoreTest, AFieldAnOlderFileLacksReadsAsNull) {
    // This older-style file has a Config table with only Organisation. Reads of any other field
    // come back null or false instead of raising an error.
    Database old = Database::Create(dir.filePath("OLD.MDB"));
    TableDef table = old.CreateTableDef("Config");
    table.AppendField(TableDef::CreateField("Organisation", FieldType::Text, 50));
    old.AppendTableDef(table);
    old.Execute("INSERT INTO Config (Organisation) VALUES ('Smith Panels')");
    const ConfigStore older(old);
    EXPECT_EQ(older.Text("Organisation"), "Smith Panels");
    EXPECT_TRUE(older.Value("QuoteExportFormat").isNull());
    EXPECT_FALSE(older.Gst());
    EXPECT_FALSE(older.Flag("DisplayRecordsReturned"));
    EXPECT_FALSE(older.RecentQuoteIds());
}

TEST_F(ConfigStoreTest, RecentQuotesAreStoredInFourPlacesPaddedWithNone) {
    // The delivered record holds zeros in all four slots. Saving two ids fills Quote1 and Quote2
    // in the given order and pads the remaining slots with 0.
    EXPECT_EQ(store.RecentQuoteIds(), (QList<qint32>{0, 0, 0, 0}));
    store.SaveRecentQuoteIds({12, 7});
    EXPECT_EQ(store.RecentQuoteIds(), (QList<qint32>{12, 7, 0, 0}));
    EXPECT_EQ(store.Value("Quote1").toInt(), 12);
    EXPECT_EQ(store.Value("Quote2").toInt(), 7);
}

TEST_F(ConfigStoreTest, InsuranceFieldsPackAsTheBrowserAndOptionsRead) {
    const struct {
        bool abn, postal;
        int packed;
    } cases[] = {{false, false, 1}, {true, false, 3}, {false, true, 5}, {true, true, 7}};
    for (const auto& c : cases) {
        EXPECT_EQ(ConfigStore::Pack({c.abn, c.postal}), c.packed);
        store.Save("AdditionalVehicleInsuranceFields", c.packed);
        const ConfigStore::InsuranceFields read = store.AdditionalInsuranceFields();
        EXPECT_EQ(read.abn, c.abn) << c.packed;
        EXPECT_EQ(read.postalAddress, c.postal) << c.packed;
    }
    // Never saved by the options: nothing added.
    const ConfigStore::InsuranceFields none = ConfigStore::Unpack(0);
    EXPECT_FALSE(none.abn || none.postalAddress);
}

TEST_F(ConfigStoreTest, APlainLogonAccountIsKeptOnce) {
    // Accounts are joined by newlines in first-added order; adding an account already in the list
    // appends nothing.
    store.AddPlainLogonAccount("ann@mail.example:25");
    store.AddPlainLogonAccount("bob@mail.example:587");
    store.AddPlainLogonAccount("ann@mail.example:25");
    EXPECT_EQ(store.Text("PlainLogonAccounts"), "ann@mail.example:25\nbob@mail.example:587");
}

// The markups a save left pending for a server database are found again by its connection
// string, whatever the working folder is then.
class PostgreSQLConfigStore : public ConfigStoreTest {};

// The save throws because the quote database was opened read-only, which leaves the markup
// pending. Changing the working folder before FinishPendingMarkup shows that the pending entry is
// found by its address, not by a relative path.
TEST_F(PostgreSQLConfigStore, MarkupsLeftPendingForAServerDatabaseAreFinishedAtItsNextOpen) {
    PostgresServer& server = PostgresServer::instance();
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    const QString address = server.newDatabaseAddress();
    QString error;
    ASSERT_TRUE(CreateDeliveredTavrinDatabase(address, &error)) << error.toStdString();
    {
        // The quote database refuses the write: the markups stay pending.
        Database readOnly = Database::Open(address, false, true);
        EXPECT_THROW(store.Save({}, readOnly, {{"NewMarkup", 30.0}}), RuntimeError);
    }
    const QString before = QDir::currentPath();
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    Database quote = Database::Open(address);
    const bool finished = store.FinishPendingMarkup(quote);
    // The working folder is put back right after the call, before any expectation runs.
    QDir::setCurrent(before);
    EXPECT_TRUE(finished);
    Recordset markup = quote.OpenRecordset("Markup", RecordsetType::Table);
    EXPECT_EQ(markup.Fields("NewMarkup").Value().toDouble(), 30.0);
}

} // namespace
