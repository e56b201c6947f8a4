#include "core/QuoteCodes.h"
#include "core/RevisionPromptList.h"
#include "core/RuntimeError.h"
#include "database/Database.h"
#include "database/EngineError.h"
#include "database/TavrinSchema.h"
#include "quote/QuoteDeletion.h"
#include "quote/QuoteDocument.h"
#include "quote/RevisionQuestion.h"

#include "PostgresServer.h"
#include "ServerWorkstations.h"
#include "TestFiles.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

namespace {
// The other workstation: a second copy of this program, told through these variables.
const char* const kNumbersVariable = "TAVRIN_WORKSTATION_NUMBERS";
const char* const kLinesOfVariable = "TAVRIN_WORKSTATION_LINES_OF";
// The quote a workstation writes a line to while the other purges it; the file it says when its
// write is under way, and the one the other says the purge has ended in.
const char* const kHeldQuoteVariable = "TAVRIN_WORKSTATION_HELD_QUOTE";
const char* const kUnderWayVariable = "TAVRIN_WORKSTATION_UNDER_WAY";
const char* const kPurgedVariable = "TAVRIN_WORKSTATION_PURGED";
// The file a saving workstation writes its failure to.
const char* const kFailureVariable = "TAVRIN_WORKSTATION_FAILURE";
constexpr int kQuotesEach = 500;
constexpr int kLinesOfAWholeQuote = 400;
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

// Adds kLinesEach lines to the quote in batches of ten, as a repair template inserts them; the
// number of batches that failed.
int insertBatches(Database& db, qint32 quote) {
    QuoteDocument document(db, nullptr);
    if (!document.LoadQuote(quote))
        return -1;
    int failed = 0;
    for (int first = 0; first < kLinesEach; first += 10) {
        QList<QuoteLine> batch;
        for (int i = first; i < first + 10; ++i) {
            QuoteLine line;
            line.quoteId = quote;
            line.name = QStringLiteral("Template line %1").arg(i);
            line.units = 1.0f;
            line.adjustedCharge = Currency::fromCents(100 + i);
            batch.append(line);
        }
        if (!document.InsertLines(batch).ok())
            ++failed;
    }
    return failed;
}

QuoteLine panelLine(qint32 quote) {
    QuoteLine line;
    line.quoteId = quote;
    line.name = QStringLiteral("Door skin");
    line.units = 1.0f;
    line.adjustedCharge = Currency::fromCents(12500);
    return line;
}

// Answers No to the revision question, which a line write asks inside its transaction, after
// saying so in a file and waiting: the other workstation acts meanwhile.
class PausingQuestion : public RevisionQuestion {
public:
    explicit PausingQuestion(QString file) : m_file(std::move(file)) {}
    Answer askToIncrementRevision(const QString&) override {
        writeFile(m_file, "under way");
        QThread::msleep(2000);
        return Answer::No;
    }

private:
    QString m_file;
};

// Waits until the file exists; false after a minute.
bool waitForFile(const QString& path) {
    for (QDeadlineTimer deadline(60000); !deadline.hasExpired(); QThread::msleep(20))
        if (QFile::exists(path))
            return true;
    return false;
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
    const QString address = qEnvironmentVariable(kWorkstationAddressVariable);
    if (address.isEmpty())
        GTEST_SKIP() << "run by the PostgreSQLTwoWorkstations tests";
    Database db = Database::Open(address);
    const QString linesOf = qEnvironmentVariable(kLinesOfVariable);
    QStringList numbers;
    for (qint32 n : linesOf.isEmpty() ? createQuotes(db) : addLines(db, linesOf.toInt()))
        numbers.append(QString::number(n));
    writeFile(qEnvironmentVariable(kNumbersVariable), numbers.join(u'\n').toUtf8());
}

TEST(BatchInsertingWorkstation, Child) {
    const QString address = qEnvironmentVariable(kWorkstationAddressVariable);
    if (address.isEmpty())
        GTEST_SKIP() << "run by the PostgreSQLTwoWorkstations tests";
    Database db = Database::Open(address);
    writeFile(
        qEnvironmentVariable(kNumbersVariable),
        QByteArray::number(insertBatches(db, qEnvironmentVariableIntValue(kHeldQuoteVariable))));
}

// Writes a line to the quote, pausing inside the write, and another once the other workstation
// has purged: their results (or the error's number and text) go to the numbers file.
TEST(LineWritingWorkstation, Child) {
    const QString address = qEnvironmentVariable(kWorkstationAddressVariable);
    if (address.isEmpty())
        GTEST_SKIP() << "run by the PostgreSQLTwoWorkstations tests";
    Database db = Database::Open(address);
    const qint32 quote = qEnvironmentVariableIntValue(kHeldQuoteVariable);
    QuoteDocument document(db, nullptr);
    RevisionPromptList prompts;
    PausingQuestion question(qEnvironmentVariable(kUnderWayVariable));
    document.setRevisionPrompts(&prompts);
    document.setRevisionQuestion(&question);
    ASSERT_TRUE(document.LoadQuote(quote));
    QStringList results;
    for (int i = 0; i < 2; ++i) {
        if (i == 1)
            ASSERT_TRUE(waitForFile(qEnvironmentVariable(kPurgedVariable)));
        try {
            results.append(QString::number(
                document.WriteLine(panelLine(quote), QuoteDocument::LineKind::Part, true).id));
        } catch (const RuntimeError& e) {
            results.append(QString::number(e.number()) + u' ' + e.description());
        }
    }
    writeFile(qEnvironmentVariable(kNumbersVariable), results.join(u'\n').toUtf8());
}

// Saves quotes of kLinesOfAWholeQuote lines, each in one transaction, saying when the first is
// saved, until a write fails: its number and text go to the failure file.
TEST(SavingWorkstation, Child) {
    const QString address = qEnvironmentVariable(kWorkstationAddressVariable);
    if (address.isEmpty())
        GTEST_SKIP() << "run by the PostgreSQLTwoWorkstations tests";
    Database db = Database::Open(address);
    QList<QuoteLine> lines;
    for (int i = 0; i < kLinesOfAWholeQuote; ++i) {
        QuoteLine line = panelLine(0);
        line.adjustedCharge = Currency::fromCents(100 + i);
        lines.append(line);
    }
    try {
        for (int saved = 0; saved < 1000; ++saved) {
            QuoteDocument document(db, nullptr);
            const qint32 quote = document.create();
            for (QuoteLine& line : lines)
                line.quoteId = quote;
            ASSERT_TRUE(document.InsertLines(lines).ok());
            if (saved == 0)
                writeFile(qEnvironmentVariable(kUnderWayVariable), "under way");
        }
    } catch (const RuntimeError& e) {
        writeFile(qEnvironmentVariable(kFailureVariable),
                  (QString::number(e.number()) + u' ' + e.description()).toUtf8());
    }
}

class PostgreSQLTwoWorkstations : public ServerWorkstations {
protected:
    // Starts the other workstation; it writes what it did to `numbersFile`.
    void startOther(QProcess& other, const QString& numbersFile, const QString& linesOf = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kNumbersVariable, numbersFile);
        if (!linesOf.isEmpty())
            environment.insert(kLinesOfVariable, linesOf);
        start(other, environment, "QuoteCreatingWorkstation.Child");
    }

