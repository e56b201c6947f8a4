/*
 * Checks the SchemaHelpers free functions on each engine: lookups, counts and ordinals, and
 * adding, changing and setting fields. SetUp creates the Item table, a Config table, an AllItems
 * query and an ItemConfig relation for them to work on. A failing helper returns false, 0 or -1,
 * and when it is given a SchemaError it fills in a handler name and the engine error; the tests
 * check both. ModifyFieldInTable is checked for converting existing values to the new type,
 * setting to Null those that no longer fit, moving the field last, and reporting through a
 * RecordingProgress.
 */
#include "DatabaseFixture.h"

#include "core/ProgressSink.h"
#include "database/EngineError.h"
#include "database/SchemaHelpers.h"

using namespace Qt::StringLiterals;

namespace {
// Records what a ProgressSink receives: the first panel text, maximum and stage count from begin,
// each detail line, how many times advance ran and whether end ran. stopRequested always returns
// false, so a run is never cut short.
class RecordingProgress : public ProgressSink {
public:
    void begin(const QString& panel1, int maximum, int stages) override {
        first = panel1;
        this->maximum = maximum;
        this->stages = stages;
    }
    void setDetail(const QString& panel2) override { details.append(panel2); }
    void advance() override { ++advanced; }
    bool stopRequested() const override { return false; }
    void end() override { ended = true; }
    QString first;
    int maximum = 0, stages = 0, advanced = 0;
    QStringList details;
    bool ended = false;
};
} // namespace

class SchemaHelpersTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (HasFatalFailure())
            return;
        createItemTable();
        TableDef other = db.CreateTableDef(u"Config"_s);
        other.AppendField(TableDef::CreateField(u"Code"_s, FieldType::Integer));
        db.AppendTableDef(other);
        db.CreateQueryDef(u"AllItems"_s, u"SELECT * FROM Item"_s);
        Relation r = Database::CreateRelation(u"ItemConfig"_s, u"Item"_s, u"Config"_s, 2);
        // The relation pairs Item.ItemID with Config.Code.
        r.Fields.append({u"ItemID"_s, u"Code"_s});
        db.AppendRelation(r);
    }
};

TEST_P(SchemaHelpersTest, LookupsCompareNamesExactly) {
    // Names must match exactly, case included: item and primarykey are not found.
    EXPECT_TRUE(TableExists(db, u"Item"_s));
    EXPECT_FALSE(TableExists(db, u"item"_s));
    EXPECT_TRUE(IndexExists(db.TableDefs(u"Item"_s), u"PrimaryKey"_s));
    EXPECT_FALSE(IndexExists(db.TableDefs(u"Item"_s), u"primarykey"_s));
    EXPECT_TRUE(QueryDefExists(db, u"AllItems"_s));
    EXPECT_FALSE(QueryDefExists(db, u"Nothing"_s));
    EXPECT_TRUE(RelationExists(db, u"ItemConfig"_s));
    EXPECT_FALSE(RelationExists(db, u"Other"_s));
    EXPECT_TRUE(IsFieldInTable(db, u"Item"_s, u"Price"_s));
    EXPECT_FALSE(IsFieldInTable(db, u"Item"_s, u"price"_s));
    // Gives the position in db's table definitions: Config at 0, Item at 1, and -1 for an unknown
    // name.
    EXPECT_EQ(GetTableDefIndex(db, u"Config"_s), 0);
    EXPECT_EQ(GetTableDefIndex(db, u"Item"_s), 1);
    EXPECT_EQ(GetTableDefIndex(db, u"Nothing"_s), -1);

    // Given a SchemaError, a failure records the handler name and the engine error; a missing
    // table gives kItemNotFound.
    SchemaError error;
    EXPECT_FALSE(IsFieldInTable(db, u"Nothing"_s, u"Price"_s, &error));
    EXPECT_EQ(error.handler, u"IsFieldInTable:ErrorHandler"_s);
    EXPECT_EQ(error.error.number(), EngineError::kItemNotFound);
}

