/*
 * Checks UpgradeTavrinDatabase and the helpers around it. Databases of each older revision are
 * built with OldQuoteDatabase::build and upgraded. Their structure, through describe, must then
 * equal a freshly delivered database, and their records, read through column and dumpData, must be
 * kept and converted. Progress goes to the fixture's shared sink and to a new "step " sink that
 * the factory lambda makes for each step. Both write into one Log, so tests can check the exact
 * order of events. Other tests cover rollback on failure, invalid revisions, tables and fields
 * added later without a revision change, rewriting of saved query formulas, and
 * LinkedObjectSourcePath.
 */
#include "DatabaseFixture.h"
#include "OldQuoteDatabase.h"
#include "TestProgramFolder.h"
#include "core/RuntimeError.h"
#include "database/Connection.h"
#include "database/Database.h"
#include "database/TavrinSchema.h"
#include "database/TavrinUpgrade.h"

#include <QDir>
#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Everything a database holds, in a form that compares regardless of field order.
QStringList describe(Database& db) {
    QStringList out;
    for (const TableDef& t : db.TableDefs()) {
        for (const FieldDef& f : t.Fields())
            out << QStringLiteral("field %1.%2 %3 %4 req=%5 zl=%6 attr=%7 def=%8")
                       .arg(t.Name(), f.Name)
                       .arg(int(f.Type))
                       .arg(f.Size)
                       .arg(f.Required)
                       .arg(f.AllowZeroLength)
                       .arg(f.Attributes)
                       .arg(f.DefaultValue);
        for (const IndexDef& x : t.Indexes())
            out << QStringLiteral("index %1.%2 %3 %4 %5")
                       .arg(t.Name(), x.Name)
                       .arg(x.Primary)
                       .arg(x.Unique)
                       .arg(x.Fields.join(','));
    }
    // Only the first field pair of each relation is described.
    for (const Relation& r : db.Relations())
        out << QStringLiteral("relation %1 %2 %3 %4 %5")
                   .arg(r.Name, r.Table, r.ForeignTable, r.Fields.first().Name,
                        r.Fields.first().ForeignName);
    // The query text is included, so any change to a stored query's SQL shows up as a difference.
    for (const QueryDef& q : db.QueryDefs())
        out << QStringLiteral("query %1 %2").arg(q.Name(), q.SQL());
    // Sorting makes the description independent of the order of tables, fields, indexes and
    // queries.
    out.sort();
    return out;
}

// Field names are sorted, but rows keep the order the table gives them. A renumbering or
// reordering of records therefore shows up. Nulls print as "<null>", and Currency values print
// through their own toString, so amounts compare exactly.
QStringList dumpData(Database& db) {
    QStringList out;
    for (const TableDef& t : db.TableDefs()) {
        QStringList names;
        for (const FieldDef& f : t.Fields())
            names << f.Name;
        names.sort();
        for (Recordset rs = db.OpenRecordset(t.Name(), RecordsetType::Snapshot); !rs.IsEOF();
             rs.MoveNext()) {
            QStringList row;
            for (const QString& n : names) {
                const QVariant v = rs.Fields(n).Value();
                row << n + "=" +
                           (v.isNull() ? QStringLiteral("<null>")
                            : v.userType() == qMetaTypeId<Currency>()
                                ? v.value<Currency>().toString()
                                : v.toString());
            }
            out << t.Name() + ": " + row.join(' ');
        }
    }
    return out;
}

// One list shared by every sink, so shared and per-step events keep their true interleaving.
struct Log {
    QStringList events;
};

// Records each progress call as text behind its prefix. begin also logs the maximum and stage
// count it was given. stopRequested returns false, so an upgrade is never cancelled from here.
class RecordingSink : public ProgressSink {
public:
    RecordingSink(Log* log, QString prefix) : m_log(log), m_prefix(std::move(prefix)) {}
    void begin(const QString& panel1, int maximum, int stages) override {
        m_log->events
            << m_prefix + QStringLiteral("begin %1 | %2 %3").arg(panel1).arg(maximum).arg(stages);
    }
    void setDetail(const QString& panel2) override {
        m_log->events << m_prefix + "detail " + panel2;
    }
    void advance() override { m_log->events << m_prefix + "advance"; }
    bool stopRequested() const override { return false; }
    void end() override { m_log->events << m_prefix + "end"; }

private:
    // Not owned. The fixture's log outlives the shared sink and every step sink the upgrade makes
    // during the call.
    Log* m_log;
    QString m_prefix;
};

