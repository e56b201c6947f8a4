/*
 * Tests RecordsetModel, which shows a Recordset's rows as a table of chosen columns, each with a
 * header and a display format. SetUp makes a Line table of three rows. bind sets four columns, the
 * last a query-computed total with its editable flag off, then attaches a recordset. The tests
 * cover display and edit text for each format, and edits written back to the record or passed to
 * an edit writer. They also cover refusal of bad input, moving the bound record, refresh after
 * adds and batch fetching as a view scrolls. QAbstractItemModelTester checks the model's contract
 * wherever it is attached.
 */
#include "TestProgramFolder.h"
#include "core/Currency.h"
#include "core/RegionalRules.h"
#include "database/Database.h"
#include "ui/RecordsetModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// A table of three lines with text, currency and fraction fields, and a query adding a total.
class RecordsetModelTest : public testing::Test {
protected:
    void SetUp() override {
        db = Database::Create(folder.filePath(QStringLiteral("model.mdb")));
        TableDef t = db.CreateTableDef(QStringLiteral("Line"));
        FieldDef id = TableDef::CreateField(QStringLiteral("LineID"), FieldType::Long);
        id.Attributes |= FieldDef::kAutoIncrement;
        t.AppendField(id);
        t.AppendField(TableDef::CreateField(QStringLiteral("Name"), FieldType::Text, 50));
        t.AppendField(TableDef::CreateField(QStringLiteral("Charge"), FieldType::Currency));
        t.AppendField(TableDef::CreateField(QStringLiteral("Markup"), FieldType::Single));
        db.AppendTableDef(t);
        const QList<std::tuple<QString, qint64, double>> rows = {
            {"Bonnet", 1000000, 0.25}, {"Door", 2500000, 0.1}, {"Paint", 125000, 0}};
        for (const auto& [name, raw, markup] : rows)
            db.Execute(QStringLiteral("INSERT INTO Line (Name, Charge, Markup) VALUES (?, ?, ?)"),
                       {name, QVariant::fromValue(Currency::fromRaw(raw)), markup});
    }

    void bind(const QString& source) {
        // Each column gets a field name, a header, a format and a flag; Total's flag is false.
        model.setColumns({{QStringLiteral("Name"), QStringLiteral("Description"),
                           RecordsetModel::Format::Plain, true},
                          {QStringLiteral("Charge"), QStringLiteral("Charge"),
                           RecordsetModel::Format::Currency, true},
                          {QStringLiteral("Markup"), QStringLiteral("Markup"),
                           RecordsetModel::Format::Percent, true},
                          {QStringLiteral("Total"), QStringLiteral("Total"),
                           RecordsetModel::Format::Currency, false}});
        model.setRecordset(db.OpenRecordset(source));
    }

    QString text(int row, int column, int role = Qt::DisplayRole) {
        return model.data(model.index(row, column), role).toString();
    }

    TestProgramFolder folder;
    Database db;
    RecordsetModel model;
};

// Total is worked out by the query; for Bonnet that is 100 * (1 + 0.25) = 125.
const QString kLines =
    QStringLiteral("SELECT Line.*, Charge * (1 + Markup) AS Total FROM Line ORDER BY LineID");

