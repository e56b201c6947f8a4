/*
 * Tests for moving, adding, renaming and deleting rate types through RateTypes against a delivered
 * quote database. Each fixture row of Rate, QuoteDetail and RepairTemplateLine is named "T" plus
 * the type it was created with. After a move, the tests read each row's original type from its
 * name and compare it with its stored RateTypeID. A move must swap the two neighbours' names and
 * carry every row, learned line key and dismissal of one type over to the other exactly once. At
 * the ends of the list or on failure it must leave everything untouched, and it must refuse to act
 * when the name passed no longer matches the id.
 */
#include "SettingsFixture.h"
#include "core/ProgressSink.h"
#include "core/QuoteCodes.h"
#include "core/RuntimeError.h"
#include "database/LineAssociations.h"
#include "settings/RateTypes.h"

#include <sqlite3.h>

namespace {

// The delivered rate types by RateTypeID.
const QString kDelivered[] = {{}, "Repair", "Remove and Replace", "Refinishing"};

class RateTypesTest : public SettingsFixture {
protected:
    void SetUp() override {
        // QuoteDetail ids run from 1 to 9 in creation order, three per type, while Rate and
        // RepairTemplateLine take their keys from the database.
        SettingsFixture::SetUp();
        // Two rates, three quote lines and a template line of each delivered type (1, 2, 3),
        // named after it.
        int line = 0;
        for (int type = 1; type <= 3; ++type) {
            for (int i = 0; i < 2; ++i)
                quoteDB->Execute(
                    QStringLiteral("INSERT INTO Rate (Class, RateTypeID) VALUES (?, ?)"),
                    {QStringLiteral("T%1").arg(type), type});
            for (int i = 0; i < 3; ++i)
                quoteDB->Execute(QStringLiteral("INSERT INTO QuoteDetail (QuoteDetailID, QuoteID, "
                                                "Type, Name, RateTypeID) VALUES (?, 1, 2, ?, ?)"),
                                 {++line, QStringLiteral("T%1").arg(type), type});
            quoteDB->Execute(QStringLiteral("INSERT INTO RepairTemplateLine (RepairTemplateID, "
                                            "Type, Name, RateTypeID) VALUES (1, 2, ?, ?)"),
                             {QStringLiteral("T%1").arg(type), type});
        }
    }
    // "name:RateTypeID" of every row of the table, in key order.
    QStringList rows(const QString& table, const QString& nameField) {
        QStringList list;
        // Orders by the table name followed by ID, taking that as the key column; table and field
        // are pasted into the SQL text, so only fixed names belong here.
        Recordset rs = quoteDB->OpenRecordset(
            QStringLiteral("SELECT %1, RateTypeID FROM %2 ORDER BY %2ID").arg(nameField, table),
            RecordsetType::Snapshot);
        for (; !rs.IsEOF(); rs.MoveNext())
            list << rs.Fields(0).Value().toString() + u':' + rs.Fields(1).Value().toString();
        return list;
    }
    QStringList everything() {
        // A snapshot of all rate types and every row of the three tables, compared before and
        // after an operation to prove nothing changed.
        return rateTypes() + rows(QStringLiteral("Rate"), QStringLiteral("Class")) +
               rows(QStringLiteral("QuoteDetail"), QStringLiteral("Name")) +
               rows(QStringLiteral("RepairTemplateLine"), QStringLiteral("Name"));
    }
};

// One move: the type moved, the direction (-1 up, +1 down), the neighbour id Move should return
// and swap with, and the rate type list expected afterwards.
struct MoveCase {
    qint32 id;
    int direction;
    qint32 neighbour;
    QStringList expectedTypes;
};

class RateTypeMoveTest : public RateTypesTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(RateTypeMoveTest, SwapsNamesAndEveryRowFollowsItsTypeOnce) {
    const MoveCase& c = GetParam();
    // Move returns the id it swapped with; passing the delivered name as the shown name satisfies
    // its check that the id still holds that name.
    EXPECT_EQ(RateTypes(*quoteDB).Move(c.id, kDelivered[c.id], c.direction, quotePath(), nullptr),
              c.neighbour);
    EXPECT_EQ(rateTypes(), c.expectedTypes);
    // Rows of the two types changed places (a row moved twice would be back where it was); the
    // third type's rows are untouched.
    for (const QString& table : {QStringLiteral("Rate"), QStringLiteral("QuoteDetail"),
                                 QStringLiteral("RepairTemplateLine")}) {
        const QString name =
            table == QLatin1String("Rate") ? QStringLiteral("Class") : QStringLiteral("Name");
        for (const QString& row : rows(table, name)) {
            // Recovers the creating type from the name: the row "T2:1" gives section "T2", then
            // "2".
            const int was = row.section(u':', 0, 0).mid(1).toInt();
            // For the case {2, -1, 1}, a row named T2 must now hold 1, one named T1 must hold 2,
            // and a T3 row keeps 3; a row updated twice would be back at its original type and
            // fail.
            const int expected = was == c.id ? c.neighbour : was == c.neighbour ? c.id : was;
            EXPECT_EQ(row.section(u':', 1).toInt(), expected)
                << table.toStdString() << " " << row.toStdString();
        }
    }
}

// Moving type 2 up swaps it with 1, and moving it down swaps it with 3; the expected lists show
// that ids stay put while names and print names trade places.
INSTANTIATE_TEST_SUITE_P(UpAndDown, RateTypeMoveTest,
                         ::testing::Values(MoveCase{2,
                                                    -1,
                                                    1,
                                                    {"1:Remove and Replace:Remove and Replace",
                                                     "2:Repair:Repair",
                                                     "3:Refinishing:Refinishing"}},
                                           MoveCase{2,
                                                    +1,
                                                    3,
                                                    {"1:Repair:Repair", "2:Refinishing:Refinishing",
                                                     "3:Remove and Replace:Remove and Replace"}}));

TEST_F(RateTypesTest, TheEndsOfTheListDoNotMove) {
    const QStringList before = everything();
    // Move returns 0 at either end: type 1 cannot go up and the last delivered type cannot go
    // down.
    EXPECT_EQ(RateTypes(*quoteDB).Move(1, kDelivered[1], -1, quotePath(), nullptr), 0);
    EXPECT_EQ(RateTypes(*quoteDB).Move(3, kDelivered[3], +1, quotePath(), nullptr), 0);
    EXPECT_EQ(everything(), before);
}

TEST_F(RateTypesTest, AFailureWhileMovingLeavesEveryRateAsItWas) {
    const QStringList before = everything();
    // Closes the database so a separate SQLite connection can add a trigger that aborts every
    // update of QuoteDetail, then reopens it, so Move's update of quote lines fails.
    quoteDB->Close();
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(quotePath().toUtf8().constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw,
                           "CREATE TRIGGER refuse BEFORE UPDATE ON QuoteDetail BEGIN "
                           "SELECT RAISE(ABORT, 'disk trouble'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    quoteDB = std::make_shared<Database>(Database::Open(quotePath()));

    // The failure must surface as RuntimeError and, per the check after it, leave rate types and
    // all three tables exactly as before, so whatever Move changed before the abort is undone.
    EXPECT_THROW(RateTypes(*quoteDB).Move(2, kDelivered[2], -1, quotePath(), nullptr),
                 RuntimeError);
    EXPECT_EQ(everything(), before);
}

// What the quotes taught follows its type too: labour learned under Repair is still suggested
// as Repair labour, and a suggestion dismissed stays dismissed.
TEST_F(RateTypesTest, LearnedLabourAndDismissalsFollowTheirType) {
    // "Panel" labour learned under Repair and under Remove and Replace, the first dismissed for
    // quote 7; and a part of that name.
    for (qint32 type : {1, 2}) {
        // The key text comes from LineAssociations::LineKey for a labour line of the given type,
        // so its form is not hard-coded; LineKeyID equals the type.
        QuoteLine labour;
        labour.type = ItemType::Labour;
        labour.name = QStringLiteral("Panel");
        labour.rateTypeId = type;
        quoteDB->Execute(QStringLiteral("INSERT INTO LineKey (LineKeyID, KeyText, Quotes, Type, "
                                        "Name, RateTypeID) VALUES (?, ?, 5, ?, 'Panel', ?)"),
                         {type, LineAssociations::LineKey(labour), labour.type, type});
    }
    // A part key with RateTypeID -1, which must come through the move unchanged.
    quoteDB->Execute(QStringLiteral("INSERT INTO LineKey (LineKeyID, KeyText, Quotes, Type, Name, "
                                    "RateTypeID) VALUES (3, 'P0:panel', 5, 0, 'Panel', -1)"));
    // A dismissal stored under the key text that the expected result below gives the Repair labour
    // line.
    quoteDB->Execute(QStringLiteral(
        "INSERT INTO SuggestionDismissal (QuoteID, KeyText) VALUES (7, 'L1:panel')"));

    // Moving type 1 down swaps it with 2, so the returned neighbour is 2.
    ASSERT_EQ(RateTypes(*quoteDB).Move(1, kDelivered[1], +1, quotePath(), nullptr), 2);
    QStringList keys;
    for (RowReader rows = quoteDB->ReadRows(
             QStringLiteral("SELECT LineKeyID, KeyText, RateTypeID FROM LineKey ORDER BY "
                            "LineKeyID"));
         rows.next();)
        keys << QStringLiteral("%1 %2 %3")
                    .arg(rows.integer(0))
                    .arg(rows.text(1))
                    .arg(rows.integer(2));
    // Keys 1 and 2 traded types, and each key text now names its new type; the part key is
    // untouched.
    EXPECT_EQ(keys, (QStringList{"1 L2:panel 2", "2 L1:panel 1", "3 P0:panel -1"}));
    RowReader dismissed = quoteDB->ReadRows(
        QStringLiteral("SELECT KeyText FROM SuggestionDismissal WHERE QuoteID = 7"));
    ASSERT_TRUE(dismissed.next());
    // The dismissal's key text followed its line to the new type, and exactly one row remains for
    // quote 7.
    EXPECT_EQ(dismissed.text(0), QStringLiteral("L2:panel"));
    EXPECT_FALSE(dismissed.next());
}

TEST_F(RateTypesTest, AddsRenamesAndDeletes) {
    RateTypes types(*quoteDB);
    const qint32 id = types.Add(QStringLiteral("Paint"), QStringLiteral("Painting"));
    // The first added type gets id 4, after the three delivered ones.
    EXPECT_EQ(id, 4);
    // A lower-case lookup finds "Paint", so Exists ignores case.
    EXPECT_TRUE(types.Exists(QStringLiteral("paint")));
    EXPECT_TRUE(types.Rename(id, QStringLiteral("Paint"), QStringLiteral("Paintless")));
    // Each change takes the name currently stored as a guard, so after the rename the new name is
    // passed.
    EXPECT_TRUE(types.SetPrintName(id, QStringLiteral("Paintless"), QStringLiteral("PDR")));
    EXPECT_EQ(rateTypes().last(), QStringLiteral("4:Paintless:PDR"));
    // Deleting type 1 removes it without renumbering the rest: the list now starts at id 2.
    EXPECT_TRUE(types.Delete(1, kDelivered[1]));
    EXPECT_EQ(rateTypes().first(), QStringLiteral("2:Remove and Replace:Remove and Replace"));
    EXPECT_FALSE(types.Exists(QStringLiteral("Repair")));
}

// A rate type renamed, reordered or deleted at another workstation since its name was shown: the
// key may stand for another type now, so nothing is written.
TEST_F(RateTypesTest, AChangeToARateTypeNoLongerShownIsRefused) {
    RateTypes types(*quoteDB);
    // After this move, id 2 holds "Repair" and id 1 holds "Remove and Replace", so kDelivered[2]
    // no longer matches id 2.
    ASSERT_EQ(types.Move(2, kDelivered[2], -1, quotePath(), nullptr), 1); // now 2 is "Repair"
    const QStringList before = everything();
    const QString stale = kDelivered[2];
    // Every change given the stale name returns kChangedElsewhere or false, and so does an id that
    // does not exist; the comparison after proves none of them wrote anything.
    EXPECT_EQ(types.Move(2, stale, -1, quotePath(), nullptr), RateTypes::kChangedElsewhere);
    EXPECT_FALSE(types.Rename(2, stale, QStringLiteral("Panel")));
    EXPECT_FALSE(types.SetPrintName(2, stale, QStringLiteral("Panel")));
    EXPECT_FALSE(types.Delete(2, stale));
    EXPECT_EQ(types.Move(9, QStringLiteral("Gone"), +1, quotePath(), nullptr),
              RateTypes::kChangedElsewhere);
    EXPECT_EQ(everything(), before);
}

// What a progress display was asked to show.
class RecordingProgress : public ProgressSink {
public:
    void begin(const QString& panel1, int maximum, int stages) override {
        shown << QStringLiteral("%1 (%2/%3)").arg(panel1).arg(maximum).arg(stages);
    }
    void setDetail(const QString& panel2) override { shown << panel2; }
    void advance() override { ++advanced; }
    // Never asks to stop, so a move given this sink is not cut short.
    bool stopRequested() const override { return false; }
    void end() override { shown << QStringLiteral("end"); }

    QStringList shown;
    int advanced = 0;
};

TEST_F(RateTypesTest, QuoteLinesAreRenumberedAHundredAtATimeInTheirOwnProgressWindow) {
    const struct {
        int lines;
        QStringList chunks;
    } cases[] = {{100, {"Processing records 1 to 100 of 100"}},
                 {201,
                  {"Processing records 1 to 100 of 201", "Processing records 101 to 200 of 201",
                   "Processing records 201 to 201 of 201"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        // Replaces the fixture's quote lines with the case's count, giving odd ids type 1 and even
        // ids type 2.
        quoteDB->Execute(QStringLiteral("DELETE FROM QuoteDetail"));
        for (int line = 1; line <= c.lines; ++line)
            quoteDB->Execute(QStringLiteral("INSERT INTO QuoteDetail (QuoteDetailID, QuoteID, "
                                            "Type, Name, RateTypeID) VALUES (?, 1, 2, 'T', ?)"),
                             {line, line % 2 ? 1 : 2});
        // Move takes one sink for the per-table progress and another for the quote line records.
        RecordingProgress tables;
        RecordingProgress records;
        // The second case finds the first one's move done.
        const QString shown = rateTypes().at(1).section(u':', 1, 1);
        const qint32 moved = RateTypes(*quoteDB).Move(2, shown, -1, quotePath(), &tables, &records);
        ASSERT_EQ(moved, 1);
        // With 201 lines, the records window is begun with a maximum and stage count of three,
        // gets one detail per chunk of at most 100 (1-100, 101-200, 201-201), advances once per
        // chunk and then ends.
        EXPECT_EQ(records.shown,
                  QStringList{RateTypeProgressText(QStringLiteral("QuoteDetail"), quotePath()) +
                              QStringLiteral(" (%1/%1)").arg(c.chunks.size())} +
                      c.chunks + QStringList{"end"});
        EXPECT_EQ(records.advanced, c.chunks.size());
        // The table window is begun over two stages.
        EXPECT_EQ(tables.shown.first(),
                  RateTypeProgressText(QStringLiteral("Rates"), quotePath()) + " (2/2)");
        // Every line moved once: the odd ones to type 2, the even ones to type 1.
        const QStringList lines =
            rows(QStringLiteral("QuoteDetail"), QStringLiteral("QuoteDetailID"));
        ASSERT_EQ(lines.size(), c.lines);
        // Odd lines started as type 1 and even ones as type 2, so after one swap odd lines must
        // hold 2 and even ones 1.
        for (const QString& line : lines)
            EXPECT_EQ(line.section(u':', 1).toInt(), line.section(u':', 0, 0).toInt() % 2 ? 2 : 1)
                << line.toStdString();
    }
}

} // namespace
