/*
 * Checks report output through the ReportTest fixture. Templates are loaded by name, given a
 * selection formula, and rendered to text by textOf or to a file by runToFile. The parameterised
 * test runs once per kGolden entry against a reference file. The other tests seed their own quotes
 * and configuration and check single lines of the output.
 */
#include "ReportFixture.h"
#include "output/ReportTemplate.h"

#include <QDir>

// Each document and print option rendered to text and compared with its checked-in reference.
// TAVRIN_UPDATE_GOLDEN=1 rewrites the references.
namespace {
// One golden case: the reference file name, the template to render and the selection formula
// handed to it.
struct Golden {
    const char* file;
    const char* templateName;
    const char* formula;
};

// Lets googletest print a case as its file name when it shows a parameter in its output.
void PrintTo(const Golden& golden, std::ostream* os) {
    *os << golden.file;
}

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
    {"partlst.txt", "PARTLSTFMT2.RPT", "{Quote.QuoteID}=1 AND Not IsNull({QuoteDetail.ItemID})"},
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

class DocumentsTest : public ReportTest, public testing::WithParamInterface<Golden> {};

TEST_P(DocumentsTest, TextMatchesReference) {
    // Every vehicle is marked selected so the VEHICLE.RPT formula matches, and one rate row and
    // one insurer row are added. This runs for every case, so all references are made with these
    // rows present.
    db.Execute(QStringLiteral("UPDATE Vehicle SET Selected = True"));
    db.Execute(QStringLiteral("INSERT INTO Rate (Class, SubClass, Rate, Type, RateTypeID) VALUES "
                              "('Standard', 'Panel', 55, 2, 1)"));
    db.Execute(QStringLiteral("INSERT INTO Insurer (Name, ABN, PhoneNumber) VALUES ('Insure Co', "
                              "'98 765 432 109', '13 13 13')"));
    const Golden& g = GetParam();
    const QString text =
        textOf(QString::fromLatin1(g.templateName), QString::fromLatin1(g.formula));
    const QString path =
        QDir(QStringLiteral(OUTPUT_GOLDEN_DIR)).filePath(QString::fromLatin1(g.file));
    // In update mode the rendered text overwrites the reference and the case ends without
    // comparing, so it passes regardless of content.
    if (qEnvironmentVariableIsSet("TAVRIN_UPDATE_GOLDEN")) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
        return;
    }
    QFile reference(path);
    ASSERT_TRUE(reference.open(QIODevice::ReadOnly)) << path.toStdString();
    // Both sides are converted to std::string, so a failure prints both texts in full.
    EXPECT_EQ(QString::fromUtf8(reference.readAll()).toStdString(), text.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Golden, DocumentsTest, testing::ValuesIn(kGolden),
                         [](const testing::TestParamInfo<Golden>& info) {
                             // Test names are the file names without their four-character .txt
                             // suffix, for example quote_estimate.
                             QString name = QString::fromLatin1(info.param.file);
                             name.chop(4);
                             return name.toStdString();
                         });

// Every delivered template is seeded, reads, and has one table for every slot its standard
// binding fills.
TEST_F(ReportTest, EveryDeliveredTemplateMatchesItsBinding) {
    const QStringList names = ReportTemplates::names();
    EXPECT_EQ(19, names.size());
    for (const QString& name : names) {
        QString error;
        const auto tmpl = ReportTemplate::load(ProgramFolder::filePath(name), &error);
        ASSERT_TRUE(tmpl) << name.toStdString() << ": " << error.toStdString();
        EXPECT_TRUE(tmpl->hasPart(ReportTemplate::Part::Html)) << name.toStdString();
        EXPECT_TRUE(tmpl->hasPart(ReportTemplate::Part::Text)) << name.toStdString();
        const QList<DataFileRange> ranges = StandardDataFiles(name, quotePath, configPath);
        ASSERT_FALSE(ranges.isEmpty()) << name.toStdString();
        // The binding's ranges are table slot indices, so the last range's LastTable + 1 must
        // equal the template's table count. The second range must start at the Config table.
        EXPECT_EQ(ranges.last().LastTable + 1, tmpl->tables().size()) << name.toStdString();
        const int configSlot = ranges[1].FirstTable;
        EXPECT_EQ("Config", tmpl->tables().value(configSlot).toStdString()) << name.toStdString();
    }
}

// The totals block holds the quote window's figures, worked examples included: markup on the
// marked-up subtotal, adjustments off the job sum and its GST, no GST when none is set.
TEST_F(ReportTest, TotalsAreThoseTheQuoteWindowShows) {
    // Keeps only lines indented by ten spaces that hold a dollar sign, each collapsed to single
    // spaces. The formula takes revisions 0 and 2.
    const auto totalsOf = [this](qint32 quote) {
        const QString text =
            textOf(QStringLiteral("QUOINVFMT2.RPT"),
                   QStringLiteral("{Quote.QuoteID}=%1 AND ( {QuoteDetail.Revision} "
                                  "= 0 OR  {QuoteDetail.Revision} = 2)")
                       .arg(quote));
        QStringList rows;
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("          ")) && line.contains(QLatin1Char('$')))
                rows.append(line.simplified());
        return rows;
    };
    // Discount and Excess are zeroed on existing quotes, and again on the new quote, so the first
    // check has no deductions.
    db.Execute(QStringLiteral("UPDATE Quote SET Discount = 0, Excess = 0"));
    const qint32 quote = addQuote();
    db.Execute(QStringLiteral("UPDATE Quote SET Discount = 0, Excess = 0 WHERE QuoteID = ?"),
               {quote});
    addLine(quote, 0, 0, QStringLiteral("Part"), 2, 10000, 0.25, 0.05);
    // The figures agree with each other: 195 + 65 = 260, GST of 26 is 10% of 260, and 260 + 26 =
    // 286.
    EXPECT_EQ((QStringList{"New Parts subtotal $260.00", "Parts $260.00", "Labour $0.00",
                           "Base Total $195.00", "Total Markup $65.00", "GST 10% $26.00",
                           "Total Cost $286.00"}),
              totalsOf(quote));

    // The Betterment line raises Parts from 260 to 320 and is deducted again as a 60 adjustment,
    // leaving a 200 subtotal. GST of 20 is 10% of that 200, and 200 + 20 - 10 - 100 gives the 110
    // total.
    addLine(quote, 0, 2, QStringLiteral("Betterment"), 1, 6000);
    db.Execute(QStringLiteral("UPDATE Quote SET Discount = 10, Excess = 100 WHERE QuoteID = ?"),
               {quote});
    EXPECT_EQ(
        (QStringList{"New Parts subtotal $200.00", "Parts $320.00", "Labour $0.00",
                     "Base Total $135.00", "Total Markup $65.00", "Adjustments (deducted) $60.00",
                     "GST 10% $20.00", "Less discount $10.00", "Less insurance excess $100.00",
                     "Total Cost $110.00"}),
        totalsOf(quote));

    // With GST unset the GST line shows $0.00, and the total drops by the 20 of GST to 90.
    config.Execute(QStringLiteral("UPDATE Config SET GST = Null"));
    const QStringList noGst = totalsOf(quote);
    EXPECT_TRUE(noGst.contains(QStringLiteral("GST $0.00"))) << noGst.join('|').toStdString();
    EXPECT_TRUE(noGst.contains(QStringLiteral("Total Cost $90.00")));
}

