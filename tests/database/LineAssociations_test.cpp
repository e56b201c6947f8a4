/*
 * Tests LineAssociations on both SQLite and PostgreSQL; it learns from saved quotes which lines
 * appear together and suggests the lines a quote lacks. Each test builds a delivered Tavrin
 * database and adds quotes and their QuoteDetail rows through the fixture. It calls Learn for each
 * saved quote and reads back Suggest results as text. Suggestions are filtered by a share and a
 * minimum count and can be dismissed per quote. The counts learned one save at a time must equal
 * those from LearnAll and from the database upgrade.
 */
#include "core/QuoteCodes.h"
#include "database/Database.h"
#include "database/LineAssociations.h"
#include "database/TavrinSchema.h"
#include "database/TavrinUpgrade.h"

#include "DatabaseFixture.h"
#include "LearnedCounts.h"
#include "PostgresServer.h"
#include "TestProgramFolder.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// A line as the tests write it: a catalogue item ("I7"), a labour operation of rate type 1
// ("L:Blend bonnet") or a typed part ("P:Headlamp").
QuoteLine lineOf(const QString& code) {
    // The first character decides the kind, and any code not starting with "I" or "L:" is a typed
    // part named by what follows its first two characters. An item line is named "Item " and its
    // number, which the typed-part test relies on.
    QuoteLine line;
    const QString what = code.mid(2);
    if (code.startsWith(QLatin1String("I"))) {
        line.itemId = code.mid(1).toInt();
        line.name = QStringLiteral("Item ") + code.mid(1);
    } else if (code.startsWith(QLatin1String("L:"))) {
        line.type = ItemType::Labour;
        line.rateTypeId = 1;
        line.name = what;
    } else {
        line.name = what;
    }
    return line;
}

// Each test runs on the engine given as the parameter.
class LineAssociationsTest : public ::testing::TestWithParam<TestEngine> {
protected:
    void SetUp() override {
        // SQLite tests use a file in the test folder; PostgreSQL tests use a new database on the
        // shared server.
        QString path = folder.filePath(QStringLiteral("TAVRIN2.MDB"));
        if (GetParam() == TestEngine::PostgreSQL) {
            PostgresServer& server = PostgresServer::instance();
            ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
            path = server.newDatabaseAddress();
        }
        QString error;
        ASSERT_TRUE(CreateDeliveredTavrinDatabase(path, &error)) << error.toStdString();
        db = Database::Open(path);
    }

    qint32 addQuote(const QStringList& codes) {
        db.Execute(QStringLiteral("INSERT INTO Quote (Status) VALUES (0)"));
        // The new quote's id is taken as the largest QuoteID, which holds while this test is the
        // only writer.
        RowReader last = db.ReadRows(QStringLiteral("SELECT Max(QuoteID) FROM Quote"));
        last.next();
        const auto id = qint32(last.integer(0));
        for (const QString& code : codes)
            addLine(id, lineOf(code));
        return id;
    }
    void addLine(qint32 quoteId, const QuoteLine& line) {
        // QuoteDetailID comes from the fixture's own counter, a negative itemId is stored as NULL,
        // and Units is always 1.
        db.Execute(
            QStringLiteral("INSERT INTO QuoteDetail (QuoteDetailID, QuoteID, Revision, Type, "
                           "ItemID, Name, Units, RateTypeID) VALUES (?, ?, ?, ?, ?, ?, 1, ?)"),
            {++lastDetail, quoteId, line.revision, line.type,
             line.itemId < 0 ? QVariant() : QVariant(line.itemId), line.name, line.rateTypeId});
    }
    QList<QuoteLine> linesOf(qint32 quoteId) {
        QList<QuoteLine> lines;
        // Columns come from QuoteLineFields and rows are read by QuoteLineOf, so the query and the
        // reader stay in step.
        for (RowReader rows = db.ReadRows(QStringLiteral("SELECT ") +
                                              QuoteLineFields().join(QStringLiteral(", ")) +
                                              QStringLiteral(" FROM QuoteDetail WHERE QuoteID = ?"),
                                          {quoteId});
             rows.next();)
            lines.append(QuoteLineOf(rows));
        return lines;
    }
    // What is learned, with each quote's keys.
    QStringList learned() { return learnedCounts(db, true); }
    QStringList suggested(qint32 quoteId, int share, int minimum) {
        QStringList out;
        LineAssociations learning(db);
        // Each suggestion reads as its name, its percent, how many other quotes hold the trigger
        // line, and that line's name, e.g. "Item 8 60% of 10 with Item 7".
        for (const auto& s : learning.Suggest(quoteId, linesOf(quoteId), {share, minimum}))
            out << QStringLiteral("%1 %2% of %3 with %4")
                       .arg(s.line.name)
                       .arg(s.percent())
                       .arg(s.holding)
                       .arg(s.because);
        return out;
    }

