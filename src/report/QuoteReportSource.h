#pragma once

#include "core/QuoteTotals.h"
#include "database/Database.h"
#include "report/ReportConfig.h"
#include "report/ReportData.h"
#include "report/SelectionFormula.h"

// The data of the quote documents (quote, job card, invoice, thank-you note) and of the parts
// list by supplier. A quote is taken when the formula's conditions on the quote, its vehicle,
// client and employee hold; its lines are those for which the whole formula holds. Lines are
// grouped by SectionPrintNumber and SectionPrintText with a subtotal for each section;
// adjustment lines print as deductions in a section of their own, last. The totals are those of
// the printed lines: the sections add to the subtotal, and subtotal + GST - discount - excess is
// the amount due, to the cent.
//
// Options (the template reads them as "options"): "showCost" adds the workshop's own figures
// (charge, markup and freight of each line, base total and total markup) to the spreadsheet.
class QuoteReportSource {
public:
    // knownLines: lines already read, by QuoteID, printed instead of reading them again.
    QuoteReportSource(Database quoteDb, ReportConfig config, QVariantMap options = {},
                      QHash<qint32, QList<QuoteLine>> knownLines = {});

    // Throws RuntimeError on a database failure.
    ReportData quotes(const QString& title, const SelectionFormula& formula);
    ReportData partsBySupplier(const QString& title, const SelectionFormula& formula);

private:
    struct Quote;
    struct DocumentTotals {
        Currency subtotal, gst, discount, excess, amountDue;
        QuoteTotals job; // of the printed lines
    };
    QList<Quote> select(const SelectionFormula& formula);
    QVariantMap quoteValues(const Quote& q, bool first, DocumentTotals* totals = nullptr);
    QVariantMap insurerValues(const QString& vehicleInsurer);
    QVariantMap paymentValues(qint32 quoteId, int status, const QuoteTotals& totals,
                              Currency excess);
    Currency includedGst(Currency amount) const;
    bool showCost() const;
    ReportData base(QString title);

    Database m_db;
    ReportConfig m_config;
    QVariantMap m_options;
    QHash<qint32, QList<QuoteLine>> m_knownLines;
    QHash<qint32, QString> m_rateTypeNames;
    QList<QVariantMap> m_insurers;
    bool m_insurersRead = false;
};
