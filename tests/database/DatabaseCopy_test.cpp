/*
 * Tests DatabaseCopy::Copy from a file database to a new database on the test PostgreSQL server,
 * and back again. The fixture builds the delivered quote database and adds an Oddity table of
 * awkward values, including rows whose highest numbers were deleted. contents flattens a
 * database's definitions and rows into sorted text lines, so two databases compare as lists and
 * difference can show the mismatch. StoppingSink counts the begin, advance and end calls a copy
 * makes, and can ask the copy to stop. The tests check a lossless round trip and the auto number
 * after it, that a stopped or failed copy leaves no target, and that an existing target is refused
 * and kept.
 */
#include "core/Currency.h"
#include "core/ProgressSink.h"
#include "core/RuntimeError.h"
#include "database/Connection.h"
#include "database/Database.h"
#include "database/DatabaseCopy.h"
#include "database/TavrinSchema.h"

#include "DatabaseFixture.h"
#include "PostgresServer.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Stops the copy once it has advanced `stopAfter` times.
class StoppingSink : public ProgressSink {
public:
    // A negative stopAfter never requests a stop. With 1, a stop is requested once advance has
    // been called once.
    explicit StoppingSink(int stopAfter) : m_stopAfter(stopAfter) {}
    void begin(const QString&, int, int) override { ++begun; }
    void setDetail(const QString&) override {}
    void advance() override { ++advanced; }
    bool stopRequested() const override { return m_stopAfter >= 0 && advanced >= m_stopAfter; }
    void end() override { ++ended; }
    // Public counters that the tests read after a copy to check how often each progress call was
    // made.
    int begun = 0, advanced = 0, ended = 0;

private:
    int m_stopAfter;
};

// A stored value with its kind: integer, real, text or bytes.
QString shown(const QVariant& v) {
    // Each value gets a kind prefix, so an integer 1, a real 1 and a text "1" give different
    // lines.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QStringLiteral("i:") + QString::number(v.toLongLong());
    case QMetaType::Double:
        // Seventeen significant digits print a double exactly, so any change in the stored value
        // shows.
        return QStringLiteral("r:") + QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QByteArray:
        // Bytes are shown as hex, so NUL and 0xff bytes stay visible in the line.
        return QStringLiteral("b:") + QString::fromLatin1(v.toByteArray().toHex());
    case QMetaType::QString:
        return QStringLiteral("t:") + v.toString();
    default:
        // A null value and a value of any other type are kept apart: "null" versus a "?:" prefix.
        return v.isNull() ? QStringLiteral("null") : QStringLiteral("?:") + v.toString();
    }
}

// The lines of `actual` that differ from `expected`, for the failure message.
std::string difference(const QStringList& expected, const QStringList& actual) {
    // Lines missing from actual are marked "- ", and extra lines are marked "+ ". At most 10
    // missing lines and 20 lines in all are kept, each cut to 200 characters, to keep the failure
    // message short.
    QStringList out;
    for (const QString& line : expected)
        if (!actual.contains(line) && out.size() < 10)
            out.append(QStringLiteral("- ") + line.left(200));
    for (const QString& line : actual)
        if (!expected.contains(line) && out.size() < 20)
            out.append(QStringLiteral("+ ") + line.left(200));
    return out.join(u'\n').toStdString();
}

