/*
 * Groups lines into printed sections. SectionOf picks each line's number and heading, and group()
 * gathers the lines that share both, then sorts the sections by number and text while each keeps
 * its lines in input order.
 */
#include "quote/QuoteSection.h"

#include "core/PrintSection.h"
#include "core/QuoteCodes.h"

#include <algorithm>

namespace {

PrintSection SectionOf(const QuoteLine& line, const QHash<qint32, QString>& printNames) {
    const PrintSection other{QuoteSection::kOtherItems, QStringLiteral("Other Items")};
    // Adjustment lines go to section 2000 before any stored number is looked at, so they print
    // last even when they are numbered.
    if (line.revision == QuoteView::Adjustment)
        return {QuoteSection::kAdjustments, QStringLiteral("Adjustments (deducted)")};
    // A stored SectionPrintNumber above 0 takes precedence over the rate type names passed in.
    if (line.sectionPrintNumber > 0)
        return {line.sectionPrintNumber, line.sectionPrintText};
    // A labour line of a missing rate type was reported when the sections were numbered.
    if (line.type == ItemType::Labour && !printNames.contains(line.rateTypeId))
        return other;
    // When PrintSection gives no section, the line goes under Other Items, numbered 1000.
    return PrintSection::forLine(line, printNames).value_or(other);
}

} // namespace

QList<QuoteSection> QuoteSection::group(const QList<QuoteLine>& lines,
                                        const QHash<qint32, QString>& rateTypePrintNames) {
    QList<QuoteSection> out;
    for (const QuoteLine& line : lines) {
        const PrintSection section = SectionOf(line, rateTypePrintNames);
        auto it = std::find_if(out.begin(), out.end(), [&](const QuoteSection& s) {
            return s.number == section.number && s.text == section.text;
        });
        if (it == out.end()) {
            out.append(QuoteSection{section.number, section.text, {}});
            it = out.end() - 1;
        }
        it->lines.append(line);
    }
    std::stable_sort(out.begin(), out.end(), [](const QuoteSection& a, const QuoteSection& b) {
        return a.number != b.number ? a.number < b.number : a.text < b.text;
    });
    return out;
}
