/*
 * Runs reports to PDF, OpenDocument text and spreadsheet files, then reads them back with outside
 * tools: pdftotext for PDF text, unzip -p for the XML inside the packages. It checks headings,
 * lines, totals, numeric cells, escaping, page breaks and which page the totals land on. The
 * SpreadsheetWriter tests call the writer directly with hand-built sheets to check sheet naming,
 * cut text and failure handling.
 */
#include "ReportFixture.h"
#include "core/Currency.h"
#include "report/SpreadsheetWriter.h"

#include <QRegularExpression>
#include <QTemporaryDir>

// The file exports read back with their own tools: PDF text, the OpenDocument and spreadsheet
// packages' XML.
namespace {
// The estimate alone, revision 0, of the fixture's quote.
const QString kQuoteFormula = QStringLiteral("{Quote.QuoteID}=1 AND {QuoteDetail.Revision}= 0");

// The PDF's text, its ligatures ("fi") written out.
QString pdfText(const QString& pdf) {
    // -layout keeps the column layout, and "-" sends the text to standard output. Compatibility
    // normalisation (NFKC) turns ligature characters back into their separate letters.
    return ReportTest::run(QStringLiteral("pdftotext"),
                           {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
        .normalized(QString::NormalizationForm_KC);
}

QString unzip(const QString& package, const QString& member) {
    // -p writes the named member of the package to standard output instead of unpacking it.
    return ReportTest::run(QStringLiteral("unzip"), {QStringLiteral("-p"), package, member});
}
} // namespace

TEST_F(ReportTest, PdfOfTheQuoteHoldsItsHeadingsLinesAndTotals) {
    const QString pdf = folder.filePath(QStringLiteral("quote.pdf"));
    // Code 7 is PDF. A failure prints the run's last error.
    ASSERT_EQ(ReportRun::Completed, runToFile(QStringLiteral("QUOTE.RPT"), kQuoteFormula, 7, pdf))
        << lastError.toStdString();
    keepSample(pdf);
    const QString text = pdfText(pdf);
    // The letterhead, heading, vehicle and claim, section headings, a line, subtotal and balance,
    // and the page footer.
    for (const char* expected :
         {"Smith Panels & Paint", "ABN 12 345 678 901", "QUOTATION", "1ABC234", "JTNBV58E30J012345",
          "CL-7788", "New Parts", "Refinishing", "Front Bumper Bar", "$585.00", "$2,014.50",
          "$1,965.95", "Page 1 of "})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    // The revision 0 formula keeps out the sublet line.
    EXPECT_FALSE(text.contains(QStringLiteral("Wheel alignment"))) << "a sublet line";
}

TEST_F(ReportTest, OpenDocumentTextHoldsTheLinesAndTotals) {
    const QString odt = folder.filePath(QStringLiteral("quote.odt"));
    ASSERT_EQ(ReportRun::Completed,
              runToFile(QStringLiteral("QUOINVFMT2.RPT"),
                        QStringLiteral("{Quote.QuoteID}=1 AND ( {QuoteDetail.Revision} = 0 OR  "
                                       "{QuoteDetail.Revision} = 1)"),
                        17, odt))
        << lastError.toStdString();
    // The mimetype member is how OpenDocument identifies a text document.
    EXPECT_EQ("application/vnd.oasis.opendocument.text",
              unzip(odt, QStringLiteral("mimetype")).toStdString());
    const QString content = unzip(odt, QStringLiteral("content.xml"));
    // Text in content.xml is escaped XML, so the ampersand reads as "&amp;".
    for (const char* expected : {"Smith Panels &amp; Paint", "Wheel alignment (sublet)",
                                 "Unit Price", "$2,053.95", "Remove and Replace"})
        EXPECT_TRUE(content.contains(QString::fromUtf8(expected))) << expected;
    // Revisions 0 and 1 take the sublet line but not the supplementary one.
    EXPECT_FALSE(content.contains(QStringLiteral("Refinish LH door"))) << "a supplementary line";
}

TEST_F(ReportTest, SpreadsheetHasOneRowPerLineWithTypedAmountsAndTotals) {
    const QString xlsx = folder.filePath(QStringLiteral("quote.xlsx"));
    ASSERT_EQ(ReportRun::Completed,
              runToFile(QStringLiteral("QUOTEFMT2.RPT"), kQuoteFormula, 19, xlsx))
        << lastError.toStdString();
    const QString sheet = unzip(xlsx, QStringLiteral("xl/worksheets/sheet1.xml"));
    const QString strings = unzip(xlsx, QStringLiteral("xl/sharedStrings.xml"));
    const QString styles = unzip(xlsx, QStringLiteral("xl/styles.xml"));
    // Title, headings, 8 estimate lines, a blank row and 5 totals.
    EXPECT_EQ(1 + 1 + 8 + 5, sheet.count(QStringLiteral("<row ")));
    EXPECT_TRUE(strings.contains(QStringLiteral("Front Bumper Bar")));
    EXPECT_TRUE(strings.contains(QStringLiteral("Amount Due")));
    // Amounts must be written as numbers, not as strings holding dollar text.
    EXPECT_FALSE(strings.contains(QStringLiteral("$585.00"))) << "amounts are numbers";
    // The bumper's unit price and amount 585, the amount due 1965.95 and 1.5 hours at 55 are
    // number cells in a currency format.
    for (const char* number : {"<v>585</v>", "<v>1965.95</v>", "<v>82.5</v>"})
        EXPECT_TRUE(sheet.contains(QString::fromLatin1(number))) << number;
    // The capture group accepts any style index, as long as the bumper's amount in F4 is a styled
    // number cell.
    const QRegularExpression moneyCell(QStringLiteral("<c r=\"F4\" s=\"(\\d+)\"><v>585</v>"));
    EXPECT_TRUE(moneyCell.match(sheet).hasMatch()) << sheet.toStdString();
    // The number format that shows the currency sign and two decimals.
    EXPECT_TRUE(styles.contains(
        QStringLiteral("formatCode=\"&quot;$&quot;#,##0.00;-&quot;$&quot;#,##0.00\"")))
        << styles.toStdString();
}

// Template titles are user-editable: any title names the sheet, and no text is lost silently.
TEST(SpreadsheetWriterTest, AnyTitleNamesTheSheetAndCutTextSaysSo) {
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("out.xlsx"));
    struct Case {
        QString title;
        QString sheet;
    };
    const Case cases[] = {
        {QStringLiteral("Quote [1]: a/b\\c*?"), QStringLiteral("Quote _1__ a_b_c__")},
        {QStringLiteral("'Smith's quote'"), QStringLiteral("Smith's quote")},
        {QStringLiteral("123456789012345678901234567890'more"),
         QStringLiteral("123456789012345678901234567890")},
        {QStringLiteral("history"), QStringLiteral("history_")},
        {QStringLiteral("''"), QStringLiteral("Sheet1")},
    };
    // 40000 characters is more than the 32767 a cell holds.
    const QString longText(40000, QLatin1Char('x'));
    const QString withNul = QStringLiteral("before") + QChar(0) + QStringLiteral("after");
    // Each case overwrites the same file, so the strings checked after the loop come from the last
    // write.
    for (const Case& c : cases) {
        ReportData::Sheet sheet;
        sheet.title = c.title;
        sheet.headings = {QStringLiteral("Text")};
        sheet.rows = {{longText}, {withNul}};
        QString error;
        ASSERT_TRUE(SpreadsheetWriter::write(sheet, xlsx, &error)) << error.toStdString();
        const QString book = unzip(xlsx, QStringLiteral("xl/workbook.xml"));
        EXPECT_TRUE(book.contains(QStringLiteral("<sheet name=\"%1\"").arg(c.sheet)))
            << book.toStdString();
    }
    const QString strings = unzip(xlsx, QStringLiteral("xl/sharedStrings.xml"));
    const QString note = QStringLiteral(" [cut: longer than a spreadsheet cell holds]");
    // The kept text plus the note fills the cell exactly: 32767 - note.size() x's, then the note.
    EXPECT_TRUE(strings.contains(QStringLiteral("<t>") +
                                 QString(32767 - note.size(), QLatin1Char('x')) + note +
                                 QStringLiteral("</t>")));
    // Text after a NUL is dropped, and the cell says so.
    EXPECT_TRUE(
        strings.contains(QStringLiteral("<t>before [cut: the rest followed a NUL character]</t>")));
}

TEST(SpreadsheetWriterTest, AFailedWriteIsReportedAndLeavesNoFile) {
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("out.xlsx"));
    ReportData::Sheet sheet;
    sheet.title = QStringLiteral("Rows");
    sheet.headings = {QStringLiteral("Amount"), QStringLiteral("Total")};
    // The totals fall past the last row a sheet holds.
    sheet.rows.resize(1048576);
    sheet.totals = {{QStringLiteral("Total"), QVariant::fromValue(Currency::fromCents(100))}};
    QString error;
    // The write fails with an error naming the file.
    EXPECT_FALSE(SpreadsheetWriter::write(sheet, xlsx, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("The spreadsheet '") + xlsx +
                                 QStringLiteral("' could not be written: ")))
        << error.toStdString();
    // No partial file is left behind.
    EXPECT_FALSE(QFileInfo::exists(xlsx));
}

