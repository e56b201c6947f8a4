/*
 * Checks repair templates from storage to insertion. RepairTemplateStore saves named lists of
 * template lines, replacing by case-insensitive name. RepairTemplateLine::fromQuoteLine keeps only
 * what defines a line. RepairTemplatePricing::price turns template lines into quote lines priced
 * from the current catalogue and rates, and names every line it could not price.
 * QuoteDocument::InsertLines adds those lines to a quote as one change. The fixture seeds
 * catalogue item 7 and rates in two rate classes.
 */
#include "QuoteFixture.h"
#include "core/RuntimeError.h"
#include "quote/RepairTemplatePricing.h"
#include "quote/RepairTemplateStore.h"

#include <limits>

namespace {

class RepairTemplatesTest : public QuoteDocumentTest {
protected:
    // Item 7 costs 123.45. Insurer A has two rates of type 2, so the test can tell which one is
    // picked. Standard has no rate of type 3.
    void SetUp() override {
        QuoteDocumentTest::SetUp();
        db.Execute(QStringLiteral("INSERT INTO Item (ItemID, Type, Name, CostPerUnit) VALUES "
                                  "(7, 0, 'Front bumper', ?)"),
                   {QVariant::fromValue(Currency::fromCents(12345))});
        // RateType 2 is "Remove and Replace", 3 "Refinishing".
        for (const QVariantList& v : QList<QVariantList>{{"Standard", "R&R", 5500, 2},
                                                         {"Insurer A", "R&R", 6650, 2},
                                                         {"Insurer A", "Paint", 7000, 3},
                                                         {"Insurer A", "R&R 2", 9900, 2}})
            db.Execute(
                QStringLiteral("INSERT INTO Rate (Class, SubClass, Rate, Type, RateTypeID) "
                               "VALUES (?, ?, ?, 2, ?)"),
                {v[0], v[1], QVariant::fromValue(Currency::fromCents(v[2].toLongLong())), v[3]});
    }

