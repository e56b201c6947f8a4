/*
 * Tests QuoteDeletion: deleting one quote with its lines, purging a range of quote numbers while
 * reporting progress and honouring a stop request, and a purge killed with SIGKILL at a random
 * moment in a forked child. LinesPerQuote snapshots the line count of every quote and files
 * orphaned lines under the negated quote id, so one map comparison checks both that whole quotes
 * vanished and that no lines were left behind. fill builds numbered quotes with a known number of
 * lines each. The last test checks that QuoteDocument::RemoveLines writes no revision change and
 * no new modified date.
 */
#include "QuoteFixture.h"
#include "core/ProgressSink.h"
#include "quote/QuoteDeletion.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Records what a purge shows and asks for a stop after a number of quotes.
class RecordingProgress : public ProgressSink {
public:
    // -1 never equals advanced, which starts at 0 and only increments, so by default no stop is
    // asked for.
    int stopAfter = -1;
    QString panel1;
    int maximum = 0;
    QStringList details;
    int advanced = 0;
    bool ended = false;

    // The third argument is ignored; only the heading and the maximum are recorded.
    void begin(const QString& text, int max, int) override {
        panel1 = text;
        maximum = max;
    }
    void setDetail(const QString& text) override { details.append(text); }
    void advance() override { ++advanced; }
    // A stop is requested exactly when the advance count reaches stopAfter; with 40 the purge sees
    // it just after its fortieth quote.
    bool stopRequested() const override { return advanced == stopAfter; }
    void end() override { ended = true; }
};

// QuoteID -> number of its lines, for every quote; lines whose quote is gone count under -id.
QMap<qint32, int> LinesPerQuote(Database& db) {
    QMap<qint32, int> counts;
    for (Recordset rs =
             db.OpenRecordset(QStringLiteral("SELECT QuoteID FROM Quote"), RecordsetType::Snapshot);
         !rs.IsEOF(); rs.MoveNext())
        counts.insert(rs.Fields(0).Value().toInt(), 0);
    for (Recordset rs = db.OpenRecordset(QStringLiteral("SELECT QuoteID FROM QuoteDetail"),
                                         RecordsetType::Snapshot);
         !rs.IsEOF(); rs.MoveNext()) {
        const qint32 id = rs.Fields(0).Value().toInt();
        // contains is checked first because operator[] would insert the id. A line of a missing
        // quote 7 counts under -7, the negative key the kill test forbids.
        ++counts[counts.contains(id) ? id : -id];
    }
    return counts;
}

class QuoteDeletionTest : public QuoteDocumentTest {
protected:
    // Quotes 1 to n, quote q with q % 4 lines.
    void fill(Database& target, int n) {
        Transaction t = target.BeginTransaction();
        // Line ids run on across quotes so QuoteDetailID stays unique; fill(db, 5) gives quotes 1
        // to 5 with 1, 2, 3, 0 and 1 lines, ids 1 to 7.
        int line = 1;
        for (int q = 1; q <= n; ++q) {
            target.Execute(QStringLiteral("INSERT INTO Quote (QuoteID, Status) VALUES (?, 0)"),
                           {q});
            for (int i = 0; i < q % 4; ++i, ++line)
                target.Execute(QStringLiteral("INSERT INTO QuoteDetail (QuoteDetailID, QuoteID, "
                                              "Type, Revision, Name) VALUES (?, ?, 0, 0, 'x')"),
                               {line, q});
        }
        t.Commit();
    }
};

TEST_F(QuoteDeletionTest, DeletingAQuoteTakesItsLinesAndNothingElse) {
    fill(db, 5);
    QuoteDeletion deletion(db);
    // The second call finds no quote 3 and returns false.
    EXPECT_TRUE(deletion.DeleteQuote(3));
    EXPECT_FALSE(deletion.DeleteQuote(3));
    // Quote 3 and its three lines are gone; quote 4 never had lines and stays with 0.
    EXPECT_EQ(LinesPerQuote(db), (QMap<qint32, int>{{1, 1}, {2, 2}, {4, 0}, {5, 1}}));
}

TEST_F(QuoteDeletionTest, APurgePassesOverMissingNumbersAndShowsItsProgress) {
    fill(db, 13);
    db.Execute(QStringLiteral("DELETE FROM QuoteDetail WHERE QuoteID = 11"));
    // Removing quote 11 leaves only 10 and 12 in the range 10 to 12, so the purge must skip the
    // gap.
    db.Execute(QStringLiteral("DELETE FROM Quote WHERE QuoteID = 11"));
    RecordingProgress progress;
    // The details count only existing quotes still ahead: one after 10, none after 12.
    // lastProcessed is 12, the end of the range.
    const QuoteDeletion::PurgeResult r = QuoteDeletion(db).PurgeQuotes(10, 12, &progress);
    EXPECT_EQ(r.lastProcessed, 12);
    EXPECT_EQ(r.deleted, 2);
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(progress.panel1, QStringLiteral("Purging quotes."));
    EXPECT_EQ(
        progress.details,
        (QStringList{QStringLiteral("Deleting Quote 10. 1 Quotes remaining to be deleted."),
                     QStringLiteral("Deleting Quote 12. 0 Quotes remaining to be deleted.")}));
    EXPECT_EQ(progress.advanced, 2);
    EXPECT_TRUE(progress.ended);
    const QMap<qint32, int> left = LinesPerQuote(db);
    EXPECT_EQ(left.keys(), (QList<qint32>{1, 2, 3, 4, 5, 6, 7, 8, 9, 13}));
}

