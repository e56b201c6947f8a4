/*
 * Checks how quote lines are split into captioned grid sections and what the type column shows for
 * each line. Line builds a QuoteLine with only the fields the grouping reads. Grouped flattens the
 * output of QuoteGridSection::group into pairs of caption and line ids, so a whole grouping is
 * compared with one EXPECT_EQ.
 */
#include "core/QuoteCodes.h"
#include "quote/QuoteGridSection.h"

#include <gtest/gtest.h>

namespace {

// Sets the id, type, view (held in revision), rate type and part attribute. With the defaults the
// line is a new item in the estimate with rate type 0.
QuoteLine Line(qint32 id, int type, int view = QuoteView::Estimate, qint32 rateTypeId = 0,
               int attrib = PartAttrib::New) {
    QuoteLine l;
    l.quoteDetailId = id;
    l.type = type;
    l.revision = view;
    l.rateTypeId = rateTypeId;
    l.attrib = attrib;
    return l;
}

// The rate type names given to group, of and typeText. Ids not listed here, such as 9, exercise
// the fallback caption.
const QHash<qint32, QString> kRateTypes = {{1, QStringLiteral("Repair")},
                                           {3, QStringLiteral("Refinishing")}};

// Each section's caption with the ids of its lines.
QList<std::pair<QString, QList<qint32>>> Grouped(const QList<QuoteLine>& lines) {
    QList<std::pair<QString, QList<qint32>>> out;
    // Each section's lines are copied out in the order group returns them, so the comparison also
    // checks the order inside each section.
    for (const QuoteGridSection& s : QuoteGridSection::group(lines, kRateTypes)) {
        QList<qint32> ids;
        for (const QuoteLine& l : s.lines)
            ids.append(l.quoteDetailId);
        out.append({s.caption, ids});
    }
    return out;
}

// Lines inside a section keep their input order (1 before 6). The expected list puts parts and
// extras first, then Labour lines by rate type ids 1, 3 and 9, then repair labour, then paint
// labour.
TEST(QuoteGridSectionTest, LinesGroupAsPartsThenLabourByRateTypeInTheOrderGiven) {
    const QList<QuoteLine> lines = {
        Line(1, ItemType::Labour, QuoteView::Estimate, 3),
        Line(2, ItemType::Part),
        Line(3, ItemType::PaintLabour),
        Line(4, ItemType::Labour, QuoteView::Estimate, 1),
        Line(5, ItemType::Extra),
        Line(6, ItemType::Labour, QuoteView::Estimate, 3),
        Line(7, ItemType::RepairLabour),
        // A rate type since deleted still has a section of its own.
        Line(8, ItemType::Labour, QuoteView::Estimate, 9),
    };
    const QList<std::pair<QString, QList<qint32>>> expected = {
        {"Parts and Extras", {2, 5}}, {"Labour: Repair", {4}}, {"Labour: Refinishing", {1, 6}},
        {"Labour: Labour", {8}},      {"Labour: Repair", {7}}, {"Labour: Paint", {3}},
    };
    EXPECT_EQ(Grouped(lines), expected);
}

TEST(QuoteGridSectionTest, SubletAndAdjustmentLinesAreOneSectionEach) {
    // The Sublet and Adjustment views override the item type, so a labour line and a part in
    // Sublet share one section.
    const QList<QuoteLine> lines = {Line(1, ItemType::Labour, QuoteView::Sublet, 1),
                                    Line(2, ItemType::Part, QuoteView::Sublet),
                                    Line(3, ItemType::Part, QuoteView::Adjustment)};
    const QList<std::pair<QString, QList<qint32>>> expected = {{"Sublet", {1, 2}},
                                                               {"Adjustments (deducted)", {3}}};
    EXPECT_EQ(Grouped(lines), expected);
    // The supplementary view groups as the estimate does.
    EXPECT_EQ(
        QuoteGridSection::of(Line(4, ItemType::Part, QuoteView::Supplementary), kRateTypes).caption,
        QStringLiteral("Parts and Extras"));
}

TEST(QuoteGridSectionTest, TheTypeColumnNamesPartsByAttributeAndLabourByRateType) {
    // Parts are named by attribute, Labour by its rate type name, and rate type 9, which is not in
    // kRateTypes, falls back to "Labour".
    const std::pair<QuoteLine, const char*> cases[] = {
        {Line(1, ItemType::Part), "Part"},
        {Line(1, ItemType::Part, 0, 0, PartAttrib::NonGenuine), "Part (non-genuine)"},
        {Line(1, ItemType::Part, 0, 0, PartAttrib::SecondHand), "Part (second hand)"},
        {Line(1, ItemType::Part, 0, 0, PartAttrib::Exchange), "Part (exchange)"},
        {Line(1, ItemType::Extra), "Extra"},
        {Line(1, ItemType::Labour, 0, 3), "Refinishing"},
        {Line(1, ItemType::Labour, 0, 9), "Labour"},
        {Line(1, ItemType::RepairLabour), "Repair"},
        {Line(1, ItemType::PaintLabour), "Paint"},
    };
    // Streaming the text names the failing case in the output.
    for (const auto& [line, text] : cases)
        EXPECT_EQ(QuoteGridSection::typeText(line, kRateTypes), QString::fromLatin1(text)) << text;
}

} // namespace
