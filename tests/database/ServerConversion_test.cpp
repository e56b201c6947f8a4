/*
 * Checks that changing a field's type with ModifyFieldInTable on a PostgreSQL server gives the
 * same values and error numbers as the same change on a file database. It also checks whether the
 * server changed the table in place or rebuilt it. Each case builds the same two-field table with
 * the same values twice, once on a file and once on the server, applies one change to both and
 * compares the values read back in key order. The table's pg_class oid, read before and after,
 * tells a change in place from a rebuild. A second test checks that a change in place applies the
 * new Required flag, default and range to later inserts and keeps the rows already there.
 */
#include "DatabaseFixture.h"

#include "database/Connection.h"
#include "database/SchemaHelpers.h"
#include "database/Statement.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// A table T(K Long, V <from>) with an index over each field.
Database withValues(const QString& path, FieldType from, int size, const QVariantList& values) {
    Database db = Database::Create(path);
    TableDef t = db.CreateTableDef(u"T"_s);
    t.AppendField(TableDef::CreateField(u"K"_s, FieldType::Long));
    FieldDef v = TableDef::CreateField(u"V"_s, from, size);
    // Only a Text field accepts empty strings, so the Text cases can store and compare "" values.
    // Every other type leaves the flag false.
    v.AllowZeroLength = from == FieldType::Text;
    t.AppendField(v);
    // The tests later expect only ByK to remain after a type change, because the index over V goes
    // with the conversion, as on the file.
    t.AppendIndex({u"ByK"_s, false, true, {u"K"_s}});
    t.AppendIndex({u"ByV"_s, false, false, {u"V"_s}});
    db.AppendTableDef(t);
    Recordset rs = db.OpenRecordset(u"T"_s, RecordsetType::Dynaset);
    for (int i = 0; i < values.size(); ++i) {
        rs.AddNew();
        // K is the value's position in the list, so reading back ordered by K gives the values in
        // the order they were written.
        rs.Fields(u"K"_s).SetValue(i);
        rs.Fields(u"V"_s).SetValue(values.at(i));
        rs.Update();
    }
    return db;
}

QVariantList valuesOf(Database& db, FieldType type) {
    QVariantList out;
    Recordset rs = db.OpenRecordset(u"SELECT V FROM T ORDER BY K"_s, RecordsetType::Snapshot);
    for (; !rs.IsEOF(); rs.MoveNext()) {
        // A Single or Double becomes text with 17 significant digits, which is enough to tell any
        // two doubles apart. A difference in the last bit between server and file therefore fails
        // the comparison. A Null passes through as Null.
        const QVariant v = rs.Fields(u"V"_s).Value();
        // NaN never equals itself: compared as text.
        out.append((type == FieldType::Single || type == FieldType::Double) && !v.isNull()
                       ? QVariant(QString::number(v.toDouble(), 'g', 17))
                       : v);
    }
    return out;
}

qint64 tableId(Database& db) {
    // The test reads an unchanged oid as a change in place and a new oid as a rebuilt table.
    Statement s = db.connection()->prepare(u"SELECT oid FROM pg_class WHERE relname = 'T'"_s);
    // Each server database is new, so the first row is the only table named T.
    s.step();
    return s.integer(0);
}

} // namespace

