/*
 * Renders the workshop's documents and list reports to text through the fixture's textOf and
 * checks what they print. A parameterised suite compares each template and selection formula with
 * a stored reference file. The other tests each pin one behaviour: which lines feed the totals,
 * when cost and markup print, when an invoice may be titled a tax invoice, how overflow and long
 * values are handled. Most tests change rows through db or config first and then render, so each
 * render sees the data as it stands at that moment. The sample-workshop test also swaps quotePath
 * and puts it back before its last render.
 */
#include "ReportFixture.h"

#include "core/QuoteCodes.h"
#include "quote/QuoteDocument.h"
#include "quote/SampleWorkshop.h"
#include "report/ReportTemplate.h"

#include <QDir>
#include <QRegularExpression>

// Each document and print option rendered to text and compared with its checked-in reference.
// TAVRIN_UPDATE_GOLDEN=1 rewrites the references.
namespace {
// One reference case: the reference file under REPORT_GOLDEN_DIR, the template to run and the
// selection formula handed to it.
struct Golden {
    // Also the source of the test's name, once its four-character ".txt" suffix is chopped.
    const char* file;
    const char* templateName;
    // An empty formula runs the report with no selection.
    const char* formula;
};

// Googletest finds this overload by argument-dependent lookup and uses it to print a parameter in
// failure messages, so a failing case shows its reference file instead of raw bytes.
void PrintTo(const Golden& golden, std::ostream* os) {
    *os << golden.file;
}

// The QUOINVFMT2 rows differ only in which revision values the formula ORs together, so each
// combination has its own reference.
const Golden kGolden[] = {
    {"quote_estimate.txt", "QUOTEFMT2.RPT", "{Quote.QuoteID}=1 AND {QuoteDetail.Revision}= 0"},
    {"quoinv_estimate_sublet.txt", "QUOINVFMT2.RPT",
     "{Quote.QuoteID}=1 AND ( {QuoteDetail.Revision} = 0 OR  {QuoteDetail.Revision} = 1)"},
    {"quoinv_all_views.txt", "QUOINVFMT2.RPT",
     "{Quote.QuoteID}=1 AND ( {QuoteDetail.Revision} = 0 OR  {QuoteDetail.Revision} = 1 OR  "
     "{QuoteDetail.Revision} = 4 OR  {QuoteDetail.Revision} = 2)"},
    {"quoinv_supplementary.txt", "QUOINVFMT2.RPT",
     "{Quote.QuoteID}=1 AND ( {QuoteDetail.Revision} = 4)"},
    {"jobcard.txt", "JOBCARDFMT2.RPT", "{Quote.QuoteID}=1"},
    {"invoice.txt", "INVOICEFMT2.RPT", "{Quote.QuoteID}=1"},
    {"partlst.txt", "PARTLSTFMT2.RPT", "{Quote.QuoteID}=1"},
    {"excess.txt", "EXCESSFMT2.RPT", "{Quote.QuoteID}=1"},
    {"thanks.txt", "THANKSFMT2.RPT", "{Quote.QuoteID}=1"},
    {"client.txt", "CLIENT.RPT", "{Client.ClientID}= 1"},
    {"vehicle.txt", "VEHICLE.RPT", "{Vehicle.Selected}=True"},
    {"employee.txt", "EMPLOYEE.RPT", "{Employee.EmployeeID}= 1"},
    {"supplier.txt", "SUPPLIER.RPT", ""},
    {"item.txt", "ITEM.RPT", ""},
    {"rate.txt", "RATE.RPT", ""},
    {"insurer.txt", "INSURER.RPT", ""},
};
} // namespace

// ReportTest supplies the databases, textOf and the folders; WithParamInterface adds GetParam over
// the kGolden entries.
class DocumentsTest : public ReportTest, public testing::WithParamInterface<Golden> {};