class TavrinUpgradeTest : public ::testing::Test {
protected:
    QString path(const QString& name) { return folder.filePath(name); }
    // A file in the program folder, or a database not made yet on the test server.
    QString place(TestEngine engine, const QString& name) {
        // For PostgreSQL the name is ignored and every call yields a new address. EXPECT is used
        // instead of ASSERT because this function returns a value.
        if (engine == TestEngine::SQLite)
            return path(name);
        PostgresServer& server = PostgresServer::instance();
        EXPECT_TRUE(server.isRunning()) << server.error().toStdString();
        return server.newDatabaseAddress();
    }
    // Creates the delivered database once per engine for each test and caches its location in
    // deliveredAt: slot 0 for SQLite, slot 1 for PostgreSQL. Each call then opens it again.
    Database delivered(TestEngine engine = TestEngine::SQLite) {
        QString& p = deliveredAt[engine == TestEngine::SQLite ? 0 : 1];
        if (p.isEmpty()) {
            p = place(engine, "DELIVERED.MDB");
            QString error;
            EXPECT_TRUE(CreateDeliveredTavrinDatabase(p, &error)) << error.toStdString();
        }
        return Database::Open(p);
    }
    // Gives the upgrade the shared sink and a factory that makes a fresh "step " sink on each
    // call. With an empty converter, the upgrade uses whatever default it has.
    TavrinUpgradeResult upgrade(Database& db, const QString& revision,
                                const LinkedObjectConverter& converter = {}) {
        return UpgradeTavrinDatabase(
            db, revision, &shared,
            [this] { return std::make_unique<RecordingSink>(&log, QStringLiteral("step ")); },
            converter);
    }

    TestProgramFolder folder;
    QString deliveredAt[2];
    Log log;
    // Declared after log, so log already exists when the sink takes its address.
    RecordingSink shared{&log, QStringLiteral("shared ")};
};

// One field of every row of a table, stored query or SELECT, in the order returned.
QVariantList column(Database& db, const QString& sql, const QString& field) {
    QVariantList values;
    for (Recordset rs = db.OpenRecordset(sql, RecordsetType::Snapshot); !rs.IsEOF(); rs.MoveNext())
        values << rs.Fields(field).Value();
    return values;
}

class EveryOlderRevision
    : public TavrinUpgradeTest,
      public ::testing::WithParamInterface<std::tuple<std::string, TestEngine>> {};

