/*
 * Runs query tests on each engine the fixture provides. SetUp builds a three-row Item table, and
 * each test then works through the shared db: it opens recordsets, saved queries and statements,
 * and checks rows, updatability and engine error codes. engineErrorOf runs a call and yields the
 * error code it raised, so failures can be compared with EngineError constants or raw codes. One
 * test closes the file and reassigns db from path before using it again. The last test checks the
 * SQL functions LineSubtotal, LineAmount and LineMarkup against the program's LineSubtotal and
 * QuoteTotals.
 */
#include "DatabaseFixture.h"

#include "core/LinePricing.h"
#include "core/QuoteTotals.h"
#include "database/EngineError.h"
#include "database/SchemaHelpers.h"

using namespace Qt::StringLiterals;

// Three Item rows go on top of the engine setup. ItemIDs 1 to 3 follow insertion order, and the
// tests rely on that: ItemID 2 is O'Neil and ItemID 3 is Bolt.
class QueryTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A fatal failure in the base setup leaves no usable database, so creating the table and
        // rows would only pile up more failures.
        if (HasFatalFailure())
            return;
        createItemTable();
        // The second argument is the price in cents and the third the quantity. O'Neil at 250 sits
        // exactly on the 2.50 bound used later, and Bolt at 10 x 1 gives a 10-cent subtotal.
        addItem(u"Cam"_s, 1000, 2);
        addItem(u"O'Neil"_s, 250, 4);
        addItem(u"Bolt"_s, 10, 1);
    }
};

TEST_P(QueryTest, ParameterQueryOpensWithItsValuesAndRefusesWithoutThem) {
    QueryDef q = db.CreateQueryDef(
        u"ItemsFrom"_s, u"PARAMETERS parMin Currency; SELECT * FROM Item WHERE Price >= parMin "
                        "ORDER BY Name"_s);
    EXPECT_EQ(engineErrorOf([&] { q.OpenRecordset(); }), EngineError::kTooFewParameters);
    // The value is given as the text "2.50" and converted to the declared Currency type. O'Neil at
    // exactly 2.50 passes the >= test; Bolt at 0.10 does not.
    q.Parameters(u"parMin"_s).SetValue(u"2.50"_s);
    EXPECT_EQ(names(q.OpenRecordset()), (QStringList{u"Cam"_s, u"O'Neil"_s}));
    // Parameter lookup ignores case: parmin finds parMin.
    EXPECT_EQ(q.Parameters(u"parmin"_s).Type, FieldType::Currency);
    EXPECT_EQ(engineErrorOf([&] { q.Parameters(u"parMax"_s); }), EngineError::kItemNotFound);

    // Saved in the file, found by name, opened by name with positional values.
    db.Close();
    // Reopening from path shows the query definition was written to the file.
    db = Database::Open(path);
    EXPECT_EQ(db.QueryDefs().size(), 1);
    // Values passed to OpenRecordset bind to the parameters by position. 100 cents still admits
    // Cam (1000) and O'Neil (250).
    EXPECT_EQ(names(db.OpenRecordset(u"ItemsFrom"_s, RecordsetType::Snapshot,
                                     {QVariant::fromValue(Currency::fromCents(100))})),
              (QStringList{u"Cam"_s, u"O'Neil"_s}));
    QueryDef saved = db.QueryDefs(u"itemsfrom"_s);
    // The new SQL has no PARAMETERS clause, yet the bracketed parName is still a parameter. The
    // value "o'neil" matching O'Neil shows this comparison ignores case.
    saved.SetSQL(u"SELECT Name FROM Item WHERE Name = [parName]"_s);
    saved.Parameters(u"parName"_s).SetValue(u"o'neil"_s);
    EXPECT_EQ(names(saved.OpenRecordset()), QStringList{u"O'Neil"_s});
    db.DeleteQueryDef(u"ItemsFrom"_s);
    EXPECT_EQ(engineErrorOf([&] { db.QueryDefs(u"ItemsFrom"_s); }), EngineError::kItemNotFound);
}