TEST_F(RecordsetModelTest, PassesTheModelTesterThroughBindingEditingAndRebinding) {
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    bind(kLines);
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 4);
    EXPECT_TRUE(model.setData(model.index(1, 0), QStringLiteral("Rear door")));
    // Rebinding to a recordset with no rows must leave the model empty without breaking the
    // tester's checks.
    model.setRecordset(db.OpenRecordset(QStringLiteral("SELECT * FROM Line WHERE LineID > 5")));
    EXPECT_EQ(model.rowCount(), 0);
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(RecordsetModelTest, ShowsEachColumnInItsFormatAndReadsRowsInAnyOrder) {
    bind(kLines);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Markup"));
    EXPECT_EQ(text(2, 0), QStringLiteral("Paint"));
    EXPECT_EQ(text(0, 0), QStringLiteral("Bonnet"));
    EXPECT_EQ(text(1, 1), QStringLiteral("$250.00"));
    // Markup 0.25 shows as 25.00% but edits as 25, while the charge edits as a plain number with
    // four decimals.
    EXPECT_EQ(text(0, 2), QStringLiteral("25.00%"));
    EXPECT_EQ(text(0, 3), QStringLiteral("$125.00"));
    EXPECT_EQ(text(0, 1, Qt::EditRole), QStringLiteral("100.0000"));
    EXPECT_EQ(text(0, 2, Qt::EditRole), QStringLiteral("25"));
    // Total, a query expression with its flag false, is not editable, while Charge is.
    EXPECT_FALSE(model.flags(model.index(0, 3)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
}

TEST_F(RecordsetModelTest, WritesAnEditToTheRecordAndShowsTheRecomputedColumn) {
    bind(kLines);
    QSignalSpy written(&model, &RecordsetModel::rowWritten);
    ASSERT_TRUE(model.setData(model.index(0, 1), QStringLiteral("$200.00")));
    // The markup edit is taken as a percentage, so 50 stores 0.5, and each accepted edit emits
    // rowWritten once.
    ASSERT_TRUE(model.setData(model.index(0, 2), QStringLiteral("50")));
    EXPECT_EQ(written.count(), 2);
    // The total is read again from the query: $200.00 * (1 + 0.5) = $300.00.
    EXPECT_EQ(text(0, 3), QStringLiteral("$300.00"));
    Recordset check = db.OpenRecordset(QStringLiteral("SELECT Charge, Markup FROM Line WHERE "
                                                      "LineID = 1"),
                                       RecordsetType::Snapshot);
    EXPECT_EQ(check.Fields(QStringLiteral("Charge")).Value().value<Currency>(),
              Currency::fromCents(20000));
    EXPECT_FLOAT_EQ(check.Fields(QStringLiteral("Markup")).Value().toFloat(), 0.5f);
}

// A column worked out from the row: shown in its format, never editable, and read afresh after
// an edit of the fields it is worked out from.
TEST_F(RecordsetModelTest, ComputedColumnFollowsTheRowAndCannotBeEdited) {
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The sixth member is a function of the row. A column that has one is read-only even with its
    // flag set, and its value comes from that function.
    model.setColumns({{QStringLiteral("Charge"), QStringLiteral("Charge"),
                       RecordsetModel::Format::Currency, true},
                      {QStringLiteral("Total"), QStringLiteral("Doubled"),
                       RecordsetModel::Format::Currency, true, [this](int row) {
                           const Currency charge =
                               model.value(row, QStringLiteral("Charge")).value<Currency>();
                           return QVariant::fromValue(charge + charge);
                       }}});
    model.setRecordset(db.OpenRecordset(kLines));
    // Row 1's charge of $250.00 doubles to $500.00.
    EXPECT_EQ(text(1, 1), QStringLiteral("$500.00"));
    // Row 3 is past the three rows and shows nothing.
    EXPECT_EQ(text(3, 1), QString());
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("$1.00")));
    // Column 0 is the charge, so $12.50 doubled shows as $25.00 at once.
    ASSERT_TRUE(model.setData(model.index(0, 0), QStringLiteral("$12.50")));
    EXPECT_EQ(text(0, 1), QStringLiteral("$25.00"));
}

