/*
 * Maps a delivered report template, matched by case-insensitive name, to the database file that
 * each run of its table slots reads. That is the quote database, then one configuration slot, and
 * for most templates one more quote slot.
 */
#include "report/StandardDataFiles.h"

QList<DataFileRange> StandardDataFiles(const QString& templateName, const QString& quoteDbPath,
                                       const QString& configDbPath) {
    struct Binding {
        const char* name;
        int lastQuoteSlot; // quote slots 0..n, configuration n + 1, quote n + 2
        bool twoRanges;    // the browser's lists: quote slots, then the configuration
    };
    static const Binding bindings[] = {
        {"QUOTE.RPT", 4, false},       {"QUOTEFMT2.RPT", 4, false},   {"QUOINV.RPT", 3, false},
        {"QUOINVFMT2.RPT", 4, false},  {"JOBCARD.RPT", 4, false},     {"JOBCARDFMT2.RPT", 4, false},
        {"INVOICE.RPT", 3, false},     {"INVOICEFMT2.RPT", 4, false}, {"PARTLST.RPT", 6, false},
        {"PARTLSTFMT2.RPT", 6, false}, {"THANKS.RPT", 2, false},      {"THANKSFMT2.RPT", 2, false},
        {"EXCESS.RPT", 4, false},      {"EXCESSFMT2.RPT", 4, false},  {"CLIENT.RPT", 0, true},
        {"VEHICLE.RPT", 2, true},      {"EMPLOYEE.RPT", 0, true},     {"SUPPLIER.RPT", 0, true},
        {"ITEM.RPT", 2, true},         {"RATE.RPT", 0, true},         {"INSURER.RPT", 0, true},
    };
    for (const Binding& b : bindings) {
        if (templateName.compare(QLatin1String(b.name), Qt::CaseInsensitive) != 0)
            continue;
        // QUOINV.RPT (3) gives slots 0 to 3 and slot 5 from the quote database and slot 4 from the
        // configuration. CLIENT.RPT (0, two ranges) gives slot 0 and slot 1. A name that matches
        // no entry yields an empty list.
        QList<DataFileRange> ranges{{0, b.lastQuoteSlot, quoteDbPath},
                                    {b.lastQuoteSlot + 1, b.lastQuoteSlot + 1, configDbPath}};
        if (!b.twoRanges)
            ranges.append({b.lastQuoteSlot + 2, b.lastQuoteSlot + 2, quoteDbPath});
        return ranges;
    }
    return {};
}
