/*
 * Checks QuoteTotals and the line rules around it. Each line's amount is charge x units x (1 +
 * markup + freight) and its markup charge x units x markup, each rounded once to the cent.
 * calculate() sums these into totals for one view, narrowed to selected rows when any are given,
 * and into job totals over every view in which adjustment lines are subtracted. From the job sum
 * come the base (less markup), GST, and the grand total less discount and excess, with an overflow
 * flag and a fault list for bad lines.
 */
#include "core/LinePricing.h"
#include "core/QuoteTotals.h"

#include "core/PrintSection.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

Currency money(const char* text) {
    return *Currency::parse(text);
}

// Every line belongs to quote 1; the charge text is parsed exactly and markup and freight are
// fractions.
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

// Defaults: the estimate view, GST at 10 percent, no selected rows, and no discount or excess.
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
    // LineSubtotal keeps four decimals with halves away from zero: 19.99 x 1.5 x 1.1 = 32.9835
    // stays, while -0.0001 x 0.5 = -0.00005 becomes -0.0001.
    for (const Case& c :
         {Case{"100", 2, 0.25f, 0.05f, "260"}, Case{"0.3333", 3, 0, 0, "0.9999"},
          Case{"19.99", 1.5f, 0.1f, 0, "32.9835"}, Case{"123456.78", 1, 0, 0, "123456.78"},
          Case{"85.50", 2.5f, 0, 0, "213.75"}, Case{"10", 0, 0.3f, 0, "0"},
          Case{"-20", 1, 0.5f, 0, "-30"},
          // 0.0005 x 1.7 = 0.00085: the markup as typed, not the single's 0.699999988.
          Case{"0.0005", 1, 0.7f, 0, "0.0009"}, Case{"-0.0001", 0.5f, 0, 0, "-0.0001"}}) {
        EXPECT_EQ(LineSubtotal(money(c.charge), c.units, c.markup, c.freight), money(c.subtotal))
            << c.charge << " x " << c.units;
    }
}

// Markup is AdjustedCharge x Units x Markup (the markup on the 260 subtotal is 50, not
// 260 x 25 % = 65), and an adjustment line comes off the job's parts as it comes off the job sum.
TEST(QuoteTotals, WorkedExampleWithAdjustmentDiscountAndExcess) {
    QList<QuoteLine> lines{line(1, ItemType::Part, QuoteView::Estimate, "100", 2, 0.25f, 0.05f)};

    // GST is 10 percent of the job sum 260 and the base is 260 less the 50 markup; the grand total
    // then loses the 10 discount and 50 excess.
    QuoteTotals t = totals(lines, 10.0f, {}, "10", "50");
    EXPECT_EQ(t.viewParts, money("260"));
    EXPECT_EQ(t.viewTotal, money("260"));
    EXPECT_EQ(t.jobParts, money("260"));
    EXPECT_EQ(t.markupTotal, money("50"));
    EXPECT_EQ(t.baseTotal, money("210"));
    EXPECT_EQ(t.gst, money("26"));
    EXPECT_EQ(t.grandTotal, money("226")); // 286 less discount and excess

    // The adjustment leaves the estimate view's 260 alone but takes 60 off job parts, so GST falls
    // to 20, the base to 200 - 50 = 150 and the grand total to 220.
    lines.append(line(2, ItemType::Part, QuoteView::Adjustment, "60", 1));
    t = totals(lines);
    EXPECT_EQ(t.jobParts, money("200"));
    EXPECT_EQ(t.viewParts, money("260"));
    EXPECT_EQ(t.adjustment, money("60"));
    EXPECT_EQ(t.jobSum, money("200"));
    EXPECT_EQ(t.gst, money("20"));
    EXPECT_EQ(t.baseTotal, money("150"));
    EXPECT_EQ(t.grandTotal, money("220"));
}