TEST_P(EveryOlderRevision, EndsAtTheCurrentStructureWithItsRecordsKeptAndConverted) {
    const QString revision = QString::fromStdString(std::get<0>(GetParam()));
    const TestEngine engine = std::get<1>(GetParam());
    // The revision number picks the expectations that differ by age. Below 3, the lines are
    // renumbered from 1. From 3 on, the lines keep their stored keys, which start at 10. The
    // picture fields are checked from 2 on.
    const int r = OldQuoteDatabase::revisionNumber(revision);
    const QString file = place(engine, "OLD.MDB");
    OldQuoteDatabase::build(file, revision);
    Database db = Database::Open(file);
    // build wrote this revision into Info, so the upgrade starts from the revision it is told.
    ASSERT_EQ(ReadTavrinRevision(db), revision);

    const TavrinUpgradeResult result = upgrade(db, revision);
    ASSERT_TRUE(result.ok()) << result.step.toStdString() << ": "
                             << result.error.description().toStdString();
    EXPECT_EQ(result.revision, "010.000");
    EXPECT_EQ(ReadTavrinRevision(db), "010.000");

    // Compared with a delivered database on the same engine, since field types may differ between
    // engines.
    Database current = delivered(engine);
    EXPECT_EQ(describe(db), describe(current));

    // Quote lines: numbered in table order when the key was not a Long; older labour kinds
    // become labour of their rate type.
    const auto lines = OldQuoteDatabase::lines();
    QVariantList ids, types, rateTypes, names, charges;
    for (int i = 0; i < lines.size(); ++i) {
        const auto& l = lines.at(i);
        // Worked case: with r = 2, the first line gets 1 and the sixth gets 6. With r = 3 or more,
        // they keep 10 and 15.
        ids << (r < 3 ? i + 1 : 10 + i);
        // Old types above 2 all become 2. The kind they stood for moves into RateTypeID through
        // rateTypeOf.
        types << (l.oldType > 2 ? 2 : l.oldType);
        rateTypes << OldQuoteDatabase::rateTypeOf(l.oldType);
        names << QString::fromLatin1(l.name);
        // Charges are compared as Currency text, so no floating-point rounding enters the check.
        charges << Currency::fromCents(l.cents).toString();
    }
    const QString order = "SELECT * FROM QuoteDetail ORDER BY QuoteDetailID";
    EXPECT_EQ(column(db, order, "QuoteDetailID"), ids);
    EXPECT_EQ(column(db, order, "Name"), names);
    EXPECT_EQ(column(db, order, "Type"), types);
    EXPECT_EQ(column(db, order, "RateTypeID"), rateTypes);
    QVariantList gotCharges;
    for (const QVariant& v : column(db, order, "AdjustedCharge"))
        gotCharges << v.value<Currency>().toString();
    EXPECT_EQ(gotCharges, charges);

    const QString rates = "SELECT * FROM Rate ORDER BY RateID";
    // Every Rate record ends as type 2. Its rate type follows the record order: Remove and
    // Replace, Repair, Refinishing.
    EXPECT_EQ(column(db, rates, "Type"), QVariantList({2, 2, 2}));
    EXPECT_EQ(column(db, rates, "RateTypeID"),
              QVariantList({OldQuoteDatabase::kRemoveAndReplace(), OldQuoteDatabase::kRepair(),
                            OldQuoteDatabase::kRefinishing()}));

    // Linked objects become the paths of their files (none for one that has no path).
    const QString quotes = "SELECT * FROM Quote ORDER BY QuoteID";
    if (r >= 2) {
        EXPECT_EQ(column(db, quotes, "Pic1"),
                  QVariantList({QString("C:\\Photos\\front.jpg"), QVariant(), QVariant()}));
        EXPECT_EQ(column(db, quotes, "Pic2"),
                  QVariantList({QString("D:\\Docs\\estimate.doc"), QVariant(), QVariant()}));
        EXPECT_EQ(column(db, quotes, "Pic3"), QVariantList({QVariant(), QVariant(), QVariant()}));
        EXPECT_EQ(column(db, quotes, "Pic4"),
                  QVariantList({QVariant(), QVariant(), QString("E:\\rear.jpg")}));
    }
    EXPECT_EQ(column(db, quotes, "Status"), QVariantList({0, 1, 2}));
    // The long item name survives the upgrade whole.
    EXPECT_EQ(column(db, "SELECT * FROM Item WHERE Type = 0 ORDER BY ItemID", "Name"),
              QVariantList({QString("Front bumper"), QString(OldQuoteDatabase::longItemName())}));
    EXPECT_EQ(column(db, "SELECT * FROM PostCode", "Postcode"),
              QVariantList({QString("2000"), QString("2150")}));
    EXPECT_EQ(column(db, "SELECT * FROM Client ORDER BY ClientID", "ContactLastName"),
              QVariantList({QString("Smith"), QString("O'Brien")}));
    EXPECT_EQ(
        column(db, "AllRateTypes", "Name"),
        QVariantList({QString("Repair"), QString("Remove and Replace"), QString("Refinishing")}));

    // A line added after the upgrade takes the next number and its defaults.
    db.Execute("INSERT INTO QuoteDetail (QuoteDetailID, QuoteID, Name) VALUES (?, 1, 'New')",
               {ids.last().toInt() + 1});
    // The new line was inserted without SectionPrintNumber, so it takes the field's default of -1.
    EXPECT_EQ(column(db, "SELECT * FROM QuoteDetail WHERE Name = 'New'", "SectionPrintNumber"),
              QVariantList{-1});
    // New records of rebuilt tables number on from the kept ones.
    db.Execute("INSERT INTO Quote (VehicleID, EmployeeID) VALUES (1, 1)");
    // Three quotes were kept, so the next automatic key is 4, not 1.
    EXPECT_EQ(column(db, quotes, "QuoteID").last(), 4);
}

// Every revision before the current one. Each is combined with both engines below.
const auto kOlderRevisions =
    ::testing::Values<std::string>("001.000", "002.000", "003.000", "004.000", "005.000", "006.000",
                                   "007.000", "008.000", "009.000");
INSTANTIATE_TEST_SUITE_P(SQLite, EveryOlderRevision,
                         ::testing::Combine(kOlderRevisions,
                                            ::testing::Values(TestEngine::SQLite)));
INSTANTIATE_TEST_SUITE_P(PostgreSQL, EveryOlderRevision,
                         ::testing::Combine(kOlderRevisions,
                                            ::testing::Values(TestEngine::PostgreSQL)));

// A current database passes every step unchanged. No step sink is made. The shared sink sees
// begin, detail and eight advances, and is never sent end.
TEST_F(TavrinUpgradeTest, CurrentDatabaseGoesThroughEveryStepUnchanged) {
    Database db = delivered();
    OldQuoteDatabase::fill(db, 10);
    const QStringList structure = describe(db);
    const QStringList data = dumpData(db);

    const TavrinUpgradeResult result = upgrade(db, "010.000");
    ASSERT_TRUE(result.ok()) << result.error.description().toStdString();
    EXPECT_EQ(result.revision, "010.000");
    EXPECT_EQ(describe(db), structure);
    EXPECT_EQ(dumpData(db), data);

    // The database name uses native separators. The begin call passes 10 as both the maximum and
    // the stage count.
    QStringList expected = {
        "shared begin Analysing database '" + QDir::toNativeSeparators(db.Name()) +
            "' to see if any updates are needed. | 10 10",
        "shared detail Please be patient, this process may take a moment to complete."};
    for (int i = 0; i < 8; ++i)
        expected << "shared advance";
    EXPECT_EQ(log.events, expected);
}

