#include "core/QuoteTotals.h"

#include "RecordingErrorReporter.h"
#include "core/PrintSection.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

Currency money(const char* text) {
    return *Currency::parse(text);
}

QuoteLine line(qint32 id, int type, int view, const char* charge, float units, float markup = 0,
               float freight = 0) {
    QuoteLine l;
    l.quoteDetailId = id;
    l.quoteId = 1;
    l.type = type;
    l.revision = view;
    l.adjustedCharge = money(charge);
    l.units = units;
    l.markup = markup;
    l.freight = freight;
    return l;
}

QuoteTotals totals(const QList<QuoteLine>& lines, std::optional<float> gst = 10.0f,
                   const QSet<qint32>& selected = {}, const char* discount = "0",
                   const char* excess = "0") {
    return QuoteTotals::calculate(lines, QuoteView::Estimate, selected, gst, money(discount),
                                  money(excess));
}

} // namespace

TEST(QuoteTotals, SubtotalIsExactToFourDecimals) {
    struct Case {
        const char* charge;
        float units, markup, freight;
        const char* subtotal;
    };
    for (const Case& c :
         {Case{"100", 2, 0.25f, 0.05f, "260"}, Case{"0.3333", 3, 0, 0, "0.9999"},
          Case{"19.99", 1.5f, 0.1f, 0, "32.9835"}, Case{"123456.78", 1, 0, 0, "123456.78"},
          Case{"85.50", 2.5f, 0, 0, "213.75"}, Case{"10", 0, 0.3f, 0, "0"},
          Case{"-20", 1, 0.5f, 0, "-30"}}) {
        EXPECT_EQ(LineSubtotal(money(c.charge), c.units, c.markup, c.freight), money(c.subtotal))
            << c.charge << " x " << c.units;
    }
}

TEST(QuoteTotals, WorkedExampleWithAdjustmentDiscountAndExcess) {
    RecordingErrorReporter reporter;
    QList<QuoteLine> lines{line(1, ItemType::Part, QuoteView::Estimate, "100", 2, 0.25f, 0.05f)};

    QuoteTotals t = totals(lines, 10.0f, {}, "10", "50");
    EXPECT_EQ(t.viewParts, money("260"));
    EXPECT_EQ(t.viewTotal, money("260"));
    EXPECT_EQ(t.jobParts, money("260"));
    EXPECT_EQ(t.markupTotal, money("65"));
    EXPECT_EQ(t.baseTotal, money("195"));
    EXPECT_EQ(t.gst, money("26"));
    EXPECT_EQ(t.grandTotal, money("226")); // 286 less discount and excess

    // An adjustment line lowers the job sum and GST but still adds to parts.
    lines.append(line(2, ItemType::Part, QuoteView::Adjustment, "60", 1));
    t = totals(lines);
    EXPECT_EQ(t.jobParts, money("320"));
    EXPECT_EQ(t.viewParts, money("260"));
    EXPECT_EQ(t.adjustment, money("60"));
    EXPECT_EQ(t.jobSum, money("200"));
    EXPECT_EQ(t.gst, money("20"));
    EXPECT_EQ(t.baseTotal, money("135"));
    EXPECT_EQ(t.grandTotal, money("220"));
    EXPECT_TRUE(reporter.reports().isEmpty());
}

TEST(QuoteTotals, EveryViewAndLabourCountsIntoTheJob) {
    const QList<QuoteLine> lines{
        line(1, ItemType::Labour, QuoteView::Estimate, "80", 1.5f),
        line(2, ItemType::RepairLabour, QuoteView::Estimate, "50", 1),
        line(3, ItemType::Extra, QuoteView::Sublet, "40", 1),
        line(4, ItemType::PaintLabour, QuoteView::Supplementary, "30", 1),
    };
    const QuoteTotals t = totals(lines, std::nullopt);
    EXPECT_EQ(t.viewLabour, money("170"));
    EXPECT_EQ(t.viewParts, money("0"));
    EXPECT_EQ(t.jobLabour, money("200"));
    EXPECT_EQ(t.jobParts, money("40"));
    EXPECT_EQ(t.jobSum, money("240"));
    // No GST configured: nothing added.
    EXPECT_EQ(t.gst, money("0"));
    EXPECT_EQ(t.grandTotal, money("240"));
}