// Figures worked by hand: each amount to the cent where it is made, halves away from zero, and
// every total the sum of those.
TEST(QuoteTotals, HandWorkedTotals) {
    struct Case {
        const char* what;
        QList<QuoteLine> lines;
        std::optional<float> gst;
        const char *discount, *excess;
        const char *parts, *labour, *markup, *base, *gstTotal, *grand;
    };
    // Shorthands for the views and types the cases use.
    const int E = QuoteView::Estimate, A = QuoteView::Adjustment;
    const int P = ItemType::Part, L = ItemType::Labour;
    const Case cases[] = {
        {"$100 part at 25 %",
         {line(1, P, E, "100", 1, 0.25f)},
         10.0f,
         "0",
         "0",
         "125",
         "0",
         "25",
         "100",
         "12.50",
         "137.50"},
        // 200 x 1.30; markup 200 x 25 %.
        {"260 subtotal",
         {line(1, P, E, "100", 2, 0.25f, 0.05f)},
         10.0f,
         "0",
         "0",
         "260",
         "0",
         "50",
         "210",
         "26",
         "286"},
        // 125 + 160 - 40 betterment = 245.
        {"$40 betterment",
         {line(1, P, E, "100", 1, 0.25f), line(2, L, E, "80", 2), line(3, P, A, "40", 1)},
         10.0f,
         "0",
         "0",
         "85",
         "160",
         "25",
         "220",
         "24.50",
         "269.50"},
        // The adjustment's own markup (10 of its 50) comes off the markup total.
        {"adjustment with markup",
         {line(1, P, E, "100", 1, 0.25f), line(2, P, A, "40", 1, 0.25f)},
         10.0f,
         "0",
         "0",
         "75",
         "0",
         "15",
         "60",
         "7.50",
         "82.50"},
        // GST 178.615 shown as 178.62 and added as shown.
        {"$1,786.15 with GST",
         {line(1, P, E, "1786.15", 1)},
         10.0f,
         "0",
         "0",
         "1786.15",
         "0",
         "0",
         "1786.15",
         "178.62",
         "1964.77"},
        // 412.50 x 1.25 = 515.625 -> 515.63 twice; markup 103.125 -> 103.13 twice;
        // GST 103.126 -> 103.13.
        {"two $515.625 lines",
         {line(1, P, E, "412.50", 1, 0.25f), line(2, P, E, "412.50", 1, 0.25f)},
         10.0f,
         "0",
         "0",
         "1031.26",
         "0",
         "206.26",
         "825",
         "103.13",
         "1134.39"},
        // 0.15 x 1.70 = 0.255 (a 70 % single is 0.699999988) -> 0.26; markup 0.105 -> 0.11;
        // GST 0.026 -> 0.03.
        {"half a cent under single noise",
         {line(1, P, E, "0.15", 1, 0.7f)},
         10.0f,
         "0",
         "0",
         "0.26",
         "0",
         "0.11",
         "0.15",
         "0.03",
         "0.29"},
        // 100 - (-12.345 -> -12.35) = 112.35; GST 11.235 -> 11.24.
        {"negative adjustment",
         {line(1, L, E, "100", 1), line(2, P, A, "-12.345", 1)},
         10.0f,
         "0",
         "0",
         "12.35",
         "100",
         "0",
         "112.35",
         "11.24",
         "123.59"},
        // Discount 10.005 shows and counts as 10.01; excess 500.
        {"discount and excess",
         {line(1, P, E, "1786.15", 1)},
         10.0f,
         "10.005",
         "500",
         "1786.15",
         "0",
         "0",
         "1786.15",
         "178.62",
         "1454.76"},
        // 5.00 x 7.7 % = 0.385 (7.7 as a single is 7.69999981) -> 0.39.
        {"GST 7.7 %", {line(1, P, E, "5", 1)}, 7.7f, "0", "0", "5", "0", "0", "5", "0.39", "5.39"},
        // 12.5 % of 33.33 = 4.16625 -> 4.17.
        {"GST 12.5 %",
         {line(1, L, E, "33.33", 1)},
         12.5f,
         "0",
         "0",
         "0",
         "33.33",
         "0",
         "33.33",
         "4.17",
         "37.50"},
        {"no GST",
         {line(1, P, E, "0.125", 1)},
         std::nullopt,
         "0",
         "0",
         "0.13",
         "0",
         "0",
         "0.13",
         "0",
         "0.13"},
    };
    for (const Case& c : cases) {
        const QuoteTotals t = totals(c.lines, c.gst, {}, c.discount, c.excess);
        EXPECT_EQ(t.jobParts, money(c.parts)) << c.what;
        EXPECT_EQ(t.jobLabour, money(c.labour)) << c.what;
        EXPECT_EQ(t.markupTotal, money(c.markup)) << c.what;
        EXPECT_EQ(t.baseTotal, money(c.base)) << c.what;
        EXPECT_EQ(t.gst, money(c.gstTotal)) << c.what;
        EXPECT_EQ(t.grandTotal, money(c.grand)) << c.what;
        // In every case parts and labour must add up to the job sum, and no case may overflow.
        EXPECT_EQ(t.jobParts + t.jobLabour, t.jobSum) << c.what;
        EXPECT_FALSE(t.overflow) << c.what;
    }
}