    TestProgramFolder folder;
    Database db;
    // The last QuoteDetailID written; it starts at 0, so the first line gets 1.
    qint32 lastDetail = 0;
};

TEST(LineKey, NamesItemsOperationsAndTypedPartsAndSkipsAdjustments) {
    QuoteLine item = lineOf(QStringLiteral("I7"));
    QuoteLine labour = lineOf(QStringLiteral("L:  Blend   Bonnet "));
    QuoteLine typed = lineOf(QStringLiteral("P:Headlamp"));
    QuoteLine adjustment = typed;
    adjustment.revision = QuoteView::Adjustment;
    QuoteLine empty;
    // Keys lower-case the name, trim it and collapse its inner spaces. Each key carries the line's
    // type letter and rate type, 0 for a typed part. An adjustment line and an empty line get no
    // key.
    EXPECT_EQ(LineAssociations::LineKey(item), QStringLiteral("I7"));
    EXPECT_EQ(LineAssociations::LineKey(labour), QStringLiteral("L1:blend bonnet"));
    EXPECT_EQ(LineAssociations::LineKey(typed), QStringLiteral("P0:headlamp"));
    EXPECT_EQ(LineAssociations::LineKey(adjustment), QString());
    EXPECT_EQ(LineAssociations::LineKey(empty), QString());
}

// Ten other quotes hold the bumper (I7), six of them the clip (I8): exactly 60 %. Five hold the
// headlamp, four of them its aiming: 80 % but a support of 4. The quote asked about is learned
// too and must not count against its own suggestions.
TEST_P(LineAssociationsTest, SuggestsAtTheThresholdsBoundariesIncluded) {
    LineAssociations learning(db);
    for (int i = 0; i < 10; ++i)
        learning.Learn(addQuote(i < 6 ? QStringList{"I7", "I8"} : QStringList{"I7", "I9"}));
    for (int i = 0; i < 5; ++i)
        learning.Learn(addQuote(i < 4 ? QStringList{"P:Headlamp", "L:Aim headlamps"}
                                      : QStringList{"P:Headlamp"}));
    const qint32 asked = addQuote({"I7", "P:Headlamp"});
    // Learning the asked quote raises the bumper's holders to 11, yet the expected "of 10" shows
    // it is left out.
    learning.Learn(asked);

    struct Case {
        int share;
        int minimum;
        QStringList expected;
    };
    const QString clip = QStringLiteral("Item 8 60% of 10 with Item 7");
    const QString aim = QStringLiteral("Aim headlamps 80% of 5 with Headlamp");
    // The minimum is checked against the pair counts, 6 for the clip and 4 for the aiming. At
    // minimum 5 the aiming drops, and at 7 the clip drops too, while share 61 drops the clip's 60
    // % and keeps the aiming's 80 %.
    for (const Case& c : {Case{60, 5, {clip}}, Case{61, 5, {}}, Case{60, 4, {aim, clip}},
                          Case{61, 4, {aim}}, Case{60, 6, {clip}}, Case{60, 7, {}}})
        EXPECT_EQ(suggested(asked, c.share, c.minimum), c.expected)
            << c.share << " % " << c.minimum;
    // Item 9 is in 40 % of them: at 40 % it is suggested too, below the clip.
    EXPECT_EQ(suggested(asked, 40, 4),
              (QStringList{aim, clip, QStringLiteral("Item 9 40% of 10 with Item 7")}));

    // The line to add is the one learned, with its rate type.
    const auto all = learning.Suggest(asked, linesOf(asked), {60, 4});
    // The two suggestions come highest percent first: the labour line, then Item 8. Each is
    // rebuilt from its key with its type, rate type or item id.
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].key, QStringLiteral("L1:aim headlamps"));
    EXPECT_EQ(all[0].line.type, ItemType::Labour);
    EXPECT_EQ(all[0].line.rateTypeId, 1);
    EXPECT_EQ(all[1].line.itemId, 8);
}

TEST_P(LineAssociationsTest, DismissedSuggestionsStayDismissedForThatQuoteOnly) {
    // Five quotes teach Item 8 with Item 7 at 100 %.
    LineAssociations learning(db);
    for (int i = 0; i < 5; ++i)
        learning.Learn(addQuote({"I7", "I8"}));
    const qint32 first = addQuote({"I7"});
    const qint32 second = addQuote({"I7"});
    learning.Dismiss(first, QStringLiteral("I8"));
    // Dismissing the same key twice must not fail.
    learning.Dismiss(first, QStringLiteral("I8"));
    EXPECT_EQ(suggested(first, 60, 5), QStringList());
    EXPECT_EQ(suggested(second, 60, 5), QStringList{"Item 8 100% of 5 with Item 7"});
    // Forgetting the first quote's dismissals brings its suggestion back.
    learning.ForgetDismissals(first);
    EXPECT_EQ(suggested(first, 60, 5), QStringList{"Item 8 100% of 5 with Item 7"});
}

