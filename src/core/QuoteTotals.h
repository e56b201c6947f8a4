#pragma once

#include "core/Currency.h"
#include "core/InternalError.h"
#include "core/QuoteLine.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// The totals a quote window shows, every one kept in exact currency. Each amount is rounded to the
// cent once, where it is made (a line's amount, a line's markup, the GST); every total is the
// exact sum of those rounded amounts. Adjustment lines are taken off the job's parts, labour,
// markup and sum alike.
struct QuoteTotals {
    // Lines of the shown view, or of the rows selected in it.
    Currency viewParts;
    Currency viewLabour;
    Currency viewTotal;
    // The whole job: jobParts + jobLabour = jobSum.
    Currency jobParts;
    Currency jobLabour;
    Currency markupTotal; // the lines' markup, adjustment lines taken off
    Currency estimate;
    Currency supplementary;
    Currency sublet;
    Currency adjustment;
    Currency jobSum;     // estimate + supplementary + sublet - adjustment
    Currency baseTotal;  // job sum - markup total
    Currency gst;        // job sum x GST rate, to the cent
    Currency grandTotal; // job sum + GST - discount - excess (both to the cent)
    // A subtotal or a sum went past the largest amount a Currency holds: the amounts stop at the
    // limit and are not to be trusted (a write that would cause this is refused).
    bool overflow = false;
    // A line with a corrupt Type (-5) or Revision (-12), one report each, for the window to show.
    QList<InternalFault> faults;

    // A line's amount as the grid shows it and the totals add it: AdjustedCharge x Units x
    // (1 + Markup + Freight), to the cent, halves away from zero. An amount past the range stops
    // at the limit.
    static Currency lineAmount(const QuoteLine& line);
    // The markup in a line's amount: AdjustedCharge x Units x Markup, to the cent.
    static Currency lineMarkup(const QuoteLine& line);
    // GST on an amount at a percentage (10 for 10 %), to the cent; 0 with no percentage.
    static Currency gstOn(Currency amount, std::optional<float> gstPercent);

    // Walks the lines once. selectedIds holds the QuoteDetailIDs of the rows selected in the
    // shown view (empty: no selection). gstPercent is the configuration's GST (empty: none).
    // A line with a corrupt Type or Revision is listed in faults and the walk goes on.
    static QuoteTotals calculate(const QList<QuoteLine>& lines, int view,
                                 const QSet<qint32>& selectedIds, std::optional<float> gstPercent,
                                 Currency discount, Currency excess);

    // The discount or excess a totals box holds: empty (or only the currency sign) is 0; nothing
    // when the text is not an amount, which leaves the totals as they were.
    static std::optional<Currency> amountInBox(const QString& text);

    // Why the quote's lines cannot take the line, empty when they can: LineRefusal, or a total
    // that would pass the largest amount with the line in place (it replaces the line of the same
    // QuoteDetailID; a line with none is added). Lines with a corrupt type or view are left out.
    static QString lineRefusal(QList<QuoteLine> lines, const QuoteLine& line,
                               std::optional<float> gstPercent);
    // "Totals for Selected Estimate Items" with rows selected, else "Estimate Totals".
    static QString viewTotalsFrameCaption(int view, int selectedCount);
};