TEST(QuoteTotals, LineAmountAndMarkupAreRoundedOnce) {
    struct Case {
        const char* charge;
        float units, markup, freight;
        const char *amount, *markupAmount;
    };
    // A negative charge rounds the mirror way; 19.99 x 1.5 x 0.1 = 2.9985 gives a markup of 3, and
    // 0.0049 rounds to nothing.
    for (const Case& c :
         {Case{"412.50", 1, 0.25f, 0, "515.63", "103.13"},
          Case{"-412.50", 1, 0.25f, 0, "-515.63", "-103.13"},
          Case{"0.15", 1, 0.7f, 0, "0.26", "0.11"}, Case{"19.99", 1.5f, 0.1f, 0, "32.98", "3"},
          Case{"85.50", 2.5f, 0, 0, "213.75", "0"}, Case{"0.0049", 1, 0, 0, "0", "0"}}) {
        const QuoteLine l =
            line(1, ItemType::Part, QuoteView::Estimate, c.charge, c.units, c.markup, c.freight);
        EXPECT_EQ(QuoteTotals::lineAmount(l), money(c.amount)) << c.charge;
        EXPECT_EQ(QuoteTotals::lineMarkup(l), money(c.markupAmount)) << c.charge;
    }
    EXPECT_EQ(QuoteTotals::gstOn(money("1786.15"), 10.0f), money("178.62"));
    // With no rate configured GST is zero.
    EXPECT_EQ(QuoteTotals::gstOn(money("1786.15"), std::nullopt), Currency());
}