    qint64 count(const QString& sql) {
        return there.OpenRecordset(sql, RecordsetType::Snapshot).Fields(0).Value().toLongLong();
    }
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

TEST_F(PostgreSQLTwoWorkstations, APurgeLeavesNoQuoteHalfDeleted) {
    // Quotes 1 to 5 with a line each; the other workstation writes a line to quote 3 while this
    // one purges 1 to 5, and has quote 4 open.
    QList<qint32> quotes;
    for (int i = 0; i < 5; ++i) {
        QuoteDocument document(here, nullptr);
        quotes.append(document.create());
        ASSERT_TRUE(
            document.WriteLine(panelLine(quotes.last()), QuoteDocument::LineKind::Part, true).ok());
    }
    const qint32 held = quotes[2];
    {
        QuoteDocument document(here, nullptr);
        ASSERT_TRUE(document.LoadQuote(held));
        document.SetJobStatus(JobStatus::Authorised); // its line writes ask the question
    }
    QuoteDocument open(there, nullptr);
    ASSERT_TRUE(open.LoadQuote(quotes[3]));

    QTemporaryDir dir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kNumbersVariable, dir.filePath("results"));
    environment.insert(kUnderWayVariable, dir.filePath("under way"));
    environment.insert(kPurgedVariable, dir.filePath("purged"));
    environment.insert(kHeldQuoteVariable, QString::number(held));
    QProcess other;
    start(other, environment, "LineWritingWorkstation.Child");
    ASSERT_TRUE(waitForFile(dir.filePath("under way")));
    const QuoteDeletion::PurgeResult purged =
        QuoteDeletion(here).PurgeQuotes(quotes.first(), quotes.last());
    writeFile(dir.filePath("purged"), "purged");
    ASSERT_TRUE(other.waitForFinished(60000));
    ASSERT_EQ(other.exitCode(), 0);