TEST(QuoteTotals, SelectedRowsNarrowOnlyTheViewTotals) {
    QList<QuoteLine> lines;
    for (int i = 1; i <= 5; ++i)
        lines.append(line(i, i % 2 ? ItemType::Part : ItemType::Labour, QuoteView::Estimate, "10",
                          float(i)));
    const QuoteTotals all = totals(lines);
    const QuoteTotals some = totals(lines, 10.0f, {2, 3});
    EXPECT_EQ(some.viewParts, money("30"));
    EXPECT_EQ(some.viewLabour, money("20"));
    EXPECT_EQ(some.viewTotal, money("50"));
    EXPECT_EQ(all.viewTotal, money("150"));
    EXPECT_EQ(some.jobParts, all.jobParts);
    EXPECT_EQ(some.jobLabour, all.jobLabour);
    EXPECT_EQ(some.grandTotal, all.grandTotal);

    EXPECT_EQ(QuoteTotals::viewTotalsFrameCaption(QuoteView::Estimate, 2),
              "Totals for Selected Estimate Items");
    EXPECT_EQ(QuoteTotals::viewTotalsFrameCaption(QuoteView::Sublet, 0), "Sublet Totals");
}

TEST(QuoteTotals, EmptyQuoteShowsZeroTotals) {
    const QuoteTotals t = totals({}, 10.0f, {}, "5", "0");
    for (Currency c : {t.viewParts, t.viewLabour, t.viewTotal, t.jobParts, t.jobLabour,
                       t.markupTotal, t.jobSum, t.baseTotal, t.gst})
        EXPECT_EQ(c, Currency());
    EXPECT_EQ(t.grandTotal, money("-5"));
}

TEST(QuoteTotals, DiscountAndExcessBoxes) {
    struct Case {
        const char* text;
        std::optional<Currency> amount;
    };
    for (const Case& c :
         {Case{"", Currency()}, Case{"$", Currency()}, Case{" ", Currency()},
          Case{"$1,234.50", money("1234.50")}, Case{"12.5", money("12.5")},
          Case{"($5.00)", money("-5")}, Case{"abc", std::nullopt}, Case{"12..5", std::nullopt}})
        EXPECT_EQ(QuoteTotals::amountInBox(c.text), c.amount) << c.text;
}

TEST(QuoteTotals, FiveHundredLinesStayExactWhereSinglesDrift) {
    const Currency charge = money("246.91");
    QList<QuoteLine> lines;
    float singleSum = 0;
    for (int i = 0; i < 500; ++i) {
        lines.append(line(i + 1, ItemType::Part, QuoteView::Estimate, "246.91", 1));
        singleSum += float(charge.toDouble());
    }
    // The sum a single-precision walk would show is more than a cent off.
    ASSERT_GT(std::fabs(double(singleSum) - 123455.0), 0.01);

    const QuoteTotals t = totals(lines);
    EXPECT_EQ(t.jobParts, money("123455"));
    EXPECT_EQ(t.gst, money("12345.5"));
    EXPECT_EQ(t.grandTotal, money("135800.50"));
}

TEST(QuoteTotals, GrandTotalRoundsHalvesToTheEvenCent) {
    struct Case {
        const char* charge;
        const char* grand;
    };
    // GST of 10% puts the half cent into the sum.
    for (const Case& c : {Case{"0.05", "0.06"}, Case{"0.15", "0.16"}, Case{"0.25", "0.28"},
                          Case{"0.35", "0.38"}, Case{"1.2345", "1.36"}}) {
        const QuoteTotals t = totals({line(1, ItemType::Part, QuoteView::Estimate, c.charge, 1)});
        EXPECT_EQ(t.grandTotal, money(c.grand)) << c.charge;
    }
}

TEST(QuoteTotals, CorruptTypeAndRevisionReportedOncePerLine) {
    RecordingErrorReporter reporter;
    const QList<QuoteLine> lines{
        line(1, 9, QuoteView::Estimate, "10", 1),
        line(2, ItemType::Part, 3, "20", 1),
        line(3, 7, 5, "30", 1),
        line(4, ItemType::Part, QuoteView::Estimate, "40", 1),
    };
    const QuoteTotals t = totals(lines, std::nullopt);

    struct Expected {
        long code;
        const char* text;
    };
    const Expected expected[] = {
        {-5, "field 'Type' refers to a type other than part, extra, remove\\replace, repair or "
             "paint - value = 9"},
        {-12, "field 'Revision' refers to a revision other than estimate, supplementary, sublet "
              "or adjustment - value = '3'"},
        {-5, "field 'Type' refers to a type other than part, extra, remove\\replace, repair or "
             "paint - value = 7"},
        {-12, "field 'Revision' refers to a revision other than estimate, supplementary, sublet "
              "or adjustment - value = '5'"},
    };
    ASSERT_EQ(reporter.reports().size(), 4);
    for (int i = 0; i < 4; ++i) {
        const auto& r = reporter.reports()[i];
        EXPECT_EQ(r.kind, RecordingErrorReporter::Kind::Internal);
        EXPECT_EQ(r.moduleName, "frmQuote");
        EXPECT_EQ(r.handlerOrProcedure, "UpdateTotals");
        EXPECT_EQ(r.code, expected[i].code);
        EXPECT_EQ(r.text, expected[i].text);
    }
    // The walk went on: a bad type still counts in its view's sum, a bad view still in parts.
    EXPECT_EQ(t.jobParts, money("60"));
    EXPECT_EQ(t.estimate, money("50"));
    EXPECT_EQ(t.grandTotal, money("50"));
}