// An edit writer writes in place of the model (here elsewhere, as a document does), and the rows
// read again change in place, keeping the views' selection, until rows come or go.
TEST_F(RecordsetModelTest, AnEditWriterWritesAndTheRowsAreReadAgainInPlace) {
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    bind(kLines);
    QStringList asked;
    // The writer gets the row, the field name and the parsed value. It returns an empty string to
    // accept or a message to refuse; here it updates the table itself and calls reread.
    model.setEditWriter([&](int row, const QString& field, const QVariant& value) {
        asked.append(QStringLiteral("%1 %2 %3")
                         .arg(row)
                         .arg(field, FormatCurrency(value.value<Currency>())));
        if (value.value<Currency>() > Currency::fromCents(100000))
            return QStringLiteral("Too dear.");
        db.Execute(QStringLiteral("UPDATE Line SET Charge = ? WHERE LineID = ?"),
                   {value, model.value(row, QStringLiteral("LineID"))});
        model.reread();
        return QString();
    });
    QSignalSpy refused(&model, &RecordsetModel::editRefused);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // A charge over $1,000.00 is refused: setData returns false, editRefused carries the message
    // as its third argument and the cell keeps $250.00.
    EXPECT_FALSE(model.setData(model.index(1, 1), QStringLiteral("$2,000.00")));
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused.first().at(2).toString(), QStringLiteral("Too dear."));
    EXPECT_EQ(text(1, 1), QStringLiteral("$250.00"));
    EXPECT_TRUE(model.setData(model.index(1, 1), QStringLiteral("$300.00")));
    EXPECT_EQ(asked, (QStringList{"1 Charge $2,000.00", "1 Charge $300.00"}));
    EXPECT_EQ(text(1, 1), QStringLiteral("$300.00"));
    // Row 1 is the Door line, so the total read again is $300.00 * 1.1 = $330.00.
    EXPECT_EQ(text(1, 3), QStringLiteral("$330.00"));
    // With the row count unchanged, reread changes the cells in place: one dataChanged and no
    // reset.
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(changed.count(), 1);

    db.Execute(QStringLiteral("DELETE FROM Line WHERE LineID = 3"));
    model.reread();
    // Once a row is gone, reread resets the model.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 2);
}

TEST_F(RecordsetModelTest, RefusesTextThatIsNotTheColumnsKindOfValue) {
    bind(kLines);
    QSignalSpy refused(&model, &RecordsetModel::inputRefused);
    EXPECT_FALSE(model.setData(model.index(1, 1), QStringLiteral("lots")));
    EXPECT_FALSE(model.setData(model.index(1, 2), QStringLiteral("ten")));
    // Total is read-only, so this returns false without inputRefused; the count of two covers only
    // the currency and percent columns.
    EXPECT_FALSE(model.setData(model.index(1, 3), QStringLiteral("$1.00")));
    EXPECT_EQ(refused.count(), 2);
    EXPECT_EQ(text(1, 1), QStringLiteral("$250.00"));
}

TEST_F(RecordsetModelTest, MovesTheBoundRecordAndFindsRowsByValue) {
    bind(kLines);
    // moveTo moves the bound recordset to the row, so its fields read Paint.
    ASSERT_TRUE(model.moveTo(2));
    EXPECT_EQ(model.recordset().Fields(QStringLiteral("Name")).Value().toString(),
              QStringLiteral("Paint"));
    EXPECT_EQ(model.currentRow(), 2);
    // LineID 2 is on row 1, the second line.
    EXPECT_EQ(model.findRow(QStringLiteral("LineID"), 2), 1);
    EXPECT_EQ(model.findRow(QStringLiteral("Name"), QStringLiteral("Wheel")), -1);
    // Row 3 is past the last row.
    EXPECT_FALSE(model.moveTo(3));
    EXPECT_FALSE(model.bookmark(0).isEmpty());
    EXPECT_NE(model.bookmark(0), model.bookmark(1));
}

TEST_F(RecordsetModelTest, RefreshShowsRecordsAddedThroughTheRecordset) {
    // The model is bound to the table by name, so AddNew goes through the model's own recordset.
    bind(QStringLiteral("Line"));
    Recordset& rs = model.recordset();
    rs.AddNew();
    rs.Fields(QStringLiteral("Name")).SetValue(QStringLiteral("Wheel"));
    rs.Update();
    // refresh picks up the fourth record, added without the model's knowledge.
    model.refresh();
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(text(3, 0), QStringLiteral("Wheel"));
}

