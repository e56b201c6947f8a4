#include "ServerWorkstations.h"
#include "TestFiles.h"
#include "core/QuoteCodes.h"
#include "database/Database.h"
#include "database/TavrinSchema.h"
#include "quote/QuoteDocument.h"
#include "settings/RateTypes.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The other workstation: a second copy of this program, told through these variables.
const char* const kQuoteVariable = "TAVRIN_WORKSTATION_QUOTE";
const char* const kStopVariable = "TAVRIN_WORKSTATION_STOP";
constexpr int kLeastLines = 40;

qint32 rateTypeNamed(Database& db, const QString& name) {
    Recordset rs = db.OpenRecordset("SELECT RateTypeID FROM RateType WHERE Name = ?",
                                    RecordsetType::Snapshot, {name});
    return rs.IsEOF() ? 0 : rs.Fields(0).Value().toInt();
}

// "name of the line / name of its rate type" for each labour line whose two differ.
std::string misplacedLines(Database& db) {
    QStringList wrong;
    for (Recordset rs = db.OpenRecordset(
             "SELECT QuoteDetail.Name, RateType.Name, QuoteDetail.Type FROM QuoteDetail LEFT JOIN "
             "RateType ON QuoteDetail.RateTypeID = RateType.RateTypeID",
             RecordsetType::Snapshot);
         !rs.IsEOF(); rs.MoveNext())
        if (IsLabourItemType(rs.Fields(2).Value().toInt()) &&
            rs.Fields(0).Value().toString() != rs.Fields(1).Value().toString())
            wrong << rs.Fields(0).Value().toString() + " / " + rs.Fields(1).Value().toString();
    return wrong.join("; ").toStdString();
}

QuoteLine labourLine(qint32 quote, const QString& name, qint32 rateType) {
    QuoteLine line;
    line.quoteId = quote;
    line.name = name;
    line.type = ItemType::Labour;
    line.units = 1.5f;
    line.adjustedCharge = Currency::fromCents(8800);
    line.rateTypeId = rateType;
    return line;
}

} // namespace

// Adds "Repair" labour lines to the quote, each as a user opens the quote, picks the type in the
// labour window and saves, until told to stop (at least kLeastLines); a refused line is entered
// again.
TEST(LabourWritingWorkstation, Child) {
    const QString address = qEnvironmentVariable(kWorkstationAddressVariable);
    if (address.isEmpty())
        GTEST_SKIP() << "run by the PostgreSQLRateTypes tests";
    Database db = Database::Open(address);
    const qint32 quote = qEnvironmentVariableIntValue(kQuoteVariable);
    QuoteDocument document(db, nullptr);
    for (int i = 0; i < kLeastLines || !QFile::exists(qEnvironmentVariable(kStopVariable));) {
        ASSERT_TRUE(document.LoadQuote(quote));
        const QuoteDocument::LineWrite written =
            document.WriteLine(labourLine(quote, "Repair", rateTypeNamed(db, "Repair")),
                               QuoteDocument::LineKind::Labour, true, "Repair");
        if (written.ok())
            ++i;
        else
            ASSERT_EQ(written.refusal, QuoteDocument::kRateTypesChanged);
    }
}

using PostgreSQLRateTypes = ServerWorkstations;

// Each labour line names its type: after moves at one workstation while the other adds lines,
// every line is still under the type it was entered with.
TEST_F(PostgreSQLRateTypes, ReorderingWhileLabourIsAddedKeepsEachLineWithItsType) {
    const qint32 quote = QuoteDocument(here, nullptr).create();
    QTemporaryDir dir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kQuoteVariable, QString::number(quote));
    environment.insert(kStopVariable, dir.filePath("stop"));
    QProcess other;
    start(other, environment, "LabourWritingWorkstation.Child");

    // The moves are apart, as users make them, while the other workstation writes.
    for (QDeadlineTimer deadline(60000); !deadline.hasExpired(); QThread::msleep(10))
        if (here.OpenRecordset("SELECT Count(*) FROM QuoteDetail", RecordsetType::Snapshot)
                .Fields(0)
                .Value()
                .toInt() > 0)
            break;
    RateTypes types(there);
    for (int move = 0; move < 20; ++move) {
        const qint32 repair = rateTypeNamed(there, "Repair");
        ASSERT_GT(types.Move(repair, "Repair", repair == 1 ? +1 : -1, address, nullptr), 0);
        QThread::msleep(20);
    }
    writeFile(dir.filePath("stop"), "stop");
    ASSERT_TRUE(other.waitForFinished(120000));
    ASSERT_EQ(other.exitCode(), 0);

    EXPECT_EQ(misplacedLines(here), "");
    Recordset count = here.OpenRecordset("SELECT Count(*) FROM QuoteDetail WHERE QuoteID = ?",
                                         RecordsetType::Snapshot, {quote});
    EXPECT_GE(count.Fields(0).Value().toInt(), kLeastLines);
}