    EXPECT_EQ(purged.deleted, 5);
    EXPECT_EQ(count("SELECT Count(*) FROM Quote"), 0);
    EXPECT_EQ(count("SELECT Count(*) FROM QuoteDetail"), 0) << "lines left without their quote";
    const QStringList results = QString::fromUtf8(readFile(dir.filePath("results"))).split(u'\n');
    ASSERT_EQ(results.size(), 2);
    EXPECT_GT(results[0].toInt(), 0) << "the write under way ends before the purge takes it";
    const QString gone = QStringLiteral("Quote %1 was deleted at another workstation; its window "
                                        "can no longer change it.");
    EXPECT_EQ(results[1].toStdString(), ("3167 " + gone.arg(held)).toStdString());

    // The open quote's record cannot be written either.
    try {
        open.SetJobStatus(JobStatus::Invoiced);
        ADD_FAILURE() << "written to a purged quote";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 3167);
        EXPECT_EQ(e.description().toStdString(), gone.arg(quotes[3]).toStdString());
    }
}

// The server stops at once (as in a power cut) while the other workstation saves a quote of many
// lines: after the restart each quote has all its lines or none; the other workstation is told
// the connection was lost, and this one, idle meanwhile, carries on after telling it once.
TEST_F(PostgreSQLTwoWorkstations, AServerStoppedMidSaveLeavesEachQuoteWhole) {
    QTemporaryDir dir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kUnderWayVariable, dir.filePath("under way"));
    environment.insert(kFailureVariable, dir.filePath("failure"));
    QProcess other;
    start(other, environment, "SavingWorkstation.Child");
    ASSERT_TRUE(waitForFile(dir.filePath("under way")));
    QThread::msleep(300);
    PostgresServer& server = PostgresServer::instance();
    ASSERT_TRUE(server.stopImmediately()) << server.error().toStdString();
    ASSERT_TRUE(other.waitForFinished(60000));
    ASSERT_EQ(other.exitCode(), 0);
    const QString lost = QStringLiteral("The connection to the server database '%1' was lost (");
    const QString failure = QString::fromUtf8(readFile(dir.filePath("failure")));
    EXPECT_TRUE(failure.startsWith(QStringLiteral("3043 ") + lost.arg(here.Name())))
        << failure.toStdString();
    EXPECT_TRUE(failure.endsWith(
        "). A change being saved then was kept whole or not at all. Try again once the server is "
        "running, or close the database and open it again."))
        << failure.toStdString();

    const auto toldLost = [](Database& db) {
        try {
            db.Execute("UPDATE Info SET Revision = Revision");
        } catch (const RuntimeError& e) {
            return e.number() == EngineError::kConnectionLost;
        }
        return false;
    };
    EXPECT_TRUE(toldLost(there)) << "while the server is stopped";
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    EXPECT_TRUE(toldLost(here)) << "idle when the server stopped: told at its next statement";
    // Outside a transaction the connection is made again.
    EXPECT_FALSE(toldLost(here));
    EXPECT_GE(count("SELECT Count(*) FROM Quote"), 1);
    qint64 whole = 0;
    for (RowReader rows = there.ReadRows(
             "SELECT Quote.QuoteID, Count(QuoteDetailID), Sum(AdjustedCharge) FROM Quote LEFT "
             "JOIN QuoteDetail ON Quote.QuoteID = QuoteDetail.QuoteID GROUP BY Quote.QuoteID");
         rows.next();) {
        if (rows.integer(1) == 0)
            continue;
        ++whole;
        EXPECT_EQ(rows.integer(1), kLinesOfAWholeQuote) << "quote " << rows.integer(0);
        // 1.00 + 1.01 + ... + 4.99
        EXPECT_EQ(rows.currency(2), Currency::fromCents(119800)) << "quote " << rows.integer(0);
    }
    EXPECT_GE(whole, 1);
    EXPECT_EQ(count("SELECT Count(*) FROM QuoteDetail"), whole * kLinesOfAWholeQuote);

    // A write goes in again, in a transaction of its own.
    QuoteDocument document(here, nullptr);
    const qint32 quote = document.create();
    EXPECT_TRUE(document.WriteLine(panelLine(quote), QuoteDocument::LineKind::Part, true).ok());
}

TEST_F(PostgreSQLTwoWorkstations, LinesInsertedInBatchesAtOnceGetNumbersOfTheirOwn) {
    const qint32 mine = QuoteDocument(here, nullptr).create();
    const qint32 theirs = QuoteDocument(here, nullptr).create();
    QTemporaryDir dir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kNumbersVariable, dir.filePath("failed"));
    environment.insert(kHeldQuoteVariable, QString::number(theirs));
    QProcess other;
    start(other, environment, "BatchInsertingWorkstation.Child");
    EXPECT_EQ(insertBatches(here, mine), 0);
    ASSERT_TRUE(other.waitForFinished(600000));
    ASSERT_EQ(other.exitCode(), 0);
    EXPECT_EQ(readFile(dir.filePath("failed")), "0");
    EXPECT_EQ(count("SELECT Count(*) FROM QuoteDetail"), 2 * kLinesEach);
}