TEST_P(SchemaHelpersTest, CountsRecordsAndOrdinals) {
    // Takes either a table name or a query name. For an unknown name it returns 0 and reports
    // kObjectNotFound.
    EXPECT_EQ(GetNumberOfRecordsInRecordSet(db, u"Item"_s), 0);
    addItem(u"A"_s, 1);
    addItem(u"B"_s, 2);
    EXPECT_EQ(GetNumberOfRecordsInRecordSet(db, u"Item"_s), 2);
    EXPECT_EQ(GetNumberOfRecordsInRecordSet(db, u"AllItems"_s), 2);
    SchemaError error;
    EXPECT_EQ(GetNumberOfRecordsInRecordSet(db, u"Nothing"_s, &error), 0);
    EXPECT_EQ(error.handler, u"GetNumberOfRecordsInRecordSet:ErrorHandler"_s);
    EXPECT_EQ(error.error.number(), EngineError::kObjectNotFound);

    Recordset rs = db.OpenRecordset(u"Item"_s);
    // Price is at position 2 in Item; an unknown name or a null recordset gives -1.
    EXPECT_EQ(GetFieldOrdinalPosition(u"Price"_s, &rs), 2);
    EXPECT_EQ(GetFieldOrdinalPosition(u"Nothing"_s, &rs), -1);
    EXPECT_EQ(GetFieldOrdinalPosition(u"Price"_s, nullptr), -1);
}

TEST_P(SchemaHelpersTest, AddFieldToTableAddsOnceAndRefusesNonTextZeroLength) {
    addItem(u"A"_s, 1);
    // already starts true, so the check below shows the helper clearing it.
    bool already = true;
    // Text field, size 10, default '(none)', AllowZeroLength true, not required, kUpdatable.
    EXPECT_TRUE(AddFieldToTable(db, u"Item"_s, u"Code"_s, FieldType::Text, 10, u"'(none)'"_s, true,
                                false, FieldDef::kUpdatable, &already));
    EXPECT_FALSE(already);
    const FieldDef code = db.TableDefs(u"Item"_s).Field(u"Code"_s);
    EXPECT_EQ(code.Size, 10);
    EXPECT_TRUE(code.AllowZeroLength);
    EXPECT_EQ(code.DefaultValue, u"'(none)'"_s);
    Recordset rs = db.OpenRecordset(u"Item"_s);
    // AddNew fills in the new default, which reads without its quotes.
    rs.AddNew();
    EXPECT_EQ(rs.Fields(u"Code"_s).Value().toString(), u"(none)"_s);

    // A field that already exists returns true with already set and keeps its Text type, although
    // Long was asked for.
    EXPECT_TRUE(AddFieldToTable(db, u"Item"_s, u"Code"_s, FieldType::Long, 0, QVariant(), false,
                                false, 0, &already));
    EXPECT_TRUE(already);
    EXPECT_EQ(db.TableDefs(u"Item"_s).Field(u"Code"_s).Type, FieldType::Text);

    SchemaError error;
    // A Boolean field with AllowZeroLength true is refused before anything changes: no field is
    // added and the error number is -22.
    EXPECT_FALSE(AddFieldToTable(db, u"Item"_s, u"Flag"_s, FieldType::Boolean, 0, false, true,
                                 false, FieldDef::kUpdatable, nullptr, &error));
    EXPECT_FALSE(db.TableDefs(u"Item"_s).HasField(u"Flag"_s));
    EXPECT_EQ(error.handler, u"AddFieldToTable"_s);
    EXPECT_EQ(error.error.description(),
              u"attempt to create non-text field with AllowZeroLength = True"_s);
    EXPECT_EQ(error.error.number(), -22);

    // A required field over existing rows is added; the rows keep Null until edited.
    EXPECT_TRUE(AddFieldToTable(db, u"Item"_s, u"Must"_s, FieldType::Long, 0, QVariant(), false,
                                true, FieldDef::kUpdatable));
    // The table still has its one row after a required field is added.
    EXPECT_EQ(db.TableDefs(u"Item"_s).RecordCount(), 1);
}