TEST_P(QueryTest, DynasetOverSingleTableQueryWithComputedColumnIsUpdatable) {
    db.CreateQueryDef(u"ItemTotals"_s,
                      u"SELECT Item.*, Price * Qty AS Subtotal FROM Item ORDER BY Name"_s);
    // A Dynaset over a single-table query that selects Item.* plus a computed column stays
    // updatable.
    Recordset rs = db.OpenRecordset(u"ItemTotals"_s, RecordsetType::Dynaset);
    ASSERT_TRUE(rs.Updatable());
    EXPECT_EQ(rs.Fields(u"Name"_s).Value().toString(), u"Bolt"_s);
    // Bolt comes first in Name order, and its Subtotal is 10 cents x 1.
    EXPECT_EQ(rs.Fields(u"Subtotal"_s).Value().value<Currency>(), Currency::fromCents(10));
    rs.Edit();
    rs.Fields(u"Qty"_s).SetValue(3);
    // The computed column refuses a write with engine code 3164, while the base column Qty
    // accepted one.
    EXPECT_EQ(engineErrorOf([&] { rs.Fields(u"Subtotal"_s).SetValue(1); }), 3164);
    rs.Update();
    // Update recalculates the computed column from the new Qty: 10 cents x 3 = 30 cents.
    EXPECT_EQ(rs.Fields(u"Subtotal"_s).Value().value<Currency>(), Currency::fromCents(30));

    rs.AddNew();
    rs.Fields(u"Name"_s).SetValue(u"Axle"_s);
    rs.Fields(u"Price"_s).SetValue(QVariant::fromValue(Currency::fromCents(99)));
    rs.Fields(u"Qty"_s).SetValue(2);
    rs.Update();
    // LastModified gives the bookmark of the added row, whatever its place in the sort. Its
    // subtotal is 99 cents x 2 = 198 cents.
    rs.SetBookmark(rs.LastModified());
    EXPECT_EQ(rs.Fields(u"Subtotal"_s).Value().value<Currency>(), Currency::fromCents(198));

    Recordset snap = db.OpenRecordset(u"ItemTotals"_s, RecordsetType::Snapshot);
    EXPECT_FALSE(snap.Updatable());
    // A self-join gives a read-only result, and Edit on it reports kReadOnly.
    Recordset joined = db.OpenRecordset(
        u"SELECT a.Name, b.Name AS Other FROM Item AS a, Item AS b WHERE a.ItemID = b.ItemID"_s);
    EXPECT_FALSE(joined.Updatable());
    EXPECT_EQ(engineErrorOf([&] { joined.Edit(); }), EngineError::kReadOnly);
}