// Keeps begin, end and "Processing record" events of the step sinks, and drops other detail texts
// so that expected lists stay short.
QStringList stepEvents(const QStringList& events) {
    QStringList steps;
    for (const QString& e : events)
        if (e.startsWith("step begin") || e.startsWith("step end") ||
            e.startsWith("step detail Processing record"))
            steps << e;
    return steps;
}

// Upgrading from 002.000 runs five steps that work through records, each under its own sink. The
// numbers after "|" are the maximum and the stages passed to begin. For example, "3 3" is the Rate
// step over its three records, the only one here that reports "Processing record".
TEST_F(TavrinUpgradeTest, StepsThatWorkThroughRecordsShowTheirOwnProgress) {
    const QString file = path("OLD.MDB");
    OldQuoteDatabase::build(file, "002.000");
    Database db = Database::Open(file);
    ASSERT_TRUE(upgrade(db, "002.000").ok());
    const QString name = QDir::toNativeSeparators(db.Name());
    // The lines are numbered in the same copy that adds their rate types.
    EXPECT_EQ(stepEvents(log.events).join('\n').toStdString(),
              QStringList({"step begin Converting OLE fields to text fields in the 'Quote' table "
                           "in database '" +
                               name + "'. | 3 1",
                           "step end",
                           "step begin Updating 'Rate Type' fields in the 'QuoteDetail' table "
                           "in database '" +
                               name + "'. | 6 1",
                           "step end",
                           "step begin Updating 'Rate Type' fields in the 'Rate' table in "
                           "database '" +
                               name + "'. | 3 3",
                           "step detail Processing record 3 of 3.", "step end",
                           "step begin Learning which lines go together in the quotes of "
                           "database '" +
                               name + "'. | 6 2",
                           "step end",
                           "step begin Building the search index of database '" + name + "'. | 4 4",
                           "step end"})
                  .join('\n')
                  .toStdString());
    // The Quote step words its detail differently, so stepEvents drops it and it is checked here.
    EXPECT_TRUE(log.events.contains("step detail Processing Quote record 3 of 3."));
    EXPECT_TRUE(log.events.contains("step detail Indexing the vehicles."));
    // The shared sink advances eight times, whichever steps do work.
    EXPECT_EQ(log.events.count("shared advance"), 8);
}

TEST_F(TavrinUpgradeTest, LinesThatOnlyNeedNumbersAreNumberedUnderTheirOwnProgress) {
    const QString file = path("OLD.MDB");
    OldQuoteDatabase::build(file, "002.000");
    Database db = Database::Open(file);
    const TableDef current = TavrinSchema::table("QuoteDetail");
    // With the three newer fields already added from the current definition, the lines need only
    // their numbers. That happens in a separate step over all six records.
    for (const char* f : {"RateTypeID", "SectionPrintNumber", "SectionPrintText"})
        db.TableDefs("QuoteDetail").AppendField(current.Field(f));
    ASSERT_TRUE(upgrade(db, "002.000").ok());
    const QString name = QDir::toNativeSeparators(db.Name());
    EXPECT_THAT(
        stepEvents(log.events).join('\n').toStdString(),
        ::testing::HasSubstr(("step begin Updating 'QuoteDetail' table in database '" + name +
                              "'. | 6 1\nstep detail Processing record 6 of 6.\nstep end")
                                 .toStdString()));
    EXPECT_EQ(column(db, "SELECT * FROM QuoteDetail ORDER BY QuoteDetailID", "QuoteDetailID"),
              QVariantList({1, 2, 3, 4, 5, 6}));
    // The numbered key ends up as a Long.
    EXPECT_EQ(db.TableDefs("QuoteDetail").Field("QuoteDetailID").Type, FieldType::Long);
}