TEST_P(SchemaHelpersTest, ReadOnlyDatabaseRefusesFieldChanges) {
    db.Close();
    // This reopens the same file with the third argument true. The add then fails with -19 under
    // the handler ModifyFieldInTable, whose message refers to a temp field.
    db = Database::Open(path, false, true);
    SchemaError error;
    EXPECT_FALSE(AddFieldToTable(db, u"Item"_s, u"X"_s, FieldType::Long, 0, QVariant(), false,
                                 false, 0, nullptr, &error));
    EXPECT_EQ(error.error.number(), -19);
    EXPECT_EQ(error.handler, u"ModifyFieldInTable"_s);
    EXPECT_EQ(error.error.description(),
              u"unable to add temp field to table 'Item' in database '%1', as the database is "
              "not updatable."_s.arg(path));
}

TEST_P(SchemaHelpersTest, ModifyFieldKeepsValuesAsTheNewTypeAndMovesItLast) {
    Recordset cfg = db.OpenRecordset(u"Config"_s);
    // Three Config rows: 7, -12 and Null.
    for (const QVariant& v : {QVariant(7), QVariant(-12), QVariant()}) {
        cfg.AddNew();
        cfg.Fields(u"Code"_s).SetValue(v);
        cfg.Update();
    }
    cfg.Close();
    TableDef t = db.TableDefs(u"Config"_s);
    // Adding After gives Code a field to be moved behind.
    t.AppendField(TableDef::CreateField(u"After"_s, FieldType::Long));

    // Unchanged definition: nothing happens.
    const FieldDef code = db.TableDefs(u"Config"_s).Field(u"Code"_s);
    RecordingProgress progress;
    // Type, size, default and attributes are all unchanged, so the helper returns true without
    // calling begin, and Code stays first.
    EXPECT_TRUE(ModifyFieldInTable(&progress, db, u"Config"_s, u"Code"_s, FieldType::Integer, 0,
                                   QVariant(), false, code.Attributes, false));
    EXPECT_TRUE(progress.first.isEmpty());
    EXPECT_EQ(db.TableDefs(u"Config"_s).Fields().at(0).Name, u"Code"_s);

    // Changing to Text of size 3 rebuilds the field through a temporary __temp__ field, which is
    // gone afterwards. Code ends up last.
    EXPECT_TRUE(ModifyFieldInTable(&progress, db, u"Config"_s, u"Code"_s, FieldType::Text, 3,
                                   QVariant(), true, FieldDef::kVariable, false));
    const TableDef after = db.TableDefs(u"Config"_s);
    ASSERT_EQ(after.Fields().size(), 2);
    EXPECT_EQ(after.Fields().at(1).Name, u"Code"_s);
    EXPECT_EQ(after.Fields().at(1).Type, FieldType::Text);
    EXPECT_FALSE(after.HasField(u"__temp__"_s));
    EXPECT_EQ(progress.first,
              u"Updating field 'Code' in table 'Config' in database '%1'. \r\nPlease be patient, "
              "this process may take several minutes to complete."_s.arg(path));
    // Three stages and three advances. With three rows the last detail reads record 2 of 3, so the
    // counter shown starts from 0.
    EXPECT_EQ(progress.stages, 3);
    EXPECT_EQ(progress.advanced, 3);
    EXPECT_EQ(progress.details.last(), u"Processing record 2 of 3."_s);
    EXPECT_TRUE(progress.ended);

    Recordset rs = db.OpenRecordset(u"Config"_s, RecordsetType::Snapshot);
    QVariantList values;
    while (!rs.IsEOF()) {
        values.append(rs.Fields(u"Code"_s).Value());
        rs.MoveNext();
    }
    // Numbers become their text, and Null stays Null.
    EXPECT_EQ(values, (QVariantList{u"7"_s, u"-12"_s, QVariant()}));

    // A value that does not fit the new type becomes Null; the change is not lost.
    EXPECT_TRUE(ModifyFieldInTable(nullptr, db, u"Config"_s, u"Code"_s, FieldType::Byte, 0,
                                   QVariant(), false, 0, false));
    Recordset bytes = db.OpenRecordset(u"SELECT Code FROM Config"_s, RecordsetType::Snapshot);
    EXPECT_EQ(bytes.Fields(u"Code"_s).Value().toInt(), 7);
    bytes.MoveNext();
    EXPECT_TRUE(bytes.Fields(u"Code"_s).IsNull());
}

