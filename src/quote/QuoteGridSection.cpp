/*
 * Sorts quote lines under grid headings. of() picks a line's rank, rate type and caption, checking
 * the view before the item type so that sublet and adjustment lines group apart from their type.
 * group() gathers lines under the first section that matches on rank and rate type, then orders
 * the sections by rank and rate type, and each section keeps its lines in the order given.
 * typeText() builds the type column's text from the same rate type names, and sortOrder() gives
 * the matching recordset sort.
 */
#include "quote/QuoteGridSection.h"

#include "core/QuoteCodes.h"

#include <algorithm>

namespace {

// The order of these enumerators is the section order that group() sorts by, so adding a rank
// between two others changes the value of every later one.
enum Rank { Parts, Labour, RepairLabour, PaintLabour, Other, Sublet, Adjustments };

// A RateTypeID missing from names, or one whose name is only whitespace, falls back to "Labour".
// Such lines still form their own section, because sections match on the id and not on the
// caption.
QString LabourName(qint32 rateTypeId, const QHash<qint32, QString>& names) {
    const QString name = names.value(rateTypeId).trimmed();
    return name.isEmpty() ? QStringLiteral("Labour") : name;
}

} // namespace

QuoteGridSection QuoteGridSection::of(const QuoteLine& line,
                                      const QHash<qint32, QString>& rateTypeNames) {
    // The sublet and adjustment views are one section each, whatever their lines are.
    if (line.revision == QuoteView::Sublet)
        return {Sublet, 0, QStringLiteral("Sublet"), {}};
    if (line.revision == QuoteView::Adjustment)
        return {Adjustments, 0, QStringLiteral("Adjustments (deducted)"), {}};
    // Only Labour carries its rateTypeId into the section; every other rank uses 0. For example,
    // repair lines with rate types 3 and 5 share one section.
    switch (line.type) {
    case ItemType::Part:
    case ItemType::Extra:
        return {Parts, 0, QStringLiteral("Parts and Extras"), {}};
    case ItemType::Labour:
        return {Labour,
                line.rateTypeId,
                QStringLiteral("Labour: ") + LabourName(line.rateTypeId, rateTypeNames),
                {}};
    case ItemType::RepairLabour:
        return {RepairLabour, 0, QStringLiteral("Labour: Repair"), {}};
    case ItemType::PaintLabour:
        return {PaintLabour, 0, QStringLiteral("Labour: Paint"), {}};
    default:
        return {Other, 0, QStringLiteral("Other Items"), {}};
    }
}

QList<QuoteGridSection> QuoteGridSection::group(const QList<QuoteLine>& lines,
                                                const QHash<qint32, QString>& rateTypeNames) {
    QList<QuoteGridSection> out;
    for (const QuoteLine& line : lines) {
        QuoteGridSection section = of(line, rateTypeNames);
        // This is a linear search over the sections found so far. The first line of a (rank, rate
        // type) pair fixes that section's caption, and later lines are only appended to it.
        auto it = std::find_if(out.begin(), out.end(),
                               [&](const QuoteGridSection& s) { return s.sameAs(section); });
        if (it == out.end()) {
            out.append(std::move(section));
            // Points the iterator at the section just appended, since the end iterator found
            // earlier no longer refers to it.
            it = out.end() - 1;
        }
        it->lines.append(line);
    }
    // A stable sort moves whole sections, so each section's lines stay in input order. For
    // example, the lines Labour (rate 7), Part, Labour (rate 2) give the sections Parts, Labour 2,
    // Labour 7.
    std::stable_sort(out.begin(), out.end(),
                     [](const QuoteGridSection& a, const QuoteGridSection& b) {
                         return a.rank != b.rank ? a.rank < b.rank : a.rateTypeId < b.rateTypeId;
                     });
    return out;
}

QString QuoteGridSection::typeText(const QuoteLine& line,
                                   const QHash<qint32, QString>& rateTypeNames) {
    switch (line.type) {
    case ItemType::Part:
        // Only parts look at attrib; an attrib that matches none of these three shows plain
        // "Part".
        switch (line.attrib) {
        case PartAttrib::NonGenuine:
            return QStringLiteral("Part (non-genuine)");
        case PartAttrib::SecondHand:
            return QStringLiteral("Part (second hand)");
        case PartAttrib::Exchange:
            return QStringLiteral("Part (exchange)");
        default:
            return QStringLiteral("Part");
        }
    case ItemType::Extra:
        return QStringLiteral("Extra");
    case ItemType::Labour:
        return LabourName(line.rateTypeId, rateTypeNames);
    case ItemType::RepairLabour:
        return QStringLiteral("Repair");
    case ItemType::PaintLabour:
        return QStringLiteral("Paint");
    default:
        // A type not listed above shows as its number.
        return QString::number(line.type);
    }
}

// QuoteDetailID as the last key orders the lines within one section by id.
QString QuoteGridSection::sortOrder() {
    // Type 0 and 1 (parts, extras), 2 by rate type, 3 (repair), 4 (paint): the ranks' order.
    return QStringLiteral("Type, RateTypeID, QuoteDetailID");
}