// Random quotes whose figures are worked out a second way, in whole numbers: every line amount,
// line markup and GST rounded once to the cent, halves away from zero; every total the exact
// sum of those; and the identities the window's totals must satisfy.
TEST(QuoteTotals, RandomQuotesAddUpToTheCent) {
    // A fixed seed keeps the 400 quotes the same on every run.
    std::mt19937 random(20261213);
    const auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    // n / d rounded to the nearest whole number, halves away from zero (d > 0).
    const auto rounded = [](qint64 n, qint64 d) {
        // Division truncates toward zero and the remainder takes the dividend's sign, so both
        // checks are needed: -5 / 2 gives q = -2, r = -1, 2r <= -2, hence -3.
        const qint64 q = n / d, r = n % d;
        return q + (2 * r >= d ? 1 : 0) - (2 * r <= -d ? 1 : 0);
    };
    const int views[] = {QuoteView::Estimate, QuoteView::Sublet, QuoteView::Adjustment,
                         QuoteView::Supplementary};
    const std::optional<float> gstRates[] = {10.0f, 7.7f, 12.5f, 15.0f, 0.0f, std::nullopt};

    for (int quote = 0; quote < 400; ++quote) {
        QList<QuoteLine> lines;
        QList<std::pair<qint64, qint64>> exact; // cents of each line's amount and markup
        const int count = pick(0, 25);
        for (int i = 0; i < count; ++i) {
            QuoteLine l;
            l.quoteDetailId = i + 1;
            // The drawn types span every type from Part to PaintLabour; attribute 1 is never
            // drawn.
            l.type = pick(ItemType::Part, ItemType::PaintLabour);
            l.revision = views[pick(0, 3)];
            l.attrib = std::array{0, 2, 3, 4}[size_t(pick(0, 3))];
            // Whole cents mostly; four decimals, and now and then a credit, too.
            qint64 raw = qint64(pick(0, 250000)) * (pick(0, 3) ? 100 : 1);
            if (pick(0, 9) == 0)
                raw = -raw;
            l.adjustedCharge = Currency::fromRaw(raw);
            // Quantities and hours in hundredths, percentages with one decimal, as typed.
            const qint64 hundredths = pick(0, 4000);
            const qint64 markupTenths = IsLabourItemType(l.type) ? 0 : pick(0, 1000);
            const qint64 freightTenths = IsLabourItemType(l.type) ? 0 : pick(0, 200);
            l.units = float(double(hundredths) / 100.0);
            l.markup = float(double(markupTenths) / 1000.0);
            l.freight = float(double(freightTenths) / 1000.0);
            lines.append(l);
            // Ten-thousandths x hundredths x thousandths, to cents.
            const qint64 scale = 100 * 1000 * 100;
            // The largest product, 25000000 x 4000 x 2200, is about 2.2e14 and fits a qint64.
            exact.append({rounded(raw * hundredths * (1000 + markupTenths + freightTenths), scale),
                          rounded(raw * hundredths * markupTenths, scale)});
        }
        const std::optional<float> gst = gstRates[pick(0, 5)];
        const Currency discount =
            Currency::fromRaw(qint64(pick(0, 50000)) * (pick(0, 1) ? 100 : 1));
        const Currency excess = Currency::fromCents(pick(0, 3) ? 0 : pick(0, 100000));
        const int view = views[pick(0, 3)];
        QSet<qint32> selected;
        // One quote in three narrows the view to a random subset; an empty set counts every row of
        // the view.
        if (pick(0, 2) == 0)
            for (const QuoteLine& l : lines)
                if (pick(0, 1))
                    selected.insert(l.quoteDetailId);

        const QuoteTotals t = QuoteTotals::calculate(lines, view, selected, gst, discount, excess);
        qint64 viewParts = 0, viewLabour = 0, jobParts = 0, jobLabour = 0, markup = 0;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QuoteLine& l = lines[i];
            const auto [amount, lineMarkup] = exact[i];
            ASSERT_EQ(QuoteTotals::lineAmount(l), Currency::fromCents(amount))
                << "quote " << quote << " line " << i;
            ASSERT_EQ(QuoteTotals::lineMarkup(l), Currency::fromCents(lineMarkup))
                << "quote " << quote << " line " << i;
            // Adjustment lines come off the job figures and the markup total, but count positively
            // in their own view's totals.
            const qint64 sign = l.revision == QuoteView::Adjustment ? -1 : 1;
            const bool parts = IsPartsItemType(l.type);
            (parts ? jobParts : jobLabour) += sign * amount;
            markup += sign * lineMarkup;
            if (l.revision == view && (selected.isEmpty() || selected.contains(l.quoteDetailId)))
                (parts ? viewParts : viewLabour) += amount;
        }
        const qint64 jobSum = jobParts + jobLabour;
        // The rate in tenths of a percent, lround turning a single's 7.69999981 into 77, so jobSum
        // cents x 77 / 1000 rounded once.
        const qint64 gstCents =
            gst ? rounded(jobSum * qint64(std::lround(double(*gst) * 10)), 1000) : 0;
        // The integer division is exact because the loop below checks every figure is whole cents.
        const auto cents = [](Currency c) { return c.raw() / 100; };
        SCOPED_TRACE("quote " + std::to_string(quote));
        EXPECT_EQ(t.viewParts, Currency::fromCents(viewParts));
        EXPECT_EQ(t.viewLabour, Currency::fromCents(viewLabour));
        EXPECT_EQ(t.jobParts, Currency::fromCents(jobParts));
        EXPECT_EQ(t.jobLabour, Currency::fromCents(jobLabour));
        EXPECT_EQ(t.markupTotal, Currency::fromCents(markup));
        EXPECT_EQ(t.gst, Currency::fromCents(gstCents));
        // The identities, on the figures as shown (every one whole cents).
        for (Currency c : {t.viewParts, t.viewLabour, t.viewTotal, t.jobParts, t.jobLabour,
                           t.markupTotal, t.baseTotal, t.jobSum, t.gst, t.grandTotal})
            EXPECT_EQ(c, c.roundedToCents());
        EXPECT_EQ(cents(t.viewParts) + cents(t.viewLabour), cents(t.viewTotal));
        EXPECT_EQ(cents(t.jobParts) + cents(t.jobLabour), cents(t.jobSum));
        // Base plus markup is the job sum.
        EXPECT_EQ(cents(t.baseTotal) + cents(t.markupTotal), cents(t.jobSum));
        // The discount counts as rounded to the cent; the excess is already whole cents.
        EXPECT_EQ(cents(t.jobSum) + cents(t.gst) - cents(discount.roundedToCents()) - cents(excess),
                  cents(t.grandTotal));
        EXPECT_FALSE(t.overflow);
        // Every drawn type and view is valid, so no fault is listed.
        EXPECT_TRUE(t.faults.isEmpty());
    }
}

