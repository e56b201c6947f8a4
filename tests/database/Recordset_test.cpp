/*
 * Checks how a Recordset moves, edits, seeks and finds on each engine, over an Item table that
 * SetUp fills with four rows in the order Cam, Axle, Bolt, Door. Each test opens recordsets
 * through the fixture's db and drives them with Move, Find, Seek, Edit and Update calls. It then
 * checks the current row's values, or the engine error number that engineErrorOf reports for a
 * refused call. Several tests write through db.Execute while a recordset is open, to check which
 * recordsets see the change and which keep the rows they already had.
 */
#include "DatabaseFixture.h"

#include "database/EngineError.h"

#include <functional>
#include <malloc.h>

using namespace Qt::StringLiterals;

// Every test starts from four items at price 100, added in this order, so ItemID 1 to 4 are Cam,
// Axle, Bolt and Door. The tests rely on this: Seek on key 3 finds Bolt, and the next added item
// gets ItemID 5.
class RecordsetTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // If the base SetUp failed fatally, db cannot be used, so the seeding stops here and gtest
        // reports the earlier failure.
        if (HasFatalFailure())
            return;
        createItemTable();
        for (const QString& n : {u"Cam"_s, u"Axle"_s, u"Bolt"_s, u"Door"_s})
            addItem(n, 100);
    }
};

TEST_P(RecordsetTest, NavigatesWithBofEofAndCounts) {
    Recordset rs = db.OpenRecordset(u"Item"_s, RecordsetType::Dynaset);
    EXPECT_FALSE(rs.IsBOF());
    EXPECT_EQ(rs.Fields(u"Name"_s).Value().toString(), u"Cam"_s);
    EXPECT_EQ(rs.RecordCount(), 1); // only what was reached so far
    // MoveLast reaches the last row, so the count becomes the full 4.
    rs.MoveLast();
    EXPECT_EQ(rs.RecordCount(), 4);
    EXPECT_EQ(rs.Field(1).Value().toString(), u"Door"_s);
    rs.MoveNext();
    EXPECT_TRUE(rs.IsEOF());
    // Past EOF, both another MoveNext and a field read fail with kNoCurrentRecord; neither is
    // ignored.
    EXPECT_EQ(engineErrorOf([&] { rs.MoveNext(); }), EngineError::kNoCurrentRecord);
    EXPECT_EQ(engineErrorOf([&] { rs.Fields(u"Name"_s).Value(); }), EngineError::kNoCurrentRecord);
    rs.MovePrevious();
    // MovePrevious from EOF lands on Door, at position 3, and Move(-2) then goes to position 1,
    // Axle.
    rs.Move(-2);
    EXPECT_EQ(rs.Fields(u"Name"_s).Value().toString(), u"Axle"_s);
    // Move(-5) from Axle would reach position -4, so it stops at BOF without an error. Move(2)
    // from BOF counts BOF as position -1 and lands on position 1, Axle again.
    rs.Move(-5);
    EXPECT_TRUE(rs.IsBOF());
    EXPECT_FALSE(rs.IsEOF());
    rs.Move(2);
    EXPECT_EQ(rs.Fields(u"Name"_s).Value().toString(), u"Axle"_s);

    db.Execute(u"DELETE FROM Item"_s);
    // With no rows, a new recordset is at BOF and EOF at once, so even MoveFirst has no record to
    // land on.
    Recordset empty = db.OpenRecordset(u"Item"_s);
    EXPECT_TRUE(empty.IsBOF());
    EXPECT_TRUE(empty.IsEOF());
    EXPECT_EQ(engineErrorOf([&] { empty.MoveFirst(); }), EngineError::kNoCurrentRecord);
}