// A client named as markup, a template tag and an entity: every export shows the text itself.
TEST_F(ReportTest, HostileValuesAppearLiterallyInEveryOutput) {
    // The values look like markup, a template tag and an XML entity.
    db.Execute(QStringLiteral("UPDATE Client SET ContactFirstName = '<script>', "
                              "ContactLastName = '{{x}}', BillingAddress = '&amp;'"));
    const QString hostile[] = {QStringLiteral("<script>"), QStringLiteral("{{x}}"),
                               QStringLiteral("&amp;")};

    // Plain text must show each value exactly as stored.
    const QString text = textOf(QStringLiteral("QUOTEFMT2.RPT"), kQuoteFormula);
    for (const QString& h : hostile)
        EXPECT_TRUE(text.contains(h)) << h.toStdString();

    const QString pdf = folder.filePath(QStringLiteral("h.pdf"));
    ASSERT_EQ(ReportRun::Completed, runToFile(QStringLiteral("QUOTE.RPT"), kQuoteFormula, 7, pdf));
    const QString pdfContent = pdfText(pdf);
    for (const QString& h : hostile)
        EXPECT_TRUE(pdfContent.contains(h)) << h.toStdString();

    const QString odt = folder.filePath(QStringLiteral("h.odt"));
    ASSERT_EQ(ReportRun::Completed,
              runToFile(QStringLiteral("QUOTEFMT2.RPT"), kQuoteFormula, 17, odt));
    const QString content = unzip(odt, QStringLiteral("content.xml"));
    // In XML, "<" and ">" must be escaped. "&amp;" must gain another escape rather than be read as
    // an entity, and the braces pass through unexpanded.
    EXPECT_TRUE(content.contains(QStringLiteral("&lt;script&gt;")));
    EXPECT_TRUE(content.contains(QStringLiteral("{{x}}")));
    EXPECT_TRUE(content.contains(QStringLiteral("&amp;amp;")));

    // The client list selects on Selected, so the client is marked first.
    db.Execute(QStringLiteral("UPDATE Client SET Selected = True"));
    const QString list =
        textOf(QStringLiteral("CLIENT.RPT"), QStringLiteral("{Client.Selected}=True"));
    for (const QString& h : hostile)
        EXPECT_TRUE(list.contains(h)) << h.toStdString();

    const QString xlsx = folder.filePath(QStringLiteral("h.xlsx"));
    ASSERT_EQ(ReportRun::Completed, runToFile(QStringLiteral("CLIENT.RPT"),
                                              QStringLiteral("{Client.Selected}=True"), 19, xlsx));
    const QString strings = unzip(xlsx, QStringLiteral("xl/sharedStrings.xml"));
    EXPECT_TRUE(strings.contains(QStringLiteral("&lt;script&gt;")));
    EXPECT_TRUE(strings.contains(QStringLiteral("{{x}}")));
    EXPECT_TRUE(strings.contains(QStringLiteral("&amp;amp;")));
}