TEST(QuoteTotals, EveryViewAndLabourCountsIntoTheJob) {
    const QList<QuoteLine> lines{
        line(1, ItemType::Labour, QuoteView::Estimate, "80", 1.5f),
        line(2, ItemType::RepairLabour, QuoteView::Estimate, "50", 1),
        line(3, ItemType::Extra, QuoteView::Sublet, "40", 1),
        line(4, ItemType::PaintLabour, QuoteView::Supplementary, "30", 1),
    };
    const QuoteTotals t = totals(lines, std::nullopt);
    // Every labour type counts as labour: the view takes the estimate lines, 80 x 1.5 + 50 = 170,
    // and the job adds the supplementary 30 and the sublet extra 40.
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
    // Odd ids are parts and even ids labour, each 10 per unit with i units, so rows 2 and 3 give
    // 20 labour and 30 parts; job and grand totals ignore the selection.
    const QuoteTotals some = totals(lines, 10.0f, {2, 3});
    EXPECT_EQ(some.viewParts, money("30"));
    EXPECT_EQ(some.viewLabour, money("20"));
    EXPECT_EQ(some.viewTotal, money("50"));
    EXPECT_EQ(all.viewTotal, money("150"));
    EXPECT_EQ(some.jobParts, all.jobParts);
    EXPECT_EQ(some.jobLabour, all.jobLabour);
    EXPECT_EQ(some.grandTotal, all.grandTotal);

    // A count above zero names the selection; zero gives the plain view caption.
    EXPECT_EQ(QuoteTotals::viewTotalsFrameCaption(QuoteView::Estimate, 2),
              "Totals for Selected Estimate Items");
    EXPECT_EQ(QuoteTotals::viewTotalsFrameCaption(QuoteView::Sublet, 0), "Sublet Totals");
}

TEST(QuoteTotals, EmptyQuoteShowsZeroTotals) {
    const QuoteTotals t = totals({}, 10.0f, {}, "5", "0");
    for (Currency c : {t.viewParts, t.viewLabour, t.viewTotal, t.jobParts, t.jobLabour,
                       t.markupTotal, t.jobSum, t.baseTotal, t.gst})
        EXPECT_EQ(c, Currency());
    // The discount comes off even an empty quote, taking the grand total below zero.
    EXPECT_EQ(t.grandTotal, money("-5"));
}

