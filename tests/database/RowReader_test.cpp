/*
 * Checks RowReader, the row-by-row reader that db.ReadRows returns, against a Kinds table with one
 * column of each field type. SetUp creates the table and inserts five rows: ordinary values, all
 * Null, the low extremes with empty text, the high extremes, and a row of real numbers written
 * straight through the SQLite handle. The tests read the same rows with a RowReader and with a
 * Recordset and require equal results. They also check exact currency and single values, check
 * that a reader keeps its rows through a later write, and check that stored numbers beyond a
 * field's range raise kOverflow in both.
 */
#include "DatabaseFixture.h"

#include "database/Connection.h"
#include "database/EngineError.h"

#include <limits>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// One field of every type, and computed columns whose type the statement gives.
const QString kAll = u"SELECT Flag, Small, Mid, Big, Amount, Ratio, Exact, Moment, Label, Body, "
                     "Blob, Big + 1 AS Next, 'x' & Label AS Joined, Amount * 1 AS Same "
                     "FROM Kinds ORDER BY Id"_s;

class RowReaderTest : public DatabaseFixture {
protected:
    void SetUp() override {
        DatabaseFixture::SetUp();
        TableDef t = db.CreateTableDef(u"Kinds"_s);
        FieldDef id = TableDef::CreateField(u"Id"_s, FieldType::Long);
        // Id is numbered by the engine, so the inserts leave it out, and ORDER BY Id reads the
        // rows back in insertion order.
        id.Attributes |= FieldDef::kAutoIncrement;
        t.AppendField(id);
        for (const auto& [name, type] : std::initializer_list<std::pair<QString, FieldType>>{
                 {u"Flag"_s, FieldType::Boolean},
                 {u"Small"_s, FieldType::Byte},
                 {u"Mid"_s, FieldType::Integer},
                 {u"Big"_s, FieldType::Long},
                 {u"Amount"_s, FieldType::Currency},
                 {u"Ratio"_s, FieldType::Single},
                 {u"Exact"_s, FieldType::Double},
                 {u"Moment"_s, FieldType::DateTime},
                 {u"Label"_s, FieldType::Text},
                 {u"Body"_s, FieldType::Memo},
                 {u"Blob"_s, FieldType::LongBinary}}) {
            // Text fields get size 50; every other type gets 0.
            FieldDef f = TableDef::CreateField(name, type, type == FieldType::Text ? 50 : 0);
            // Only Text and Memo allow zero-length values, which the third row needs for its empty
            // Label and Body.
            f.AllowZeroLength = type == FieldType::Text || type == FieldType::Memo;
            t.AppendField(f);
        }
        db.AppendTableDef(t);
        const QString insert = u"INSERT INTO Kinds (Flag, Small, Mid, Big, Amount, Ratio, Exact, "
                               "Moment, Label, Body, Blob) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                               "?)"_s;
        // Currency::fromRaw takes the raw stored integer, and the tests compare against
        // fromRaw(12345678) in the same units.
        db.Execute(insert,
                   {true, 200, -300, 123456789, QVariant::fromValue(Currency::fromRaw(12345678)),
                    0.1f, 0.1, QDateTime(QDate(2024, 2, 29), QTime(13, 30)), u"Bonnet é"_s,
                    u"Long text"_s, QByteArray("\x01\x02", 2)});
        // QVariantList(11) holds eleven invalid variants, which bind Null to every column.
        db.Execute(insert, QVariantList(11));
        // The lowest value of each type, with empty text and an empty byte array.
        db.Execute(insert,
                   {false, 0, -32768, std::numeric_limits<qint32>::min(),
                    QVariant::fromValue(Currency::min()), -1.5f, -1e300,
                    QDateTime(QDate(1899, 12, 30), QTime(0, 0)), u""_s, u""_s, QByteArray()});
        // Big stops one below the qint32 maximum so that the computed column Big + 1 still fits.
        db.Execute(insert, {true, 255, 32767, std::numeric_limits<qint32>::max() - 1,
                            QVariant::fromValue(Currency::max()), 3.0e38f, 1e300,
                            QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)), u"12.5"_s, u"-7"_s,
                            QByteArray("z")});
        // Numbers another program stored as reals.
        sqlite3_exec(db.connection()->handle(),
                     "INSERT INTO Kinds (Small, Mid, Big, Amount, Ratio) VALUES (2.5, 3.5, -2.5, "
                     "123456.5, 0.1)",
                     nullptr, nullptr, nullptr);
    }
};