// Every document of one line, of the fixture's lines, of 40 and of 200 lines goes to PDF with its
// heading, and long ones run over pages that repeat the table's headings.
TEST_F(ReportTest, EveryDocumentRendersToPdfAtOneAndTwoHundredLines) {
    // One single-line quote, plus the fixture's quote, a 40-line quote and a 200-line quote, each
    // rendered with every document.
    const qint32 oneLine = addQuote();
    addLine(oneLine, 0, 0, QStringLiteral("Rear Bumper Bar"), 1, 39000, 0.25, 0, 0, -1, 1);
    const qint32 longQuote = addQuote();
    // The modulo patterns vary each line's arguments in a repeating cycle, so the long quotes mix
    // kinds of line, charges and optional values.
    for (int i = 0; i < 200; ++i)
        addLine(longQuote, i % 3 == 2 ? 2 : i % 3, 0, QStringLiteral("Repair item %1").arg(i + 1),
                1 + i % 4, 2000 + 13 * i, i % 3 == 2 ? 0 : 0.2, 0, (i % 3 == 0) ? 0 : 0,
                i % 3 == 2 ? 1 + i % 3 : -1, i % 6 == 0 ? QVariant(1) : QVariant(2));
    const qint32 fortyLines = addQuote();
    for (int i = 0; i < 40; ++i)
        addLine(fortyLines, i % 5 == 4 ? 2 : i % 2, i % 7 == 6 ? 4 : (i % 11 == 10 ? 2 : 0),
                QStringLiteral("Supplementary repair to panel %1").arg(i + 1), 1 + i % 3,
                4500 + 731 * i, i % 5 == 4 ? 0 : 0.125, i % 4 == 0 ? 0.05 : 0, i % 4,
                i % 5 == 4 ? 1 + i % 3 : -1, i % 3 == 0 ? QVariant(2) : QVariant());
    const struct {
        const char* templateName;
        const char* heading;
        const char* clause;
        const char* columnHeading;
    } documents[] = {
        {"QUOTE.RPT", "QUOTATION", " AND {QuoteDetail.Revision}= 0", "Description"},
        {"QUOINV.RPT", "QUOTATION",
         " AND ( {QuoteDetail.Revision} = 0 OR  {QuoteDetail.Revision} = 1)", "Description"},
        {"JOBCARD.RPT", "JOB CARD", "", "Work to be done"},
        {"INVOICE.RPT", "TAX INVOICE", "", "Description"},
        {"PARTLST.RPT", "PARTS LIST", "", "Part No."},
        {"THANKS.RPT", "Dear Jane", "", ""},
        {"EXCESS.RPT", "Insurance excess payable by the owner", "", ""},
    };
    for (const auto& d : documents)
        for (const qint32 quote : {oneLine, quoteId, fortyLines, longQuote}) {
            // Each run overwrites the same file; keepSample gets a suffix of template name without
            // ".RPT" and quote ID to tell the runs apart.
            const QString pdf = folder.filePath(QStringLiteral("d.pdf"));
            ASSERT_EQ(ReportRun::Completed,
                      runToFile(QString::fromLatin1(d.templateName),
                                QStringLiteral("{Quote.QuoteID}=%1").arg(quote) +
                                    QString::fromLatin1(d.clause),
                                7, pdf))
                << d.templateName << lastError.toStdString();
            keepSample(pdf, QStringLiteral("_%1_%2")
                                .arg(QString::fromLatin1(d.templateName).chopped(4))
                                .arg(quote));
            const QString text = pdfText(pdf);
            // The thank-you note and excess invoice are checked by their opening text, since they
            // have no table heading.
            EXPECT_TRUE(text.contains(QString::fromLatin1(d.heading))) << d.templateName;
            EXPECT_TRUE(text.contains(QStringLiteral("Smith Panels & Paint"))) << d.templateName;
            // Only documents with a table are checked for repeated headings, and only on the
            // 200-line quote, which must reach at least three pages.
            if (quote == longQuote && *d.columnHeading) {
                // pdftotext separates pages with form feeds.
                const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
                ASSERT_GE(pages.size(), 3) << d.templateName;
                EXPECT_TRUE(pages[2].contains(QString::fromLatin1(d.columnHeading)))
                    << d.templateName << ": the table's headings on a later page";
                // The footer counts the pages, e.g. "Page 3 of 5" when the split gives five pages.
                EXPECT_TRUE(pages[2].contains(QStringLiteral("Page 3 of %1").arg(pages.size())))
                    << d.templateName;
            }
        }
    for (const char* list : {"CLIENT.RPT", "VEHICLE.RPT", "EMPLOYEE.RPT", "SUPPLIER.RPT",
                             "ITEM.RPT", "RATE.RPT", "INSURER.RPT"}) {
        const QString pdf = folder.filePath(QStringLiteral("l.pdf"));
        // The list reports run with an empty formula, so no records are filtered out.
        ASSERT_EQ(ReportRun::Completed, runToFile(QString::fromLatin1(list), QString(), 7, pdf))
            << list << lastError.toStdString();
        keepSample(pdf, QStringLiteral("_") + QString::fromLatin1(list).chopped(4));
        // Each list ends with its record count.
        EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("record(s)"))) << list;
    }
}