TEST_P(RecordsetTest, ForwardOnlyMovesOnlyForwardAndKeepsItsRowsThroughWrites) {
    Recordset rs =
        db.OpenRecordset(u"SELECT Name FROM Item ORDER BY ItemID"_s, RecordsetType::ForwardOnly);
    EXPECT_EQ(rs.Type(), RecordsetType::ForwardOnly);
    EXPECT_FALSE(rs.Updatable());
    EXPECT_EQ(rs.Fields(0).Value().toString(), u"Cam"_s);
    rs.MoveNext();
    EXPECT_EQ(rs.Fields(0).Value().toString(), u"Axle"_s);
    // Every backward or random-access call, including bookmarks, clones and finds, is refused with
    // kNotSupported.
    for (const auto& refused : std::initializer_list<std::function<void()>>{
             [&] { rs.MoveFirst(); }, [&] { rs.MovePrevious(); }, [&] { rs.MoveLast(); },
             [&] { rs.Move(-1); }, [&] { rs.Bookmark(); }, [&] { rs.Clone(); },
             [&] { rs.FindFirst(u"Name = 'Cam'"_s); }})
        EXPECT_EQ(engineErrorOf(refused), EngineError::kNotSupported);

    // A write on the connection while it reads: it keeps the rows as they were.
    db.Execute(u"UPDATE Item SET Name = Name & '!'"_s);
    // The current row still reads Axle, not Axle!, after the update.
    EXPECT_EQ(rs.Fields(0).Value().toString(), u"Axle"_s);
    QStringList rest;
    for (rs.MoveNext(); !rs.IsEOF(); rs.MoveNext())
        rest << rs.Fields(0).Value().toString();
    EXPECT_EQ(rest, QStringList({u"Bolt"_s, u"Door"_s}));
    // After the walk reaches EOF, the count covers all 4 rows.
    EXPECT_EQ(rs.RecordCount(), 4);
    EXPECT_EQ(engineErrorOf([&] { rs.Fields(0).Value(); }), EngineError::kNoCurrentRecord);

    // Requery runs the statement again from the first row, and that row now shows the updated
    // name.
    rs.Requery();
    EXPECT_EQ(rs.Fields(0).Value().toString(), u"Cam!"_s);
}

TEST_P(RecordsetTest, TableRecordsetSeeksOnItsIndex) {
    Recordset rs = db.OpenRecordset(u"Item"_s, RecordsetType::Table);
    EXPECT_EQ(rs.RecordCount(), 4);
    // No index has been chosen yet, and Seek fails with 3019.
    EXPECT_EQ(engineErrorOf([&] { rs.Seek(u"="_s, {u"Bolt"_s}); }), 3019);
    rs.SetIndex(u"Name"_s);
    // With the Name index chosen, the rows come back in name order, not in insertion order.
    EXPECT_EQ(names(rs), (QStringList{u"Axle"_s, u"Bolt"_s, u"Cam"_s, u"Door"_s}));
    // The key 'bolt' finds 'Bolt', so this Seek on Name ignores case.
    rs.Seek(u"="_s, {u"bolt"_s});
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs.Fields(u"Name"_s).Value().toString(), u"Bolt"_s);
    rs.MoveNext();
    EXPECT_EQ(rs.Fields(u"Name"_s).Value().toString(), u"Cam"_s);
    // A '>=' seek lands on the first name that sorts at or after the key: Bolt < Box < Cam, so it
    // lands on Cam.
    rs.Seek(u">="_s, {u"Box"_s});
    EXPECT_EQ(rs.Fields(u"Name"_s).Value().toString(), u"Cam"_s);
    // A failed Seek sets NoMatch and leaves the current record where the previous Seek left it.
    rs.Seek(u"="_s, {u"Gear"_s});
    EXPECT_TRUE(rs.NoMatch());
    EXPECT_EQ(rs.Fields(u"Name"_s).Value().toString(), u"Cam"_s); // unchanged

    // On PrimaryKey the key is ItemID, and key 3 is the third seeded item, Bolt.
    rs.SetIndex(u"PrimaryKey"_s);
    rs.Seek(u"="_s, {3});
    EXPECT_EQ(rs.Fields(u"Name"_s).Value().toString(), u"Bolt"_s);
    Recordset dyn = db.OpenRecordset(u"Item"_s, RecordsetType::Dynaset);
    // Only a Table recordset takes an index; a Dynaset refuses SetIndex.
    EXPECT_EQ(engineErrorOf([&] { dyn.SetIndex(u"Name"_s); }), EngineError::kNotSupported);
}