TEST_P(QueryTest, FindWithBoundValuesAndNoMatch) {
    Recordset rs = db.OpenRecordset(u"Item"_s);
    rs.FindFirst(u"Name = ?"_s, {u"O'Neil"_s}); // a quote inside a value just works
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs.Fields(u"ItemID"_s).Value().toInt(), 2);
    // FindNext starts after the current row (O'Neil) in table order. Bolt at 10 cents is the next
    // row above 5 cents.
    rs.FindNext(u"Price > ?"_s, {QVariant::fromValue(Currency::fromCents(5))});
    EXPECT_EQ(rs.Fields(u"Name"_s).Value().toString(), u"Bolt"_s);
    // A literal 5 in a criterion means 5.00, unlike the bound 5 cents above. O'Neil at 2.50 fails
    // it, so searching back from Bolt lands on Cam.
    rs.FindPrevious(u"Price > 5"_s);
    EXPECT_EQ(rs.Fields(u"Name"_s).Value().toString(), u"Cam"_s);
    // LIKE takes * as its wildcard, and FindLast searches from the end.
    rs.FindLast(u"Name LIKE 'B*'"_s);
    EXPECT_EQ(rs.Fields(u"Name"_s).Value().toString(), u"Bolt"_s);
    // No row has ItemID 42. NoMatch is set, but the current row does not move.
    rs.FindFirst(u"ItemID = 42"_s);
    EXPECT_TRUE(rs.NoMatch());
    EXPECT_EQ(rs.Fields(u"Name"_s).Value().toString(), u"Bolt"_s); // still where it was
    // Each ? must have a bound value in the list.
    EXPECT_EQ(engineErrorOf([&] { rs.FindFirst(u"Name = ?"_s); }), EngineError::kTooFewParameters);
    // A second statement appended to a criterion gives some error. The record count afterwards
    // shows Item was not dropped.
    EXPECT_NE(engineErrorOf([&] { rs.FindFirst(u"Name = 'x'; DROP TABLE Item"_s); }), 0);
    EXPECT_EQ(db.TableDefs(u"Item"_s).RecordCount(), 3);

    Recordset snap =
        db.OpenRecordset(u"SELECT Name FROM Item ORDER BY Name DESC"_s, RecordsetType::Snapshot);
    // FindFirst follows the snapshot's own order: O'Neil, Cam, Bolt. O'Neil and Cam are not below
    // 'C', so Bolt is the first match.
    snap.FindFirst(u"Name < 'C'"_s);
    EXPECT_EQ(snap.Fields(u"Name"_s).Value().toString(), u"Bolt"_s);
}

// A found record shows its own values as they are now, in a sorted set, and saves them.
TEST_P(QueryTest, FoundRecordReadsItsCurrentValuesAndSaves) {
    // Name DESC order is O'Neil, Cam, Bolt. The first row under 500 cents is therefore O'Neil, and
    // the next is Bolt.
    Recordset rs =
        db.OpenRecordset(u"SELECT * FROM Item ORDER BY Name DESC"_s, RecordsetType::Dynaset);
    const QVariant under5 = QVariant::fromValue(Currency::fromCents(500));
    rs.FindFirst(u"Price < ?"_s, {under5});
    EXPECT_EQ(rs.Fields(u"Name"_s).Value().toString(), u"O'Neil"_s);
    EXPECT_EQ(rs.Fields(u"Qty"_s).Value().toInt(), 4);
    rs.FindNext(u"Price < ?"_s, {under5});
    EXPECT_EQ(rs.Fields(u"ItemID"_s).Value().toInt(), 3);
    EXPECT_EQ(rs.Fields(u"Price"_s).Value().value<Currency>(), Currency::fromCents(10));

    // This write goes through another statement after the dynaset was opened.
    db.Execute(u"UPDATE Item SET Qty = 9 WHERE ItemID = 2"_s);
    rs.FindFirst(u"ItemID = 2"_s);
    // The found row shows Qty 9, its stored value now, not the value from when the dynaset opened.
    EXPECT_EQ(rs.Fields(u"Qty"_s).Value().toInt(), 9);
    rs.Edit();
    rs.Fields(u"Name"_s).SetValue(u"Nut"_s);
    // The edit is saved to the found row, ItemID 2, as the listing by ItemID below confirms.
    rs.Update();
    rs.FindFirst(u"Qty = 9"_s);
    EXPECT_EQ(rs.Fields(u"Name"_s).Value().toString(), u"Nut"_s);
    EXPECT_EQ(names(db.OpenRecordset(u"SELECT Name FROM Item ORDER BY ItemID"_s)),
              (QStringList{u"Cam"_s, u"Nut"_s, u"Bolt"_s}));
}