// Every row of every table as stored, in row order, with the fields' definitions and the
// indexes, queries and relations: what a copy must keep.
QStringList contents(Database& db) {
    // Reads go through the Connection, so the field, index, query and relation definitions are
    // taken as the catalog stores them.
    Connection& c = *db.connection();
    QStringList out;
    for (const QString& name : c.tableNames()) {
        const Connection::TableInfo& t = c.requireTable(name);
        QStringList columns;
        for (const FieldDef& f : t.fields) {
            columns.append(Connection::quoted(f.Name));
            // Each field is recorded with its type, size, attributes, required flag, zero-length
            // flag and default value, so a copy must keep all of these.
            out.append(QStringLiteral("field %1.%2 %3 %4 %5 %6 %7 %8")
                           .arg(name, f.Name)
                           .arg(int(f.Type))
                           .arg(f.Size)
                           .arg(f.Attributes)
                           .arg(f.Required)
                           .arg(f.AllowZeroLength)
                           .arg(f.DefaultValue));
        }
        for (const IndexDef& x : t.indexes)
            out.append(QStringLiteral("index %1.%2 %3 %4 %5")
                           .arg(name, x.Name)
                           .arg(x.Primary)
                           .arg(x.Unique)
                           .arg(x.Fields.join(u',')));
        // Rows are selected in the connection's row-key order, reading exactly the columns listed
        // in the table's definition.
        Statement s = c.prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                    .arg(columns.join(u','), Connection::quoted(name), c.rowKey()),
                                false);
        while (s.step()) {
            QStringList row;
            for (int i = 0; i < columns.size(); ++i)
                row.append(shown(s.read(i, std::nullopt)));
            out.append(name + QStringLiteral(" row ") + row.join(u'|'));
        }
    }
    for (const QString& q : c.queryNames())
        out.append(QStringLiteral("query %1 %2").arg(q, c.query(q)->sql));
    for (const Relation& r : c.relations()) {
        QStringList pairs;
        for (const Relation::FieldPair& p : r.Fields)
            pairs.append(p.Name + u'=' + p.ForeignName);
        out.append(QStringLiteral("relation %1 %2 %3 %4 %5")
                       .arg(r.Name, r.Table, r.ForeignTable)
                       .arg(r.Attributes)
                       .arg(pairs.join(u',')));
    }
    // Sorting makes the result independent of the order an engine lists tables, queries and
    // relations in. Duplicate lines still count once each.
    out.sort();
    return out;
}

