#pragma once

#include "database/Database.h"
#include "output/QuoteTotalsSource.h"
#include "output/ReportConfig.h"
#include "output/ReportData.h"
#include "output/SelectionFormula.h"

// The data of the quote documents (quote, job card, invoice, thank-you note) and of the parts
// list by supplier. A quote is taken when the formula's conditions on the quote, its vehicle,
// client and employee hold; its lines are those for which the whole formula holds. Lines are
// grouped by SectionPrintNumber and SectionPrintText with a subtotal for each section; the totals
// come from the totals source, as the quote window shows them.
class QuoteReportSource {
public:
    QuoteReportSource(Database quoteDb, ReportConfig config, QuoteTotalsSource& totals);

    // Throws RuntimeError on a database failure.
    ReportData quotes(const QString& title, const SelectionFormula& formula);
    ReportData partsBySupplier(const QString& title, const SelectionFormula& formula);

private:
    struct Quote;
    QList<Quote> select(const SelectionFormula& formula);
    QVariantMap quoteValues(const Quote& q, bool first);
    QVariantMap paymentValues(qint32 quoteId, int status, const QuoteTotals& totals,
                              Currency excess);
    ReportData base(const QString& title);

    Database m_db;
    ReportConfig m_config;
    QuoteTotalsSource& m_totals;
    QHash<qint32, QString> m_rateTypeNames;
};