// Two amounts near the largest once added up past it and printed as $0.00: the run is refused
// with the overflow instead.
TEST_F(ReportTest, AmountsPastTheRangeAreReportedNotPrinted) {
    const qint32 quote = addQuote();
    const qint64 nearTheTop = Currency::max().raw() / 100;
    addLine(quote, 0, 0, QStringLiteral("Part"), 1, nearTheTop);
    addLine(quote, 0, 0, QStringLiteral("Part"), 1, nearTheTop);
    const QString path = folder.filePath(QStringLiteral("out.txt"));
    // The prompter answers OK to the error box. The test then checks the box's last text and icon,
    // and that the run did not complete and left no output file.
    ScriptedPrompter prompter;
    prompter.answer(MsgAnswer::OK);
    EXPECT_NE(
        ReportEngine::Completed,
        runToFile(QStringLiteral("QUOTE.RPT"),
                  QStringLiteral("{Quote.QuoteID}=%1 AND {QuoteDetail.Revision}= 0").arg(quote), 2,
                  path));
    EXPECT_EQ(prompter.last().text,
              "The report could not be produced.\n\nOverflow: an amount went past the largest an "
              "amount can be (922337203685477.5807).");
    EXPECT_EQ(prompter.last().icon, MsgIcon::Critical);
    EXPECT_FALSE(QFileInfo::exists(path));
}

// The labour sections take their quantity heading from the configuration; the business number
// its heading.
TEST_F(ReportTest, LabourHeadingAndBusinessNumberHeadingComeFromTheConfiguration) {
    const QString formula = QStringLiteral("{Quote.QuoteID}=1 AND {QuoteDetail.Revision}= 0");
    // By default the refinishing column is headed Hours.
    EXPECT_TRUE(textOf(QStringLiteral("QUOTEFMT2.RPT"), formula)
                    .contains(QStringLiteral("Refinishing                             Hours")));
    // Turning on DisplayHeadingUnitsInReports changes the labour heading to Units and the parts
    // heading to Qty. RBNHeading replaces the label printed before the business number.
    config.Execute(QStringLiteral(
        "UPDATE Config SET DisplayHeadingUnitsInReports = True, RBNHeading = 'NZBN'"));
    const QString text = textOf(QStringLiteral("QUOTEFMT2.RPT"), formula);
    EXPECT_TRUE(text.contains(QStringLiteral("Refinishing                             Units")));
    EXPECT_TRUE(text.contains(QStringLiteral("New Parts                                 Qty")));
    EXPECT_TRUE(text.contains(QStringLiteral("NZBN 12 345 678 901")));
}
