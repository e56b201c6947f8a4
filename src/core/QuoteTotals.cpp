#include "core/QuoteTotals.h"

#include "core/InternalError.h"
#include "core/LineFormula.h"
#include "core/RegionalRules.h"

#include <QLocale>

namespace {

const QString kModule = QStringLiteral("frmQuote");
const QString kProcedure = QStringLiteral("UpdateTotals");

using Places = LineFormula::Places;

Currency limitOf(Currency amount, double factor) {
    return LineFormula::limitOf(amount, factor);
}

// Sums that stop at the limit and say so instead of wrapping.
struct Checked {
    bool& overflow;
    Currency add(Currency a, Currency b) const {
        if (const auto sum = Currency::checkedAdd(a, b))
            return *sum;
        overflow = true;
        return b < Currency() ? Currency::min() : Currency::max();
    }
    Currency subtract(Currency a, Currency b) const {
        if (const auto difference = Currency::checkedSubtract(a, b))
            return *difference;
        overflow = true;
        return b > Currency() ? Currency::min() : Currency::max();
    }
    // Adds, or takes off for a deducted (adjustment) line.
    Currency apply(Currency total, Currency amount, bool deducted) const {
        return deducted ? subtract(total, amount) : add(total, amount);
    }
    // A rounded product, or the limit it went past.
    Currency value(std::optional<Currency> rounded, Currency amount, double factor) const {
        if (rounded)
            return *rounded;
        overflow = true;
        return limitOf(amount, factor);
    }
};

} // namespace

Currency QuoteTotals::lineAmount(const QuoteLine& line) {
    return LineFormula::subtotal(line.adjustedCharge, line.units, line.markup, line.freight,
                                 Places::Cents)
        .value_or(limitOf(line.adjustedCharge,
                          LineFormula::subtotalFactor(line.units, line.markup, line.freight)));
}

Currency QuoteTotals::lineMarkup(const QuoteLine& line) {
    return LineFormula::markup(line.adjustedCharge, line.units, line.markup, Places::Cents)
        .value_or(limitOf(line.adjustedCharge, double(line.units) * double(line.markup)));
}

Currency QuoteTotals::gstOn(Currency amount, std::optional<float> gstPercent) {
    if (!gstPercent)
        return Currency();
    return LineFormula::percentOf(amount, *gstPercent, Places::Cents)
        .value_or(limitOf(amount, double(*gstPercent)));
}

QuoteTotals QuoteTotals::calculate(const QList<QuoteLine>& lines, int view,
                                   const QSet<qint32>& selectedIds, std::optional<float> gstPercent,
                                   Currency discount, Currency excess) {
    QuoteTotals t;
    const Checked c{t.overflow};
    for (const QuoteLine& line : lines) {
        const LineFormula::Amounts a = LineFormula::amounts(
            line.adjustedCharge, line.units, line.markup, line.freight, Places::Cents);
        const Currency sub =
            c.value(a.subtotal, line.adjustedCharge,
                    LineFormula::subtotalFactor(line.units, line.markup, line.freight));
        const Currency markup =
            c.value(a.markup, line.adjustedCharge, double(line.units) * double(line.markup));
        const bool inView = line.revision == view &&
                            (selectedIds.isEmpty() || selectedIds.contains(line.quoteDetailId));
        const bool deducted = line.revision == QuoteView::Adjustment;
        if (IsPartsItemType(line.type)) {
            t.jobParts = c.apply(t.jobParts, sub, deducted);
            if (inView)
                t.viewParts = c.add(t.viewParts, sub);
        } else if (IsLabourItemType(line.type)) {
            t.jobLabour = c.apply(t.jobLabour, sub, deducted);
            if (inView)
                t.viewLabour = c.add(t.viewLabour, sub);
        } else {
            t.faults.append({kModule, kProcedure,
                             QStringLiteral("field 'Type' refers to a type other than part, "
                                            "extra, remove\\replace, repair or paint - value = ") +
                                 QString::number(line.type),
                             InternalError::INVALID_ITEMTYPE});
        }

        switch (line.revision) {
        case QuoteView::Estimate:
            t.estimate = c.add(t.estimate, sub);
            break;
        case QuoteView::Supplementary:
            t.supplementary = c.add(t.supplementary, sub);
            break;
        case QuoteView::Sublet:
            t.sublet = c.add(t.sublet, sub);
            break;
        case QuoteView::Adjustment:
            t.adjustment = c.add(t.adjustment, sub);
            break;
        default:
            t.faults.append({kModule, kProcedure,
                             QStringLiteral("field 'Revision' refers to a revision other than "
                                            "estimate, supplementary, sublet or adjustment - "
                                            "value = '") +
                                 QString::number(line.revision) + QLatin1Char('\''),
                             InternalError::INVALID_QUOTEDETAIL_REVISION});
            break;
        }

        t.markupTotal = c.apply(t.markupTotal, markup, deducted);
    }

    t.viewTotal = c.add(t.viewParts, t.viewLabour);
    t.jobSum = c.subtract(c.add(c.add(t.estimate, t.supplementary), t.sublet), t.adjustment);
    t.baseTotal = c.subtract(t.jobSum, t.markupTotal);
    if (gstPercent)
        t.gst = c.value(LineFormula::percentOf(t.jobSum, *gstPercent, Places::Cents), t.jobSum,
                        *gstPercent);
    // The discount and excess as their boxes show them.
    t.grandTotal = c.subtract(c.subtract(c.add(t.jobSum, t.gst), discount.roundedToCents()),
                              excess.roundedToCents());
    return t;
}

std::optional<Currency> QuoteTotals::amountInBox(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == QLocale().currencySymbol())
        return Currency();
    return ReadCurrencyAmount(trimmed);
}

QString QuoteTotals::lineRefusal(QList<QuoteLine> lines, const QuoteLine& line,
                                 std::optional<float> gstPercent) {
    if (const QString refusal = LineRefusal(line); !refusal.isEmpty())
        return refusal;
    if (line.quoteDetailId != 0)
        lines.removeIf([&](const QuoteLine& l) { return l.quoteDetailId == line.quoteDetailId; });
    lines.append(line);
    lines.removeIf([](const QuoteLine& l) {
        return !(IsPartsItemType(l.type) || IsLabourItemType(l.type)) || !IsValidView(l.revision);
    });
    const QuoteTotals totals =
        calculate(lines, line.revision, {}, gstPercent, Currency(), Currency());
    return totals.overflow ? AmountTooLargeText() : QString();
}

QString QuoteTotals::viewTotalsFrameCaption(int view, int selectedCount) {
    const QString name = CapitalisedViewName(view);
    if (selectedCount > 0)
        return QStringLiteral("Totals for Selected ") + name + QStringLiteral(" Items");
    return name + QStringLiteral(" Totals");
}