TEST(QuoteTotals, DiscountAndExcessBoxes) {
    struct Case {
        const char* text;
        std::optional<Currency> amount;
    };
    // A blank box or a lone dollar sign is zero, brackets make a negative, and text that is no
    // amount gives no value.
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
    // Currency keeps 500 x 246.91 = 123455 exactly, with GST 12345.50 and nothing lost to drift.
    EXPECT_EQ(t.jobParts, money("123455"));
    EXPECT_EQ(t.gst, money("12345.5"));
    EXPECT_EQ(t.grandTotal, money("135800.50"));
}

TEST(QuoteTotals, CorruptTypeAndRevisionListedOncePerLine) {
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
    // Faults come in line order; a line with a bad type and a bad view lists both, type first, the
    // type value bare and the revision quoted.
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
    ASSERT_EQ(t.faults.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(t.faults[i],
                  (InternalFault{"frmQuote", "UpdateTotals", expected[i].text, expected[i].code}));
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
    // The largest amount is 922,337,203,685,477.58, as the refusal message below states: 100 x
    // 1e15 passes it alone, the two 500-trillion lines only in sum, and 900 trillion only once 10
    // percent GST is added.
    const QList<QList<QuoteLine>> cases = {
        {line(1, 0, 0, "100", 1e15f)},
        {huge(1, 0, 500'000'000'000'000), huge(2, 2, 500'000'000'000'000)},
        {huge(1, 0, 900'000'000'000'000)},
    };
    for (const QList<QuoteLine>& lines : cases) {
        const QuoteTotals t = totals(lines);
        EXPECT_TRUE(t.overflow);
        // On overflow the grand total stays positive instead of wrapping to a negative amount.
        EXPECT_GT(t.grandTotal, Currency()) << t.grandTotal.toString().toStdString();
    }
    EXPECT_FALSE(totals({huge(1, 0, 900'000'000'000'000)}, std::nullopt).overflow);
    // 100 x 1e12 with GST stays well under the limit.
    EXPECT_FALSE(totals({line(1, 0, 0, "100", 1e12f)}).overflow);
}

TEST(QuoteLine, RefusesWhatNoWayOfEntryMayStore) {
    QuoteLine part = line(1, 0, 0, "10", 1);
    EXPECT_TRUE(LineRefusal(part).isEmpty());
    // A 100 percent markup and a negative freight are still allowed; the first refusal comes just
    // past 100 percent.
    part.markup = 1.0f;
    part.freight = -0.5f;
    EXPECT_TRUE(LineRefusal(part).isEmpty());
    part.markup = 1.0001f;
    EXPECT_EQ(LineRefusal(part), QStringLiteral("'100.01' is not a valid percentage."));
    // A type 3 line's units are hours, and the refusal allows none below zero.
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
    // Parts are numbered by attributes 0, 2, 3 and 4, attribute 1 has no section, type 1 prints as
    // Miscellaneous, and type 2 takes its section from the rate type's name; types 3 and 4 get
    // none here.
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

    for (const Case& c : cases) {
        QuoteLine l;
        l.type = c.type;
        l.rateTypeId = c.rateType;
        // None of these lines is at fault, even those with no section.
        EXPECT_FALSE(PrintSection::fault(l, rateTypes));
    }

    // A rate type missing from the table gives no section, and the fault names the missing id.
    EXPECT_EQ(section(2, 0, 42), std::nullopt);
    QuoteLine missing;
    missing.type = ItemType::Labour;
    missing.rateTypeId = 42;
    EXPECT_EQ(PrintSection::fault(missing, rateTypes),
              (InternalFault{"mdiQuoteEd", "AssignSectionPrintFields",
                             "RateTypeID '42'. not found.", -40}));
}