// The labour window's rate of a type as it reads it when it opens: its key and name together.
QuoteLine pickedLabour(Database& db, qint32 quote, const QString& type) {
    return labourLine(quote, type, rateTypeNamed(db, type));
}

// One workstation has a quote open while the other reorders the rate types: before its labour
// window opens, and twice while it is open. The line is checked against the type the user
// picked, not the types as they were when the quote was opened.
void PickedTypeAcrossReorders(Database& here, Database& there, const QString& databaseName) {
    QuoteDocument mine(here, nullptr);
    const qint32 quote = mine.create();
    RateTypes types(there);
    constexpr auto labour = QuoteDocument::LineKind::Labour;

    // Reordered after the quote was opened, before the type was picked: the line goes in.
    ASSERT_EQ(types.Move(1, "Repair", +1, databaseName, nullptr), 2);
    const QuoteDocument::LineWrite first =
        mine.WriteLine(pickedLabour(here, quote, "Repair"), labour, true, "Repair");
    ASSERT_TRUE(first.ok()) << int(first.failure) << " " << first.refusal.toStdString();

    // Picked as 2, then Repair moves to 3 and Refinishing to 1: 2 is Remove and Replace again,
    // as it was when the quote was opened.
    const QuoteLine picked = pickedLabour(here, quote, "Repair");
    ASSERT_EQ(types.Move(2, "Repair", +1, databaseName, nullptr), 3);
    ASSERT_EQ(types.Move(2, "Refinishing", -1, databaseName, nullptr), 1);
    int refreshed = 0;
    QObject::connect(&mine, &QuoteDocument::linesChanged, [&refreshed] { ++refreshed; });
    const QuoteDocument::LineWrite refused = mine.WriteLine(picked, labour, true, "Repair");
    EXPECT_EQ(refused.failure, QuoteDocument::LineFailure::Refused);
    EXPECT_EQ(refused.refusal,
              "The rate types were reordered or renamed at another workstation after this "
              "labour's type was picked, so this labour line was not saved. The quote now shows "
              "its lines as they are; enter the labour again.");
    EXPECT_EQ(refreshed, 1);
    QuoteLine door = labourLine(quote, "Door", 0);
    door.type = ItemType::Part;
    const QuoteDocument::LinesInsert batch =
        mine.InsertLines({door, picked}, {{picked.rateTypeId, "Repair"}});
    EXPECT_EQ(batch.failure, QuoteDocument::LineFailure::Refused);
    EXPECT_EQ(batch.refusal, QuoteDocument::kRateTypesChanged);
    EXPECT_EQ(batch.name, "Repair");
    EXPECT_EQ(mine.lines().size(), 1);

    // Picked again from the list as it is now, it goes in under Repair.
    const QuoteLine again = pickedLabour(here, quote, "Repair");
    ASSERT_EQ(again.rateTypeId, 3);
    EXPECT_TRUE(mine.WriteLine(again, labour, true, "Repair").ok());
    const QuoteDocument::LinesInsert inserted =
        mine.InsertLines({door, again, pickedLabour(here, quote, "Remove and Replace")},
                         {{3, "Repair"}, {2, "Remove and Replace"}});
    EXPECT_TRUE(inserted.ok()) << inserted.refusal.toStdString();
    EXPECT_EQ(mine.lines().size(), 5);
    EXPECT_EQ(misplacedLines(here), "");
}

TEST_F(PostgreSQLRateTypes, ALabourLineIsCheckedAgainstTheTypeThatWasPicked) {
    PickedTypeAcrossReorders(here, there, address);
}

// The same with two connections to one database file.
TEST(SQLiteRateTypes, ALabourLineIsCheckedAgainstTheTypeThatWasPicked) {
    QTemporaryDir dir;
    const QString path = dir.filePath("TAVRIN2.MDB");
    QString error;
    ASSERT_TRUE(CreateDeliveredTavrinDatabase(path, &error)) << error.toStdString();
    Database here = Database::Open(path);
    Database there = Database::Open(path);
    PickedTypeAcrossReorders(here, there, path);
}