TEST_P(DocumentsTest, TextMatchesReference) {
    // Rows the list reports need: every vehicle is marked selected to match VEHICLE.RPT's formula,
    // and the rate and insurer lists each get a row.
    db.Execute(QStringLiteral("UPDATE Vehicle SET Selected = True"));
    db.Execute(QStringLiteral("INSERT INTO Rate (Class, SubClass, Rate, Type, RateTypeID) VALUES "
                              "('Standard', 'Panel', 55, 2, 1)"));
    db.Execute(QStringLiteral("INSERT INTO Insurer (Name, ABN, PhoneNumber) VALUES ('Insure Co', "
                              "'98 765 432 109', '13 13 13')"));
    // The rows above are written before rendering, so every reference, the document ones included,
    // is taken with them in place.
    const Golden& g = GetParam();
    const QString text =
        textOf(QString::fromLatin1(g.templateName), QString::fromLatin1(g.formula));
    const QString path =
        QDir(QStringLiteral(REPORT_GOLDEN_DIR)).filePath(QString::fromLatin1(g.file));
    // With TAVRIN_UPDATE_GOLDEN set, the rendered text overwrites the reference and the test ends
    // without comparing. A new case therefore needs one run in this mode before it can pass.
    if (qEnvironmentVariableIsSet("TAVRIN_UPDATE_GOLDEN")) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
        return;
    }
    // A missing reference fails here, and the message shows the path it looked for.
    QFile reference(path);
    ASSERT_TRUE(reference.open(QIODevice::ReadOnly)) << path.toStdString();
    // Both sides are compared as std::string so that a mismatch prints the two texts in full.
    EXPECT_EQ(QString::fromUtf8(reference.readAll()).toStdString(), text.toStdString());
}

// Each instance is named after its reference file with the four-character ".txt" cut off, e.g.
// "quote_estimate.txt" gives Golden/DocumentsTest.TextMatchesReference/quote_estimate.
INSTANTIATE_TEST_SUITE_P(Golden, DocumentsTest, testing::ValuesIn(kGolden),
                         [](const testing::TestParamInfo<Golden>& info) {
                             QString name = QString::fromLatin1(info.param.file);
                             name.chop(4);
                             return name.toStdString();
                         });

// The thank-you note thanks the client (the owner) for what the owner paid, never for the
// insurer's share; it says the account is paid in full only when nothing is owed.
TEST_F(ReportTest, TheThankYouNoteThanksTheOwnerForTheOwnersPayments) {
    // Adds one payment to the fixture's quote: cents become a Currency and the date is fixed, so
    // the text checked below stays the same on every run.
    const auto pay = [this](qint64 cents, int payer) {
        db.Execute(QStringLiteral("INSERT INTO Payment (QuoteID, Amount, PaymentDate, Payer) "
                                  "VALUES (?, ?, ?, ?)"),
                   {quoteId, QVariant::fromValue(Currency::fromCents(cents)),
                    QDateTime(QDate(2026, 3, 13), QTime(0, 0)), payer});
    };
    const QString formula = QStringLiteral("{Quote.QuoteID}=%1").arg(quoteId);
    // With only this payment recorded, the note confirms payment in general terms and does not
    // claim the account is settled.
    pay(100000, 1); // the insurer's part payment
    QString text = textOf(QStringLiteral("THANKSFMT2.RPT"), formula);
    EXPECT_TRUE(text.contains(QStringLiteral("We confirm that payment for this job has been "
                                             "received.\n")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("paid in full")));

    // The two owner payments sum to 15000 + 5000 = 20000 cents, so the note must say $200.00 and
    // leave out the $1,000.00 of the other payer.
    pay(15000, 0);
    pay(5000, 0);
    text = textOf(QStringLiteral("THANKSFMT2.RPT"), formula);
    EXPECT_TRUE(text.contains(
        QStringLiteral("We confirm receipt of your payment of $200.00 on 13 Mar 2026.\n")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("$1,000.00")));
    // The $1,200 received in all still leaves a balance owed, so "paid in full" must stay absent.
    EXPECT_FALSE(text.contains(QStringLiteral("paid in full")));
}