    // A non-genuine part with 2 units, 25% markup and 5% freight, all of which pricing must carry
    // over.
    static RepairTemplateLine bumper() {
        RepairTemplateLine l;
        l.type = ItemType::Part;
        l.name = QStringLiteral("Front bumper");
        l.itemId = 7;
        l.attrib = PartAttrib::NonGenuine;
        l.units = 2.0f;
        l.markup = 0.25f;
        l.freight = 0.05f;
        return l;
    }
    static RepairTemplateLine labourLine(const QString& name, qint32 rateType, float hours) {
        RepairTemplateLine l;
        l.type = ItemType::Labour;
        l.name = name;
        l.rateTypeId = rateType;
        l.units = hours;
        return l;
    }
    // One part and two labour lines, of rate types 2 and 3.
    QList<RepairTemplateLine> frontBumper() {
        return {bumper(), labourLine(QStringLiteral("R&R bumper"), 2, 1.5f),
                labourLine(QStringLiteral("Refinish bumper"), 3, 2.0f)};
    }
};

TEST_F(RepairTemplatesTest, TemplatesAreStoredReplacedByNameAndRemoved) {
    RepairTemplateStore store(db);
    EXPECT_TRUE(store.list().isEmpty());
    // The padded name is stored trimmed, as the list below shows.
    const qint32 id = store.save(QStringLiteral("  Front bumper R&R + refinish "), frontBumper());
    const qint32 other = store.save(QStringLiteral("Bonnet"), {bumper()});
    EXPECT_EQ(store.lines(id), frontBumper());
    ASSERT_EQ(store.list().size(), 2);
    // The list is sorted by name, so "Bonnet" comes first.
    EXPECT_EQ(store.list()[0].name, QStringLiteral("Bonnet"));
    EXPECT_EQ(store.list()[1].name, QStringLiteral("Front bumper R&R + refinish"));
    EXPECT_EQ(store.list()[1].lineCount, 3);

    // The same name in other case replaces the lines, keeps the template and takes the new name.
    EXPECT_EQ(store.find(QStringLiteral("FRONT BUMPER R&R + REFINISH")), id);
    RepairTemplateLine extra;
    extra.type = ItemType::Extra;
    extra.name = QStringLiteral("Clips (no catalogue item)");
    extra.units = 10.0f;
    // Saving under the same name returns the existing id. The extra has no catalogue item.
    EXPECT_EQ(store.save(QStringLiteral("front bumper r&r + refinish"), {extra}), id);
    EXPECT_EQ(store.lines(id), QList<RepairTemplateLine>{extra});
    EXPECT_EQ(store.list().size(), 2);
    EXPECT_EQ(store.list()[1].name, QStringLiteral("front bumper r&r + refinish"));

    // remove succeeds once. The removed template's lines are deleted too, leaving only Bonnet's
    // one row in RepairTemplateLine.
    EXPECT_TRUE(store.remove(id));
    EXPECT_FALSE(store.remove(id));
    EXPECT_TRUE(store.lines(id).isEmpty());
    EXPECT_EQ(store.lines(other).size(), 1);
    RowReader left = db.ReadRows(QStringLiteral("SELECT Count(*) FROM RepairTemplateLine"));
    ASSERT_TRUE(left.next());
    EXPECT_EQ(left.integer(0), 1);

    // A blank name after trimming, a 51-character name and an empty line list each throw and store
    // nothing, so one template remains.
    EXPECT_THROW(store.save(QStringLiteral("   "), {bumper()}), RuntimeError);
    EXPECT_THROW(store.save(QString(51, QLatin1Char('x')), {bumper()}), RuntimeError);
    EXPECT_THROW(store.save(QStringLiteral("Empty"), {}), RuntimeError);
    EXPECT_EQ(store.list().size(), 1);
}

TEST_F(RepairTemplatesTest, AQuoteLineKeepsWhatMakesItButNotItsPrice) {
    QuoteLine line = part(QStringLiteral("Door"), 99900, 1.0f);
    line.itemId = 7;
    line.markup = 0.2f;
    line.rateTypeId = 3; // ignored on a part
    // A part drops the rate type (-1) but keeps its item. A labour line drops the item and markup
    // but keeps its rate type and hours.
    EXPECT_EQ(RepairTemplateLine::fromQuoteLine(line).rateTypeId, -1);
    EXPECT_EQ(RepairTemplateLine::fromQuoteLine(line).itemId, 7);
    QuoteLine work = labour(QStringLiteral("Paint"), 7000, 2.0f);
    work.rateTypeId = 3;
    work.itemId = 7;
    work.markup = 0.5f;
    const RepairTemplateLine kept = RepairTemplateLine::fromQuoteLine(work);
    EXPECT_EQ(kept.itemId, -1);
    EXPECT_EQ(kept.markup, 0.0f);
    EXPECT_EQ(kept.rateTypeId, 3);
    EXPECT_EQ(kept.units, 2.0f);
}

TEST_F(RepairTemplatesTest, LinesArePricedFromTheCatalogueAndTheQuotesRateClassNow) {
    // The quote id 4 and the Sublet view given to price are stamped on every line.
    const auto priced =
        RepairTemplatePricing::price(db, frontBumper(), 4, QuoteView::Sublet, "Insurer A");
    EXPECT_TRUE(priced.unpriced.isEmpty()) << priced.unpriced.join('\n').toStdString();
    ASSERT_EQ(priced.lines.size(), 3);
    const QuoteLine& p = priced.lines[0];
    // The charge is the catalogue cost per unit; markup and freight are carried as fields, not
    // applied to it.
    EXPECT_EQ(p.adjustedCharge, Currency::fromCents(12345));
    EXPECT_EQ(p.itemId, 7);
    EXPECT_EQ(p.attrib, PartAttrib::NonGenuine);
    EXPECT_EQ(p.markup, 0.25f);
    EXPECT_EQ(p.freight, 0.05f);
    EXPECT_EQ(p.quoteId, 4);
    EXPECT_EQ(p.revision, QuoteView::Sublet);
    // The class's first rate of the type, not another class's.
    EXPECT_EQ(priced.lines[1].adjustedCharge, Currency::fromCents(6650));
    EXPECT_EQ(priced.lines[1].rateTypeId, 2);
    EXPECT_EQ(priced.lines[2].adjustedCharge, Currency::fromCents(7000));
    EXPECT_EQ(priced.lines[2].type, ItemType::Labour);

    // The new cost shows that prices are read when pricing is done, not when the template was
    // saved.
    db.Execute(QStringLiteral("UPDATE Item SET CostPerUnit = ? WHERE ItemID = 7"),
               {QVariant::fromValue(Currency::fromCents(15001))});
    const auto standard =
        RepairTemplatePricing::price(db, frontBumper(), 4, QuoteView::Estimate, "Standard");
    EXPECT_EQ(standard.lines[0].adjustedCharge, Currency::fromCents(15001));
    EXPECT_EQ(standard.lines[1].adjustedCharge, Currency::fromCents(5500));
    // Standard has no type-3 rate, so the refinish line stays at zero and is named in unpriced.
    EXPECT_EQ(standard.lines[2].adjustedCharge, Currency());
    EXPECT_EQ(standard.unpriced,
              QStringList{"'Refinish bumper': the rate class 'Standard' has no rate of its type"});
}

TEST_F(RepairTemplatesTest, LinesThatCannotBePricedKeepTheirDescriptionAtZeroAndAreNamed) {
    struct Case {
        const char* what;
        const char* change;
        const char* rateClass;
        QStringList unpriced;
    };
    // Each case breaks one thing, and the expected messages name only the lines it affects.
    const Case cases[] = {
        {"item gone",
         "DELETE FROM Item",
         "Insurer A",
         {"'Front bumper': its catalogue item is no longer in the catalogue"}},
        {"item without cost",
         "UPDATE Item SET CostPerUnit = NULL",
         "Insurer A",
         {"'Front bumper': its catalogue item has no cost"}},
        {"rate type gone",
         "DELETE FROM RateType WHERE RateTypeID = 3",
         "Insurer A",
         {"'Refinish bumper': its rate type is no longer in the rate types"}},
        {"no rate class",
         "",
         "",
         {"'R&R bumper': the quote has no rate class",
          "'Refinish bumper': the quote has no rate class"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Transaction t = db.BeginTransaction(); // undone after each case
        // An empty change alters nothing; that case instead passes an empty rate class.
        if (*c.change)
            db.Execute(QString::fromLatin1(c.change));
        const auto priced = RepairTemplatePricing::price(db, frontBumper(), 4, 0, c.rateClass);
        EXPECT_EQ(priced.unpriced, c.unpriced);
        ASSERT_EQ(priced.lines.size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(priced.lines[i].name, frontBumper()[i].name);
        // Only lines named in unpriced must be zero; the rest keep their prices.
        for (const QuoteLine& l : priced.lines) {
            if (c.unpriced.join('\n').contains(QLatin1Char('\'') + l.name + QLatin1Char('\''))) {
                EXPECT_EQ(l.adjustedCharge, Currency()) << l.name.toStdString();
            }
        }
    }
    // An itemId of -1 marks a line that is not from the catalogue. It is named in unpriced and
    // keeps -1.
    RepairTemplateLine loose = bumper();
    loose.itemId = -1;
    loose.name = QStringLiteral("Clips");
    const auto priced = RepairTemplatePricing::price(db, {loose}, 4, 0, "Insurer A");
    EXPECT_EQ(priced.unpriced, QStringList{"'Clips': it is not a catalogue item"});
    EXPECT_EQ(priced.lines[0].itemId, -1);
}

TEST_F(RepairTemplatesTest, InsertedLinesAreOneChangeAskedOnceWithExactTotals) {
    const qint32 id = insertQuote(JobStatus::Authorised, 1);
    ASSERT_TRUE(document->LoadQuote(id));
    ASSERT_TRUE(add(part(QStringLiteral("Existing"), 1000, 1.0f)).ok());
    // A single Yes answers the revision question, after which revisionNumber() is 2.
    question.asked.clear(); // that question went unanswered: it is asked again
    question.answers = {RevisionQuestion::Answer::Yes};
    int changes = 0;
    // Counts linesChanged signals: three lines inserted must emit one.
    QObject::connect(document.get(), &QuoteDocument::linesChanged, [&] { ++changes; });

    const auto priced = RepairTemplatePricing::price(db, frontBumper(), id, 0, "Insurer A");
    const QuoteDocument::LinesInsert done = document->InsertLines(priced.lines, rateTypeNames());
    ASSERT_TRUE(done.ok()) << done.refusal.toStdString();
    EXPECT_EQ(done.added, 3);
    EXPECT_EQ(question.asked.size(), 1);
    EXPECT_EQ(document->revisionNumber(), 2);
    EXPECT_EQ(changes, 1);
    // The existing line comes first, then the template lines in order.
    const QList<QuoteLine> lines = document->lines(0);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[1].name, QStringLiteral("Front bumper"));
    EXPECT_EQ(lines[1].itemId, 7);
    EXPECT_EQ(lines[2].rateTypeId, 2);
    EXPECT_EQ(lines[3].adjustedCharge, Currency::fromCents(7000));
    // 10.00 + 123.45 x 2 x 1.30 + 66.50 x 1.5 + 70.00 x 2 = 10 + 320.97 + 99.75 + 140
    EXPECT_EQ(document->UpdateTotals(0).jobSum, Currency::fromCents(57072));
}

TEST_F(RepairTemplatesTest, ARefusedOrFailedLineLeavesTheQuoteAsItWas) {
    const qint32 id = insertQuote(JobStatus::Quoted, 0);
    ASSERT_TRUE(document->LoadQuote(id));
    auto priced = RepairTemplatePricing::price(db, frontBumper(), id, 0, "Insurer A");
    // One snapshot serves both the refused and the failed insert.
    const QStringList before = fileState();

    // Each line passes alone; together they pass the largest amount.
    QList<QuoteLine> huge = {part(QStringLiteral("A"), 0, 1.0f),
                             part(QStringLiteral("B"), 0, 1.0f)};
    // Half of the largest raw value passes on its own, but the two lines together overflow. The
    // refusal therefore names B, and A must not remain either.
    huge[0].adjustedCharge = Currency::fromRaw(std::numeric_limits<qint64>::max() / 2);
    huge[1].adjustedCharge = huge[0].adjustedCharge;
    const auto refused = document->InsertLines(huge);
    EXPECT_EQ(refused.failure, QuoteDocument::LineFailure::Refused);
    EXPECT_EQ(refused.name, QStringLiteral("B"));
    EXPECT_EQ(refused.refusal, AmountTooLargeText());
    EXPECT_EQ(fileState(), before);

    // Failing the quote update makes InsertLines throw, and fileState shows none of the three
    // lines stayed.
    db.Execute(QStringLiteral("CREATE TRIGGER fault BEFORE UPDATE ON Quote BEGIN SELECT "
                              "RAISE(ABORT, 'disk full'); END"));
    EXPECT_THROW(document->InsertLines(priced.lines, rateTypeNames()), RuntimeError);
    EXPECT_EQ(fileState(), before);
}

} // namespace