TEST_F(TavrinUpgradeTest, RateTableIsRenumberedOnlyWhenItsFirstRecordHasNoRateType) {
    struct Case {
        int firstRateType;
        QVariantList types;
        QVariantList rateTypes;
    };
    const QList<Case> cases = {
        {2, {2, 3, 2}, {2, -1, 3}},  // first record set: later ones stay as they are
        {-1, {2, 2, 2}, {2, 1, 2}}}; // first record unset: every labour rate renumbered
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstRateType);
        const QString file = path(QString("RATES%1.MDB").arg(c.firstRateType));
        OldQuoteDatabase::build(file, "009.000");
        Database db = Database::Open(file);
        // Before each case, the Panel record is set to type 3 with no rate type.
        db.Execute("UPDATE Rate SET Type = 3, RateTypeID = -1 WHERE SubClass = 'Panel'");
        // The Labour record's rate type is set to the case's value. In the first case, the Panel
        // record is left at 3 and -1. In the second, it becomes type 2 with rate type 1.
        db.Execute("UPDATE Rate SET RateTypeID = ? WHERE SubClass = 'Labour'", {c.firstRateType});
        ASSERT_TRUE(upgrade(db, "009.000").ok());
        const QString rates = "SELECT * FROM Rate ORDER BY RateID";
        EXPECT_EQ(column(db, rates, "Type"), c.types);
        EXPECT_EQ(column(db, rates, "RateTypeID"), c.rateTypes);
    }
}

TEST_F(TavrinUpgradeTest, StructureFixesKeepItemsWithoutANameAndDropPostCodesWithoutACode) {
    const QString file = path("OLD.MDB");
    OldQuoteDatabase::build(file, "001.000");
    Database db = Database::Open(file);
    // Three postcodes: an empty code, no code at all, and a code padded with spaces.
    db.Execute("INSERT INTO PostCode (Suburb, Postcode) VALUES ('NOWHERE', '')");
    db.Execute("INSERT INTO PostCode (Suburb) VALUES ('NOWHERE ELSE')");
    db.Execute("INSERT INTO PostCode (Suburb, Postcode) VALUES ('CANBERRA', ' 2600 ')");
    // An item with no name, and an existing item whose name is given surrounding spaces.
    db.Execute("INSERT INTO Item (Type, Abbrev) VALUES (0, 'NN')");
    db.Execute("UPDATE Item SET Name = ' Front bumper ' WHERE Name = 'Front bumper'");

    ASSERT_TRUE(upgrade(db, "001.000").ok());
    // The empty and missing codes are gone, and the padded one is trimmed to "2600".
    EXPECT_EQ(column(db, "SELECT * FROM PostCode", "Postcode"),
              QVariantList({QString("2000"), QString("2150"), QString("2600")}));
    // Item names are not trimmed. The nameless item gains "(no name)" instead of being dropped.
    EXPECT_EQ(column(db, "SELECT * FROM Item ORDER BY ItemID", "Name"),
              QVariantList({QString(" Front bumper "), QString(OldQuoteDatabase::longItemName()),
                            QString("Touch-up paint"), QString("(no name)")}));
}

TEST_F(TavrinUpgradeTest, StructureFixesCutValuesWiderThanTheirFieldAndKeepEveryRow) {
    const QString file = path("WIDE.MDB");
    OldQuoteDatabase::build(file, "001.000");
    Database db = Database::Open(file);
    // 260 characters: 250 'n' and ten digits, wider than the 255 the field now allows.
    const QString longName = QString(250, 'n') + "0123456789";
    {
        // Values an older engine let through, past the widths the fields now have.
        Transaction t = db.BeginTransaction();
        sqlite3* handle = db.connection()->handle();
        ASSERT_EQ(
            sqlite3_exec(handle, "PRAGMA ignore_check_constraints = ON", nullptr, nullptr, nullptr),
            SQLITE_OK);
        db.Execute("UPDATE PostCode SET Postcode = ? WHERE Suburb = 'SYDNEY'",
                   {"2000 SYDNEY CBD NSW AUSTRALIA"});
        db.Execute("UPDATE Item SET Name = ? WHERE Name = 'Front bumper'", {longName});
        t.Commit();
        sqlite3_exec(handle, "PRAGMA ignore_check_constraints = OFF", nullptr, nullptr, nullptr);
    }
    // Record counts are taken first, to prove below that cutting values loses no rows.
    const qint64 items = db.TableDefs("Item").RecordCount();
    const qint64 postCodes = db.TableDefs("PostCode").RecordCount();

    const TavrinUpgradeResult result = upgrade(db, "001.000");
    ASSERT_TRUE(result.ok()) << result.error.description().toStdString();
    EXPECT_EQ(db.TableDefs("Item").RecordCount(), items);
    EXPECT_EQ(db.TableDefs("PostCode").RecordCount(), postCodes);
    // The postcode is cut to its first 20 characters, "2000 SYDNEY CBD NSW ", including the
    // trailing space.
    EXPECT_EQ(column(db, "SELECT * FROM PostCode WHERE Suburb = 'SYDNEY'", "Postcode"),
              QVariantList({QString("2000 SYDNEY CBD NSW ")}));
    EXPECT_EQ(column(db, "SELECT * FROM Item ORDER BY ItemID", "Name").first(),
              QVariant(longName.left(255)));
}

