/*
 * Renders random quotes through each quote and invoice template and re-does the printed
 * arithmetic, so any row that does not add up is reported along with the whole rendered text.
 * moneyOf turns a printed money token into a Currency, amountOf recomputes a line's amount from
 * its printed quantity and unit price, reconcile walks a text rendering row by row, and cellsOf
 * reads the cells of a spreadsheet export. The test fixes the random seed and changes the
 * configured GST rate for each batch. It checks the text renderings, and for every fifteenth quote
 * a PDF and a spreadsheet export, against these helpers and against QuoteTotals.
 */
#include "ReportFixture.h"
#include "core/QuoteTotals.h"
#include "core/RegionalRules.h"

#include <QRegularExpression>
#include <cmath>
#include <random>

// Seeded random quotes of every line type, view, attribute, markup, freight, adjustments, GST
// rate, discount and excess: every document and export adds up from what it prints. Line amounts
// add to the section subtotals, sections to the subtotal, and subtotal + GST - discount - excess
// is the amount due, to the cent; each line's quantity x unit price is its amount.
// The screen's totals of the whole job are the document's.
namespace {

// "$1,234.56", "($60.00)", "-$60.00", "$11.2613" in cents x 100 (the currency's raw form).
std::optional<Currency> moneyOf(QString token) {
    // Parentheses and a leading minus each flip the sign, so "($60.00)" and "-$60.00" give -60.00,
    // while "(-$60.00)" comes back positive.
    token = token.trimmed();
    bool negative = false;
    if (token.startsWith(QLatin1Char('(')) && token.endsWith(QLatin1Char(')'))) {
        negative = true;
        token = token.mid(1, token.size() - 2);
    }
    if (token.startsWith(QLatin1Char('-'))) {
        negative = !negative;
        token.remove(0, 1);
    }
    if (!token.startsWith(QLatin1Char('$')))
        return std::nullopt;
    // Parsing starts after the dollar sign, and a token that parse rejects gives nullopt.
    const auto amount = Currency::parse(token.mid(1));
    if (!amount)
        return std::nullopt;
    return negative ? -*amount : *amount;
}

// Quantity x unit price to the cent, halves away from zero, in decimal as a reader works it out.
// The quantity as printed ("1.5"); a spreadsheet's stored single is read to its printed digits.
Currency amountOf(Currency unitPrice, const QString& quantity) {
    // The quantity goes through a double and back to seven significant digits, so a single stored
    // as 0.300000012 is read as 0.3, the digits a reader sees. A quantity that cannot be parsed
    // gives Currency::max(), far outside the one-cent tolerance.
    const std::optional<Currency> q = Currency::parse(QString::number(quantity.toDouble(), 'g', 7));
    if (!q)
        return Currency::max();
    // Both raws are in 1/10^4 dollars, so the product is in 1/10^8, and the 128-bit width keeps it
    // from overflowing 64 bits. For $11.2613 x 1.5 the raws are 112613 and 15000, and the product
    // is 1689195000.
    const __int128 product = __int128(unitPrice.raw()) * q->raw(); // 1/10^8
    const __int128 half = product < 0 ? -500000 : 500000;
    // Adding half of 10^6 with the product's sign and then truncating rounds halves away from
    // zero: 1689195000 + 500000, divided by 1000000, is 1689 cents, or $16.89.
    return Currency::fromCents(std::int64_t((product + half) / 1000000));
}

// Checks a printed quote document (text or pdftotext -layout): returns what does not add up.
QStringList reconcile(const QString& document) {
    // Matches a dollar amount with optional parentheses and minus, thousands commas and two to
    // four decimals, so unit prices such as $11.2613 are caught too.
    static const QRegularExpression moneyToken(
        QStringLiteral(R"((\(?-?\$[0-9,]+\.[0-9]{2,4}\)?))"));
    QStringList faults;
    // Rows count as lines only between the Description...Amount header and the Subtotal row.
    // section is the running sum of the current section's lines, and sections is the sum of the
    // printed section subtotals.
    bool inLines = false;
    Currency section, sections;
    int lineCount = 0;
    std::optional<Currency> subtotal, gst, discount, excess, total, due;
    for (const QString& raw : document.split(QLatin1Char('\n'))) {
        // simplified collapses the layout's column padding to single spaces, and the label and
        // quantity splitting below depend on that.
        const QString row = raw.simplified();
        if (row.startsWith(QStringLiteral("Description")) &&
            row.endsWith(QStringLiteral("Amount"))) {
            inLines = true;
            continue;
        }
        QList<Currency> amounts;
        for (auto it = moneyToken.globalMatch(row); it.hasNext();)
            amounts.append(*moneyOf(it.next().captured(1)));
        if (amounts.isEmpty())
            continue;
        // The label is the text before the first money token, so a line row's label ends with its
        // quantity.
        const QString label = row.left(row.indexOf(moneyToken)).trimmed();
        if (inLines) {
            // The printed subtotal, not the running sum, goes into sections, so a wrong section is
            // reported once here and not again against the subtotal.
            if (label.endsWith(QStringLiteral(" subtotal"))) {
                if (section != amounts.last())
                    faults << QStringLiteral("%1: lines add to %2").arg(row, section.toString());
                sections += amounts.last();
                section = {};
                continue;
            }
            // Subtotal closes the lines region and falls through to the totals handling below, so
            // it is not read as a line.
            if (label == QStringLiteral("Subtotal")) {
                inLines = false;
            } else {
                // A line row carries a unit price before its amount, so it needs at least two
                // money tokens.
                if (amounts.size() < 2) {
                    faults << QStringLiteral("line without unit price: ") + row;
                    continue;
                }
                // For "Item 3 1.5 $20.00 $30.00" the label is "Item 3 1.5", the quantity "1.5",
                // the unit price $20.00 and the amount $30.00.
                const QStringList words = label.split(QLatin1Char(' '));
                const QString quantity = words.last();
                const Currency unit = amounts[amounts.size() - 2];
                // Markup and freight are stored as singles: a product on the half cent may
                // fall either side of it, so a line is explained to within a cent.
                const Currency gap = amountOf(unit, quantity) - amounts.last();
                if (gap > Currency::fromCents(1) || gap < Currency::fromCents(-1))
                    faults << QStringLiteral("quantity x unit price: ") + row;
                section += amounts.last();
                ++lineCount;
                continue;
            }
        }
        // Outside the lines only the last amount on a row is taken. Labels not listed here are
        // ignored, and a repeated label keeps its last value.
        if (label == QStringLiteral("Subtotal"))
            subtotal = amounts.last();
        else if (label.startsWith(QStringLiteral("GST")))
            gst = amounts.last();
        else if (label == QStringLiteral("Less discount"))
            discount = amounts.last();
        else if (label == QStringLiteral("Total (incl. GST)"))
            total = amounts.last();
        else if (label == QStringLiteral("Excess payable by the owner"))
            excess = amounts.last();
        else if (label == QStringLiteral("Total Cost") || label == QStringLiteral("Amount Due") ||
                 label.startsWith(QStringLiteral("Balance payable by")))
            due = amounts.last();
    }
    // Subtotal, GST and the amount due are required; without them the remaining checks are
    // skipped.
    if (!subtotal || !gst || !due)
        return faults << QStringLiteral("totals block incomplete");
    if (*subtotal != sections)
        faults << QStringLiteral("sections add to %1, subtotal %2")
                      .arg(sections.toString(), subtotal->toString());
    // An absent discount or excess counts as zero. With subtotal $1,000.00, GST $100.00, discount
    // $25.50 and excess $200.00, the due must be $874.50, and any printed total incl. GST must be
    // $1,074.50.
    const Currency less = discount.value_or(Currency());
    if (total && *total != *subtotal + *gst - less)
        faults << QStringLiteral("total incl. GST");
    if (*due != *subtotal + *gst - less - excess.value_or(Currency()))
        faults << QStringLiteral("amount due %1").arg(due->toString());
    // Nonzero subtotals with no recognised line rows mean the line layout was not read at all.
    if (lineCount == 0 && sections != Currency())
        faults << QStringLiteral("no lines read");
    return faults;
}

// Cell references and values of an .xlsx worksheet, shared strings resolved.
QHash<QString, QString> cellsOf(const QString& sheet, const QString& sharedStrings) {
    // Each <si> entry becomes one string with its <t> runs joined, and its position in the file is
    // the index that a shared cell refers to.
    QStringList strings;
    static const QRegularExpression si(QStringLiteral(R"(<si>(.*?)</si>)"));
    static const QRegularExpression t(QStringLiteral(R"(<t[^>]*>([^<]*)</t>)"));
    for (auto it = si.globalMatch(sharedStrings); it.hasNext();) {
        QString text;
        const QString inner = it.next().captured(1);
        for (auto tt = t.globalMatch(inner); tt.hasNext();)
            text += tt.next().captured(1);
        strings << text;
    }
    QHash<QString, QString> cells;
    // Only cells whose body is empty or a single <v> element match; cells with any other content
    // are not read.
    static const QRegularExpression c(
        QStringLiteral(R"re(<c r="([A-Z]+[0-9]+)"([^>]*)>(?:<v>([^<]*)</v>)?</c>)re"));
    for (auto it = c.globalMatch(sheet); it.hasNext();) {
        const auto m = it.next();
        // With t="s" the value is an index into strings, and an index out of range gives an empty
        // string. Other values are kept as their raw text.
        const bool shared = m.captured(2).contains(QStringLiteral("t=\"s\""));
        cells.insert(m.captured(1), shared ? strings.value(m.captured(3).toInt()) : m.captured(3));
    }
    return cells;
}

} // namespace