TEST_P(RecordsetTest, EditsAddsAndDeletesThroughTheRecordset) {
    Recordset rs = db.OpenRecordset(u"Item"_s);
    // A field cannot be set until Edit or AddNew has been called.
    EXPECT_EQ(engineErrorOf([&] { rs.Fields(u"Name"_s).SetValue(u"X"_s); }),
              EngineError::kUpdateWithoutEdit);
    rs.MoveNext(); // Axle
    rs.Edit();
    EXPECT_EQ(rs.EditMode(), EditModeType::InProgress);
    rs.Fields(u"Name"_s).SetValue(u"Arm"_s);
    EXPECT_EQ(rs.Fields(u"Name"_s).Value().toString(), u"Arm"_s);
    // Update writes the change and sets EditMode back to None, and the record keeps showing the
    // new value.
    rs.Update();
    EXPECT_EQ(rs.EditMode(), EditModeType::None);
    EXPECT_EQ(rs.Fields(u"Name"_s).Value().toString(), u"Arm"_s);

    rs.Edit();
    rs.Fields(u"Name"_s).SetValue(u"Gone"_s);
    // CancelUpdate throws away the pending value, so the field reads Arm again.
    rs.CancelUpdate();
    EXPECT_EQ(rs.Fields(u"Name"_s).Value().toString(), u"Arm"_s);

    // After Delete the current record is the deleted row. Reads fail with kRecordDeleted until a
    // move, and MoveNext goes on to the row after it, Bolt.
    rs.Delete();
    EXPECT_EQ(engineErrorOf([&] { rs.Fields(u"Name"_s).Value(); }), EngineError::kRecordDeleted);
    rs.MoveNext();
    EXPECT_EQ(rs.Fields(u"Name"_s).Value().toString(), u"Bolt"_s);

    rs.AddNew();
    rs.Fields(u"Name"_s).SetValue(u"Eye"_s);
    rs.Update();
    EXPECT_EQ(rs.Fields(u"Name"_s).Value().toString(), u"Bolt"_s); // stays where it was
    // LastModified is the bookmark of the added row, so SetBookmark moves there. Its ItemID is 5,
    // one past the four seeded ids.
    rs.SetBookmark(rs.LastModified());
    EXPECT_EQ(rs.Fields(u"Name"_s).Value().toString(), u"Eye"_s);
    EXPECT_EQ(rs.Fields(u"ItemID"_s).Value().toInt(), 5);
    // A fresh recordset no longer has Axle and lists Eye last.
    EXPECT_EQ(names(db.OpenRecordset(u"Item"_s)),
              (QStringList{u"Cam"_s, u"Bolt"_s, u"Door"_s, u"Eye"_s}));
    // Fields and Edit succeed here; only setting ItemID fails, with 3164.
    EXPECT_EQ(engineErrorOf([&] {
                  rs.Fields(u"ItemID"_s);
                  rs.Edit();
                  rs.Fields(u"ItemID"_s).SetValue(9);
              }),
              3164);
}

// The recordset has already counted all four rows through MoveLast when Axle is deleted through
// db. MoveNext from Cam skips the deleted row and lands on Bolt, and the count drops from 4 to 3.
TEST_P(RecordsetTest, RowsDeletedElsewhereAreSkipped) {
    Recordset rs = db.OpenRecordset(u"Item"_s);
    rs.MoveLast();
    rs.MoveFirst();
    db.Execute(u"DELETE FROM Item WHERE Name = ?"_s, {u"Axle"_s});
    rs.MoveNext();
    EXPECT_EQ(rs.Fields(u"Name"_s).Value().toString(), u"Bolt"_s);
    EXPECT_EQ(rs.RecordCount(), 3);
}

TEST_P(RecordsetTest, AQueryWhoseFirstRowFailsLeavesTheConnectionSound) {
    // Mid with a start of 0 fails as soon as the first row is evaluated, so OpenRecordset itself
    // throws and returns no recordset.
    EXPECT_NE(
        engineErrorOf([&] { db.OpenRecordset(u"SELECT * FROM Item WHERE Mid(Name, 0) = 'x'"_s); }),
        0);
    // The failed recordset is no reader of the connection: writing and closing touch it not.
    db.Execute(u"UPDATE Item SET Price = 200 WHERE Name = 'Cam'"_s);
    EXPECT_EQ(names(db.OpenRecordset(u"Item"_s)).size(), 4);
    db.Close();
}