// A list that fetches as it is scrolled reads a batch of rows when bound and the next batch on
// each fetchMore, leaves the bound recordset's current record where it stood, and stops at the
// last row.
TEST_F(RecordsetModelTest, FetchesABatchAtATimeAsTheListIsScrolled) {
    for (int i = 1; i <= 10; ++i)
        db.Execute(QStringLiteral("INSERT INTO Line (Name, Charge, Markup) VALUES (?, ?, 0)"),
                   {QStringLiteral("Extra %1").arg(i), QVariant::fromValue(Currency())});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The batch size is set before binding, so binding itself reads only five rows.
    model.setFetchBatch(5);
    bind(kLines);
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.recordset().RecordCount(), 5) << "binding read past the first batch";
    EXPECT_TRUE(model.canFetchMore(QModelIndex()));

    // Row 3 is Extra 1, the first added line, after Bonnet, Door and Paint.
    ASSERT_TRUE(model.moveTo(3));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.fetchMore(QModelIndex());
    ASSERT_EQ(model.rowCount(), 10);
    EXPECT_EQ(text(9, 0), QStringLiteral("Extra 7"));
    // Fetching leaves the bound record on Extra 1 at row 3.
    EXPECT_EQ(model.currentRow(), 3);
    EXPECT_EQ(model.recordset().Fields(QStringLiteral("Name")).Value().toString(),
              QStringLiteral("Extra 1"));

    model.fetchMore(QModelIndex());
    // Only three rows remain, so the second fetch adds rows 10 to 12 and leaves nothing to fetch.
    EXPECT_EQ(model.rowCount(), 13);
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
    // A fetch with nothing left adds no rows and emits no rowsInserted.
    model.fetchMore(QModelIndex());
    EXPECT_EQ(model.rowCount(), 13);
    ASSERT_EQ(inserted.count(), 2);
    EXPECT_EQ(inserted[1][1].toInt(), 10);
    EXPECT_EQ(inserted[1][2].toInt(), 12);
    EXPECT_EQ(text(12, 0), QStringLiteral("Extra 10"));
    EXPECT_EQ(model.findRow(QStringLiteral("Name"), QStringLiteral("Extra 9")), 11);
    EXPECT_EQ(model.currentRow(), 3);
    EXPECT_FALSE(model.bookmark(12).isEmpty());

    // Past the last row, the recordset stays there while rows are shown.
    model.recordset().MoveLast();
    // The recordset is moved to EOF, and reading row 0 afterwards must not move it.
    model.recordset().MoveNext();
    EXPECT_EQ(text(0, 0), QStringLiteral("Bonnet"));
    EXPECT_TRUE(model.recordset().IsEOF());
    model.refresh();
    EXPECT_EQ(model.rowCount(), 13);

    // A recordset with no rows binds to zero rows with nothing to fetch.
    model.setRecordset(db.OpenRecordset(QStringLiteral("SELECT * FROM Line WHERE LineID > 99"),
                                        RecordsetType::Snapshot));
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
}

} // namespace

// A real shown as an amount but past the amounts' range shows as its number, never raising from
// inside the view.
TEST(RecordsetModelDisplay, RealsPastTheAmountsRangeShowAsNumbers) {
    using F = RecordsetModel::Format;
    // 12.5 as a currency value shows the same as 1250 cents.
    EXPECT_EQ(RecordsetModel::displayText(QVariant(12.5), F::Currency),
              FormatCurrency(Currency::fromCents(1250)));
    // Both a huge positive real and a negative one fall back to FormatNumber, keeping the sign.
    EXPECT_EQ(RecordsetModel::displayText(QVariant(1e300), F::Currency), FormatNumber(1e300));
    EXPECT_EQ(RecordsetModel::displayText(QVariant(-1e16), F::Currency), FormatNumber(-1e16));
}