class ReconciliationTest : public ReportTest {
protected:
    // A random quote with 1 to 14 lines; its id.
    qint32 randomQuote(std::mt19937& random) {
        // pick chooses uniformly among its arguments, so a repeated argument weights the choice: a
        // discount of zero comes up two times in five.
        const qint32 quote = addQuote();
        auto pick = [&random](auto... values) {
            const std::array all{values...};
            return all[std::uniform_int_distribution<size_t>(0, all.size() - 1)(random)];
        };
        // Discount and excess are given in cents, up to $99.99 and $750.00.
        db.Execute(QStringLiteral("UPDATE Quote SET Discount = ?, Excess = ? WHERE QuoteID = ?"),
                   {QVariant::fromValue(Currency::fromCents(pick(0, 0, 1000, 2550, 9999))),
                    QVariant::fromValue(Currency::fromCents(pick(0, 0, 20000, 50000, 75000))),
                    quote});
        const int lines = std::uniform_int_distribution<int>(1, 14)(random);
        for (int i = 0; i < lines; ++i) {
            const int type = pick(0, 0, 1, 2, 2);
            // Views are 0, 1, 2 and 4, weighted toward 0, and these are the revisions that
            // allViews selects.
            const int view = pick(0, 0, 0, 1, 2, 4);
            // Charges run from one cent to $2,500.00. Only types 0 and 1 get markup and freight,
            // only type 0 gets an attribute, and only type 2 gets a rate type (1 to 3); the rest
            // get -1.
            addLine(quote, type, view, QStringLiteral("Item %1").arg(i + 1),
                    pick(1.0, 1.0, 2.0, 0.5, 1.5, 2.25, 3.0, 0.3, 12.0),
                    std::uniform_int_distribution<qint64>(1, 250000)(random),
                    type == 2 ? 0.0 : pick(0.0, 0.1, 0.125, 0.15, 0.25, 0.333),
                    type == 2 ? 0.0 : pick(0.0, 0.0, 0.05, 0.1), type == 0 ? pick(0, 2, 3, 4) : 0,
                    type == 2 ? pick(1, 2, 3) : -1);
        }
        return quote;
    }

