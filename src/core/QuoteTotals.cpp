#include "core/QuoteTotals.h"

#include "core/ErrorReporter.h"
#include "core/InternalError.h"
#include "core/RegionalRules.h"

#include <QLocale>

#include <cmath>

namespace {

const QString kModule = QStringLiteral("frmQuote");
const QString kProcedure = QStringLiteral("UpdateTotals");

Currency percentOf(Currency amount, float percent) {
    return Currency::fromRaw(
        std::int64_t(std::llroundl((long double)amount.raw() * (long double)percent / 100.0L)));
}

} // namespace

QuoteTotals QuoteTotals::calculate(const QList<QuoteLine>& lines, int view,
                                   const QSet<qint32>& selectedIds, std::optional<float> gstPercent,
                                   Currency discount, Currency excess) {
    QuoteTotals t;
    for (const QuoteLine& line : lines) {
        const Currency sub = Subtotal(line);
        const bool inView = line.revision == view &&
                            (selectedIds.isEmpty() || selectedIds.contains(line.quoteDetailId));
        if (IsPartsItemType(line.type)) {
            t.jobParts += sub;
            if (inView)
                t.viewParts += sub;
        } else if (IsLabourItemType(line.type)) {
            t.jobLabour += sub;
            if (inView)
                t.viewLabour += sub;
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
            t.estimate += sub;
            break;
        case QuoteView::Supplementary:
            t.supplementary += sub;
            break;
        case QuoteView::Sublet:
            t.sublet += sub;
            break;
        case QuoteView::Adjustment:
            t.adjustment += sub;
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

        t.markupTotal += sub.multipliedBy(double(line.markup));
    }

    t.viewTotal = t.viewParts + t.viewLabour;
    t.jobSum = t.estimate + t.supplementary + t.sublet - t.adjustment;
    t.baseTotal = t.jobSum - t.markupTotal;
    t.gst = gstPercent ? percentOf(t.jobSum, *gstPercent) : Currency();
    t.grandTotal = (t.jobSum + t.gst - discount - excess).roundedToCents();
    return t;
}

std::optional<Currency> QuoteTotals::amountInBox(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == QLocale().currencySymbol())
        return Currency();
    return ReadCurrencyAmount(trimmed);
}

QString QuoteTotals::viewTotalsFrameCaption(int view, int selectedCount) {
    const QString name = CapitalisedViewName(view);
    if (selectedCount > 0)
        return QStringLiteral("Totals for Selected ") + name + QStringLiteral(" Items");
    return name + QStringLiteral(" Totals");
}
