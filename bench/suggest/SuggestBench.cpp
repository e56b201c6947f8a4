// The forgotten-item check, measured. First its quality: a history generated with known rules
// (groups of lines quoted together) and noise is learned, one line of each held-out quote is
// hidden, and the precision and recall of the suggestions for what is left are printed; the same
// on the sample workshop's quotes, each left out of its own counts. Then its speed on ten years
// of a busy workshop: learning every quote from nothing (Learn/full), and the suggestions for a
// 50-line quote through the program's code (Suggest/ours) against one plain SQL over the learned
// counts that finds the same candidates (Suggest/baseline).
#include "ScaleDatabase.h"

#include "core/QuoteCodes.h"
#include "database/Connection.h"
#include "database/Database.h"
#include "database/LineAssociations.h"
#include "database/TavrinSchema.h"
#include "database/TavrinUpgrade.h"
#include "quote/SampleWorkshop.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>

namespace {

// Members 0 to 3 of GroupLine make a group: the anchor is always quoted, each companion only by
// chance.
constexpr int kGroups = 40;    // rules: an anchor and its companions
constexpr int kCompanions = 3; // per group
// Each companion joins its anchor independently with this probability, so all three appear
// together in about 0.9³ ≈ 73 % of the groups drawn.
constexpr double kCompanionOdds = 0.9;
constexpr int kNoiseKinds = 2000; // lines quoted at random
constexpr int kLearnedQuotes = 5000;
constexpr int kHeldOutQuotes = 500;

// Each counted quote hides one line, so hits / suggested is precision and hits / quotes is recall:
// 400 hits from 800 suggestions over 500 quotes print 0.500 and 0.800. A zero denominator prints
// 0.
struct Score {
    qint64 suggested = 0;
    qint64 hits = 0;
    qint64 quotes = 0;
    void print(const char* what) const {
        std::printf("%s: %lld quotes, %lld suggestions, precision %.3f, recall %.3f\n", what,
                    qint64(quotes), qint64(suggested),
                    suggested ? double(hits) / double(suggested) : 0.0,
                    quotes ? double(hits) / double(quotes) : 0.0);
    }
};

// Member 0 is part 1000 + group; odd members are labour lines with rate type 1 + member % 3
// (member 1 gives 2, member 3 gives 1); member 2 is part 2000 + group * 10 + 2, e.g. 2072 for
// group 7.
QuoteLine GroupLine(int group, int member) {
    QuoteLine l;
    if (member == 0) {
        l.itemId = 1000 + group; // the anchor: a catalogue part
        l.name = QStringLiteral("Panel %1").arg(group);
    } else if (member % 2 == 1) {
        l.type = ItemType::Labour;
        l.rateTypeId = 1 + member % 3;
        l.name = QStringLiteral("Operation %1.%2").arg(group).arg(member);
    } else {
        l.itemId = 2000 + group * 10 + member;
        l.name = QStringLiteral("Clip %1.%2").arg(group).arg(member);
    }
    l.units = 1.0f;
    return l;
}

// Item ids start at 10000, above every group id (at most 2392), so noise never reuses a group's
// item.
QuoteLine NoiseLine(int kind) {
    QuoteLine l;
    l.itemId = 10000 + kind;
    l.name = QStringLiteral("Sundry %1").arg(kind);
    l.units = 1.0f;
    return l;
}

// One or two groups (each companion with its odds) and two noise lines.
QList<QuoteLine> GeneratedQuote(QRandomGenerator& random) {
    QList<QuoteLine> lines;
    // One or two groups; both draws may pick the same group, which repeats its lines in the quote.
    const int groups = 1 + int(random.bounded(2));
    for (int g = 0; g < groups; ++g) {
        const int group = int(random.bounded(kGroups));
        lines << GroupLine(group, 0);
        for (int m = 1; m <= kCompanions; ++m)
            if (random.generateDouble() < kCompanionOdds)
                lines << GroupLine(group, m);
    }
    for (int n = 0; n < 2; ++n)
        lines << NoiseLine(int(random.bounded(kNoiseKinds)));
    return lines;
}

// Adds a status-3 quote and reads its id back as the largest QuoteID. lastDetail is carried across
// calls so QuoteDetailID stays unique over both batches; a negative itemId is written as NULL.
qint32 WriteQuote(Database& db, const QList<QuoteLine>& lines, qint32& lastDetail) {
    db.Execute(QStringLiteral("INSERT INTO Quote (Status) VALUES (3)"));
    RowReader last = db.ReadRows(QStringLiteral("SELECT Max(QuoteID) FROM Quote"));
    last.next();
    const auto id = qint32(last.integer(0));
    for (const QuoteLine& l : lines)
        db.Execute(QStringLiteral("INSERT INTO QuoteDetail (QuoteDetailID, QuoteID, Revision, "
                                  "Type, ItemID, Name, Units, RateTypeID) VALUES (?, ?, 0, ?, ?, "
                                  "?, ?, ?)"),
                   {++lastDetail, id, l.type, l.itemId < 0 ? QVariant() : QVariant(l.itemId),
                    l.name, double(l.units), l.rateTypeId});
    return id;
}

// Reads the columns QuoteLineFields names and turns each row into a QuoteLine; a quote with no
// lines gives an empty list.
QList<QuoteLine> StoredLines(Database& db, qint32 quoteId) {
    QList<QuoteLine> lines;
    for (RowReader rows =
             db.ReadRows(QStringLiteral("SELECT ") + QuoteLineFields().join(QStringLiteral(", ")) +
                             QStringLiteral(" FROM QuoteDetail WHERE QuoteID = ?"),
                         {quoteId});
         rows.next();)
        lines << QuoteLineOf(rows);
    return lines;
}

// Hides one learned line of the quote (the random one) and scores the suggestions.
void ScoreQuote(Database& db, qint32 quoteId, QRandomGenerator& random, Score& score) {
    QList<QuoteLine> lines = StoredLines(db, quoteId);
    // Lines with an empty key are dropped; with fewer than two left, hiding one would leave
    // nothing to suggest from, so the quote is not counted.
    lines.removeIf([](const QuoteLine& l) { return LineAssociations::LineKey(l).isEmpty(); });
    if (lines.size() < 2)
        return;
    // The bounded draw picks an index from 0 to size - 1; takeAt removes that line and its key
    // becomes the target.
    const QString hidden =
        LineAssociations::LineKey(lines.takeAt(random.bounded(int(lines.size()))));
    // A duplicate key means the hidden item is still on the quote, so the case is skipped rather
    // than scored.
    for (const QuoteLine& l : std::as_const(lines))
        if (LineAssociations::LineKey(l) == hidden)
            return; // the key is still there in another line
    // Default thresholds; every suggestion counts toward precision, and one matching the hidden
    // key is the single possible hit.
    const auto suggestions = LineAssociations(db).Suggest(quoteId, lines, {});
    ++score.quotes;
    score.suggested += suggestions.size();
    for (const auto& s : suggestions)
        if (s.key == hidden)
            ++score.hits;
}

// The fixed seed makes every run generate the same history and hide the same lines. Held-out
// quotes are written only after LearnAll has run over the learned ones.
void MeasureQuality() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("RULES.MDB"));
    QString error;
    if (!CreateDeliveredTavrinDatabase(path, &error))
        qFatal("%s", qPrintable(error));
    Database db = Database::Open(path);
    QRandomGenerator random(20261214);
    qint32 lastDetail = 0;
    {
        Transaction t = db.BeginTransaction();
        for (int i = 0; i < kLearnedQuotes; ++i)
            WriteQuote(db, GeneratedQuote(random), lastDetail);
        t.Commit();
    }
    LineAssociations(db).LearnAll();
    QList<qint32> heldOut;
    {
        Transaction t = db.BeginTransaction();
        for (int i = 0; i < kHeldOutQuotes; ++i)
            heldOut << WriteQuote(db, GeneratedQuote(random), lastDetail);
        t.Commit();
    }
    Score score;
    for (const qint32 id : std::as_const(heldOut))
        ScoreQuote(db, id, random, score);
    std::printf("generated history: %d quotes learned, %d groups of %d lines quoted together "
                "(each companion in %.0f %%), 2 of %d noise lines a quote; defaults 60 %%, 5 "
                "quotes\n",
                kLearnedQuotes, kGroups, kCompanions + 1, kCompanionOdds * 100, kNoiseKinds);
    score.print("held-out quotes");

    // The sample file lives in the same temporary folder; the same generator keeps drawing, so
    // which line is hidden depends on the draws made before it.
    const QString sample = dir.filePath(SampleWorkshop::fileName());
    if (!SampleWorkshop::Create(sample, &error))
        qFatal("%s", qPrintable(error));
    Database workshop = Database::Open(sample);
    Score sampleScore;
    for (RowReader rows = workshop.ReadRows(QStringLiteral("SELECT QuoteID FROM Quote"));
         rows.next();)
        ScoreQuote(workshop, qint32(rows.integer(0)), random, sampleScore);
    sampleScore.print("sample workshop (each quote left out of its own counts)");
    // Flushed so the quality report appears before the benchmark library starts writing its table.
    std::fflush(stdout);
}