    // The totals the quote window shows for the quote.
    QuoteTotals screenTotals(qint32 quote, float gst) {
        // Every detail row is read whatever its revision, with units, markup and freight as
        // floats. The totals are then calculated for the Estimate view with the quote's stored
        // discount and excess.
        QList<QuoteLine> lines;
        Recordset rs =
            db.OpenRecordset(QStringLiteral("SELECT * FROM QuoteDetail WHERE QuoteID = ?"),
                             RecordsetType::Snapshot, {quote});
        for (; !rs.IsEOF(); rs.MoveNext()) {
            QuoteLine l;
            l.type = rs.Fields(QStringLiteral("Type")).Value().toInt();
            l.revision = rs.Fields(QStringLiteral("Revision")).Value().toInt();
            l.adjustedCharge =
                rs.Fields(QStringLiteral("AdjustedCharge")).Value().value<Currency>();
            l.units = rs.Fields(QStringLiteral("Units")).Value().toFloat();
            l.markup = rs.Fields(QStringLiteral("Markup")).Value().toFloat();
            l.freight = rs.Fields(QStringLiteral("Freight")).Value().toFloat();
            lines.append(l);
        }
        Recordset q = db.OpenRecordset(QStringLiteral("SELECT Discount, Excess FROM Quote WHERE "
                                                      "QuoteID = ?"),
                                       RecordsetType::Snapshot, {quote});
        return QuoteTotals::calculate(lines, QuoteView::Estimate, {}, gst,
                                      q.Fields(0).Value().value<Currency>(),
                                      q.Fields(1).Value().value<Currency>());
    }

