#include "core/QuoteCodes.h"
#include "core/RuntimeError.h"
#include "database/Database.h"
#include "database/TavrinSchema.h"
#include "quote/QuoteDocument.h"

#include "PostgresServer.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {
// The other workstation: a second copy of this program, told through these variables.
const char* const kAddressVariable = "TAVRIN_WORKSTATION_ADDRESS";
const char* const kNumbersVariable = "TAVRIN_WORKSTATION_NUMBERS";
const char* const kLinesOfVariable = "TAVRIN_WORKSTATION_LINES_OF";
constexpr int kQuotesEach = 500;
constexpr int kLinesEach = 100;

// The numbers of the quotes one workstation creates.
QList<qint32> createQuotes(Database& db) {
    QuoteDocument document(db, nullptr);
    QList<qint32> numbers;
    for (int i = 0; i < kQuotesEach; ++i)
        numbers.append(document.create());
    return numbers;
}

// The ids of the lines one workstation adds to a quote; 0 for a write that failed.
QList<qint32> addLines(Database& db, qint32 quote) {
    QuoteDocument document(db, nullptr);
    QList<qint32> ids;
    if (!document.LoadQuote(quote))
        return ids;
    for (int i = 0; i < kLinesEach; ++i) {
        QuoteLine line;
        line.quoteId = quote;
        line.name = QStringLiteral("Panel %1").arg(i);
        line.units = 1.0f;
        line.adjustedCharge = Currency::fromCents(100 + i);
        const QuoteDocument::LineWrite written =
            document.WriteLine(line, QuoteDocument::LineKind::Part, true);
        ids.append(written.ok() ? written.id : 0);
    }
    return ids;
}

// What the other workstation did, one number a line.
QList<qint32> numbersIn(const QString& file) {
    QList<qint32> numbers;
    for (const QByteArray& line : readFile(file).split('\n'))
        numbers.append(line.toInt());
    return numbers;
}
} // namespace

TEST(QuoteCreatingWorkstation, Child) {
    const QString address = qEnvironmentVariable(kAddressVariable);
    if (address.isEmpty())
        GTEST_SKIP() << "run by the PostgreSQLTwoWorkstations tests";
    Database db = Database::Open(address);
    const QString linesOf = qEnvironmentVariable(kLinesOfVariable);
    QStringList numbers;
    for (qint32 n : linesOf.isEmpty() ? createQuotes(db) : addLines(db, linesOf.toInt()))
        numbers.append(QString::number(n));
    writeFile(qEnvironmentVariable(kNumbersVariable), numbers.join(u'\n').toUtf8());
}

class PostgreSQLTwoWorkstations : public testing::Test {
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

    // Starts the other workstation; it writes what it did to `numbersFile`.
    void startOther(QProcess& other, const QString& numbersFile, const QString& linesOf = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kAddressVariable, address);
        environment.insert(kNumbersVariable, numbersFile);
        if (!linesOf.isEmpty())
            environment.insert(kLinesOfVariable, linesOf);
        other.setProcessEnvironment(environment);
        other.setProcessChannelMode(QProcess::ForwardedChannels);
        other.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=QuoteCreatingWorkstation.Child"});
        ASSERT_TRUE(other.waitForStarted());
    }

    QString address;
    Database here;
    Database there;
};

TEST_F(PostgreSQLTwoWorkstations, QuotesCreatedAtOnceGetNumbersOfTheirOwn) {
    QTemporaryDir dir;
    const QString numbersFile = dir.filePath("numbers");
    QProcess other;
    startOther(other, numbersFile);
    const QList<qint32> mine = createQuotes(here);
    ASSERT_TRUE(other.waitForFinished(600000));
    ASSERT_EQ(other.exitCode(), 0);

    QSet<qint32> all(mine.begin(), mine.end());
    for (qint32 n : numbersIn(numbersFile))
        all.insert(n);
    EXPECT_EQ(all.size(), 2 * kQuotesEach);
    EXPECT_FALSE(all.contains(0));
    EXPECT_EQ(here.TableDefs("Quote").RecordCount(), 2 * kQuotesEach);
}

