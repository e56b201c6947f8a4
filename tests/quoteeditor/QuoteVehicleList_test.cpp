#include "QuoteEditorFixture.h"
#include "core/InternalError.h"
#include "quoteeditor/QuoteLists.h"
#include "ui/LookupListModel.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>

namespace {

constexpr int kLongList = 1000;

// The editor's fixture with 1,000 more vehicles in the middle of the list's plate order ("M000"
// .. "M999"), two of them sharing the plate "M300"; the quote's vehicle is the second of those.
class QuoteVehicleListTest : public QuoteEditorTest {
protected:
    void SetUp() override {
        QuoteEditorTest::SetUp();
        Transaction t = db().BeginTransaction();
        for (int i = 0; i < kLongList; ++i)
            db().Execute(
                QStringLiteral("INSERT INTO Vehicle (ClientID, VehicleTypeID, Plate, "
                               "Colour, Chassis) VALUES (?, ?, ?, ?, ?)"),
                {1 + i % 2, 1,
                 QStringLiteral("M") + QString::number(i == 301 ? 300 : i).rightJustified(3, u'0'),
                 QStringLiteral("Green"), QStringLiteral("CH%1").arg(i)});
        t.Commit();
        Recordset rs = db().OpenRecordset(
            QStringLiteral("SELECT VehicleID FROM Vehicle WHERE Chassis = 'CH301'"),
            RecordsetType::Snapshot);
        vehicleId = rs.Fields(0).Value().toInt();
        quoteId = insertQuote(0, 0);
        db().Execute(QStringLiteral("UPDATE Quote SET VehicleID = ? WHERE QuoteID = ?"),
                     {vehicleId, quoteId});
    }

    static QComboBox* vehicles(const frmQuote* quote) {
        return Control<QComboBox>(quote, QStringLiteral("dbcVehicle"));
    }
    // Vehicles the editor's shared list has read from the database so far.
    static qint64 rowsRead(const frmQuote* quote) {
        return qobject_cast<LookupListModel*>(vehicles(quote)->model())->rowsRead();
    }

    int vehicleId = 0;
    qint32 quoteId = 0;
};

TEST_F(QuoteVehicleListTest, AQuoteOpensWithItsVehicleFarDownTheListAndItsOwner) {
    editor->EditQuote(quoteId);
    frmQuote* quote = editor->ActiveQuote();
    ASSERT_NE(quote, nullptr);
    EXPECT_EQ(quote->VehicleText(), QStringLiteral("M300 - Toyota Corolla 2015 Sedan"));
    EXPECT_EQ(Control<QLabel>(quote, QStringLiteral("lblChassis"))->text(),
              QStringLiteral("CH301"));
    EXPECT_EQ(quote->OwnerText(), QStringLiteral("Bob Builder"));
    EXPECT_EQ(internalReports(InternalError::FINDFIRST_CLIENTID_FAILED), 0);
    // The list reads its first rows and those from the quote's vehicle on, none between.
    EXPECT_LE(rowsRead(quote), 2 * LookupListModel::kBlock);

    // Master data changed elsewhere: the list is read again and keeps the vehicle chosen.
    quote->RefreshLists();
    EXPECT_EQ(Control<QLabel>(quote, QStringLiteral("lblChassis"))->text(),
              QStringLiteral("CH301"));
    ASSERT_TRUE(quote->SaveRecord());
    EXPECT_EQ(quoteField(quoteId, QStringLiteral("VehicleID")).toInt(), vehicleId);
}

// The box shows the quote's vehicle read by its key; its place in the list is found only when the
// user steps from it.
TEST_F(QuoteVehicleListTest, ArrowKeysStepFromTheQuotesVehicleShownBeforeItsRowIsFound) {
    editor->EditQuote(quoteId);
    frmQuote* quote = editor->ActiveQuote();
    ASSERT_NE(quote, nullptr);
    // At most the list's first rows and the vehicle itself: none around the vehicle's row.
    EXPECT_LE(rowsRead(quote), LookupListModel::kBlock + 1);
    QComboBox* box = vehicles(quote);
    box->setFocus();
    EXPECT_EQ(quote->VehicleText(), QStringLiteral("M300 - Toyota Corolla 2015 Sedan"));
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(quote->VehicleText(), QStringLiteral("M302 - Toyota Corolla 2015 Sedan"));
    EXPECT_EQ(Control<QLabel>(quote, QStringLiteral("lblChassis"))->text(),
              QStringLiteral("CH302"));

    // Read again on the focus, the list shows the vehicle by key once more.
    quote->RefreshLists();
    QTest::keyClick(box, Qt::Key_Up);
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(Control<QLabel>(quote, QStringLiteral("lblChassis"))->text(),
              QStringLiteral("CH300"));
}

TEST_F(QuoteVehicleListTest, KeysTypedIntoTheClosedListReachRowsNotReadYet) {
    editor->NewQuote();
    frmQuote* quote = editor->ActiveQuote();
    QComboBox* box = vehicles(quote);
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("M35"));
    EXPECT_EQ(quote->VehicleText(), QStringLiteral("M350 - Toyota Corolla 2015 Sedan"));
    EXPECT_LE(rowsRead(quote), 3 * LookupListModel::kBlock);
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(quote->VehicleText(), QStringLiteral("M351 - Toyota Corolla 2015 Sedan"));
    QTest::keyClick(box, Qt::Key_End);
    EXPECT_EQ(quote->VehicleText(), QStringLiteral("ZZZ000 - Ford Falcon 2010 Wagon"));
}