    static QString allViews(qint32 quote) {
        // Selects the quote's lines of revisions 0, 1, 4 and 2, which covers every view that
        // randomQuote produces.
        return QStringLiteral("{Quote.QuoteID}=%1 AND ( {QuoteDetail.Revision} = 0 OR  "
                              "{QuoteDetail.Revision} = 1 OR  {QuoteDetail.Revision} = 4 OR  "
                              "{QuoteDetail.Revision} = 2)")
            .arg(quote);
    }
};

TEST_F(ReconciliationTest, EveryDocumentOfRandomQuotesAddsUp) {
    // The fixed seed makes the quotes the same on every run, so a failing quote can be reproduced.
    std::mt19937 random(20261213);
    // Clearing the fixture's quote and lines leaves only the random quotes in the database.
    db.Execute(QStringLiteral("DELETE FROM QuoteDetail"));
    db.Execute(QStringLiteral("DELETE FROM Quote"));
    const char* gstRates[] = {"10", "15", "12.5", "0"};
    int checked = 0;
    for (int batch = 0; batch < 4; ++batch) {
        // The rate is written to the configuration before each batch and also passed to
        // screenTotals, so both sides use the same GST.
        config.Execute(QStringLiteral("UPDATE Config SET GST = ") +
                       QString::fromLatin1(gstRates[batch]));
        for (int n = 0; n < 60; ++n) {
            const qint32 quote = randomQuote(random);
            const QString one = QStringLiteral("{Quote.QuoteID}=%1").arg(quote);
            // Four renderings per quote: QUOTEFMT2 limited to revision 0, QUOINVFMT2 with all
            // views and with revision 4 only, and INVOICEFMT2 for the whole quote.
            const struct {
                const char* templateName;
                QString formula;
            } documents[] = {
                {"QUOTEFMT2.RPT", one + QStringLiteral(" AND {QuoteDetail.Revision}= 0")},
                {"QUOINVFMT2.RPT", allViews(quote)},
                {"QUOINVFMT2.RPT", one + QStringLiteral(" AND ( {QuoteDetail.Revision} = 4)")},
                {"INVOICEFMT2.RPT", one},
            };
            for (const auto& d : documents) {
                const QString text = textOf(QString::fromLatin1(d.templateName), d.formula);
                const QStringList faults = reconcile(text);
                EXPECT_TRUE(faults.isEmpty())
                    << d.templateName << " quote " << quote << ": "
                    << faults.join(QStringLiteral("; ")).toStdString() << "\n"
                    << text.toStdString();
                ++checked;
            }
            // The whole job on paper is the whole job on screen.
            const QuoteTotals t =
                screenTotals(quote, QString::fromLatin1(gstRates[batch]).toFloat());
            const QString whole = textOf(QStringLiteral("INVOICEFMT2.RPT"), one);
            // Each screen figure must appear as formatted money with two spaces before it and a
            // line end after it, that is, as the last value on some row.
            for (const Currency figure : {t.jobSum, t.gst, t.grandTotal})
                EXPECT_TRUE(whole.contains(QRegularExpression(QStringLiteral("  %1\n").arg(
                    QRegularExpression::escape(FormatCurrency(figure))))))
                    << "quote " << quote << ": " << FormatCurrency(figure).toStdString();
            // Only n = 0, 15, 30 and 45 of each batch, four quotes per batch, take the PDF and
            // spreadsheet paths.
            if (n % 15 == 0) {
                const QString pdf = folder.filePath(QStringLiteral("r.pdf"));
                ASSERT_EQ(ReportRun::Completed,
                          runToFile(QStringLiteral("INVOICE.RPT"), one, 7, pdf));
                // pdftotext -layout keeps each printed row on one text line, so the same reconcile
                // applies to its standard output.
                const QString text = run(QStringLiteral("pdftotext"),
                                         {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
                const QStringList faults = reconcile(text);
                EXPECT_TRUE(faults.isEmpty())
                    << "PDF quote " << quote << ": "
                    << faults.join(QStringLiteral("; ")).toStdString() << "\n"
                    << text.toStdString();

                const QString xlsx = folder.filePath(QStringLiteral("r.xlsx"));
                ASSERT_EQ(ReportRun::Completed,
                          runToFile(QStringLiteral("QUOINVFMT2.RPT"), allViews(quote), 19, xlsx));
                const QHash<QString, QString> cells = cellsOf(
                    run(QStringLiteral("unzip"),
                        {QStringLiteral("-p"), xlsx, QStringLiteral("xl/worksheets/sheet1.xml")}),
                    run(QStringLiteral("unzip"),
                        {QStringLiteral("-p"), xlsx, QStringLiteral("xl/sharedStrings.xml")}));
                // Columns: quote, section, description, quantity, unit price (E), amount (F);
                // the totals' labels in E and amounts in F under the lines.
                Currency lines;
                QHash<QString, Currency> totals;
                // Rows 4 to 99 are scanned. A row with a value in column A is a line; any other
                // row with an amount in F is a totals row keyed by its label in E.
                for (int r = 4; r < 100; ++r) {
                    const QString amountCell = QStringLiteral("F%1").arg(r);
                    if (!cells.contains(amountCell))
                        continue;
                    const Currency amount =
                        Currency::fromDouble(cells.value(amountCell).toDouble());
                    if (cells.contains(QStringLiteral("A%1").arg(r))) {
                        lines += amount;
                        const Currency unit = Currency::fromDouble(
                            cells.value(QStringLiteral("E%1").arg(r)).toDouble());
                        const Currency gap =
                            amountOf(unit, cells.value(QStringLiteral("D%1").arg(r))) - amount;
                        // A gap of 100 raw units is one cent, the same tolerance reconcile allows.
                        EXPECT_LE(std::abs(gap.raw()), 100) << "xlsx row " << r;
                    } else {
                        totals.insert(cells.value(QStringLiteral("E%1").arg(r)), amount);
                    }
                }
                // QHash::value gives zero for a missing label, so a sheet without Discount or
                // Excess rows is checked as if those were zero.
                EXPECT_EQ(lines, totals.value(QStringLiteral("Subtotal"))) << "xlsx " << quote;
                EXPECT_EQ(totals.value(QStringLiteral("Subtotal")) +
                              totals.value(QStringLiteral("Total GST")) -
                              totals.value(QStringLiteral("Discount")) -
                              totals.value(QStringLiteral("Excess")),
                          totals.value(QStringLiteral("Amount Due")))
                    << "xlsx " << quote;
                checked += 2;
            }
        }
    }
    // 4 batches x 60 quotes x 4 documents is 960, plus 4 sampled quotes x 4 batches x 2 exports is
    // 32, giving 992.
    EXPECT_EQ(4 * 60 * 4 + 4 * 4 * 2, checked);
}