// A type change on a server gives every value exactly as the program's own conversion does (the
// file engine's rebuild is the reference), Null where it does not fit, in place where the server
// can convert the pair; values only the program converts have the table rebuilt.
TEST(ServerConversionTest, ChangesInPlaceGiveTheProgramsValues) {
    PostgresServer& server = PostgresServer::instance();
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    // A default QVariant stands for Null in the case lists.
    const QVariant null;
    const double inf = std::numeric_limits<double>::infinity();
    // Currency values are built from their raw stored integer, so the cases name exact amounts
    // without going through a double.
    const auto money = [](qint64 raw) { return QVariant::fromValue(Currency::fromRaw(raw)); };
    // Each case is one conversion: the type and size before and after, the stored values, and the
    // expected outcome. inPlace means the server keeps the table, required sets the new field's
    // Required flag, and fails means the change must end with an error on both databases.
    struct Case {
        FieldType from;
        int fromSize;
        FieldType to;
        int size;
        QVariantList values;
        bool inPlace = true;
        // The two required cases both hold a Null row, yet only Long to Text of size 3 fails.
        // Required alone therefore does not make a change fail.
        bool required = false;
        bool fails = false; // a value written anew breaks the new rules: as on the file
    } cases[] = {
        {FieldType::Double,
         0,
         FieldType::Single,
         0,
         {0.1, 1.5, -2.5, 3.5e38, -3.4028235e38, 1e-46, 1e-40, 1e-300, -0.0, 16777217.0, null}},
        {FieldType::Single, 0, FieldType::Double, 0, {0.1, 1.5, 3.4e38, 1e-30, null}},
        {FieldType::Double,
         0,
         FieldType::Integer,
         0,
         {2.5, 3.5, -2.5, 32767.4, 32767.5, -32768.5, -32769.0, 1e300, -0.4, null}},
        {FieldType::Double, 0, FieldType::Byte, 0, {254.5, 255.5, -0.4, -0.6, 0.5}},
        {FieldType::Double,
         0,
         FieldType::Currency,
         0,
         {0.00005, -0.00005, 1.23456789, 0.00015, 919999999999999.9, 9.2e14, -1e300, 2.675}},
        {FieldType::Double, 0, FieldType::Boolean, 0, {0.0, -0.0, 1e-300, -3.0, null}},
        {FieldType::Single, 0, FieldType::Long, 0, {2.5, 16777216.0, 3e9, -0.5, 1e-30}},
        {FieldType::Single, 0, FieldType::Currency, 0, {0.1, 1.005, 9e14, 1e15}},
        {FieldType::Currency,
         0,
         FieldType::Integer,
         0,
         {money(5), money(-15000), money(25000), money(35000), money(327675000), null}},
        {FieldType::Currency,
         0,
         FieldType::Single,
         0,
         {money(1), money(123456789012345), money(-1)}},
        {FieldType::Currency, 0, FieldType::Double, 0, {money(1), money(-123456789012345)}},
        {FieldType::Currency, 0, FieldType::Boolean, 0, {money(0), money(-1), null}},
        {FieldType::Currency,
         0,
         FieldType::Text,
         8,
         {money(0), money(5), money(-15000), money(100000), money(1234567800), money(-1), null}},
        {FieldType::Long, 0, FieldType::Currency, 0, {7, -12, 2147483647, -2147483647 - 1, null}},
        {FieldType::Long, 0, FieldType::Text, 3, {7, -12, 300, 1000, null}},
        {FieldType::Long, 0, FieldType::Byte, 0, {0, 255, 256, -1}},
        {FieldType::Long, 0, FieldType::Single, 0, {16777217, -2147483647}},
        {FieldType::Integer, 0, FieldType::Long, 0, {32767, -32768, 0}},
        {FieldType::Boolean, 0, FieldType::Byte, 0, {true, false, null}},
        {FieldType::Boolean, 0, FieldType::Currency, 0, {true, false}},
        {FieldType::Boolean, 0, FieldType::Text, 4, {true, false, null}},
        {FieldType::Boolean, 0, FieldType::Double, 0, {true, false}},
        {FieldType::Text,
         20,
         FieldType::Text,
         6,
         {u"a\"b\\c"_s, u"much too long"_s, u"😀😀😀"_s, u"😀😀😀😀"_s, u"äöüäöü"_s, null}},
        {FieldType::Text, 20, FieldType::Text, 6, {u""_s, u"much too long"_s}, true, false, true},
        {FieldType::Long, 0, FieldType::Integer, 0, {7, null}, true, true},
        {FieldType::Long, 0, FieldType::Text, 3, {7, null}, true, true, true},
        {FieldType::Text, 20, FieldType::Memo, 0, {u"kept"_s, u""_s, null}},
        {FieldType::Memo, 0, FieldType::Text, 3, {u"abc"_s, u"abcd"_s}},
        // Left to the program: a rebuild, with the same values as on the file.
        {FieldType::Double, 0, FieldType::Text, 20, {1.5, 0.1}, false},
        {FieldType::Text, 20, FieldType::Long, 0, {u"12"_s, u"x"_s}, false},
        {FieldType::DateTime, 0, FieldType::Double, 0, {45000.25}, false},
    };
    // Holds the file databases, one per case, named T1.MDB, T2.MDB and so on from the counter.
    QTemporaryDir dir;
    int n = 0;
    for (const Case& c : cases) {
        // The trace shows n before the increment below, so "case 0" in a failure message is the
        // first entry and its file is T1.MDB.
        SCOPED_TRACE(u"case %1"_s.arg(n).toStdString());
        Database file =
            withValues(dir.filePath(u"T%1.MDB"_s.arg(++n)), c.from, c.fromSize, c.values);
        // The same table and values on a new server database.
        Database onServer = withValues(server.newDatabaseAddress(), c.from, c.fromSize, c.values);
        // The oid before the change, compared after it to tell a change in place from a rebuild.
        const qint64 before = tableId(onServer);
        // errors[0] comes from the file and errors[1] from the server. 0 means the change
        // succeeded.
        long errors[2] = {0, 0};
        for (int e = 0; e < 2; ++e) {
            SchemaError error;
            // The same call on both databases: the new type and size, an empty QVariant where the
            // second test passes a default, and the case's Required flag.
            if (!ModifyFieldInTable(nullptr, e == 0 ? file : onServer, u"T"_s, u"V"_s, c.to, c.size,
                                    QVariant(), false, FieldDef::kUpdatable, c.required, &error))
                errors[e] = error.error.number();
        }
        // The server must fail with the same error number as the file, or both must succeed.
        EXPECT_EQ(errors[1], errors[0]);
        EXPECT_EQ(errors[0] != 0, c.fails);
        // A failed change must leave the server's table as it was, with the same oid and the old
        // type.
        if (c.fails) {
            EXPECT_EQ(tableId(onServer), before);
            EXPECT_EQ(onServer.TableDefs(u"T"_s).Field(u"V"_s).Type, c.from);
            continue;
        }
        // Both are read as the new type, and floats are compared as 17-digit text, so equal means
        // equal to the last bit.
        EXPECT_EQ(valuesOf(onServer, c.to), valuesOf(file, c.to));
        // Pairs the server does not convert must get a new oid, and the rest must keep theirs.
        EXPECT_EQ(tableId(onServer) == before, c.inPlace);
        const TableDef t = onServer.TableDefs(u"T"_s);
        // The change keeps V as the last of the two fields, after K.
        ASSERT_EQ(t.Fields().size(), 2);
        EXPECT_EQ(t.Fields().last().Name, u"V"_s);
        EXPECT_EQ(t.Fields().last().Type, c.to);
        ASSERT_EQ(t.Indexes().size(), 1); // as on the file: the index over V goes
        EXPECT_EQ(t.Indexes().first().Name, u"ByK"_s);
        file.Close();
        onServer.Close();
    }
    // A value the server writes as a word (Infinity) has the table rebuilt by the program.
    Database onServer = withValues(server.newDatabaseAddress(), FieldType::Double, 0, {1.5, inf});
    const qint64 before = tableId(onServer);
    ASSERT_TRUE(ModifyFieldInTable(nullptr, onServer, u"T"_s, u"V"_s, FieldType::Single, 0,
                                   QVariant(), false, FieldDef::kUpdatable, false));
    // A new oid means the program rebuilt the table instead of converting it on the server.
    EXPECT_NE(tableId(onServer), before);
    // Only the first value is checked. 1.5 is exact in a Single, so its 17-digit text is "1.5".
    EXPECT_EQ(valuesOf(onServer, FieldType::Single).first(), QVariant(u"1.5"_s));
}