// A copy of the scale database with every quote learned; the time of learning is printed.
struct ScaleCopy {
    QTemporaryDir dir;
    QString path;
    ScaleCopy() {
        path = dir.filePath(QStringLiteral("SCALE.MDB"));
        if (!QFile::copy(ScaleDatabase::CachedPath(), path))
            qFatal("cannot copy the scale database");
        Database db = Database::Open(path);
        if (!LineAssociations(db).available()) {
            const TavrinUpgradeResult upgraded =
                UpgradeTavrinDatabase(db, ReadTavrinRevision(db), nullptr, {});
            if (!upgraded.ok())
                qFatal("%s", qPrintable(upgraded.error.description()));
        }
    }
};

// Built once, on first use inside a benchmark's setup, and shared by the speed benchmarks.
ScaleCopy& Scale() {
    static ScaleCopy copy;
    return copy;
}

void Learn_full(benchmark::State& state) {
    Database db = Database::Open(Scale().path);
    for (auto _ : state)
        LineAssociations(db).LearnAll();
}
BENCHMARK(Learn_full)->Name("Learn/full")->Unit(benchmark::kMillisecond)->Iterations(1);

// The lines of the first five quotes as one quote of 50 lines.
QList<QuoteLine> FiftyLines(Database& db) {
    QList<QuoteLine> lines;
    for (qint32 id = 1; id <= 5; ++id)
        lines += StoredLines(db, id);
    return lines;
}