TEST_P(LineAssociationsTest, APartTypedUnderTheSuggestedItemsNameIsThatItem) {
    LineAssociations learning(db);
    for (int i = 0; i < 5; ++i)
        learning.Learn(addQuote({"I7", "I8"}));
    // The typed part 'item  8' normalizes to Item 8's name, so the quote already holds it; 'Item
    // 9' does not.
    EXPECT_EQ(suggested(addQuote({"I7", "P:item  8"}), 60, 5), QStringList());
    EXPECT_EQ(suggested(addQuote({"I7", "P:Item 9"}), 60, 5),
              QStringList{"Item 8 100% of 5 with Item 7"});
}

// Quotes learned one save at a time, with lines added, renamed and removed and a quote
// emptied, end where learning everything again from nothing ends.
TEST_P(LineAssociationsTest, LearningEachSaveEqualsLearningEverythingAgain) {
    LineAssociations learning(db);
    QList<qint32> quotes;
    const QStringList kinds{"I1", "I2", "I3", "L:Repair door", "L:Blend door", "P:Clip"};
    // Quote i holds kind k unless i + k is a multiple of 3, so each quote lacks two of the six
    // kinds; quote 0 lacks I1 and "L:Repair door".
    for (int i = 0; i < 12; ++i) {
        QStringList codes;
        for (int k = 0; k < kinds.size(); ++k)
            if ((i + k) % 3 != 0)
                codes << kinds[k];
        quotes << addQuote(codes);
        learning.Learn(quotes.last());
    }
    // Quote 0 gains a Seal beside its Clip, making the only Clip and Seal pair, so that pair's
    // count is 1.
    addLine(quotes[0], lineOf(QStringLiteral("P:Seal")));
    addLine(quotes[0], lineOf(QStringLiteral("I2"))); // a second line of a key it holds
    learning.Learn(quotes[0]);
    // The rename changes that line's key, so the old key must lose this quote and the new one gain
    // it.
    db.Execute(QStringLiteral("UPDATE QuoteDetail SET Name = 'Blend front door' WHERE QuoteID = ? "
                              "AND Name = 'Blend door'"),
               {quotes[1]});
    learning.Learn(quotes[1]);
    db.Execute(QStringLiteral("DELETE FROM QuoteDetail WHERE QuoteID = ? AND ItemID = 3"),
               {quotes[2]});
    learning.Learn(quotes[2]);
    // Emptying quote 3 must remove everything learned from it.
    db.Execute(QStringLiteral("DELETE FROM QuoteDetail WHERE QuoteID = ?"), {quotes[3]});
    learning.Learn(quotes[3]);
    learning.Learn(quotes[4]); // nothing changed

    const QStringList incremental = learned();
    EXPECT_TRUE(incremental.contains(QStringLiteral("P0:clip + P0:seal 1")));
    EXPECT_TRUE(incremental.contains(QStringLiteral("L1:blend front door 1")));
    EXPECT_FALSE(incremental.contains(QStringLiteral("%1 holds I1").arg(quotes[3])));
    // LearnAll rebuilds from every quote, and the incremental result must equal it line for line.
    learning.LearnAll();
    EXPECT_EQ(incremental, learned());
}

// A database from before the learning gains its tables and learns its quotes in the upgrade.
TEST_P(LineAssociationsTest, TheUpgradeLearnsTheQuotesAlreadyThere) {
    // These quotes are added without Learn, so only the upgrade can learn them.
    for (int i = 0; i < 5; ++i)
        addQuote({"I7", "I8"});
    const qint32 asked = addQuote({"I7"});
    // Dropping the four learning tables leaves the database without the learning.
    for (const char* table : {"LineKey", "LinePair", "QuoteLineKey", "SuggestionDismissal"})
        db.DeleteTableDef(QString::fromLatin1(table));
    // The upgrade runs from the revision the database reports; the suggestion below shows it
    // recreated the tables and learned the quotes.
    const TavrinUpgradeResult result =
        UpgradeTavrinDatabase(db, ReadTavrinRevision(db), nullptr, {});
    ASSERT_TRUE(result.ok()) << result.error.description().toStdString();
    EXPECT_EQ(suggested(asked, 60, 5), QStringList{"Item 8 100% of 5 with Item 7"});
}

// Every TEST_P runs once on each engine.
INSTANTIATE_TEST_SUITE_P(SQLite, LineAssociationsTest, ::testing::Values(TestEngine::SQLite));
INSTANTIATE_TEST_SUITE_P(PostgreSQL, LineAssociationsTest,
                         ::testing::Values(TestEngine::PostgreSQL));

} // namespace