// The new definition's rules hold for new rows; rows already there are kept as they are.
TEST(ServerConversionTest, AChangeInPlaceSetsTheNewRules) {
    PostgresServer& server = PostgresServer::instance();
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    // Long values 200 and 7 both fit in a Byte.
    Database db = withValues(server.newDatabaseAddress(), FieldType::Long, 0, {200, 7});
    // The change is to Byte with default 9 and Required set.
    ASSERT_TRUE(ModifyFieldInTable(nullptr, db, u"T"_s, u"V"_s, FieldType::Byte, 0, 9, false,
                                   FieldDef::kUpdatable, true));
    const FieldDef v = db.TableDefs(u"T"_s).Field(u"V"_s);
    EXPECT_TRUE(v.Required);
    EXPECT_EQ(v.DefaultValue, u"9"_s);
    // The rows already there read back unchanged.
    EXPECT_EQ(valuesOf(db, FieldType::Byte), (QVariantList{200, 7}));
    // Null now breaks Required, so the insert must raise an engine error.
    EXPECT_NE(engineErrorOf([&] { db.Execute(u"INSERT INTO T (K, V) VALUES (5, Null)"_s); }), 0);
    // 256 is just above a Byte's largest value, 255, so this insert must raise an error too.
    EXPECT_NE(engineErrorOf([&] { db.Execute(u"INSERT INTO T (K, V) VALUES (5, 256)"_s); }), 0);
    // With V left out, the default 9 fills it, so the third row, key 5, reads 9.
    db.Execute(u"INSERT INTO T (K) VALUES (5)"_s);
    EXPECT_EQ(valuesOf(db, FieldType::Byte), (QVariantList{200, 7, 9}));
}