// A statement run again and again (kept prepared on a server) follows the values' types and
// the table's shape as they change.
TEST_P(QueryTest, RepeatedStatementFollowsValueTypesAndTableChanges) {
    // One SQL text is used for every call; only the bound value changes.
    const QString sql = u"SELECT * FROM Item WHERE ItemID = ?"_s;
    auto nameOf = [&](const QVariant& key) {
        Recordset rs = db.OpenRecordset(sql, RecordsetType::Snapshot, {key});
        // An empty string means no row matched, which is what a Null key must give.
        return rs.IsEOF() ? QString() : rs.Fields(u"Name"_s).Value().toString();
    };
    // Keys repeat and switch type: int 2 three times, text "3" twice, Null twice, then 1. The
    // expected name comes from key.toInt() - 1, so "3" maps to Bolt.
    for (const QVariant& key : {QVariant(2), QVariant(2), QVariant(2), QVariant(u"3"_s),
                                QVariant(u"3"_s), QVariant(), QVariant(), QVariant(1)})
        EXPECT_EQ(nameOf(key), key.isNull()
                                   ? QString()
                                   : u"%1"_s.arg(QStringList{u"Cam"_s, u"O'Neil"_s, u"Bolt"_s}.at(
                                         key.toInt() - 1)));
    // This is the field count before Colour is added, for comparison once the table's shape has
    // changed.
    const int before = db.OpenRecordset(sql, RecordsetType::Snapshot, {1}).FieldCount();
    ASSERT_TRUE(AddFieldToTable(db, u"Item"_s, u"Colour"_s, FieldType::Text, 20, QVariant(), true,
                                false, FieldDef::kUpdatable));
    db.Execute(u"UPDATE Item SET Colour = 'Red' WHERE ItemID = 1"_s);
    // Inside a transaction, each run of the same statement must see the added column and its
    // value.
    Transaction t = db.BeginTransaction();
    for (int i = 0; i < 3; ++i) {
        Recordset rs = db.OpenRecordset(sql, RecordsetType::Snapshot, {1});
        EXPECT_EQ(rs.FieldCount(), before + 1);
        EXPECT_EQ(rs.Fields(u"Colour"_s).Value().toString(), u"Red"_s);
    }
    t.Commit();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(db.OpenRecordset(sql, RecordsetType::Snapshot, {2}).Fields(u"Qty"_s).Value(),
                  QVariant(4.0f));
    Transaction changed = db.BeginTransaction();
    // Qty becomes Long inside a transaction, and the next runs of the same statement must return
    // it as an integer 4.
    ASSERT_TRUE(ModifyFieldInTable(nullptr, db, u"Item"_s, u"Qty"_s, FieldType::Long, 0, QVariant(),
                                   false, FieldDef::kUpdatable, false));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(db.OpenRecordset(sql, RecordsetType::Snapshot, {2}).Fields(u"Qty"_s).Value(),
                  QVariant(4));
    changed.Commit();
}

TEST_P(QueryTest, FilterSortAndBookmarksSurviveRequery) {
    Recordset rs = db.OpenRecordset(u"Item"_s);
    rs.SetFilter(u"Price >= ?"_s, {QVariant::fromValue(Currency::fromCents(100))});
    rs.SetSort(u"[Name] DESC"_s);
    // The filter and sort apply only to the recordset opened from rs. rs itself stays in table
    // order, so its last row below is Bolt.
    Recordset filtered = rs.OpenRecordset();
    EXPECT_TRUE(filtered.Updatable());
    // Price >= 1.00 drops Bolt, and [Name] DESC puts O'Neil before Cam.
    EXPECT_EQ(names(filtered), (QStringList{u"O'Neil"_s, u"Cam"_s}));

    rs.MoveLast(); // Bolt
    const QByteArray bolt = rs.Bookmark();
    rs.MoveFirst();
    const QByteArray cam = rs.Bookmark();
    // A clone accepts a bookmark taken from the recordset it was cloned from.
    Recordset other = rs.Clone();
    other.SetBookmark(bolt);
    EXPECT_EQ(other.Fields(u"Name"_s).Value().toString(), u"Bolt"_s);

    // Cam is deleted and Disc added behind rs's back before Requery.
    db.Execute(u"DELETE FROM Item WHERE Name = 'Cam'"_s);
    addItem(u"Disc"_s, 1);
    rs.Requery();
    EXPECT_EQ(names(rs), (QStringList{u"O'Neil"_s, u"Bolt"_s, u"Disc"_s}));
    // Bolt's bookmark still works after Requery because its row still exists. Cam's deleted row
    // and a malformed bookmark both give engine code 3159.
    rs.SetBookmark(bolt);
    EXPECT_EQ(rs.Fields(u"Name"_s).Value().toString(), u"Bolt"_s);
    EXPECT_EQ(engineErrorOf([&] { rs.SetBookmark(cam); }), 3159);
    EXPECT_EQ(engineErrorOf([&] { rs.SetBookmark("junk"); }), 3159);
}