// Quotes of growing length put their last line at every place near a page's foot: the page that
// holds the totals also holds the quote's last line, and the column headings over it.
TEST_F(ReportTest, TheTotalsStayWithTheLastLines) {
    const QString pdf = folder.filePath(QStringLiteral("tail.pdf"));
    // Adding one line each time moves the last line through every position near the foot of a
    // page.
    for (int count = 26; count <= 40; ++count) {
        const qint32 quote = addQuote();
        for (int i = 1; i <= count; ++i)
            addLine(quote, 0, 0, QStringLiteral("Panel part %1").arg(i, 3, 10, QLatin1Char('0')), 1,
                    1000 + i);
        ASSERT_EQ(
            ReportRun::Completed,
            runToFile(QStringLiteral("QUOTE.RPT"),
                      QStringLiteral("{Quote.QuoteID}=%1 AND {QuoteDetail.Revision}= 0").arg(quote),
                      7, pdf))
            << lastError.toStdString();
        const QStringList pages = pdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        // The first page that contains "Subtotal" is taken as the totals page.
        const auto totals = std::find_if(pages.begin(), pages.end(), [](const QString& page) {
            return page.contains(QStringLiteral("Subtotal"));
        });
        ASSERT_NE(totals, pages.end()) << count;
        EXPECT_TRUE(totals->contains(QStringLiteral("Excess payable by the owner"))) << count;
        EXPECT_TRUE(
            totals->contains(QStringLiteral("Panel part %1").arg(count, 3, 10, QLatin1Char('0'))))
            << count << " lines: the totals without the last line on page "
            << (totals - pages.begin() + 1);
        // The totals page must repeat the column headings over the last line.
        EXPECT_TRUE(totals->contains(QStringLiteral("Description"))) << count;
        // Only multi-page results are kept as samples, as only they test the page break.
        if (pages.size() > 1)
            keepSample(pdf, QStringLiteral("_%1").arg(count));
    }
}