TEST_P(SchemaHelpersTest, ModifyFieldKeepsEachValueOrNullsWhatNoLongerFits) {
    const QVariant null;
    const QString quoted = u"a\"b\\c"_s;
    // Each case writes before into one Item field, changes the field's type and size, and expects
    // after. 'much too long' is longer than 6 characters and 300 does not fit a Byte, so both
    // become Null; -0.0 reads back as 0.
    struct Case {
        QString field;
        FieldType type;
        int size;
        QVariantList before;
        QVariantList after;
    } cases[] = {
        // Every value the same in the new type.
        {u"Qty"_s, FieldType::Double, 0, {1.5, null, 0.25}, {1.5, null, 0.25}},
        {u"Note"_s,
         FieldType::Text,
         20,
         {quoted, u"ten chars!"_s, null},
         {quoted, u"ten chars!"_s, null}},
        // Some values change: the others are written back exactly, quotes, backslashes and
        // empty text included.
        {u"Note"_s, FieldType::Text, 6, {quoted, u"much too long"_s, u""_s}, {quoted, null, u""_s}},
        {u"Qty"_s, FieldType::Byte, 0, {3.0, 300.0, -0.0}, {3, null, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field.toStdString() + " " + std::to_string(c.size));
        // Each case starts from an empty Item table.
        db.Execute(u"DELETE FROM Item"_s);
        {
            Recordset rs = db.OpenRecordset(u"Item"_s, RecordsetType::Dynaset);
            for (int i = 0; i < c.before.size(); ++i) {
                rs.AddNew();
                // Names A, B and C fix the order of the rows, which ORDER BY Name reads back
                // below.
                rs.Fields(u"Name"_s).SetValue(QString(QChar(u'A' + i)));
                rs.Fields(c.field).SetValue(c.before.at(i));
                rs.Update();
            }
        }
        // AllowZeroLength is asked for only on Text targets, since a non-text field with it is
        // refused.
        const bool text = c.type == FieldType::Text;
        ASSERT_TRUE(ModifyFieldInTable(nullptr, db, u"Item"_s, c.field, c.type, c.size, QVariant(),
                                       text, FieldDef::kUpdatable, false));
        const TableDef item = db.TableDefs(u"Item"_s);
        // The changed field is moved to the end of the table.
        EXPECT_EQ(item.Fields().last().Name, c.field);
        EXPECT_EQ(item.Fields().last().Type, c.type);
        Recordset rs = db.OpenRecordset(u"SELECT %1 FROM Item ORDER BY Name"_s.arg(c.field),
                                        RecordsetType::Snapshot);
        QVariantList values;
        for (; !rs.IsEOF(); rs.MoveNext())
            values.append(rs.Fields(c.field).Value());
        EXPECT_EQ(values, c.after);
    }
}

TEST_P(SchemaHelpersTest, SetFieldValueEditsTheFirstRecord) {
    SchemaError error;
    // With no record to edit, the helper fails under the handler FieldEditError.
    EXPECT_FALSE(SetFieldValue(db, u"Config"_s, u"Code"_s, 5, &error)); // no record
    EXPECT_EQ(error.handler, u"SetFieldValue:FieldEditError"_s);
    db.Execute(u"INSERT INTO Config (Code) VALUES (1)"_s);
    db.Execute(u"INSERT INTO Config (Code) VALUES (2)"_s);
    // Only the first record changes, from 1 to 9; the second keeps 2.
    EXPECT_TRUE(SetFieldValue(db, u"Config"_s, u"Code"_s, 9));
    Recordset rs = db.OpenRecordset(u"Config"_s);
    EXPECT_EQ(rs.Fields(u"Code"_s).Value().toInt(), 9);
    rs.MoveNext();
    EXPECT_EQ(rs.Fields(u"Code"_s).Value().toInt(), 2);
}

TAVRIN_ON_EACH_ENGINE(SchemaHelpersTest);