TEST_F(QuoteVehicleListTest, OpeningTheListReadsOnlyTheRowsItShows) {
    editor->EditQuote(quoteId);
    frmQuote* quote = editor->ActiveQuote();
    QComboBox* box = vehicles(quote);
    const qint64 before = rowsRead(quote);
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->view()->isVisible(); }));
    EXPECT_EQ(box->view()->currentIndex().data().toString(),
              QStringLiteral("M300 - Toyota Corolla 2015 Sedan"));
    // The list is read again as it gets the focus, then as far as its rows show.
    EXPECT_LE(rowsRead(quote) - before, 4 * LookupListModel::kBlock);
    QTest::keyClick(box->view(), Qt::Key_Escape);
    EXPECT_EQ(Control<QLabel>(quote, QStringLiteral("lblChassis"))->text(),
              QStringLiteral("CH301"));
}

TEST_F(QuoteVehicleListTest, ANewQuoteForAPlateFarDownTheListChoosesIt) {
    editor->NewQuoteGivenPlate(QStringLiteral("m25"));
    frmQuote* quote = editor->ActiveQuote();
    ASSERT_NE(quote, nullptr);
    EXPECT_EQ(quote->VehicleText(), QStringLiteral("M250 - Toyota Corolla 2015 Sedan"));
    EXPECT_EQ(quote->OwnerText(), QStringLiteral("Ms Jane Citizen"));

    editor->NewQuoteGivenPlate(QStringLiteral("NOPE"));
    EXPECT_EQ(editor->ActiveQuote()->VehicleText(), QString());
    EXPECT_LE(rowsRead(editor->ActiveQuote()), 3 * LookupListModel::kBlock);
}

TEST_F(QuoteVehicleListTest, WindowsShareOneListAndEachKeepsItsVehicleWhenAnotherReadsItAgain) {
    editor->EditQuote(quoteId);
    frmQuote* first = editor->ActiveQuote();
    editor->NewQuoteGivenPlate(QStringLiteral("M10"));
    frmQuote* second = editor->ActiveQuote();
    ASSERT_NE(first, second);
    EXPECT_EQ(vehicles(first)->model(), vehicles(second)->model());

    // A vehicle added before the first window's one moves it down the list; the second window
    // reads the list again.
    db().Execute(QStringLiteral("INSERT INTO Vehicle (ClientID, VehicleTypeID, Plate, Colour, "
                                "Chassis) VALUES (1, 1, 'A000', 'Red', 'CHNEW')"));
    second->RefreshLists();
    EXPECT_EQ(first->VehicleText(), QStringLiteral("M300 - Toyota Corolla 2015 Sedan"));
    EXPECT_EQ(second->VehicleText(), QStringLiteral("M100 - Toyota Corolla 2015 Sedan"));
    ASSERT_TRUE(first->SaveRecord());
    EXPECT_EQ(quoteField(quoteId, QStringLiteral("VehicleID")).toInt(), vehicleId);
    ASSERT_TRUE(second->SaveRecord());
    EXPECT_EQ(quoteField(second->QuoteID(), QStringLiteral("VehicleID")).toString(),
              Recordset(db().OpenRecordset(
                            QStringLiteral("SELECT VehicleID FROM Vehicle WHERE Plate = 'M100'"),
                            RecordsetType::Snapshot))
                  .Fields(0)
                  .Value()
                  .toString());
}

} // namespace
