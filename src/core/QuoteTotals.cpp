#include "core/QuoteTotals.h"

#include "core/ErrorReporter.h"
#include "core/InternalError.h"
#include "core/RegionalRules.h"

#include <QLocale>

#include <cmath>

namespace {

const QString kModule = QStringLiteral("frmQuote");
const QString kProcedure = QStringLiteral("UpdateTotals");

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
    Currency product(Currency amount, double factor) const {
        if (const auto p = amount.checkedMultipliedBy(factor))
            return *p;
        overflow = true;
        return amount.multipliedBy(factor);
    }
    // The percentage of an amount, divided by 100 after the product so that halves stay exact.
    Currency percentOf(Currency amount, float percent) const {
        const long double p =
            std::roundl((long double)amount.raw() * (long double)percent / 100.0L);
        if (p < 9223372036854775808.0L && p >= -9223372036854775808.0L)
            return Currency::fromRaw(std::int64_t(p));
        overflow = true;
        return (amount < Currency()) != (percent < 0) ? Currency::min() : Currency::max();
    }
};

} // namespace

QuoteTotals QuoteTotals::calculate(const QList<QuoteLine>& lines, int view,
                                   const QSet<qint32>& selectedIds, std::optional<float> gstPercent,
                                   Currency discount, Currency excess) {
    QuoteTotals t;
    const Checked c{t.overflow};
    for (const QuoteLine& line : lines) {
        const Currency sub =
            c.product(line.adjustedCharge,
                      double(line.units) * (1.0 + double(line.markup) + double(line.freight)));
        const bool inView = line.revision == view &&
                            (selectedIds.isEmpty() || selectedIds.contains(line.quoteDetailId));
        if (IsPartsItemType(line.type)) {
            t.jobParts = c.add(t.jobParts, sub);
            if (inView)
                t.viewParts = c.add(t.viewParts, sub);
        } else if (IsLabourItemType(line.type)) {
            t.jobLabour = c.add(t.jobLabour, sub);
            if (inView)
                t.viewLabour = c.add(t.viewLabour, sub);
        } else {
            ReportInternalError(
                kModule, kProcedure,
                QStringLiteral("field 'Type' refers to a type other than part, "
                               "extra, remove\\replace, repair or paint - value = ") +
                    QString::number(line.type),
                InternalError::INVALID_ITEMTYPE);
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
            ReportInternalError(kModule, kProcedure,
                                QStringLiteral("field 'Revision' refers to a revision other than "
                                               "estimate, supplementary, sublet or adjustment - "
                                               "value = '") +
                                    QString::number(line.revision) + QLatin1Char('\''),
                                InternalError::INVALID_QUOTEDETAIL_REVISION);
            break;
        }

        t.markupTotal = c.add(t.markupTotal, c.product(sub, double(line.markup)));
    }

    t.viewTotal = c.add(t.viewParts, t.viewLabour);
    t.jobSum = c.subtract(c.add(c.add(t.estimate, t.supplementary), t.sublet), t.adjustment);
    t.baseTotal = c.subtract(t.jobSum, t.markupTotal);
    t.gst = gstPercent ? c.percentOf(t.jobSum, *gstPercent) : Currency();
    const Currency grand = c.subtract(c.subtract(c.add(t.jobSum, t.gst), discount), excess);
    // Rounding to the cent may step one cent past the limit.
    t.grandTotal = grand > Currency::max() - Currency::fromCents(1) ||
                           grand < Currency::min() + Currency::fromCents(1)
                       ? grand
                       : grand.roundedToCents();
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