TEST_F(TavrinUpgradeTest, UnknownRevisionOrMissingInfoChangesNothing) {
    Database db = delivered();
    OldQuoteDatabase::fill(db, 10);
    const QStringList before = describe(db) + dumpData(db);
    // Malformed or out-of-range revisions: letters, empty, newer than current, a missing leading
    // zero, below 001, and a trailing space. Each yields InvalidRevision with a description and no
    // progress events.
    for (const char* revision : {"abc", "", "011.000", "10.000", "000.500", "009.000 "}) {
        SCOPED_TRACE(revision);
        const TavrinUpgradeResult result = upgrade(db, revision);
        EXPECT_EQ(result.status, TavrinUpgradeResult::Status::InvalidRevision);
        EXPECT_FALSE(result.error.description().isEmpty());
    }
    EXPECT_EQ(describe(db) + dumpData(db), before);
    EXPECT_TRUE(log.events.isEmpty());

    // Without Info, the revision cannot be read. An upgrade told a valid revision still reports
    // InvalidRevision.
    db.DeleteTableDef("Info");
    EXPECT_THROW(ReadTavrinRevision(db), RuntimeError);
    EXPECT_EQ(upgrade(db, "009.000").status, TavrinUpgradeResult::Status::InvalidRevision);
}

class UpgradeOnEachEngine : public TavrinUpgradeTest,
                            public ::testing::WithParamInterface<TestEngine> {};
TAVRIN_ON_EACH_ENGINE(UpgradeOnEachEngine);

TEST_P(UpgradeOnEachEngine, FailureInTheMiddleLeavesTheDatabaseAsItWas) {
    struct Case {
        const char* revision;
        // Applied to the freshly built database before the upgrade.
        std::function<void(Database&)> damage;
        LinkedObjectConverter converter;
        TavrinUpgradeResult::Status status;
        const char* step;
    };
    const QList<Case> cases = {
        {"002.000", [](Database&) {},
         [](const QByteArray&) -> QString {
             throw RuntimeError(3000, "The linked object cannot be read.");
         },
         TavrinUpgradeResult::Status::StepFailed, "ConvertQuoteOLEFieldsToText"},
        {"001.000",
         [](Database& db) { db.DeleteTableDef("PostCode"); },
         {},
         TavrinUpgradeResult::Status::StructureFixFailed,
         "StructureFixes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.revision);
        const QString file = place(GetParam(), QString("FAIL%1.MDB").arg(c.revision));
        OldQuoteDatabase::build(file, c.revision);
        Database db = Database::Open(file);
        // The damage is done before the snapshot, so "before" already includes it.
        c.damage(db);
        const QStringList before = describe(db) + dumpData(db);

        const TavrinUpgradeResult result = upgrade(db, c.revision, c.converter);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.step, c.step);
        EXPECT_EQ(describe(db) + dumpData(db), before);
        // Closing and reopening shows that nothing failed was committed to storage, not just
        // hidden in the open session.
        db.Close();
        Database again = Database::Open(file);
        EXPECT_EQ(describe(again) + dumpData(again), before);
        EXPECT_EQ(ReadTavrinRevision(again), c.revision);
    }
}

// Payments came after "010.000": a database of that revision gains their table at its next
// open, keeps its revision and its records, and the table is made in the upgrade's one
// transaction, so a failure later in it leaves no table behind.
TEST_F(TavrinUpgradeTest, ADatabaseWithoutPaymentsGainsTheirTableInTheSameTransaction) {
    const QString file = path("NOPAY.MDB");
    QString error;
    ASSERT_TRUE(CreateDeliveredTavrinDatabase(file, &error)) << error.toStdString();
    Database db = Database::Open(file);
    OldQuoteDatabase::fill(db, 10);
    // Removing Payment makes a 010.000 database like one from before payments.
    db.DeleteTableDef("Payment");
    const QStringList data = dumpData(db);

    const TavrinUpgradeResult result = upgrade(db, "010.000");
    ASSERT_TRUE(result.ok()) << result.step.toStdString();
    EXPECT_EQ(ReadTavrinRevision(db), "010.000");
    Database current = delivered();
    EXPECT_EQ(describe(db), describe(current));
    EXPECT_EQ(dumpData(db), data);
    // The new table accepts a Currency amount and returns it exactly.
    db.Execute("INSERT INTO Payment (QuoteID, Amount, PaymentDate) VALUES (1, ?, ?)",
               {QVariant::fromValue(Currency::fromCents(12345)),
                QDateTime(QDate(2026, 3, 14), QTime(0, 0))});
    EXPECT_EQ(column(db, "SELECT * FROM Payment", "Amount").first().value<Currency>(),
              Currency::fromCents(12345));

    const QString failing = path("FAILPAY.MDB");
    OldQuoteDatabase::build(failing, "009.000");
    Database old = Database::Open(failing);
    // The trigger aborts any update of Info. The final WriteTavrinRevision step therefore fails,
    // and every earlier change, the new Payment table included, must be rolled back.
    old.Execute("CREATE TRIGGER fault BEFORE UPDATE ON Info BEGIN SELECT RAISE(ABORT, 'disk "
                "full'); END");
    const QStringList before = describe(old) + dumpData(old);
    const TavrinUpgradeResult failed = upgrade(old, "009.000");
    EXPECT_EQ(failed.status, TavrinUpgradeResult::Status::StepFailed);
    EXPECT_EQ(failed.step, "WriteTavrinRevision");
    EXPECT_EQ(describe(old) + dumpData(old), before);
}

