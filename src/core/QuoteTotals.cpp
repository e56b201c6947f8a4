#include "core/QuoteTotals.h"

#include "core/ErrorReporter.h"
#include "core/InternalError.h"
#include "core/RegionalRules.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

const QString kModule = QStringLiteral("frmQuote");
const QString kProcedure = QStringLiteral("UpdateTotals");

using Wide = __int128;

// A number held exactly as digits / 10^scale.
struct Decimal {
    Wide digits = 0;
    int scale = 0;
};

// Scales up to this keep 10^scale, and twice a remainder below it, within 128 bits.
constexpr int kMaxScale = 34;

Wide powerOfTen(int exponent) {
    Wide p = 1;
    for (int i = 0; i < exponent; ++i)
        p *= 10;
    return p;
}

// A single as the decimal it was typed as: the fewest digits that read back as the same single
// (a 70 % markup is held as 0.699999988 and is 0.7). Nothing for one too long to hold.
std::optional<Decimal> convertedDecimal(float value) {
    char text[64];
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (error != std::errc() || end - text > kMaxScale)
        return std::nullopt;
    Decimal d;
    bool negative = false;
    bool fraction = false;
    for (const char* p = text; p != end; ++p) {
        if (*p == '-') {
            negative = true;
        } else if (*p == '.') {
            fraction = true;
        } else if (*p >= '0' && *p <= '9') {
            d.digits = d.digits * 10 + (*p - '0');
            d.scale += fraction ? 1 : 0;
        } else {
            return std::nullopt; // inf, nan
        }
    }
    if (negative)
        d.digits = -d.digits;
    return d;
}

// The same few quantities and markups recur on every line of a quote: each is converted once.
std::optional<Decimal> decimalOf(float value) {
    struct Known {
        std::uint32_t bits = 0;
        bool filled = false;
        std::optional<Decimal> decimal;
    };
    thread_local std::array<Known, 64> known;
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    Known& slot = known[(bits * 2654435761u) >> 26];
    if (!slot.filled || slot.bits != bits)
        slot = {bits, true, convertedDecimal(value)};
    return slot.decimal;
}

std::optional<Decimal> atScale(Decimal d, int scale) {
    if (scale > kMaxScale ||
        __builtin_mul_overflow(d.digits, powerOfTen(scale - d.scale), &d.digits))
        return std::nullopt;
    d.scale = scale;
    return d;
}

std::optional<Decimal> sum(std::optional<Decimal> a, std::optional<Decimal> b) {
    if (!a || !b)
        return std::nullopt;
    const int scale = std::max(a->scale, b->scale);
    a = atScale(*a, scale);
    b = atScale(*b, scale);
    if (!a || !b || __builtin_add_overflow(a->digits, b->digits, &a->digits))
        return std::nullopt;
    return a;
}

std::optional<Decimal> product(std::optional<Decimal> a, std::optional<Decimal> b) {
    if (!a || !b || a->scale + b->scale > kMaxScale ||
        __builtin_mul_overflow(a->digits, b->digits, &a->digits))
        return std::nullopt;
    a->scale += b->scale;
    return a;
}

// An amount times a factor, rounded once to the cent (halves away from zero). Nothing when the
// exact product cannot be held or is past the range.
std::optional<Currency> exactCents(Currency amount, std::optional<Decimal> factor) {
    Wide n = 0;
    // Ten-thousandths to cents: two more places.
    if (!factor || factor->scale + 2 > kMaxScale ||
        __builtin_mul_overflow(Wide(amount.raw()), factor->digits, &n))
        return std::nullopt;
    const Wide d = powerOfTen(factor->scale + 2);
    Wide cents = n / d;
    const Wide rest = n % d;
    if (rest * 2 >= d)
        ++cents;
    else if (rest * 2 <= -d)
        --cents;
    constexpr Wide kLimit = INT64_MAX / 100;
    if (cents > kLimit || cents < -kLimit)
        return std::nullopt;
    return Currency::fromCents(std::int64_t(cents));
}

// The amount times a factor to the cent. Where the exact product cannot be held (a single of
// extreme size), the product to four decimals, then to the cent. Nothing past the range.
std::optional<Currency> centsOf(Currency amount, std::optional<Decimal> factor, double approx) {
    if (const auto exact = exactCents(amount, factor))
        return exact;
    if (const auto rounded = amount.checkedMultipliedBy(approx))
        return rounded->roundedToCents();
    return std::nullopt;
}

// The factors of a line's amount and its markup, exact and as doubles (the singles widen
// exactly).
struct LineFactors {
    std::optional<Decimal> amount, markup;
    double amountApprox = 0, markupApprox = 0;
};

LineFactors factorsOf(const QuoteLine& line) {
    const std::optional<Decimal> units = decimalOf(line.units);
    const std::optional<Decimal> markup = decimalOf(line.markup);
    const std::optional<Decimal> one = Decimal{1, 0};
    return {product(units, sum(sum(one, markup), decimalOf(line.freight))), product(units, markup),
            double(line.units) * (1.0 + double(line.markup) + double(line.freight)),
            double(line.units) * double(line.markup)};
}

// The percentage of an amount to the cent, nothing past the range.
std::optional<Currency> percentOf(Currency amount, float percent) {
    const std::optional<Decimal> fraction = product(decimalOf(percent), Decimal{1, 2});
    return centsOf(amount, fraction, double(percent) / 100.0);
}

// The limit a product past the range stops at.
Currency limitOf(Currency amount, double factor) {
    return (amount < Currency()) != (factor < 0) ? Currency::min() : Currency::max();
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
    const LineFactors f = factorsOf(line);
    return centsOf(line.adjustedCharge, f.amount, f.amountApprox)
        .value_or(limitOf(line.adjustedCharge, f.amountApprox));
}

Currency QuoteTotals::lineMarkup(const QuoteLine& line) {
    const LineFactors f = factorsOf(line);
    return centsOf(line.adjustedCharge, f.markup, f.markupApprox)
        .value_or(limitOf(line.adjustedCharge, f.markupApprox));
}

Currency QuoteTotals::gstOn(Currency amount, std::optional<float> gstPercent) {
    if (!gstPercent)
        return Currency();
    return percentOf(amount, *gstPercent).value_or(limitOf(amount, double(*gstPercent)));
}

QuoteTotals QuoteTotals::calculate(const QList<QuoteLine>& lines, int view,
                                   const QSet<qint32>& selectedIds, std::optional<float> gstPercent,
                                   Currency discount, Currency excess) {
    QuoteTotals t;
    const Checked c{t.overflow};
    for (const QuoteLine& line : lines) {
        const LineFactors f = factorsOf(line);
        const Currency sub = c.value(centsOf(line.adjustedCharge, f.amount, f.amountApprox),
                                     line.adjustedCharge, f.amountApprox);
        const Currency markup = c.value(centsOf(line.adjustedCharge, f.markup, f.markupApprox),
                                        line.adjustedCharge, f.markupApprox);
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

        t.markupTotal = c.apply(t.markupTotal, markup, deducted);
    }

    t.viewTotal = c.add(t.viewParts, t.viewLabour);
    t.jobSum = c.subtract(c.add(c.add(t.estimate, t.supplementary), t.sublet), t.adjustment);
    t.baseTotal = c.subtract(t.jobSum, t.markupTotal);
    if (gstPercent)
        t.gst = c.value(percentOf(t.jobSum, *gstPercent), t.jobSum, *gstPercent);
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