// Every delivered template is seeded, reads, and has one table for every slot its standard
// binding fills.
TEST_F(ReportTest, EveryDeliveredTemplateMatchesItsBinding) {
    // The count pins the set of delivered templates; adding or removing one means changing 21
    // here.
    const QStringList names = ReportTemplates::names();
    EXPECT_EQ(21, names.size());
    for (const QString& name : names) {
        QString error;
        // Each template is loaded from the program folder, and a load failure reports the error
        // text it gave.
        const auto tmpl = ReportTemplate::load(ProgramFolder::filePath(name), &error);
        ASSERT_TRUE(tmpl) << name.toStdString() << ": " << error.toStdString();
        EXPECT_TRUE(tmpl->hasPart(ReportTemplate::Part::Html)) << name.toStdString();
        EXPECT_TRUE(tmpl->hasPart(ReportTemplate::Part::Text)) << name.toStdString();
        // The ranges map the quote and configuration files onto the template's table slots, so the
        // last range's LastTable + 1 is the number of tables the template must declare.
        const QList<DataFileRange> ranges = StandardDataFiles(name, quotePath, configPath);
        ASSERT_FALSE(ranges.isEmpty()) << name.toStdString();
        EXPECT_EQ(ranges.last().LastTable + 1, tmpl->tables().size()) << name.toStdString();
        // The second range's first slot must be the template's Config table.
        const int configSlot = ranges[1].FirstTable;
        EXPECT_EQ("Config", tmpl->tables().value(configSlot).toStdString()) << name.toStdString();
    }
}

// The totals block is that of the printed lines, worked by hand: an estimate-only quote leaves
// the sublet, supplementary and adjustment lines out of its totals; adjustments print as their
// own deduction section; an excess splits the total between the owner and the insurer.
TEST_F(ReportTest, TotalsAreThoseOfThePrintedLines) {
    // Picks out the totals block: rows indented by at least ten spaces that carry a dollar sign.
    // simplified() folds their column padding to single spaces, so "Subtotal      $2,014.50"
    // compares as "Subtotal $2,014.50".
    const auto totalsOf = [this](const QString& formula) {
        const QString text = textOf(QStringLiteral("QUOINVFMT2.RPT"), formula);
        QStringList rows;
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("          ")) && line.contains(QLatin1Char('$')))
                rows.append(line.simplified());
        return rows;
    };
    db.Execute(QStringLiteral("INSERT INTO Insurer (Name, PostalAddress, City, PostCode) VALUES "
                              "('Insure Co', 'PO Box 9', 'Sydney', '2000')"));
    // Worked from the fixture's quote: 2,014.50 + GST 201.45 - discount 50 = 2,165.95; the owner
    // pays the 200 excess and the insurer the 1,965.95 left.
    EXPECT_EQ((QStringList{"New Parts subtotal $585.00", "Non-genuine Parts subtotal $216.00",
                           "Second hand Parts subtotal $345.00", "Exchange Parts subtotal $286.00",
                           "Miscellaneous subtotal $95.00", "Repair subtotal $165.00",
                           "Remove and Replace subtotal $82.50", "Refinishing subtotal $240.00",
                           "Subtotal $2,014.50", "GST 10% $201.45", "Less discount $50.00",
                           "Total (incl. GST) $2,165.95", "Excess payable by the owner $200.00",
                           "Balance payable by Insure Co $1,965.95"}),
              totalsOf(QStringLiteral("{Quote.QuoteID}=1 AND {QuoteDetail.Revision}= 0")));

    // Zeroes discount and excess on every quote.
    db.Execute(QStringLiteral("UPDATE Quote SET Discount = 0, Excess = 0"));
    const qint32 quote = addQuote();
    // Repeats the update for the quote just added, which came into being after the first update.
    db.Execute(QStringLiteral("UPDATE Quote SET Discount = 0, Excess = 0 WHERE QuoteID = ?"),
               {quote});
    // A charge of 10000 cents with 0.25 markup and 0.05 freight: 100 x 1.30 = 130 a unit, x 2 =
    // 260.
    addLine(quote, 0, 0, QStringLiteral("Part"), 2, 10000, 0.25, 0.05);
    // The formula takes revisions 0 and 2 of the new quote only.
    const QString both = QStringLiteral("{Quote.QuoteID}=%1 AND ( {QuoteDetail.Revision} = 0 OR "
                                        " {QuoteDetail.Revision} = 2)")
                             .arg(quote);
    // With no discount and no excess, the total is headed "Total Cost" and no owner or insurer
    // split is printed: 260 + GST 26 = 286.
    EXPECT_EQ((QStringList{"New Parts subtotal $260.00", "Subtotal $260.00", "GST 10% $26.00",
                           "Total Cost $286.00"}),
              totalsOf(both));

    // The $60 line is printed in its own deducted section: 260 - 60 = 200, + GST 20, - discount 10
    // = 210, of which 100 is the excess and 110 the insurer's balance.
    addLine(quote, 0, 2, QStringLiteral("Betterment"), 1, 6000);
    db.Execute(QStringLiteral("UPDATE Quote SET Discount = 10, Excess = 100 WHERE QuoteID = ?"),
               {quote});
    EXPECT_EQ((QStringList{"New Parts subtotal $260.00", "Adjustments (deducted) subtotal ($60.00)",
                           "Subtotal $200.00", "GST 10% $20.00", "Less discount $10.00",
                           "Total (incl. GST) $210.00", "Excess payable by the owner $100.00",
                           "Balance payable by Insure Co $110.00"}),
              totalsOf(both));

    // A null GST rate prints as GST $0.00, so the balance becomes 200 - 10 - 100 = 90.
    config.Execute(QStringLiteral("UPDATE Config SET GST = Null"));
    const QStringList noGst = totalsOf(both);
    EXPECT_TRUE(noGst.contains(QStringLiteral("GST $0.00"))) << noGst.join('|').toStdString();
    EXPECT_TRUE(noGst.contains(QStringLiteral("Balance payable by Insure Co $90.00")));
}