TEST_F(TavrinUpgradeTest, ADatabaseWithoutTheClientNameIndexGainsItAndKeepsItsRevision) {
    const QString file = path("NONAME.MDB");
    QString error;
    ASSERT_TRUE(CreateDeliveredTavrinDatabase(file, &error)) << error.toStdString();
    Database db = Database::Open(file);
    OldQuoteDatabase::fill(db, 10);
    // Removing the index makes a 010.000 database like one from before the client name index.
    db.TableDefs("Client").DeleteIndex("ContactName");
    const QStringList data = dumpData(db);

    const TavrinUpgradeResult result = upgrade(db, "010.000");
    ASSERT_TRUE(result.ok()) << result.step.toStdString();
    EXPECT_EQ(ReadTavrinRevision(db), "010.000");
    Database current = delivered();
    EXPECT_EQ(describe(db), describe(current));
    EXPECT_EQ(dumpData(db), data);
}

// Saved queries with the line formula written out (the delivered ones and a workshop's own) work
// out the subtotal with LineSubtotal; everything else in their text stays.
TEST_F(TavrinUpgradeTest, SavedQueriesTakeTheLineSubtotalFunctionInPlaceOfTheFormula) {
    Database db = delivered();
    OldQuoteDatabase::fill(db, 10);
    // The delivered query is reset to its older stored text. The upgrade must bring it back to the
    // current text.
    db.QueryDefs("QuoteDetailsGivenQuoteID")
        .SetSQL(OldQuoteDatabase::storedSql("QuoteDetailsGivenQuoteID"));
    // Written-out variants: one wrapped in ccur with no spaces, and one inside SUM with 1.0. Both
    // become LineSubtotal calls, and the rest of their text stays.
    db.CreateQueryDef("OwnLines", "SELECT Name, ccur( AdjustedCharge*Units*(1+Markup+Freight) ) "
                                  "AS Amount, Units * 2 AS Twice FROM QuoteDetail ORDER BY Name;");
    db.CreateQueryDef("OwnSum", "SELECT SUM(AdjustedCharge * Units * (1.0 + Markup + Freight)) "
                                "AS Total FROM QuoteDetail;");
    // No AdjustedCharge factor, so this does not match the formula and is left as it is.
    const QString untouched = "SELECT Units * (1 + Markup + Freight) AS Factor FROM QuoteDetail;";
    db.CreateQueryDef("OwnFactor", untouched);

    ASSERT_TRUE(upgrade(db, "010.000").ok());
    EXPECT_EQ(db.QueryDefs("QuoteDetailsGivenQuoteID").SQL(),
              TavrinSchema::query("QuoteDetailsGivenQuoteID").sql);
    EXPECT_EQ(db.QueryDefs("OwnLines").SQL(),
              "SELECT Name, LineSubtotal(AdjustedCharge, Units, Markup, Freight) AS Amount, "
              "Units * 2 AS Twice FROM QuoteDetail ORDER BY Name;");
    EXPECT_EQ(db.QueryDefs("OwnSum").SQL(),
              "SELECT SUM(LineSubtotal(AdjustedCharge, Units, Markup, Freight)) AS Total FROM "
              "QuoteDetail;");
    EXPECT_EQ(db.QueryDefs("OwnFactor").SQL(), untouched);
}