void Suggest_ours(benchmark::State& state) {
    Database db = Database::Open(Scale().path);
    const QList<QuoteLine> lines = FiftyLines(db);
    // The values 60 and 2 are the same numbers the baseline's SQL applies in its share and
    // minimum-count tests.
    const LineAssociations::Thresholds thresholds{60, 2};
    qint64 found = 0;
    for (auto _ : state) {
        const auto suggestions = LineAssociations(db).Suggest(1, lines, thresholds);
        found = suggestions.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["suggestions"] = double(found);
}
BENCHMARK(Suggest_ours)->Name("Suggest/ours")->Unit(benchmark::kMillisecond);

// The candidates of both directions of each pair in one statement, thresholds applied.
void Suggest_baseline(benchmark::State& state) {
    Database db = Database::Open(Scale().path);
    QStringList keys;
    for (const QuoteLine& l : FiftyLines(db)) {
        const QString key = LineAssociations::LineKey(l);
        if (!key.isEmpty() && !keys.contains(key))
            keys << key;
    }
    QStringList marks;
    for (qsizetype i = 0; i < keys.size(); ++i)
        marks << QStringLiteral("?");
    const QString in = marks.join(QStringLiteral(", "));
    // q holds the quote's keys found in LineKey with their quote counts; c lists each pair
    // touching them from either side as (other key b, pair count n, key count h). Keys already on
    // the quote are excluded, and b needs n ≥ 2 and n/h ≥ 60 %: h = 40 with n = 30 gives 3000 ≥
    // 2400 and is kept at 0.75, while n = 20 gives 2000 and is dropped. Each b keeps its best
    // ratio, highest first.
    const QString sql =
        QStringLiteral(
            "WITH q AS (SELECT LineKeyID, Quotes FROM LineKey WHERE KeyText IN (%1)), "
            "c AS (SELECT p.OtherKeyID AS b, p.Quotes AS n, q.Quotes AS h FROM LinePair p JOIN q "
            "ON p.LineKeyID = q.LineKeyID UNION ALL SELECT p.LineKeyID, p.Quotes, q.Quotes FROM "
            "LinePair p JOIN q ON p.OtherKeyID = q.LineKeyID) "
            "SELECT k.KeyText, k.Name, max(c.n * 1.0 / c.h) FROM c JOIN LineKey k ON k.LineKeyID "
            "= c.b WHERE c.b NOT IN (SELECT LineKeyID FROM q) AND c.n >= 2 AND c.n * 100 >= 60 * "
            "c.h GROUP BY k.LineKeyID ORDER BY 3 DESC")
            .arg(in);
    sqlite3* handle = db.connection()->handle();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        qFatal("%s", sqlite3_errmsg(handle));
    // The UTF-8 copies must outlive the statement, since SQLITE_STATIC tells SQLite to use the
    // pointers without copying them.
    const QList<QByteArray> bound = [&] {
        QList<QByteArray> out;
        for (const QString& k : keys)
            out << k.toUtf8();
        return out;
    }();
    for (int i = 0; i < bound.size(); ++i)
        sqlite3_bind_text(statement, i + 1, bound[i].constData(), int(bound[i].size()),
                          SQLITE_STATIC);
    qint64 found = 0;
    // Bindings survive sqlite3_reset, so they are set once; the reset after the last row readies
    // the statement for the next iteration.
    for (auto _ : state) {
        found = 0;
        while (sqlite3_step(statement) == SQLITE_ROW)
            ++found;
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    state.counters["suggestions"] = double(found);
}
BENCHMARK(Suggest_baseline)->Name("Suggest/baseline")->Unit(benchmark::kMillisecond);

} // namespace

// Unrecognised arguments end the program with status 1; otherwise the quality measurement runs
// once, untimed, before any benchmark.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    MeasureQuality();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