// For every row and column, computed ones included, each reader accessor must equal the
// recordset's Value converted the same way.
TEST_F(RowReaderTest, ReadsEveryTypeAsTheRecordsetDoes) {
    Recordset rs = db.OpenRecordset(kAll, RecordsetType::ForwardOnly);
    RowReader rows = db.ReadRows(kAll);
    ASSERT_EQ(rows.columnCount(), rs.FieldCount());
    int row = 0;
    // rows.next() drives the loop; the recordset moves in step and must not reach EOF before the
    // reader ends.
    for (; rows.next(); rs.MoveNext(), ++row) {
        ASSERT_FALSE(rs.IsEOF());
        for (int c = 0; c < rows.columnCount(); ++c) {
            SCOPED_TRACE(u"row %1, %2"_s.arg(row).arg(rs.Fields(c).Name()).toStdString());
            const QVariant v = rs.Fields(c).Value();
            EXPECT_EQ(rows.isNull(c), v.isNull());
            EXPECT_EQ(rows.integer(c), v.toLongLong());
            EXPECT_EQ(rows.real(c), v.toDouble());
            EXPECT_EQ(rows.currency(c), v.value<Currency>());
            EXPECT_EQ(rows.text(c), v.toString());
        }
    }
    // Five rows: four inserted through db and one through sqlite3_exec.
    EXPECT_EQ(row, 5);
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_FALSE(rows.next()); // stays past the end
}

TEST_F(RowReaderTest, GivesExactCurrencyAndTheStoredSingle) {
    RowReader rows = db.ReadRows(u"SELECT Amount, Ratio, Flag, Big FROM Kinds ORDER BY Id"_s);
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.currency(0), Currency::fromRaw(12345678));
    // Ratio is a Single, so it reads as 0.1f widened to double, not as the double 0.1.
    EXPECT_EQ(rows.real(1), double(0.1f));
    // A true Boolean reads as the integer -1.
    EXPECT_EQ(rows.integer(2), -1);
    EXPECT_EQ(rows.integer(3), 123456789);
    ASSERT_TRUE(rows.next());
    EXPECT_TRUE(rows.isNull(0));
    // Null reads as a default Currency and a null QString.
    EXPECT_EQ(rows.currency(0), Currency());
    EXPECT_EQ(rows.text(0), QString());
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.currency(0), Currency::min());
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.currency(0), Currency::max());
    // 3.0e38f is kept at single precision, not widened to some other double.
    EXPECT_EQ(rows.real(1), double(3.0e38f));
    // The fifth row holds reals that sqlite3_exec stored: Amount 123456.5 reads as raw 123457, and
    // Big -2.5 reads as -2.
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.currency(0), Currency::fromRaw(123457)); // a real rounds to the nearest
    EXPECT_EQ(rows.real(1), double(0.1f));
    EXPECT_EQ(rows.integer(3), -2);
}

