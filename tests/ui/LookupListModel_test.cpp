/*
 * Tests LookupListModel against a 1,500-row table, checking each row it serves against an order
 * read straight from the database. SetUp builds the table, its Plate index and the AllCars query,
 * then records keys and plates in list order. cars() builds a model over that query with the Car
 * table and Plate index named, and refreshes it. The tests cover rows reached in any order, and
 * key lookup and prefix search that stay within a few blocks of reads. They also cover a model
 * with no table or index named, which reads every row once and rereads only when the row count
 * changes.
 */
#include "TestProgramFolder.h"
#include "database/Database.h"
#include "database/Transaction.h"
#include "ui/LookupListModel.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int kCars = 1500;

// 1,500 cars in a table with an index on the plate: some without a plate, three sharing one, and
// a saved query giving each car's list text, which starts with its plate.
class LookupListModelTest : public testing::Test {
protected:
    void SetUp() override {
        db = std::make_shared<Database>(
            Database::Create(folder.filePath(QStringLiteral("lists.mdb"))));
        TableDef t = db->CreateTableDef(QStringLiteral("Car"));
        FieldDef id = TableDef::CreateField(QStringLiteral("CarID"), FieldType::Long);
        id.Attributes |= FieldDef::kAutoIncrement;
        t.AppendField(id);
        t.AppendField(TableDef::CreateField(QStringLiteral("Plate"), FieldType::Text, 15));
        t.AppendField(TableDef::CreateField(QStringLiteral("Colour"), FieldType::Text, 20));
        t.AppendIndex(IndexDef{QStringLiteral("Plate"), false, false, {QStringLiteral("Plate")}});
        db->AppendTableDef(t);
        Transaction tx = db->BeginTransaction();
        for (int i = 0; i < kCars; ++i) {
            // Plates out of key order; every 300th car has none; cars 10, 20 and 30 share one.
            const int n = (i * 7919) % kCars;
            QVariant plate = QStringLiteral("P%1").arg(n, 4, 10, QLatin1Char('0'));
            // Cars 7, 307, 607, 907 and 1207 get no plate, so five cars come first in plate order.
            if (i % 300 == 7)
                plate = QVariant();
            if (i == 10 || i == 20 || i == 30)
                plate = QStringLiteral("P0500");
            db->Execute(QStringLiteral("INSERT INTO Car (Plate, Colour) VALUES (?, ?)"),
                        {plate, i % 2 ? QStringLiteral("Red") : QStringLiteral("Blue")});
        }
        tx.Commit();
        db->CreateQueryDef(
            QStringLiteral("AllCars"),
            QStringLiteral("SELECT CarID, Plate & \" (\" & Colour & \")\" AS CarText, "
                           "Colour FROM Car ORDER BY Plate;"));
        // CarID as a second sort key fixes the order among the cars sharing P0500, so keys and
        // plates give one expected row for each car.
        Recordset order =
            db->OpenRecordset(QStringLiteral("SELECT CarID, Plate FROM Car ORDER BY Plate, CarID"),
                              RecordsetType::Snapshot);
        for (; !order.IsEOF(); order.MoveNext()) {
            keys.append(order.Fields(0).Value().toInt());
            plates.append(order.Fields(1).Value().toString());
        }
        ASSERT_EQ(keys.size(), kCars);
    }

    std::unique_ptr<LookupListModel> cars() {
        auto model = std::make_unique<LookupListModel>(
            db, LookupListModel::Definition{QStringLiteral("AllCars"),
                                            QStringLiteral("CarID"),
                                            {QStringLiteral("CarText")},
                                            QStringLiteral("Car"),
                                            QStringLiteral("Plate")});
        model->refresh();
        return model;
    }

    TestProgramFolder folder;
    std::shared_ptr<Database> db;
    // The cars' keys and plates in the list's order.
    QList<int> keys;
    QStringList plates;
};