TEST_P(QueryTest, ExecuteBindsValuesAndReportsRowsAffected) {
    // The two ? values bind in order, and "o'neil" still matches O'Neil. Execute returns the
    // number of rows it changed.
    EXPECT_EQ(db.Execute(u"UPDATE Item SET Active = False WHERE Name = ? OR Name = ?"_s,
                         {u"o'neil"_s, u"Bolt"_s}),
              2);
    EXPECT_EQ(names(db.OpenRecordset(u"SELECT Name FROM Item WHERE Active"_s)),
              QStringList{u"Cam"_s});
    // A row-returning SELECT passed to Execute fails with engine code 3065.
    EXPECT_EQ(engineErrorOf([&] { db.Execute(u"SELECT * FROM Item"_s); }), 3065);
    EXPECT_EQ(engineErrorOf([&] { db.Execute(u"UPDATE Nothing SET A = 1"_s); }),
              EngineError::kObjectNotFound);
}

TEST_P(QueryTest, SchemaStatementsAndManyDistinctStatementsKeepTheCatalogRight) {
    // A schema statement goes to the engine as it is: a server takes its own type names.
    db.Execute(onServer() ? u"CREATE TABLE \"Extra\" (\"Code\" integer, \"Label\" varchar(20))"_s
                          : u"CREATE TABLE Extra (Code INTEGER, Label VARCHAR(20))"_s);
    // A table made by raw SQL is in the catalog at once, and VARCHAR(20) reads back as Text of
    // size 20.
    TableDef extra = db.TableDefs(u"Extra"_s);
    EXPECT_EQ(extra.Field(u"Label"_s).Type, FieldType::Text);
    EXPECT_EQ(extra.Field(u"Label"_s).Size, 20);
    db.Execute(onServer() ? u"DROP TABLE \"Extra\""_s : u"DROP TABLE Extra"_s);
    EXPECT_EQ(engineErrorOf([&] { db.TableDefs(u"Extra"_s); }), EngineError::kItemNotFound);

    // The dialect's type names (SQLite takes any).
    if (!onServer())
        db.Execute(
            u"CREATE TABLE Typed (A LONG, B CURRENCY, C DATETIME, D YESNO, E MEMO, F TEXT(30), "
            "G SINGLE, H DOUBLE, I SHORT, J BYTE, K LONGBINARY)"_s);
    // On a server no Typed table exists. The empty TableDef only fills the variable, and the loop
    // condition skips its use.
    const TableDef typed = onServer() ? TableDef() : db.TableDefs(u"Typed"_s);
    const QList<FieldType> expected{FieldType::Long,    FieldType::Currency,  FieldType::DateTime,
                                    FieldType::Boolean, FieldType::Memo,      FieldType::Text,
                                    FieldType::Single,  FieldType::Double,    FieldType::Integer,
                                    FieldType::Byte,    FieldType::LongBinary};
    // Column names are letters: u'A' + i gives the name for index i. For example, i = 10 gives K,
    // which must be LongBinary.
    for (int i = 0; i < expected.size() && !onServer(); ++i)
        EXPECT_EQ(typed.Field(QString(QChar(u'A' + i))).Type, expected[i]) << i;
    if (!onServer()) {
        EXPECT_EQ(typed.Field(u"F"_s).Size, 30);
    }

    // Criteria built with literal values each make a new statement; the engine's statement
    // cache turns over many times while recordsets stay usable.
    Recordset rs = db.OpenRecordset(u"Item"_s);
    // 600 finds cycle through four criterion texts. i % 4 == 0 asks for ItemID 0, which no row
    // has, so only those finds set NoMatch.
    for (int i = 0; i < 600; ++i) {
        rs.FindFirst(u"ItemID = %1"_s.arg(i % 4));
        ASSERT_EQ(rs.NoMatch(), i % 4 == 0) << i;
    }
    Recordset table = db.OpenRecordset(u"Item"_s, RecordsetType::Table);
    table.SetIndex(u"Primary"_s);
    // After that churn, an indexed Seek still works: key 2 on Primary lands on O'Neil.
    table.Seek(u"="_s, {2});
    EXPECT_EQ(table.Fields(u"Name"_s).Value().toString(), u"O'Neil"_s);
}