TEST_F(RowReaderTest, KeepsItsRowsThroughAWriteAndRefusesWhatItCannotRead) {
    // The parameter 2 leaves out the all-Null row, so the reader returns rows 1, 3, 4 and 5.
    RowReader rows =
        db.ReadRows(u"SELECT Amount, Label FROM Kinds WHERE Id <> ? ORDER BY Id"_s, {2});
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.currency(0), Currency::fromRaw(12345678));
    // The update changes every row, yet the current row and the later ones still read their old
    // values.
    db.Execute(u"UPDATE Kinds SET Amount = 0, Label = 'changed'"_s);
    EXPECT_EQ(rows.text(1), u"Bonnet é"_s);
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.currency(0), Currency::min());
    EXPECT_EQ(rows.text(1), u""_s);
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.currency(0), Currency::max());
    // Only columns 0 and 1 are selected, so both 2 and -1 give kItemNotFound.
    EXPECT_EQ(engineErrorOf([&] { rows.integer(2); }), EngineError::kItemNotFound);
    EXPECT_EQ(engineErrorOf([&] { rows.text(-1); }), EngineError::kItemNotFound);
    ASSERT_TRUE(rows.next());
    // Once next() has returned false it stays false, and reads fail with kNoCurrentRecord.
    EXPECT_FALSE(rows.next());
    EXPECT_EQ(engineErrorOf([&] { rows.currency(0); }), EngineError::kNoCurrentRecord);
}

// Numbers another program stored that the field's type cannot hold, and computed amounts past
// the range, are refused, not read as another number.
TEST_F(RowReaderTest, RefusesNumbersPastTheirFieldsRange) {
    // One stored value: the column it goes into, its literal SQL text, and the select expression
    // that reads it back.
    struct Case {
        const char* column;
        const char* stored;
        const char* read; // the column read, as a currency when it starts with "Amount"
    };
    // Each value lies far outside its column's type, such as 1e300 in Big or 4294967296, which is
    // 2^32. The last Amount case fits when stored and overflows only when doubled in the query.
    const Case cases[] = {
        {"Big", "1e300", "Big"},        {"Big", "-1e300", "Big"},
        {"Big", "9e999", "Big"},        {"Big", "4294967296", "Big"},
        {"Mid", "1e300", "Mid"},        {"Amount", "1e300", "Amount"},
        {"Amount", "-9e999", "Amount"}, {"Amount", "9223372036854775807", "Amount * 2 AS Twice"},
        {"Moment", "1e300", "Moment"},  {"Moment", "-9e999", "Moment"},
    };
    // As another program writes them, past the table's checks.
    ASSERT_EQ(sqlite3_exec(db.connection()->handle(), "PRAGMA ignore_check_constraints = ON",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 = %2").arg(c.column, c.stored).toStdString());
        // Each case starts from an empty table, so the one row selected is the value just stored.
        db.Execute(u"DELETE FROM Kinds"_s);
        const QByteArray insert =
            QByteArray("INSERT INTO Kinds (") + c.column + ") VALUES (" + c.stored + ")";
        ASSERT_EQ(
            sqlite3_exec(db.connection()->handle(), insert.constData(), nullptr, nullptr, nullptr),
            SQLITE_OK);
        // c.read can be an expression with an alias, such as Amount * 2 AS Twice.
        const QString select = u"SELECT %1 FROM Kinds"_s.arg(QLatin1String(c.read));
        RowReader rows = db.ReadRows(select);
        ASSERT_TRUE(rows.next());
        // Amounts are read as currency, Moment as text, and the other columns as integers.
        const auto read = [&] {
            if (QByteArray(c.read).startsWith("Amount"))
                rows.currency(0);
            else if (QByteArray(c.read) == "Moment")
                rows.text(0);
            else
                rows.integer(0);
        };
        // number stays 0 if no error is thrown, and then the check below fails.
        long number = 0;
        QString message;
        try {
            read();
        } catch (const RuntimeError& e) {
            number = e.number();
            message = e.description();
        }
        EXPECT_EQ(number, EngineError::kOverflow);
        // The field named in the message is the last word of c.read, so for the computed case it
        // is the alias Twice.
        EXPECT_EQ(message, u"Numeric field overflow in field '%1'."_s.arg(
                               QString::fromLatin1(QByteArray(c.read).split(' ').last())));
        // A Snapshot recordset over the same select must refuse the row as well, already when it
        // is opened.
        EXPECT_EQ(engineErrorOf([&] { db.OpenRecordset(select, RecordsetType::Snapshot); }),
                  EngineError::kOverflow);
    }
}

} // namespace