TEST_F(LookupListModelTest, RowsReachedInAnyOrderAreTheRowsOfTheListsOrder) {
    std::unique_ptr<LookupListModel> model = cars();
    // The tester checks the model's contract on each call and aborts the test at the first breach.
    QAbstractItemModelTester tester(model.get(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model->rowCount(), kCars);
    // Both ends, far jumps into the middle, and walks down and up across block edges.
    QList<int> rows = {0, kCars - 1, 750, 749, 1100, 99, 100, 5, kCars - 2, 1234};
    for (int row = 640; row < 880; row += 7)
        rows.append(row);
    for (int row = 1400; row > 1010; row -= 13)
        rows.append(row);
    for (int row : rows) {
        ASSERT_EQ(model->key(row).toInt(), keys.at(row)) << "row " << row;
        EXPECT_TRUE(model->data(model->index(row, 0)).toString().startsWith(plates.at(row)));
    }
    // Row kCars is one past the last row and gives an invalid value.
    EXPECT_EQ(model->value(kCars, QStringLiteral("CarID")), QVariant());

    // After a refresh, a far row still maps to the same key.
    model->refresh();
    EXPECT_EQ(model->key(1234).toInt(), keys.at(1234));
}

TEST_F(LookupListModelTest, AKeyIsPlacedWithoutReadingTheRowsBeforeIt) {
    for (int row : {0, 1, 2, 5, 499, 500, 501, 502, 777, kCars - 1}) {
        // A fresh model is built for each key, so rowsRead counts only what rowOfKey itself read.
        std::unique_ptr<LookupListModel> model = cars();
        ASSERT_EQ(model->rowOfKey(keys.at(row)), row) << "plate " << plates.at(row).toStdString();
        EXPECT_LE(model->rowsRead(), LookupListModel::kBlock);
        EXPECT_EQ(model->key(row).toInt(), keys.at(row));
    }
    std::unique_ptr<LookupListModel> model = cars();
    // A key that no car has and a null key both give -1.
    EXPECT_EQ(model->rowOfKey(kCars + 1), -1);
    EXPECT_EQ(model->rowOfKey(QVariant()), -1);
}

TEST_F(LookupListModelTest, TypedTextFindsTheFirstRowWhosePlateStartsWithItFromTheRowShown) {
    std::unique_ptr<LookupListModel> model = cars();
    const int p05 = int(plates.indexOf(QStringLiteral("P0500")));
    // Lowercase p05 finds the same row as P05, so the match ignores case.
    EXPECT_EQ(model->firstRowStartingWith(QStringLiteral("p05")), p05);
    // Starting one row past the first match finds the next row, which also begins with P05.
    EXPECT_EQ(model->firstRowStartingWith(QStringLiteral("P05"), p05 + 1), p05 + 1);
    // Past the last match: from the top again, or none without wrapping.
    EXPECT_EQ(model->firstRowStartingWith(QStringLiteral("P000"), 1300),
              int(plates.indexOf(QStringLiteral("P0000"))));
    EXPECT_EQ(model->firstRowStartingWith(QStringLiteral("P000"), 1300, false), -1);
    EXPECT_EQ(model->firstRowStartingWith(QStringLiteral("NOPE")), -1);
    // No plate holds a bracket, so this text must find no row.
    EXPECT_EQ(model->firstRowStartingWith(QStringLiteral("P1[")), -1);
    // A block at most for each search.
    EXPECT_LE(model->rowsRead(), 5 * LookupListModel::kBlock);

    // A view's search by the start of the text goes the same way.
    const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole, plates.at(1100),
                                               1, Qt::MatchStartsWith | Qt::MatchWrap);
    // match on the display role with MatchStartsWith and MatchWrap reaches row 1100 from row 0
    // through the same search.
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().row(), 1100);
}

TEST_F(LookupListModelTest, ASmallListReadsItsRowsOnceAndAgainOnlyWhenRecordsWereAddedOrRemoved) {
    // With the table and index names left empty, refresh reads all 1,500 rows, and the key lookup
    // and search that follow read no more.
    LookupListModel model(
        db,
        {QStringLiteral("AllCars"), QStringLiteral("CarID"), {QStringLiteral("CarText")}, {}, {}});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.refresh();
    ASSERT_EQ(model.rowCount(), kCars);
    EXPECT_EQ(model.rowOfKey(keys.at(42)), 42);
    EXPECT_EQ(model.firstRowStartingWith(QStringLiteral("p0500")),
              int(plates.indexOf(QStringLiteral("P0500"))));
    // refreshIfResized returns false while the row count is unchanged.
    EXPECT_FALSE(model.refreshIfResized());
    EXPECT_EQ(model.rowsRead(), kCars);

    db->Execute(QStringLiteral("INSERT INTO Car (Plate, Colour) VALUES ('A0001', 'Green')"));
    // One added row makes refreshIfResized read the list again and return true.
    EXPECT_TRUE(model.refreshIfResized());
    EXPECT_EQ(model.rowCount(), kCars + 1);
    // After the five cars without a plate.
    EXPECT_EQ(model.value(5, QStringLiteral("Colour")).toString(), QStringLiteral("Green"));
}

} // namespace