TEST_P(RecordsetTest, FindsWithEverNewCriteriaKeepMemoryBounded) {
    // A long source makes each remembered find statement large.
    const QString source = u"SELECT * FROM Item WHERE Name <> '%1'"_s.arg(QString(6000, u'x'));
    Recordset rs = db.OpenRecordset(source);
    const auto findAll = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            rs.FindFirst(u"ItemID <> %1"_s.arg(i));
            ASSERT_FALSE(rs.NoMatch());
        }
    };
    // The first 500 finds fill whatever the recordset keeps of earlier find statements, so the
    // measurement below sees only later growth.
    findAll(0, 500);
    // mallinfo2().uordblks is the number of bytes malloc currently has allocated, so after minus
    // before is the growth caused by the finds.
    const size_t before = mallinfo2().uordblks;
    findAll(500, 3000);
    const size_t after = mallinfo2().uordblks;
    // Unbounded, 2,500 more criteria keep more than 50 MB.
    EXPECT_LT(after, before + (8u << 20));
    // After thousands of finds a new criterion still works and lands on Door.
    rs.FindFirst(u"Name = 'Door'"_s);
    EXPECT_EQ(rs.Fields(u"Name"_s).Value().toString(), u"Door"_s);
}

// A long walk reads on with only the columns asked for: columns asked for later, edits and
// writes elsewhere during the walk still see every row's own values.
TEST_P(RecordsetTest, ALongWalkReadsColumnsAskedForLateAndKeepsUpWithWrites) {
    // rightJustified pads to three digits, so item i is named N000 to N199 and costs i cents.
    const auto itemName = [](int i) { return u"N"_s + QString::number(i).rightJustified(3, u'0'); };
    {
        Transaction t = db.BeginTransaction();
        for (int i = 0; i < 200; ++i)
            addItem(itemName(i), i);
        t.Commit();
    }
    Recordset rs = db.OpenRecordset(u"Item"_s, RecordsetType::Dynaset);
    // The four seeded rows come first, so four MoveNext calls skip Cam, Axle, Bolt and Door and
    // land on N000.
    for (int i = 0; i < 4; ++i)
        rs.MoveNext();
    int i = 0;
    while (!rs.IsEOF()) {
        const QString name = rs.Fields(u"Name"_s).Value().toString();
        ASSERT_EQ(name, itemName(i));
        // Price is first read at row 100, after 100 rows have been walked without it.
        if (i >= 100)
            ASSERT_EQ(rs.Fields(u"Price"_s).Value().value<Currency>(), Currency::fromCents(i)) << i;
        // After an edit in the middle of the walk, the row must show its own new Qty.
        if (i == 150) {
            rs.Edit();
            rs.Fields(u"Qty"_s).SetValue(2.5);
            rs.Update();
            EXPECT_FLOAT_EQ(rs.Fields(u"Qty"_s).Value().toFloat(), 2.5f);
        }
        // N161 is deleted through db while the walk stands on N160. The walk skips that row, so i
        // is raised once more here to stay in step with the names.
        if (i == 160) {
            db.Execute(u"DELETE FROM Item WHERE Name = 'N161'"_s);
            // Note and Active are read here for the first time in the walk.
            EXPECT_EQ(rs.Fields(u"Note"_s).Value(), QVariant());
            EXPECT_TRUE(rs.Fields(u"Active"_s).Value().toBool());
            ++i;
        }
        rs.MoveNext();
        ++i;
    }
    // i ends at 200 because the extra increment counted the deleted N161.
    EXPECT_EQ(i, 200);
    // 203 = 4 seeded + 200 added − 1 deleted.
    EXPECT_EQ(rs.RecordCount(), 203);
}

TAVRIN_ON_EACH_ENGINE(RecordsetTest);