// A quote whose lines the caller has just read (the print command numbers them first) prints
// those lines; the others are read as usual.
TEST_F(ReportTest, LinesHandedToTheRunArePrintedWithoutReadingThemAgain) {
    const qint32 quote = addQuote();
    addLine(quote, 0, 0, QStringLiteral("Stored bonnet"), 1, 10000);
    // The document is loaded from db so that the lines handed on below have the same form as the
    // ones the print command would pass.
    QuoteDocument document(db, nullptr);
    ASSERT_TRUE(document.LoadQuote(quote));
    QList<QuoteLine> lines = document.lines();
    ASSERT_EQ(lines.size(), 1);
    // Renaming the copy tells the two sources apart: the printed text shows which one the run
    // used.
    lines[0].name = QStringLiteral("Handed bonnet");
    // quoteLines is keyed by quote ID, so only this quote's lines are replaced.
    quoteLines.insert(quote, lines);

    const QString handed =
        textOf(QStringLiteral("QUOTE.RPT"),
               QStringLiteral("{Quote.QuoteID}=%1 AND {QuoteDetail.Revision}= 0").arg(quote));
    EXPECT_TRUE(handed.contains(QStringLiteral("Handed bonnet"))) << handed.toStdString();
    EXPECT_FALSE(handed.contains(QStringLiteral("Stored bonnet")));

    // Quote 1 has no entry in quoteLines, so its lines still come from the database.
    const QString other = textOf(QStringLiteral("QUOTE.RPT"),
                                 QStringLiteral("{Quote.QuoteID}=1 AND {QuoteDetail.Revision}= 0"));
    EXPECT_TRUE(other.contains(QStringLiteral("Front Bumper Bar"))) << other.toStdString();
}