TEST_F(QuoteDeletionTest, StoppingHalfWayKeepsWhatWasDeletedAndLeavesTheRestWhole) {
    fill(db, 100);
    const QMap<qint32, int> before = LinesPerQuote(db);
    RecordingProgress progress;
    progress.stopAfter = 40;
    // With stopAfter 40 on quotes 1 to 100, quotes 1 to 40 are deleted whole, lastProcessed is 40,
    // and 41 to 100 keep their counts.
    const QuoteDeletion::PurgeResult r = QuoteDeletion(db).PurgeQuotes(1, 100, &progress);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.lastProcessed, 40);
    QMap<qint32, int> expected = before;
    for (qint32 q = 1; q <= 40; ++q)
        expected.remove(q);
    EXPECT_EQ(LinesPerQuote(db), expected);
}

// The purge runs in a child process killed at a random moment: every quote left keeps all of its
// lines, and no line is left without its quote.
TEST_F(QuoteDeletionTest, APurgeKilledAnywhereLeavesOnlyWholeQuotes) {
    const QString templatePath = folder.filePath(QStringLiteral("PURGE.MDB"));
    // A template filled with 150 quotes once, so every round starts from the same file.
    ASSERT_TRUE(QFile::copy(folder.filePath(QStringLiteral("TAVRIN2.MDB")), templatePath));
    {
        Database source = Database::Open(templatePath);
        fill(source, 150);
        source.Close();
    }
    Database reference = Database::Open(templatePath, false, true);
    const QMap<qint32, int> before = LinesPerQuote(reference);
    reference.Close();
    const QString path = folder.filePath(QStringLiteral("KILLED.MDB"));
    // Removes the SQLite write-ahead and shared-memory companions too, so nothing a killed child
    // left beside the file carries into the next round.
    const auto freshCopy = [&] {
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
        return QFile::copy(templatePath, path);
    };
    ASSERT_TRUE(freshCopy());
    // Times one uninterrupted purge to size the random kill window.
    QElapsedTimer timer;
    timer.start();
    {
        Database timed = Database::Open(path);
        QuoteDeletion(timed).PurgeQuotes(1, 150);
    }
    // Nanoseconds over 1000 give microseconds for usleep, at least 2000, then times 1.5: a 10 ms
    // purge gives a 15000 µs window, a very quick one 3000 µs. The window runs past the end, so
    // some kills come after the purge finished.
    const qint64 span = qMax<qint64>(2000, timer.nsecsElapsed() / 1000) * 3 / 2;

    constexpr int kKills = 24;
    int partial = 0;
    for (int round = 0; round < kKills; ++round) {
        ASSERT_TRUE(freshCopy());
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child opens its own Database and leaves with _exit, which skips the test framework
        // and the parent's objects copied into the child.
        if (child == 0) {
            try {
                Database victim = Database::Open(path);
                QuoteDeletion(victim).PurgeQuotes(1, 150);
            } catch (...) {
                _exit(1);
            }
            _exit(0);
        }
        // Waits a random time below span microseconds, kills the child with no chance to clean up,
        // then reaps it with waitpid.
        usleep(useconds_t(QRandomGenerator::global()->bounded(span)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);

        Database after = Database::Open(path);
        const QMap<qint32, int> left = LinesPerQuote(after);
        after.Close();
        // A negative key means orphaned lines; every quote left must have exactly its original
        // line count.
        for (auto it = left.begin(); it != left.end(); ++it) {
            ASSERT_GT(it.key(), 0)
                << "lines of purged quote " << -it.key() << " in round " << round;
            EXPECT_EQ(it.value(), before.value(it.key()))
                << "quote " << it.key() << " in round " << round;
        }
        // Some but not all quotes remaining means this kill landed inside the purge; without one
        // the test has not exercised an interrupted purge.
        if (!left.isEmpty() && left.size() < before.size())
            ++partial;
    }
    EXPECT_GT(partial, 0) << "no kill landed inside the purge";
}

// Removing lines from an Authorised quote asks nothing and leaves Revision and LastModifiedDate
// untouched.
TEST_F(QuoteDocumentTest, RemovingLinesAsksNothingAndLeavesTheRecordAsItWas) {
    const qint32 id = insertQuote(JobStatus::Authorised, 2);
    ASSERT_TRUE(document->LoadQuote(id));
    const qint32 a = add(part(QStringLiteral("Door"), 1000, 1)).id;
    const qint32 b = add(part(QStringLiteral("Wing"), 2000, 1)).id;
    // Clears what the two adds asked and recorded, so only questions from RemoveLines would show.
    question.asked.clear();
    prompts = RevisionPromptList();
    // Backdates the stamp a day and reloads the document, so any stamp written by RemoveLines
    // would differ.
    db.Execute(QStringLiteral("UPDATE Quote SET LastModifiedDate = ? WHERE QuoteID = ?"),
               {Clock::now().addDays(-1), id});
    document->reload();
    EXPECT_EQ(document->RemoveLines({a, b}), 2);
    EXPECT_TRUE(question.asked.isEmpty());
    EXPECT_EQ(quoteField(id, QStringLiteral("Revision")).toInt(), 2);
    EXPECT_EQ(quoteField(id, QStringLiteral("LastModifiedDate")).toDateTime(),
              Clock::now().addDays(-1));
    EXPECT_TRUE(document->lines().isEmpty());
}

} // namespace