class PostgreSQLDatabaseCopy : public ::testing::Test {
protected:
    // Every test here needs the server running, plus a file copy of the delivered quote database
    // with Oddity added.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(server().isRunning()) << server().error().toStdString();
        file = dir.filePath(QStringLiteral("TAVRIN2.MDB"));
        QString error;
        ASSERT_TRUE(CreateDeliveredTavrinDatabase(file, &error)) << error.toStdString();
        db = Database::Open(file);
        addOddities();
    }
    void TearDown() override { db.Close(); }

    static PostgresServer& server() { return PostgresServer::instance(); }

    // A table of every field type with awkward values, more rows than one statement takes, and
    // the last numbers deleted, so the next number lies above the highest key left.
    void addOddities() {
        // Oddity has one field of each field type used here, an auto-numbered primary key, and a
        // non-unique Name index.
        TableDef t = db.CreateTableDef(QStringLiteral("Oddity"));
        FieldDef id = TableDef::CreateField(QStringLiteral("OddityID"), FieldType::Long);
        id.Attributes |= FieldDef::kAutoIncrement;
        t.AppendField(id);
        FieldDef name = TableDef::CreateField(QStringLiteral("Name"), FieldType::Text, 40);
        // Zero-length text is allowed on Name and Note, so the empty strings in the value sets can
        // be stored.
        name.AllowZeroLength = true;
        t.AppendField(name);
        t.AppendField(TableDef::CreateField(QStringLiteral("Amount"), FieldType::Currency));
        t.AppendField(TableDef::CreateField(QStringLiteral("Qty"), FieldType::Single));
        t.AppendField(TableDef::CreateField(QStringLiteral("Ratio"), FieldType::Double));
        t.AppendField(TableDef::CreateField(QStringLiteral("Seen"), FieldType::DateTime));
        t.AppendField(TableDef::CreateField(QStringLiteral("Done"), FieldType::Boolean));
        t.AppendField(TableDef::CreateField(QStringLiteral("Small"), FieldType::Byte));
        t.AppendField(TableDef::CreateField(QStringLiteral("Count"), FieldType::Integer));
        FieldDef note = TableDef::CreateField(QStringLiteral("Note"), FieldType::Memo);
        note.AllowZeroLength = true;
        t.AppendField(note);
        t.AppendField(TableDef::CreateField(QStringLiteral("Picture"), FieldType::LongBinary));
        t.AppendIndex({QStringLiteral("PrimaryKey"), true, true, {QStringLiteral("OddityID")}});
        t.AppendIndex({QStringLiteral("Name"), false, false, {QStringLiteral("Name")}});
        db.AppendTableDef(t);

        // All 1,203 rows and the delete below are written in one transaction that commits at the
        // end.
        Transaction tx = db.BeginTransaction();
        Recordset rs = db.OpenRecordset(QStringLiteral("Oddity"), RecordsetType::Dynaset);
        // The three sets are: quotes and extreme values with a 5,000-character memo and bytes 0
        // and 0xff; non-ASCII text, zero currency, a huge float, negative zero and empty memo and
        // bytes; and all nulls.
        const QList<QVariantList> awkward = {
            {QStringLiteral("O'Brien \"Smash\" Repairs"),
             QVariant::fromValue(Currency::fromCents(-123456789)), 0.1f, 1.0 / 3.0,
             QDateTime(QDate(1899, 12, 30), QTime(0, 0)), true, 255, -32768, QString(5000, u'x'),
             QByteArray("\0\1\2\xff", 4)},
            {QStringLiteral("Ünïcödé ✓ 汽车"), QVariant::fromValue(Currency::fromCents(0)), 1e30f,
             -0.0, QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59)), false, 0, 32767, QString(),
             QByteArray()},
            {QString(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
             QVariant(), QVariant(), QVariant()},
        };
        const QStringList fields = {"Name", "Amount", "Qty",   "Ratio", "Seen",
                                    "Done", "Small",  "Count", "Note",  "Picture"};
        // Row n takes set n % 3. From n = 3 onward, Name is replaced by n's digits; for example,
        // row 4 gets set 1's values with Name "4".
        for (int n = 0; n < 1203; ++n) {
            const QVariantList& values = awkward.at(n % awkward.size());
            rs.AddNew();
            for (int i = 0; i < fields.size(); ++i)
                rs.Fields(fields.at(i))
                    .SetValue(i == 0 && n >= 3 ? QVariant(QString::number(n)) : values.at(i));
            rs.Update();
        }
        rs.Close();
        // With numbers starting at 1, this deletes 1201 to 1203 and leaves 1,200 rows. The next
        // number stays at 1204, and the copy must carry that forward.
        db.Execute(QStringLiteral("DELETE FROM Oddity WHERE OddityID > 1200"));
        tx.Commit();
    }

    // Asks the connection for the table's next auto number without inserting a row.
    qint64 nextOddity(Database& d) {
        const FieldDef id = d.TableDefs(QStringLiteral("Oddity")).Field(QStringLiteral("OddityID"));
        return d.connection()->nextNumber(QStringLiteral("Oddity"), id);
    }

    // Treats an address as existing exactly when Database::Open succeeds on it without throwing
    // RuntimeError.
    bool serverDatabaseExists(const QString& address) {
        try {
            Database::Open(address).Close();
            return true;
        } catch (const RuntimeError&) {
            return false;
        }
    }

    QTemporaryDir dir;
    QString file;
    Database db;
};

TEST_F(PostgreSQLDatabaseCopy, FileToServerToFileKeepsEveryTableRowAndValue) {
    // The snapshot is taken before any copy, so both directions are compared against the same
    // source.
    const QStringList original = contents(db);
    ASSERT_EQ(nextOddity(db), 1204);

    const QString address = server().newDatabaseAddress();
    // A stopAfter of -1 never stops, so the copy runs to completion.
    StoppingSink progress(-1);
    const DatabaseCopy::Result up = DatabaseCopy::Copy(db, address, &progress);
    EXPECT_FALSE(up.stopped);
    EXPECT_EQ(progress.begun, 1);
    EXPECT_EQ(progress.ended, 1);
    EXPECT_GT(progress.advanced, 3); // the 1,200 rows went in blocks
    // Each table's count of rows copied must equal the count read from the source.
    for (const DatabaseCopy::TableCount& c : up.tables)
        EXPECT_EQ(c.copied, c.source) << c.table.toStdString();
    Database onServer = Database::Open(address);
    const QStringList server = contents(onServer);
    EXPECT_TRUE(server == original) << difference(original, server);
    // The server must continue numbering from 1204, not from the 1200 highest key that is left.
    EXPECT_EQ(nextOddity(onServer), 1204);

    const QString back = dir.filePath(QStringLiteral("BACK.MDB"));
    // The copy back to a new file uses no progress sink; its total record count must match the
    // upload's.
    const DatabaseCopy::Result down = DatabaseCopy::Copy(onServer, back);
    EXPECT_EQ(down.records(), up.records());
    Database again = Database::Open(back);
    const QStringList file = contents(again);
    EXPECT_TRUE(file == original) << difference(original, file);
    // The file made from the server copy must also continue numbering from 1204.
    EXPECT_EQ(nextOddity(again), 1204);
}