// LineSubtotal in SQL gives what the program's formula gives, to the ten-thousandth, on values
// where working in floating point goes wrong (a single below its decimal, halves, signs, the
// ends of the range); LineAmount and LineMarkup give the quote window's line amount and markup,
// rounded once to the cent.
TEST_P(QueryTest, LineSubtotalFunctionGivesTheProgramsFigure) {
    // Charge is Currency and the three factors are Single, so the SQL functions get the same float
    // inputs as the program's formula.
    TableDef t = db.CreateTableDef(u"Line"_s);
    FieldDef id = TableDef::CreateField(u"LineID"_s, FieldType::Long);
    id.Attributes |= FieldDef::kAutoIncrement;
    t.AppendField(id);
    t.AppendField(TableDef::CreateField(u"Charge"_s, FieldType::Currency));
    for (const QString& name : {u"Units"_s, u"Markup"_s, u"Freight"_s})
        t.AppendField(TableDef::CreateField(name, FieldType::Single));
    t.AppendIndex({u"PrimaryKey"_s, true, true, {u"LineID"_s}});
    db.AppendTableDef(t);

    struct Case {
        // charge and subtotal are raw Currency values in ten-thousandths: 5 is 0.0005. The
        // subtotal follows charge x units x (1 + markup + freight), as the worked cases show.
        qint64 charge; // ten-thousandths
        float units, markup, freight;
        qint64 subtotal;
    };
    // Rows are added in array order and read back ORDER BY LineID, so the second loop pairs each
    // row with its case.
    const Case cases[] = {
        {5, 1, 0.7f, 0, 9},                    // 0.0005 x 1.7 = 0.00085: 0.699999988 gave 0.0008
        {1, 0.5f, 0, 0, 1},                    // a half, away from zero
        {-1, 0.5f, 0, 0, -1},                  // and below zero
        {199900, 2.5f, 0.125f, 0.05f, 587206}, // 19.99 x 2.5 x 1.175 = 58.720625
        {1000000, 2, 0.25f, 0.05f, 2600000},   // 100 x 2 x 1.3
        {3333, 3, 0, 0, 9999},
        {123457, 33.333f, 1, 0.3f, 9464942}, // 12.3457 x 33.333 x 2.3 = 946.49420163
        {-200000, 1, 0.5f, 0, -300000},
        {100000, 0, 0.3f, 0, 0},
        {10000, 1e-7f, 0, 0, 0},
        {Currency::max().raw(), 1, 0, 0, Currency::max().raw()},
        {Currency::min().raw(), 1, 0, 0, Currency::min().raw()},
        // 0.0003 x 16.5 = 0.00495: 0.0050 to four places, but 0.00 to the cent.
        {3, 16.5f, 0, 0, 50},
        {10000, 1, 0.005f, 0, 10050}, // 1.005, markup 0.005: 1.01 and 0.01 to the cent
    };
    for (const Case& c : cases) {
        Recordset rs = db.OpenRecordset(u"Line"_s, RecordsetType::Dynaset);
        rs.AddNew();
        rs.Fields(u"Charge"_s).SetValue(QVariant::fromValue(Currency::fromRaw(c.charge)));
        rs.Fields(u"Units"_s).SetValue(c.units);
        rs.Fields(u"Markup"_s).SetValue(c.markup);
        rs.Fields(u"Freight"_s).SetValue(c.freight);
        rs.Update();
    }
    Recordset rs = db.OpenRecordset(
        u"SELECT LineSubtotal(Charge, Units, Markup, Freight) AS Subtotal, LineAmount(Charge, "
        "Units, Markup, Freight) AS Amount, LineMarkup(Charge, Units, Markup) AS LineMarkup FROM "
        "Line ORDER BY LineID"_s,
        RecordsetType::Snapshot);
    for (const Case& c : cases) {
        ASSERT_FALSE(rs.IsEOF());
        // The program's figure is first checked against the expected subtotal, then the SQL column
        // against the program.
        const Currency program =
            LineSubtotal(Currency::fromRaw(c.charge), c.units, c.markup, c.freight);
        EXPECT_EQ(program.raw(), c.subtotal) << c.charge << " x " << c.units;
        EXPECT_EQ(rs.Fields(u"Subtotal"_s).Value().value<Currency>(), program)
            << c.charge << " x " << c.units;
        // QuoteLine carries the same four inputs so the SQL LineAmount and LineMarkup can be
        // compared with QuoteTotals.
        QuoteLine line;
        line.adjustedCharge = Currency::fromRaw(c.charge);
        line.units = c.units;
        line.markup = c.markup;
        line.freight = c.freight;
        EXPECT_EQ(rs.Fields(u"Amount"_s).Value().value<Currency>(), QuoteTotals::lineAmount(line))
            << c.charge << " x " << c.units;
        EXPECT_EQ(rs.Fields(u"LineMarkup"_s).Value().value<Currency>(),
                  QuoteTotals::lineMarkup(line))
            << c.charge << " x " << c.units;
        rs.MoveNext();
    }
    rs.MoveFirst();
    // Move(12) from the first row reaches the thirteenth case: 3 x 16.5 gives 0.00495, whose
    // amount is 0.00 to the cent.
    rs.Move(12);
    EXPECT_EQ(rs.Fields(u"Amount"_s).Value().value<Currency>(), Currency());
    rs.MoveNext();
    // The fourteenth case, 1.00 with markup 0.005, gives an amount of 1.005, rounded once to 1.01,
    // and a markup of 0.005, rounded to 0.01.
    EXPECT_EQ(rs.Fields(u"Amount"_s).Value().value<Currency>(), Currency::fromCents(101));
    EXPECT_EQ(rs.Fields(u"LineMarkup"_s).Value().value<Currency>(), Currency::fromCents(1));

    // Null in, Null out; a product past the range is an error, not a figure.
    for (const QString& call : {u"LineSubtotal(%1, 2, 0, 0)"_s, u"LineAmount(%1, 2, 0, 0)"_s,
                                u"LineMarkup(%1, 2, 1)"_s}) {
        SCOPED_TRACE(call.toStdString());
        // A Null charge makes each function return Null, read here from the first row.
        EXPECT_TRUE(db.OpenRecordset(u"SELECT "_s + call.arg(u"Null"_s) + u" AS S FROM Line"_s)
                        .Fields(u"S"_s)
                        .Value()
                        .isNull());
        // The WHERE keeps only the largest charges, so doubling them leaves the Currency range.
        // Reading the value must raise some engine error.
        EXPECT_NE(engineErrorOf([&] {
                      db.OpenRecordset(u"SELECT "_s + call.arg(u"Charge"_s) +
                                       u" AS S FROM Line WHERE Charge > 100000000"_s)
                          .Fields(u"S"_s)
                          .Value();
                  }),
                  0);
    }
}

TAVRIN_ON_EACH_ENGINE(QueryTest);
