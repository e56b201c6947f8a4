#include "PostgresServer.h"
#include "TestFiles.h"
#include "core/QuoteCodes.h"
#include "database/Database.h"
#include "database/TavrinSchema.h"
#include "quote/QuoteDocument.h"
#include "settings/RateTypes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The other workstation: a second copy of this program, told through these variables.
const char* const kAddressVariable = "TAVRIN_WORKSTATION_ADDRESS";
const char* const kQuoteVariable = "TAVRIN_WORKSTATION_QUOTE";
const char* const kStopVariable = "TAVRIN_WORKSTATION_STOP";
constexpr int kLeastLines = 40;

qint32 rateTypeNamed(Database& db, const QString& name) {
    Recordset rs = db.OpenRecordset("SELECT RateTypeID FROM RateType WHERE Name = ?",
                                    RecordsetType::Snapshot, {name});
    return rs.IsEOF() ? 0 : rs.Fields(0).Value().toInt();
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
    const QString address = qEnvironmentVariable(kAddressVariable);
    if (address.isEmpty())
        GTEST_SKIP() << "run by the PostgreSQLRateTypes tests";
    Database db = Database::Open(address);
    const qint32 quote = qEnvironmentVariableIntValue(kQuoteVariable);
    QuoteDocument document(db, nullptr);
    for (int i = 0; i < kLeastLines || !QFile::exists(qEnvironmentVariable(kStopVariable));) {
        ASSERT_TRUE(document.LoadQuote(quote));
        const QuoteDocument::LineWrite written =
            document.WriteLine(labourLine(quote, "Repair", rateTypeNamed(db, "Repair")),
                               QuoteDocument::LineKind::Labour, true);
        if (written.ok())
            ++i;
        else
            ASSERT_EQ(written.refusal, QuoteDocument::kRateTypesChanged);
    }
}

class PostgreSQLRateTypes : public testing::Test {
protected:
    void SetUp() override {
        PostgresServer& server = PostgresServer::instance();
        ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
        address = server.newDatabaseAddress();
        QString error;
        ASSERT_TRUE(CreateDeliveredTavrinDatabase(address, &error)) << error.toStdString();
        here = Database::Open(address);
        there = Database::Open(address);
    }

    // "name of the line / name of its rate type" for each line whose two differ.
    std::string misplacedLines() {
        QStringList wrong;
        for (Recordset rs = here.OpenRecordset(
                 "SELECT QuoteDetail.Name, RateType.Name FROM QuoteDetail LEFT JOIN RateType ON "
                 "QuoteDetail.RateTypeID = RateType.RateTypeID",
                 RecordsetType::Snapshot);
             !rs.IsEOF(); rs.MoveNext())
            if (rs.Fields(0).Value().toString() != rs.Fields(1).Value().toString())
                wrong << rs.Fields(0).Value().toString() + " / " + rs.Fields(1).Value().toString();
        return wrong.join("; ").toStdString();
    }

    QString address;
    Database here;
    Database there;
};

// Each labour line names its type: after moves at one workstation while the other adds lines,
// every line is still under the type it was entered with.
TEST_F(PostgreSQLRateTypes, ReorderingWhileLabourIsAddedKeepsEachLineWithItsType) {
    const qint32 quote = QuoteDocument(here, nullptr).create();
    QTemporaryDir dir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kAddressVariable, address);
    environment.insert(kQuoteVariable, QString::number(quote));
    environment.insert(kStopVariable, dir.filePath("stop"));
    QProcess other;
    other.setProcessEnvironment(environment);
    other.setProcessChannelMode(QProcess::ForwardedChannels);
    other.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=LabourWritingWorkstation.Child"});
    ASSERT_TRUE(other.waitForStarted());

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

    EXPECT_EQ(misplacedLines(), "");
    Recordset count = here.OpenRecordset("SELECT Count(*) FROM QuoteDetail WHERE QuoteID = ?",
                                         RecordsetType::Snapshot, {quote});
    EXPECT_GE(count.Fields(0).Value().toInt(), kLeastLines);
}

// The quote was open before the reorder: its labour line with the type's old key is refused,
// nothing is written, and entered again with the key of the type as it now is, it goes in.
TEST_F(PostgreSQLRateTypes, ALabourLineWithATypeReorderedElsewhereIsRefused) {
    QuoteDocument mine(here, nullptr);
    const qint32 quote = mine.create();
    ASSERT_EQ(RateTypes(there).Move(1, "Repair", +1, address, nullptr), 2);

    int refreshed = 0;
    QObject::connect(&mine, &QuoteDocument::linesChanged, [&refreshed] { ++refreshed; });
    const QuoteDocument::LineWrite refused =
        mine.WriteLine(labourLine(quote, "Repair", 1), QuoteDocument::LineKind::Labour, true);
    EXPECT_EQ(refused.failure, QuoteDocument::LineFailure::Refused);
    EXPECT_EQ(refused.refusal,
              "The rate types were reordered or renamed at another workstation after this quote "
              "was opened, so this labour line was not saved. The quote now shows its lines as "
              "they are; enter the labour again.");
    EXPECT_EQ(refreshed, 1);
    EXPECT_TRUE(mine.lines().isEmpty());

    QuoteLine again = labourLine(quote, "Repair", 2);
    EXPECT_TRUE(mine.WriteLine(again, QuoteDocument::LineKind::Labour, true).ok());
    const QuoteDocument::LinesInsert inserted = mine.InsertLines(
        {labourLine(quote, "Repair", 2), labourLine(quote, "Remove and Replace", 1)});
    EXPECT_TRUE(inserted.ok()) << inserted.refusal.toStdString();
    EXPECT_EQ(mine.lines().size(), 3);
    EXPECT_EQ(misplacedLines(), "");
}