// After the copy, both a recordset's new row and a plain INSERT get their numbers from the server.
// They must come out as 1204 and 1205, not reuse the deleted 1201.
TEST_F(PostgreSQLDatabaseCopy, NewRowsOnTheServerGoOnFromTheSourcesNumbers) {
    const QString address = server().newDatabaseAddress();
    DatabaseCopy::Copy(db, address);
    Database onServer = Database::Open(address);
    // A recordset's new row and a plain insert that leaves the number to the server.
    Recordset rs = onServer.OpenRecordset(QStringLiteral("Oddity"), RecordsetType::Dynaset);
    rs.AddNew();
    rs.Fields(QStringLiteral("Name")).SetValue(QStringLiteral("new"));
    rs.Update();
    onServer.Execute(QStringLiteral("INSERT INTO Oddity (Name) VALUES ('plain')"));
    rs.Close();
    Recordset keys = onServer.OpenRecordset(
        QStringLiteral("SELECT OddityID FROM Oddity WHERE OddityID > 1200 ORDER BY OddityID"),
        RecordsetType::Snapshot);
    QList<qint64> numbers;
    for (; !keys.IsEOF(); keys.MoveNext())
        numbers.append(keys.Fields(QStringLiteral("OddityID")).Value().toLongLong());
    EXPECT_EQ(numbers, (QList<qint64>{1204, 1205}));
}

TEST_F(PostgreSQLDatabaseCopy, StopOrFailureLeavesNoNewDatabase) {
    // Stopped after the first block of rows.
    const QString stoppedAt = server().newDatabaseAddress();
    // The copy is asked to stop right after its first block of rows. It reports stopped with no
    // records, still calls end, and the target database must not exist afterwards.
    StoppingSink stopping(1);
    const DatabaseCopy::Result r = DatabaseCopy::Copy(db, stoppedAt, &stopping);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.records(), 0);
    EXPECT_EQ(stopping.ended, 1);
    EXPECT_FALSE(serverDatabaseExists(stoppedAt));

    // A value the server refuses (text holding NUL) fails the copy half-way.
    QString withNul = QStringLiteral("a_b");
    // Row 1100's memo gets a NUL character, which the server refuses. The copy therefore fails
    // after earlier blocks have already been written.
    withNul[1] = QChar(0);
    db.Execute(QStringLiteral("UPDATE Oddity SET Note = ? WHERE OddityID = 1100"), {withNul});
    const QString failedAt = server().newDatabaseAddress();
    EXPECT_THROW(DatabaseCopy::Copy(db, failedAt), RuntimeError);
    EXPECT_FALSE(serverDatabaseExists(failedAt));

    // The source is still usable and whole afterwards.
    EXPECT_EQ(db.TableDefs(QStringLiteral("Oddity")).RecordCount(), 1200);
    db.Execute(QStringLiteral("UPDATE Oddity SET Note = 'x' WHERE OddityID = 1100"));
}

// A second copy onto the same server address throws and leaves the first copy's 1,200 rows in
// place; the same rule is checked for an existing file.
TEST_F(PostgreSQLDatabaseCopy, AnExistingDatabaseIsRefusedAndKept) {
    const QString address = server().newDatabaseAddress();
    DatabaseCopy::Copy(db, address);
    EXPECT_THROW(DatabaseCopy::Copy(db, address), RuntimeError);
    ASSERT_TRUE(serverDatabaseExists(address));
    EXPECT_EQ(Database::Open(address).TableDefs(QStringLiteral("Oddity")).RecordCount(), 1200);

    const QString taken = dir.filePath(QStringLiteral("TAKEN.MDB"));
    DatabaseCopy::Copy(db, taken);
    EXPECT_THROW(DatabaseCopy::Copy(db, taken), RuntimeError);
    EXPECT_EQ(Database::Open(taken).TableDefs(QStringLiteral("Oddity")).RecordCount(), 1200);
}

} // namespace