// The customer's documents show a line's quantity, unit price and amount, not the workshop's
// charge, markup, base total, views or revision; the print option adds the workshop's figures.
TEST_F(ReportTest, CostAndMarkupPrintOnlyWhenAsked) {
    const QString all = QStringLiteral("{Quote.QuoteID}=1");
    const QString allViews = all + QStringLiteral(" AND ( {QuoteDetail.Revision} = 0 OR  "
                                                  "{QuoteDetail.Revision} = 1 OR  "
                                                  "{QuoteDetail.Revision} = 4 OR  "
                                                  "{QuoteDetail.Revision} = 2)");
    // Labels and the markup rate that only the workshop's figures may show. Each one is checked as
    // a substring of the whole text.
    const QString hidden[] = {QStringLiteral("Markup"),        QStringLiteral("Base Total"),
                              QStringLiteral("Revision"),      QStringLiteral("Totals by view"),
                              QStringLiteral("Supplementary"), QStringLiteral("25.00%")};
    // Covers the quote, the quote-invoice over all views, the invoice and the thank-you note, each
    // with its usual formula.
    for (const auto& [name, formula] :
         {std::pair{"QUOTEFMT2.RPT", all + QStringLiteral(" AND {QuoteDetail.Revision}= 0")},
          std::pair{"QUOINVFMT2.RPT", allViews}, std::pair{"INVOICEFMT2.RPT", all},
          std::pair{"THANKSFMT2.RPT", all}}) {
        const QString text = textOf(QString::fromLatin1(name), formula);
        for (const QString& h : hidden)
            EXPECT_FALSE(text.contains(h)) << name << ": " << h.toStdString();
    }
    const QString text = textOf(QStringLiteral("QUOINVFMT2.RPT"), allViews);
    // Charge 450 with 25 % markup and 5 % freight: unit price 585; 1.5 hours at 55.
    EXPECT_TRUE(text.contains(
        QRegularExpression(QStringLiteral("Front Bumper Bar +1 +\\$585.00 +\\$585.00"))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(
        QRegularExpression(QStringLiteral("R&R front bumper +1.5 +\\$55.00 +\\$82.50"))));

    // The showCost option is read when the next report runs, so the earlier runs were made without
    // it.
    options.insert(QStringLiteral("showCost"), true);
    const QString withCost = textOf(QStringLiteral("QUOINVFMT2.RPT"), allViews);
    // "$450.00" is the bumper's charge before markup, which appears only with the cost shown.
    for (const char* shown : {"Markup", "25.00%", "Base Total", "Total Markup", "$450.00"})
        EXPECT_TRUE(withCost.contains(QString::fromLatin1(shown))) << shown;
}

// Without the business's name or number an invoice is titled "Invoice", not "Tax Invoice"; the
// letterhead carries the workshop's e-mail.
TEST_F(ReportTest, ATaxInvoiceNeedsTheBusinessNameAndNumber) {
    // The e-mail is set before the first run so that the letterhead check has a known value.
    config.Execute(QStringLiteral("UPDATE Config SET EmailAddress = 'office@smithpanels.example'"));
    const QString all = QStringLiteral("{Quote.QuoteID}=1");
    QString text = textOf(QStringLiteral("INVOICEFMT2.RPT"), all);
    EXPECT_TRUE(text.contains(QStringLiteral("\nTAX INVOICE\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("E-mail office@smithpanels.example")));
    // Each cleared field stays null afterwards: the first pass has only ABN cleared, the second
    // both ABN and Organisation. Either one missing is enough to drop "TAX".
    for (const char* cleared : {"ABN", "Organisation"}) {
        config.Execute(
            QStringLiteral("UPDATE Config SET %1 = Null").arg(QString::fromLatin1(cleared)));
        // The excess invoice follows the same rule as the full invoice.
        for (const char* name : {"INVOICEFMT2.RPT", "EXCESSFMT2.RPT"}) {
            text = textOf(QString::fromLatin1(name), all);
            EXPECT_FALSE(text.contains(QStringLiteral("TAX INVOICE"))) << cleared << name;
            EXPECT_TRUE(text.contains(QStringLiteral("\nINVOICE\n"))) << cleared << name;
        }
    }
}

// The sample workshop prints its own complete letterhead and GST, whatever the user's business
// settings hold, and leaves them as they are; the user's own database keeps printing the
// configuration's details.
TEST_F(ReportTest, TheSampleWorkshopPrintsItsOwnLetterhead) {
    // Empties the user's business details, so anything the sample prints in the letterhead or as
    // GST must come from the sample itself.
    config.Execute(QStringLiteral("UPDATE Config SET Organisation = Null, Address = Null, "
                                  "City = Null, PhoneNumber = Null, ABN = Null, GST = Null, "
                                  "InvoiceText = Null"));
    // The user's path is kept so the final run can go back to it.
    const QString userQuotes = quotePath;
    // Later renders in this test read the sample workshop's file created in the fixture's folder.
    quotePath = folder.filePath(SampleWorkshop::fileName());
    QString error;
    ASSERT_TRUE(SampleWorkshop::Create(quotePath, &error)) << error.toStdString();
    qint32 paid = 0;
    {
        Database sample = Database::Open(quotePath);
        Recordset rs = sample.OpenRecordset(
            QStringLiteral("SELECT Min(QuoteID) FROM Quote WHERE Status = %1").arg(JobStatus::Paid),
            RecordsetType::Snapshot);
        paid = rs.Fields(0).Value().toInt();
    }
    // A result of 0 means no paid quote was found, which would leave nothing to print.
    ASSERT_GT(paid, 0);
    const QString formula = QStringLiteral("{Quote.QuoteID}=%1").arg(paid);
    // The sample's letterhead, expected line by line on each of the three documents.
    const char* letterhead[] = {"Riverina Smash Repairs",
                                "14 Docker Street",
                                "Wagga Wagga 2650",
                                "Phone 02 6921 0000",
                                "E-mail office@riverinasmash.example.com",
                                "ABN 51 824 753 556"};
    for (const char* name : {"QUOTEFMT2.RPT", "INVOICEFMT2.RPT", "THANKSFMT2.RPT"}) {
        const QString text = textOf(QString::fromLatin1(name), formula);
        for (const char* line : letterhead)
            EXPECT_TRUE(text.contains(QString::fromLatin1(line))) << name << ": " << line;
    }
    const QString invoice = textOf(QStringLiteral("INVOICEFMT2.RPT"), formula);
    EXPECT_TRUE(invoice.contains(QStringLiteral("\nTAX INVOICE\n")));
    EXPECT_TRUE(invoice.contains(QStringLiteral("GST 10%")));
    // The sample's payment terms must appear exactly once on the invoice.
    EXPECT_EQ(invoice.count(QStringLiteral("Payment is due within 14 days")), 1);

    // Printing the sample must not write its details into the user's configuration; the fields
    // cleared above are still null.
    Recordset rs = config.OpenRecordset(QStringLiteral("Config"), RecordsetType::Snapshot);
    for (const char* field : {"Organisation", "ABN", "GST", "InvoiceText"})
        EXPECT_TRUE(rs.Fields(QString::fromLatin1(field)).Value().isNull()) << field;

    // Back on the user's database, whose cleared configuration gives a plain invoice with none of
    // the sample's letterhead.
    quotePath = userQuotes;
    const QString own =
        textOf(QStringLiteral("INVOICEFMT2.RPT"), QStringLiteral("{Quote.QuoteID}=1"));
    EXPECT_FALSE(own.contains(QStringLiteral("Riverina Smash Repairs")));
    EXPECT_FALSE(own.contains(QStringLiteral("TAX INVOICE")));
    EXPECT_TRUE(own.contains(QStringLiteral("\nINVOICE\n")));
}

// The owner's excess invoice: the excess is the amount due, with the GST it includes.
TEST_F(ReportTest, TheExcessInvoiceChargesTheOwnerTheExcess) {
    // The insurer row gives a name for the sentence about the remaining balance.
    db.Execute(QStringLiteral("INSERT INTO Insurer (Name) VALUES ('Insure Co')"));
    const QString text =
        textOf(QStringLiteral("EXCESSFMT2.RPT"), QStringLiteral("{Quote.QuoteID}=1"));
    // The client's name and claim number show the invoice is addressed to the owner of this claim.
    EXPECT_TRUE(text.contains(QStringLiteral("Ms Jane Citizen"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Claim No. CL-7788")));
    QStringList totals;
    // Same totals filter as in TotalsAreThoseOfThePrintedLines: rows indented ten spaces that
    // contain a dollar sign.
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("          ")) && line.contains(QLatin1Char('$')))
            totals.append(line.simplified());
    // $200 including GST at 10 %: 200 x 10 / 110 = 18.18.
    EXPECT_EQ((QStringList{"Includes GST 10% $18.18", "Amount Due $200.00"}), totals);
    // The whole job: 2,164.50 + GST 216.45 - discount 50 = 2,330.95; the insurer pays the rest.
    EXPECT_TRUE(text.contains(QStringLiteral("The balance of the repair, $2,130.95, is invoiced "
                                             "to Insure Co.")))
        << text.toStdString();
}

// The parts list lists every part and extra of the job, catalogue or not, at the workshop's cost:
// no labour, no deduction, no customer price.
TEST_F(ReportTest, ThePartsListListsEveryPartAtCost) {
    const QString text =
        textOf(QStringLiteral("PARTLSTFMT2.RPT"), QStringLiteral("{Quote.QuoteID}=1"));
    // Lines from a supplier, lines without one, and extras such as paint materials all appear,
    // with the bumper at its 450.00 cost.
    for (const char* shown : {"Toyota Genuine Parts", "Repco Osborne Park", "No supplier", "Bonnet",
                              "Radiator", "Paint materials", "$450.00"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(shown))) << shown << text.toStdString();
    // Labour, deductions, the customer price and the client's details must all be absent.
    for (const char* hidden : {"Refinish", "Betterment", "$585.00", "Citizen", "CL-7788"})
        EXPECT_FALSE(text.contains(QString::fromLatin1(hidden))) << hidden;
    // The supplier's parts are listed before the ones with none.
    EXPECT_LT(text.indexOf(QStringLiteral("Repco")), text.indexOf(QStringLiteral("No supplier")));
}

// A text export cuts no value: large amounts print whole, long descriptions wrap.
TEST_F(ReportTest, TextExportsCutNoValue) {
    const QString name = QStringLiteral("Rear quarter panel inner and outer skin replacement "
                                        "with sealing");
    // 12345678 cents is 123,456.78 a unit; with 0.1 markup, 2 units print as 2 x 135,802.458 =
    // 271,604.916, rounded to $271,604.92.
    addLine(quoteId, 0, 0, name, 2, 12345678, 0.1, 0, 0, -1, 1);
    const QString quote = textOf(QStringLiteral("QUOTEFMT2.RPT"),
                                 QStringLiteral("{Quote.QuoteID}=1 AND {QuoteDetail.Revision}= 0"));
    EXPECT_TRUE(quote.contains(QStringLiteral("$271,604.92"))) << quote.toStdString();
    EXPECT_TRUE(quote.contains(QStringLiteral("Subtotal")));
    // simplified() joins a wrapped description back onto one line, so the whole name is found even
    // when it runs over lines.
    EXPECT_TRUE(quote.simplified().contains(name)) << quote.toStdString();
    const QString parts =
        textOf(QStringLiteral("PARTLSTFMT2.RPT"), QStringLiteral("{Quote.QuoteID}=1"));
    // The parts list prints the cost without markup: 2 x 123,456.78 = 246,913.56.
    EXPECT_TRUE(parts.contains(QStringLiteral("$246,913.56"))) << parts.toStdString();
    EXPECT_TRUE(parts.simplified().contains(name));
}

// Two amounts near the largest once added up past it and printed as $0.00: the run is refused
// with the overflow instead.
TEST_F(ReportTest, AmountsPastTheRangeAreReportedNotPrinted) {
    const qint32 quote = addQuote();
    // The error text below shows four decimal places. Dividing the raw value by 100 therefore
    // gives the largest amount in cents, and the two lines together pass it.
    const qint64 nearTheTop = Currency::max().raw() / 100;
    addLine(quote, 0, 0, QStringLiteral("Part"), 1, nearTheTop);
    addLine(quote, 0, 0, QStringLiteral("Part"), 1, nearTheTop);
    const QString path = folder.filePath(QStringLiteral("out.txt"));
    // Format 2 is text. The run must fail rather than wrap round to a wrong amount.
    EXPECT_EQ(
        ReportRun::Failed,
        runToFile(QStringLiteral("QUOTE.RPT"),
                  QStringLiteral("{Quote.QuoteID}=%1 AND {QuoteDetail.Revision}= 0").arg(quote), 2,
                  path));
    EXPECT_EQ(lastError, "Overflow: an amount went past the largest an amount can be "
                         "(922337203685477.5807).");
    // A failed run leaves no output file behind.
    EXPECT_FALSE(QFileInfo::exists(path));
}

// The labour sections take their quantity heading from the configuration; the business number
// its heading.
TEST_F(ReportTest, LabourHeadingAndBusinessNumberHeadingComeFromTheConfiguration) {
    const QString formula = QStringLiteral("{Quote.QuoteID}=1 AND {QuoteDetail.Revision}= 0");
    const auto has = [](const QString& text, const char* pattern) {
        return text.contains(QRegularExpression(QString::fromLatin1(pattern)));
    };
    // The default configuration heads the labour quantity column "Hours".
    EXPECT_TRUE(
        has(textOf(QStringLiteral("QUOTEFMT2.RPT"), formula), "\nRefinishing +Hours +Rate"));
    // Both settings are read again on the next run.
    config.Execute(QStringLiteral(
        "UPDATE Config SET DisplayHeadingUnitsInReports = True, RBNHeading = 'NZBN'"));
    const QString text = textOf(QStringLiteral("QUOTEFMT2.RPT"), formula);
    EXPECT_TRUE(has(text, "\nRefinishing +Units +Rate"));
    // The parts sections keep their own headings whatever the labour setting.
    EXPECT_TRUE(has(text, "\nNew Parts +Qty +Unit Price"));
    // The business number takes the configured heading.
    EXPECT_TRUE(text.contains(QStringLiteral("NZBN 12 345 678 901")));
}