// Repair templates came after "010.000": such a database gains both tables, keeps its records
// and its revision, and the tables take a template at once.
TEST_F(TavrinUpgradeTest, ADatabaseWithoutRepairTemplatesGainsTheirTables) {
    const QString file = path("NOTMPL.MDB");
    QString error;
    ASSERT_TRUE(CreateDeliveredTavrinDatabase(file, &error)) << error.toStdString();
    Database db = Database::Open(file);
    OldQuoteDatabase::fill(db, 10);
    db.DeleteTableDef("RepairTemplateLine");
    db.DeleteTableDef("RepairTemplate");
    const QStringList data = dumpData(db);

    const TavrinUpgradeResult result = upgrade(db, "010.000");
    ASSERT_TRUE(result.ok()) << result.step.toStdString();
    EXPECT_EQ(ReadTavrinRevision(db), "010.000");
    Database current = delivered();
    EXPECT_EQ(describe(db), describe(current));
    EXPECT_EQ(dumpData(db), data);
    db.Execute("INSERT INTO RepairTemplate (Name) VALUES ('Front bumper')");
    db.Execute("INSERT INTO RepairTemplateLine (RepairTemplateID, LineNumber, Type, Name, Units) "
               "VALUES (1, 1, 2, 'R&R bumper', 1.5)");
    // The line was inserted without a rate type, so it takes the default of -1.
    EXPECT_EQ(column(db, "SELECT * FROM RepairTemplateLine", "RateTypeID"), QVariantList{-1});
}

// Lost quotes came after "010.000": such a database gains the quote's reason and day (empty on
// every quote) and the list of reasons with the usual ones; run again, the step changes nothing,
// and a list the workshop emptied stays empty.
TEST_F(TavrinUpgradeTest, ADatabaseWithoutLostQuotesGainsTheirFieldsAndReasonsOnce) {
    const QString file = path("NOLOST.MDB");
    QString error;
    ASSERT_TRUE(CreateDeliveredTavrinDatabase(file, &error)) << error.toStdString();
    Database db = Database::Open(file);
    OldQuoteDatabase::fill(db, 10);
    db.DeleteTableDef("LostReason");
    // Removing these two fields and the LostReason table makes a database like one from before
    // lost quotes.
    for (const QString field : {"LostReason", "LostDate"})
        db.TableDefs("Quote").DeleteField(field);
    const QStringList data = dumpData(db);

    const TavrinUpgradeResult result = upgrade(db, "010.000");
    ASSERT_TRUE(result.ok()) << result.step.toStdString();
    EXPECT_EQ(ReadTavrinRevision(db), "010.000");
    Database current = delivered();
    EXPECT_EQ(describe(db), describe(current));
    QStringList kept;
    // The added fields appear in every Quote row as nulls. They sort next to each other, so they
    // are removed as one piece, and LostReason rows are skipped, before comparing with the old
    // dump.
    for (QString row : dumpData(db))
        if (!row.startsWith("LostReason: "))
            kept << row.remove(" LostDate=<null> LostReason=<null>");
    EXPECT_EQ(kept, data);
    EXPECT_EQ(column(db, "SELECT * FROM LostReason ORDER BY LostReasonID", "Name"),
              QVariantList({QString("Price"), QString("Insurer chose another repairer"),
                            QString("Customer did not proceed"), QString("Written off"),
                            QString("Other")}));

    // Empty the list and give quote 1 a reason. A second upgrade must keep both, so the usual
    // reasons are not added again.
    db.Execute("DELETE FROM LostReason");
    db.Execute("UPDATE Quote SET LostReason = 'Price', LostDate = ? WHERE QuoteID = 1",
               {QDateTime(QDate(2026, 3, 14), QTime(9, 0))});
    const QStringList upgraded = describe(db) + dumpData(db);
    ASSERT_TRUE(upgrade(db, "010.000").ok());
    EXPECT_EQ(describe(db) + dumpData(db), upgraded);
}

// The path is read from a linked object with or without the engine header, and from a package. An
// embedded object, a truncated one, an unrecognised header and an empty array each give an empty
// string.
TEST(LinkedObjectSourcePath, ReadsThePathOfLinkedAndPackagedFilesOnly) {
    using namespace OldQuoteDatabase;
    const QByteArray linked = linkedObject("C:\\Photos\\car 1.jpg");
    const QByteArray bare = linked.mid(engineHeader().size());
    // An embedded object: the header, two words, a class name, two empty counted strings, and
    // three bytes of content.
    const QByteArray embedded = engineHeader() + u32(0x0501) + u32(2) + counted("Paint.Picture") +
                                counted("") + counted("") + u32(3) + QByteArray("abc");
    const QList<std::pair<QByteArray, QString>> cases = {
        {linked, "C:\\Photos\\car 1.jpg"},
        {bare, "C:\\Photos\\car 1.jpg"},
        {packageObject("D:\\a.doc"), "D:\\a.doc"},
        {embedded, ""},
        {linked.left(linked.size() - 20), ""},
        {QByteArray("\x15\x1C\xFF\xFF", 4), ""},
        {QByteArray(), ""},
    };
    for (const auto& [object, path] : cases)
        EXPECT_EQ(LinkedObjectSourcePath(object), path) << object.toHex().toStdString();
}

} // namespace