TEST_F(PostgreSQLTwoWorkstations, LinesAddedAtOnceGetNumbersOfTheirOwn) {
    for (const bool sameQuote : {true, false}) {
        const qint32 quote = QuoteDocument(here, nullptr).create();
        const qint32 theirQuote = sameQuote ? quote : QuoteDocument(here, nullptr).create();
        QTemporaryDir dir;
        const QString numbersFile = dir.filePath("numbers");
        QProcess other;
        startOther(other, numbersFile, QString::number(theirQuote));
        const QList<qint32> mine = addLines(here, quote);
        ASSERT_TRUE(other.waitForFinished(600000));
        ASSERT_EQ(other.exitCode(), 0);

        const QList<qint32> theirs = numbersIn(numbersFile);
        QSet<qint32> all(mine.begin(), mine.end());
        all.unite(QSet<qint32>(theirs.begin(), theirs.end()));
        EXPECT_FALSE(all.contains(0)) << "a line write failed";
        EXPECT_EQ(all.size(), 2 * kLinesEach) << (sameQuote ? "one quote" : "two quotes");
        for (qint32 q : {quote, theirQuote}) {
            QuoteDocument document(here, nullptr);
            ASSERT_TRUE(document.LoadQuote(q));
            EXPECT_EQ(document.lines().size(), (sameQuote ? 2 : 1) * kLinesEach);
        }
    }
}

TEST_F(PostgreSQLTwoWorkstations, ALineChangedOrDeletedElsewhereIsNotOverwritten) {
    QuoteDocument mine(here, nullptr);
    const qint32 quote = mine.create();
    QuoteLine line;
    line.quoteId = quote;
    line.name = "Bumper bar";
    line.units = 1.0f;
    line.adjustedCharge = Currency::fromCents(10000);
    ASSERT_TRUE(mine.WriteLine(line, QuoteDocument::LineKind::Part, true).ok());
    const QuoteLine shown = mine.lines().first();

    // The other workstation changes the price after this one read the line.
    QuoteDocument theirs(there, nullptr);
    ASSERT_TRUE(theirs.LoadQuote(quote));
    ASSERT_EQ(theirs.SetLineField(shown, "AdjustedCharge",
                                  QVariant::fromValue(Currency::fromCents(25000))),
              QString());

    int refreshed = 0;
    QObject::connect(&mine, &QuoteDocument::linesChanged, [&refreshed] { ++refreshed; });
    EXPECT_EQ(mine.SetLineField(shown, "Units", 3.0f),
              "This line was changed at another workstation after it was shown here, so your "
              "change was not saved. The line now shows its current values.");
    EXPECT_EQ(refreshed, 1);
    const QuoteLine now = mine.lines().first();
    EXPECT_EQ(now.adjustedCharge, Currency::fromCents(25000));
    EXPECT_EQ(now.units, 1.0f);

    // Read again, the change goes in.
    EXPECT_EQ(mine.SetLineField(now, "Units", 3.0f), QString());
    EXPECT_EQ(theirs.lines().first().units, 3.0f);

    // The line deleted at the other workstation, then the whole quote: nothing is written for
    // it any more, not even a new line.
    there.Execute("DELETE FROM QuoteDetail WHERE QuoteID = ?", {quote});
    EXPECT_EQ(mine.SetLineField(now, "Units", 5.0f),
              "This line was deleted at another workstation after it was shown here, so your "
              "change was not saved.");
    there.Execute("DELETE FROM Quote WHERE QuoteID = ?", {quote});
    const QString gone = QStringLiteral("Quote %1 was deleted at another workstation; its window "
                                        "can no longer change it.")
                             .arg(quote);
    for (const auto& write : std::initializer_list<std::function<void()>>{
             [&] { mine.SetLineField(now, "Units", 5.0f); },
             [&] { mine.WriteLine(line, QuoteDocument::LineKind::Part, true); }}) {
        try {
            write();
            ADD_FAILURE() << "written to a deleted quote";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), 3167);
            EXPECT_EQ(e.description(), gone);
        }
    }
    EXPECT_EQ(there
                  .OpenRecordset("SELECT * FROM QuoteDetail WHERE QuoteID = ?",
                                 RecordsetType::Snapshot, {quote})
                  .RecordCount(),
              0);
}