TEST(QuoteTotals, SumsPastTheLargestAmountAreFlaggedNeverWrapped) {
    // One line at the limit of its own, then two that only overflow together, then the GST.
    const auto huge = [](qint32 id, int type, qint64 dollars) {
        QuoteLine l = line(id, type, 0, "0", 1);
        l.adjustedCharge = Currency::fromCents(dollars * 100);
        return l;
    };
    const QList<QList<QuoteLine>> cases = {
        {line(1, 0, 0, "100", 1e15f)},
        {huge(1, 0, 500'000'000'000'000), huge(2, 2, 500'000'000'000'000)},
        {huge(1, 0, 900'000'000'000'000)},
    };
    for (const QList<QuoteLine>& lines : cases) {
        const QuoteTotals t = totals(lines);
        EXPECT_TRUE(t.overflow);
        EXPECT_GT(t.grandTotal, Currency()) << t.grandTotal.toString().toStdString();
    }
    EXPECT_FALSE(totals({huge(1, 0, 900'000'000'000'000)}, std::nullopt).overflow);
    EXPECT_FALSE(totals({line(1, 0, 0, "100", 1e12f)}).overflow);
}

TEST(QuoteLine, RefusesWhatNoWayOfEntryMayStore) {
    QuoteLine part = line(1, 0, 0, "10", 1);
    EXPECT_TRUE(LineRefusal(part).isEmpty());
    part.markup = 1.0f;
    part.freight = -0.5f;
    EXPECT_TRUE(LineRefusal(part).isEmpty());
    part.markup = 1.0001f;
    EXPECT_EQ(LineRefusal(part), QStringLiteral("'100.01' is not a valid percentage."));
    QuoteLine hours = line(1, 3, 0, "10", -1);
    EXPECT_EQ(LineRefusal(hours),
              QStringLiteral("'-1' is not a valid number of hours: hours cannot be negative."));
    hours.units = NAN;
    EXPECT_EQ(LineRefusal(hours), QStringLiteral("'nan' is not a valid number."));
    EXPECT_EQ(LineRefusal(line(1, 0, 0, "100", 1e15f)),
              QStringLiteral("The amount is too large: no amount can be more than "
                             "$922,337,203,685,477.58."));
}

TEST(PrintSection, NumbersLinesByTypeAttributeAndRateType) {
    RecordingErrorReporter reporter;
    const QHash<qint32, QString> rateTypes{{1, "Remove and Replace"}, {3, "Refinishing"}};
    auto section = [&](int type, int attrib, qint32 rateType = 0) {
        QuoteLine l;
        l.type = type;
        l.attrib = attrib;
        l.rateTypeId = rateType;
        return PrintSection::forLine(l, rateTypes);
    };
    struct Case {
        int type, attrib;
        qint32 rateType;
        std::optional<PrintSection> expected;
    };
    const Case cases[] = {
        {0, 0, 0, PrintSection{1, "New Parts"}},
        {0, 2, 0, PrintSection{2, "Non-genuine Parts"}},
        {0, 3, 0, PrintSection{3, "Second hand Parts"}},
        {0, 4, 0, PrintSection{4, "Exchange Parts"}},
        {0, 1, 0, std::nullopt},
        {1, 3, 0, PrintSection{5, "Miscellaneous"}},
        {2, 0, 3, PrintSection{8, "Refinishing"}},
        {2, 0, 1, PrintSection{6, "Remove and Replace"}},
        {3, 0, 1, std::nullopt},
        {4, 0, 3, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(section(c.type, c.attrib, c.rateType), c.expected)
            << c.type << "/" << c.attrib << "/" << c.rateType;
    EXPECT_TRUE(reporter.reports().isEmpty());

    EXPECT_EQ(section(2, 0, 42), std::nullopt);
    ASSERT_EQ(reporter.reports().size(), 1);
    const auto& r = reporter.reports().first();
    EXPECT_EQ(r.moduleName, "mdiQuoteEd");
    EXPECT_EQ(r.handlerOrProcedure, "AssignSectionPrintFields");
    EXPECT_EQ(r.text, "RateTypeID '42'. not found.");
    EXPECT_EQ(r.code, -40);
}
