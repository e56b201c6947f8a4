#include "QuoteEditorFixture.h"
#include "core/InternalError.h"
#include "ui/RecordsetModel.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>

namespace {

constexpr int kLongList = 400;

// The editor's fixture with 400 more vehicles in the middle of the list's plate order ("M000" ..
// "M399"), two of them sharing the plate "M300"; the quote's vehicle is the second of those.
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
    static int rowsRead(const frmQuote* quote) { return vehicles(quote)->model()->rowCount(); }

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
    // The list is read only as far as the quote's vehicle.
    EXPECT_LT(rowsRead(quote), kLongList + 3);

    // Master data changed elsewhere: the list is read again and keeps the vehicle chosen.
    quote->RefreshLists();
    EXPECT_EQ(Control<QLabel>(quote, QStringLiteral("lblChassis"))->text(),
              QStringLiteral("CH301"));
    ASSERT_TRUE(quote->SaveRecord());
    EXPECT_EQ(quoteField(quoteId, QStringLiteral("VehicleID")).toInt(), vehicleId);
}

TEST_F(QuoteVehicleListTest, KeysTypedIntoTheClosedListReachRowsNotReadYet) {
    editor->NewQuote();
    frmQuote* quote = editor->ActiveQuote();
    QComboBox* box = vehicles(quote);
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("M35"));
    EXPECT_EQ(quote->VehicleText(), QStringLiteral("M350 - Toyota Corolla 2015 Sedan"));
    EXPECT_LT(rowsRead(quote), kLongList + 3);
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(quote->VehicleText(), QStringLiteral("M351 - Toyota Corolla 2015 Sedan"));
    QTest::keyClick(box, Qt::Key_End);
    EXPECT_EQ(quote->VehicleText(), QStringLiteral("ZZZ000 - Ford Falcon 2010 Wagon"));
}

TEST_F(QuoteVehicleListTest, ANewQuoteForAPlateFarDownTheListChoosesIt) {
    editor->NewQuoteGivenPlate(QStringLiteral("m25"));
    frmQuote* quote = editor->ActiveQuote();
    ASSERT_NE(quote, nullptr);
    EXPECT_EQ(quote->VehicleText(), QStringLiteral("M250 - Toyota Corolla 2015 Sedan"));
    EXPECT_EQ(quote->OwnerText(), QStringLiteral("Ms Jane Citizen"));

    editor->NewQuoteGivenPlate(QStringLiteral("NOPE"));
    EXPECT_EQ(editor->ActiveQuote()->VehicleText(), QString());
    EXPECT_EQ(rowsRead(editor->ActiveQuote()), kLongList + 3);
}

} // namespace
