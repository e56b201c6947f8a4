#include "QuoteEditorFixture.h"
#include "core/QuoteCodes.h"

#include <QLineEdit>

namespace {

struct Line {
    int type, view;
    const char* charge;
    double units, markup;
};

// The totals a quote window shows: each line's amount as its grid row shows it, the markup of
// the cost (not of the marked-up price), adjustments taken off parts and labour, GST to the cent,
// and every total the sum of the figures above it.
TEST_F(QuoteEditorTest, TheTotalsAddUpTheAmountsShown) {
    struct Case {
        QList<Line> lines;
        const char *discount, *excess;
        QStringList grid; // the estimate rows' Subtotal column
        QStringList boxes;
    };
    const QStringList names = {
        "txtPartsTotal",      "txtLabourTotal", "txtViewTotal",   "txtJobPartsTotal",
        "txtJobsLabourTotal", "txtRawSubTotal", "txtMarkupTotal", "txtGST",
        "txtGrandTotal"};
    const QList<Case> cases = {
        // 412.50 at 25 % is 515.625, shown 515.63 and added so; its markup 103.125 -> 103.13.
        // The $40 betterment comes off parts: 1,031.26 - 40 = 991.26; 991.26 + 82.50 =
        // 1,073.76; base 1,073.76 - 206.26 = 867.50; GST 107.376 -> 107.38;
        // 1,073.76 + 107.38 - 1.50 - 100 = 1,079.64.
        {{{ItemType::Part, QuoteView::Estimate, "412.50", 1, 0.25},
          {ItemType::Part, QuoteView::Estimate, "412.50", 1, 0.25},
          {ItemType::Labour, QuoteView::Estimate, "55", 1.5, 0},
          {ItemType::Extra, QuoteView::Adjustment, "40", 1, 0}},
         "1.50",
         "100",
         {"$515.63", "$515.63", "$82.50"},
         {"$1,031.26", "$82.50", "$1,113.76", "$991.26", "$82.50", "$867.50", "$206.26", "$107.38",
          "$1,079.64"}},
        // GST 178.615 is shown as 178.62 and the total adds that.
        {{{ItemType::Part, QuoteView::Estimate, "1786.15", 1, 0}},
         "0",
         "0",
         {"$1,786.15"},
         {"$1,786.15", "$0.00", "$1,786.15", "$1,786.15", "$0.00", "$1,786.15", "$0.00", "$178.62",
          "$1,964.77"}},
        // 4.9399 x 0.25 = 1.234975: one rounding gives 1.23 in the grid and in the totals
        // (to four decimals first, 1.2350, it would be 1.24). GST 0.123 -> 0.12.
        {{{ItemType::Part, QuoteView::Estimate, "4.9399", 0.25, 0}},
         "0",
         "0",
         {"$1.23"},
         {"$1.23", "$0.00", "$1.23", "$1.23", "$0.00", "$1.23", "$0.00", "$0.12", "$1.35"}},
    };
    for (const Case& c : cases) {
        const qint32 id = insertQuote(JobStatus::Quoted, 0);
        db().Execute(QStringLiteral("UPDATE Quote SET Discount = ?, Excess = ? WHERE QuoteID = ?"),
                     {QVariant::fromValue(*Currency::parse(QString::fromLatin1(c.discount))),
                      QVariant::fromValue(*Currency::parse(QString::fromLatin1(c.excess))), id});
        for (const Line& l : c.lines) {
            insertLine(id, l.type, l.view, 0, l.units);
            db().Execute(
                QStringLiteral("UPDATE QuoteDetail SET AdjustedCharge = ?, Markup = ? "
                               "WHERE QuoteDetailID = (SELECT Max(QuoteDetailID) FROM "
                               "QuoteDetail)"),
                {QVariant::fromValue(*Currency::parse(QString::fromLatin1(l.charge))), l.markup});
        }
        editor->EditQuote(id);
        frmQuote* quote = editor->ActiveQuote();
        ASSERT_NE(quote, nullptr);
        SCOPED_TRACE(c.lines.first().charge);

        RecordsetModel* grid = linesOf(quote);
        QStringList shown;
        for (int row = 0; row < grid->rowCount(); ++row)
            shown.append(grid->index(row, 6).data().toString());
        EXPECT_EQ(shown, c.grid);
        QStringList boxes;
        for (const QString& name : names)
            boxes.append(Control<QLineEdit>(quote, name)->text());
        EXPECT_EQ(boxes, c.boxes);
    }
    EXPECT_TRUE(reporter.reports().isEmpty());
}

} // namespace
