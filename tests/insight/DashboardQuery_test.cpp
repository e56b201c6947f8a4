/*
 * Tests DashboardQuery's monthly figures and DashboardTables' tables against a small hand-built
 * workshop, run once with the database in a file and once on a server. SetUp pins the clock,
 * creates the quote database and a separate config file, and then fills in vehicles, quotes, lines
 * and payments through the quote, line and payment helpers. Each test then asks for figures, most
 * over the default period ending today, and checks them against sums worked by hand from those
 * rows. The last test stops a long run through a ProgressSink that always asks to stop.
 */
#include "PostgresServer.h"
#include "TestProgramFolder.h"
#include "core/Clock.h"
#include "core/ProgressSink.h"
#include "database/Database.h"
#include "database/TavrinSchema.h"
#include "database/Transaction.h"
#include "insight/DashboardQuery.h"
#include "insight/DashboardTables.h"
#include "quote/QuoteDocument.h"

#include <gtest/gtest.h>

namespace {

// Lets amounts read as whole cents, so cents(31000) is 310.00.
Currency cents(qint64 c) {
    return Currency::fromCents(c);
}

// Chooses where SetUp puts the quote database; the config database is always a file in the test
// folder.
enum class Engine { File, Server };

// gtest calls this to print the parameter in failure messages as words rather than raw bytes.
void PrintTo(Engine engine, std::ostream* out) {
    *out << (engine == Engine::File ? "a file" : "a server");
}

// A small workshop on 14 March 2026 (GST 10 %): seven quotes across the statuses, the period's
// edges and two insurers, each worked by hand in the tests below; in a file and on a server.
class DashboardQueryTest : public testing::TestWithParam<Engine> {
protected:
    // The clock is set before anything else because ages, lost days, work in progress and the
    // default period are all measured from this "today".
    void SetUp() override {
        Clock::setNow(QDateTime(QDate(2026, 3, 14), QTime(9, 30)));
        QString address = folder.filePath(QStringLiteral("TAVRIN2.MDB"));
        // On a server the file path is replaced with a fresh database, so no test sees another's
        // rows; if the server is not running, ASSERT ends the test here.
        if (GetParam() == Engine::Server) {
            PostgresServer& server = PostgresServer::instance();
            ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
            address = server.newDatabaseAddress();
        }
        QString error;
        ASSERT_TRUE(CreateDeliveredTavrinDatabase(address, &error)) << error.toStdString();
        db = Database::Open(address);
        // Only GST is set, and QuoteLostDays stays null; the 42-day-old January quote still counts
        // as lost under that.
        config = Database::Create(folder.filePath(QStringLiteral("CONFIG.MDB")));
        TableDef table = config.CreateTableDef(QStringLiteral("Config"));
        table.AppendField(TableDef::CreateField(QStringLiteral("GST"), FieldType::Single));
        table.AppendField(
            TableDef::CreateField(QStringLiteral("QuoteLostDays"), FieldType::Integer));
        config.AppendTableDef(table);
        config.Execute(QStringLiteral("INSERT INTO Config (GST) VALUES (10)"));

        // Vehicle 3's empty insurer, and quote 7, which has no vehicle, both appear under the
        // insurer "(none)".
        for (const auto& [id, insurer] : {std::pair{1, "AAMI"}, {2, "NRMA"}, {3, ""}})
            db.Execute(QStringLiteral("INSERT INTO Vehicle (VehicleID, Plate, Insurer) VALUES "
                                      "(?, ?, ?)"),
                       {id, QStringLiteral("P%1").arg(id), QString::fromLatin1(insurer)});

        // Paid in February: estimate 250.00 part (markup 50.00) + 180.00 labour, a
        // supplementary part 60.00 (markup 20.00), an adjustment of 30.00 labour.
        quote(1, 1, "Bob", 3, at(2026, 1, 10), at(2026, 1, 12), at(2026, 1, 20), at(2026, 2, 5));
        // Arguments are quote, view, type, charge, units and markup: 100.00 x 2 = 200.00 with 25 %
        // markup gives 250.00 of parts, of which 50.00 is markup.
        line(1, 0, 0, 10000, 2, 0.25f);
        // 60.00 x 3 = 180.00 labour with no markup.
        line(1, 0, 2, 6000, 3, 0);
        // View 4 is the supplementary: 40.00 at 50 % markup gives 60.00, of which 20.00 is markup.
        line(1, 4, 0, 4000, 1, 0.5f);
        // View 2 is an adjustment: it is subtracted, so January's labour is 180.00 - 30.00 =
        // 150.00.
        line(1, 2, 2, 3000, 1, 0);
        // Payer 1 is the insurer, as quote 4's comment reads; this payment makes February's
        // received 406.00.
        payment(1, 40600, at(2026, 2, 5), 1);
        // 22:00 on the period's last day still falls in March, so the period runs to the end of
        // today and not to its first minute.
        payment(1, 1000, QDateTime(QDate(2026, 3, 14), QTime(22, 0)), 0); // the last day
        // The last minutes of January, still Quoted after 42 days: lost.
        quote(2, 1, "", 0, QDateTime(QDate(2026, 1, 31), QTime(23, 59)));
        // Quote 2's 50.00 counts in AAMI's quoted total, 430.00 + 50.00 = 480.00.
        line(2, 0, 0, 5000, 1, 0);
        // Authorised four days ago: in progress.
        quote(3, 2, "Bob", 1, at(2026, 3, 1), at(2026, 3, 10));
        // The only authorised, uninvoiced job, so it is all of work in progress: 100.00.
        line(3, 0, 2, 10000, 1, 0);
        // Invoiced 84 days ago, 33.33 x 3 at 70 % markup = 169.98 (markup 69.99), GST 17.00,
        // excess 50.00; the insurer has paid 100.00 of the 186.98 owed.
        quote(4, 3, "", 2, at(2025, 12, 1), at(2025, 12, 2), at(2025, 12, 20), {}, 5000);
        // 33.33 x 3 = 99.99 x 1.7 = 169.98; GST 17.00 makes 186.98; less 100.00 paid leaves 86.98,
        // of which 50.00 is the excess and 36.98 is the insurer's.
        line(4, 0, 0, 3333, 3, 0.7f);
        payment(4, 10000, at(2026, 1, 5), 1);
        // A day before the period: counted nowhere.
        quote(5, 3, "", 0, QDateTime(QDate(2025, 3, 31), QTime(23, 59)));
        // At 999.00, this would stand out in any sum if the period's start let it in.
        line(5, 0, 0, 99900, 1, 0);
        // Today: quoted, not yet lost.
        quote(6, 2, "", 0, QDateTime(QDate(2026, 3, 14), QTime(8, 0)));
        // The period's first minute, with no vehicle and no lines, paid within the month.
        quote(7, 0, "", 3, at(2025, 4, 1), at(2025, 4, 3), at(2025, 4, 10), at(2025, 4, 30));
    }
    // Unpins the clock so the fixed "today" does not outlive the test.
    void TearDown() override { Clock::reset(); }

    // Midnight at the start of the given day.
    static QDateTime at(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }
    // Dates left invalid and a vehicle of 0 are stored as NULL, so unreached stages and a quote
    // with no vehicle look as they would in real data.
    void quote(int id, int vehicle, const char* assessor, int status, const QDateTime& date,
               const QDateTime& auth = {}, const QDateTime& invoice = {},
               const QDateTime& paid = {}, qint64 excessCents = 0) {
        auto orNull = [](const QDateTime& d) { return d.isValid() ? QVariant(d) : QVariant(); };
        db.Execute(QStringLiteral("INSERT INTO Quote (QuoteID, VehicleID, Assessor, Status, "
                                  "[Date], AuthDate, InvoiceDate, PaidDate, Excess) VALUES (?, "
                                  "?, ?, ?, ?, ?, ?, ?, ?)"),
                   {id, vehicle ? QVariant(vehicle) : QVariant(), QString::fromLatin1(assessor),
                    status, date, orNull(auth), orNull(invoice), orNull(paid),
                    QVariant::fromValue(cents(excessCents))});
    }
    // Each line takes the next QuoteDetailID from lines, so IDs are unique within a test; Revision
    // carries the view, 0 for the estimate, 2 for an adjustment and 4 for a supplementary.
    void line(int quoteId, int view, int type, qint64 chargeCents, float units, float markup) {
        db.Execute(
            QStringLiteral("INSERT INTO QuoteDetail (QuoteDetailID, QuoteID, Revision, "
                           "Type, Name, Units, AdjustedCharge, Markup, Freight) VALUES "
                           "(?, ?, ?, ?, 'x', ?, ?, ?, 0)"),
            {++lines, quoteId, view, type, units, QVariant::fromValue(cents(chargeCents)), markup});
    }
    void payment(int quoteId, qint64 amountCents, const QDateTime& date, int payer) {
        db.Execute(QStringLiteral("INSERT INTO Payment (QuoteID, Amount, PaymentDate, Payer) "
                                  "VALUES (?, ?, ?, ?)"),
                   {quoteId, QVariant::fromValue(cents(amountCents)), date, payer});
    }
    // An empty result is expected only when a run is stopped; otherwise the test records a failure
    // and carries on with empty figures instead of crashing.
    DashboardFigures figures(const QDate& from, const QDate& to) {
        std::optional<DashboardFigures> f = DashboardQuery(db, &config).calculate(from, to);
        EXPECT_TRUE(f.has_value());
        return f.value_or(DashboardFigures());
    }
    // For 14 March 2026 this is 1 April 2025 to 14 March 2026, so quote 5 at 23:59 on 31 March
    // 2025 falls outside it.
    DashboardFigures yearFigures() {
        const auto [from, to] = DashboardQuery::defaultPeriod(Clock::today());
        return figures(from, to);
    }
    // Months are matched by their first day; a missing month adds a failure and returns a static
    // empty Month, so the returned reference stays valid.
    static const DashboardFigures::Month& month(const DashboardFigures& f, int y, int m) {
        for (const DashboardFigures::Month& month : f.months)
            if (month.month == QDate(y, m, 1))
                return month;
        static const DashboardFigures::Month none;
        ADD_FAILURE() << "no month " << y << "-" << m;
        return none;
    }
    // The pointer refers into list and lives only as long as it does; nullptr means there is no
    // party of that name.
    static const DashboardFigures::Party* party(const QList<DashboardFigures::Party>& list,
                                                const QString& name) {
        for (const DashboardFigures::Party& p : list)
            if (p.name == name)
                return &p;
        return nullptr;
    }

    TestProgramFolder folder;
    Database db;
    Database config;
    // Counts the detail rows inserted, so it must live for the whole test.
    int lines = 0;
};

// The period starts on the first of the month eleven months back, which gives twelve months ending
// with the current, partial one.
TEST_P(DashboardQueryTest, DefaultPeriodIsTheLastTwelveMonthsToToday) {
    EXPECT_EQ(DashboardQuery::defaultPeriod(QDate(2026, 3, 14)),
              std::pair(QDate(2025, 4, 1), QDate(2026, 3, 14)));
    const DashboardFigures f = yearFigures();
    ASSERT_EQ(f.months.size(), 12);
    EXPECT_EQ(f.months.first().month, QDate(2025, 4, 1));
    EXPECT_EQ(f.months.last().month, QDate(2026, 3, 1));
}

// Each quote counts in the month of each stage's date: quote 1 is quoted, authorised and invoiced
// in January and paid in February.
TEST_P(DashboardQueryTest, CountsEachQuoteInTheMonthOfItsStatusDate) {
    const DashboardFigures f = yearFigures();
    struct Row {
        int y, m, quoted, becameJobs, authorised, invoiced, paid, lost;
    };
    const Row rows[] = {
        {2025, 4, 1, 1, 1, 1, 1, 0}, // the period's first minute
        {2025, 12, 1, 1, 1, 1, 0, 0},
        {2026, 1, 2, 1, 1, 1, 0, 1}, // the last minute of January, lost
        {2026, 2, 0, 0, 0, 0, 1, 0},
        {2026, 3, 2, 1, 1, 0, 0, 0}, // today's quote is not lost yet
        {2025, 7, 0, 0, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(QStringLiteral("%1-%2").arg(r.y).arg(r.m).toStdString());
        const DashboardFigures::Month& m = month(f, r.y, r.m);
        EXPECT_EQ(m.quoted, r.quoted);
        EXPECT_EQ(m.quotedBecameJobs, r.becameJobs);
        EXPECT_EQ(m.authorised, r.authorised);
        EXPECT_EQ(m.invoiced, r.invoiced);
        EXPECT_EQ(m.paid, r.paid);
        EXPECT_EQ(m.lost, r.lost);
    }
    const DashboardFigures::Month total = f.total();
    EXPECT_EQ(total.quoted, 6); // the quote a day before the period is left out
    EXPECT_EQ(total.quotedBecameJobs, 4);
    // 4 / 6 = 66.67, shown to one decimal as 66.7.
    EXPECT_EQ(DashboardFigures::percent(total.quotedBecameJobs, total.quoted), 66.7);
}

// At 50 days, January's 42-day-old quote is not lost yet, but quote 6, closed as lost today, is.
TEST_P(DashboardQueryTest, AQuoteIsLostWhenClosedAsLostOrLeftQuotedPastTheDaysSet) {
    // Today's quote closed as lost counts at once; with 50 days set, January's 42-day-old quote
    // is not lost yet.
    db.Execute(QStringLiteral("UPDATE Quote SET LostReason = 'Price', LostDate = ? WHERE "
                              "QuoteID = 6"),
               {Clock::now()});
    config.Execute(QStringLiteral("UPDATE Config SET QuoteLostDays = 50"));
    const DashboardFigures f = yearFigures();
    EXPECT_EQ(f.lostQuoteDays, 50);
    EXPECT_EQ(month(f, 2026, 1).lost, 0);
    EXPECT_EQ(month(f, 2026, 3).lost, 1);
}

// Reasons are trimmed, so " Price " joins "Price"; a null reason becomes "(none)"; an authorised
// quote with a reason is not lost; and quote 5's "Time" lies before the period, so no "Time"
// reason appears.
TEST_P(DashboardQueryTest, QuotesClosedAsLostAreCountedByReasonInTheMonthTheyWereMade) {
    auto closeAsLost = [this](int id, const QVariant& reason) {
        db.Execute(
            QStringLiteral("UPDATE Quote SET LostReason = ?, LostDate = ? WHERE QuoteID = ?"),
            {reason, Clock::now(), id});
    };
    closeAsLost(6, QStringLiteral("Price"));
    quote(8, 1, "", 0, at(2026, 2, 3));
    closeAsLost(8, QStringLiteral(" Price "));
    quote(9, 2, "", 0, at(2026, 2, 27));
    closeAsLost(9, QVariant()); // no reason given
    quote(10, 2, "", 1, at(2026, 2, 9), at(2026, 2, 20));
    closeAsLost(10, QStringLiteral("Went elsewhere")); // became a job after all: not lost
    closeAsLost(5, QStringLiteral("Time"));            // made before the period
    const DashboardFigures f = yearFigures();
    EXPECT_EQ(f.lostReasons, QStringList({QStringLiteral("Price"), QStringLiteral("(none)")}));
    struct Row {
        int m, lost, leftQuoted, price, none;
    };
    // January has quote 2, left Quoted; February has quotes 8 and 9, closed as lost; March has
    // quote 6.
    for (const Row& r : {Row{1, 1, 1, 0, 0}, Row{2, 2, 0, 1, 1}, Row{3, 1, 0, 1, 0}}) {
        SCOPED_TRACE(r.m);
        const DashboardFigures::Month& m = month(f, 2026, r.m);
        EXPECT_EQ(m.lost, r.lost);
        EXPECT_EQ(m.lostLeftQuoted, r.leftQuoted);
        EXPECT_EQ(m.lostByReason.value(QStringLiteral("Price")), r.price);
        EXPECT_EQ(m.lostByReason.value(QStringLiteral("(none)")), r.none);
    }
    // The table: a column per reason after those left Quoted, drawn as the parts of each
    // month's bar; the total row is the sum of the months.
    const DashboardTable lost = DashboardTables::build(f).last();
    EXPECT_EQ(lost.headings.mid(4),
              QStringList({QStringLiteral("Left Quoted"), QStringLiteral("Price"),
                           QStringLiteral("(none)")}));
    EXPECT_EQ(lost.chartColumns, QList<int>({4, 5, 6}));
    EXPECT_EQ(lost.chart, DashboardTable::Chart::StackedBars);
    // Nine quotes in the period after 8, 9 and 10 are added, 4 lost (44.4 %): 1 left Quoted, 2 for
    // Price and 1 with no reason.
    EXPECT_EQ(lost.total.mid(1), QVariantList({9, 4, QVariant(44.4), 1, 2, 1}));
}

// Dropping both columns stands in for an older schema; the query must still run and count only the
// quotes left Quoted.
TEST_P(DashboardQueryTest, ADatabaseNotYetUpgradedHasOnlyTheQuotesLeftQuoted) {
    TableDef quotes = db.TableDefs(QStringLiteral("Quote"));
    quotes.DeleteField(QStringLiteral("LostReason"));
    quotes.DeleteField(QStringLiteral("LostDate"));
    const DashboardFigures f = yearFigures();
    EXPECT_EQ(month(f, 2026, 1).lost, 1);
    EXPECT_EQ(month(f, 2026, 1).lostLeftQuoted, 1);
    EXPECT_TRUE(f.lostReasons.isEmpty());
    EXPECT_EQ(f.total().quoted, 6);
}

// Money falls in the month of the invoice date, and received falls in the month of each payment's
// date.
TEST_P(DashboardQueryTest, MoneyIsTheLineFormulaPerMonthWithPartsLabourAndMarkup) {
    const DashboardFigures f = yearFigures();
    const DashboardFigures::Month& jan = month(f, 2026, 1);
    EXPECT_EQ(jan.invoicedParts, cents(31000));  // 250 + 60
    EXPECT_EQ(jan.invoicedLabour, cents(15000)); // 180 - 30
    EXPECT_EQ(jan.markupParts, cents(7000));
    EXPECT_EQ(jan.markupLabour, Currency());
    EXPECT_EQ(jan.jobsWithSupplement, 1);
    EXPECT_EQ(jan.supplementary, cents(6000));
    EXPECT_EQ(jan.estimate, cents(43000));
    EXPECT_EQ(jan.received, cents(10000));
    const DashboardFigures::Month& dec = month(f, 2025, 12);
    EXPECT_EQ(dec.invoicedParts, cents(16998));
    EXPECT_EQ(dec.markupParts, cents(6999));
    EXPECT_EQ(month(f, 2026, 2).received, cents(40600));
    EXPECT_EQ(month(f, 2026, 3).received, cents(1000)); // the last day's evening

    const DashboardFigures::Month total = f.total();
    // 310.00 + 150.00 + 169.98 = 629.98 over the three invoiced jobs (quotes 1, 4 and 7).
    EXPECT_EQ(total.invoicedValue(), cents(31000 + 15000 + 16998));
    EXPECT_EQ(total.markup(), cents(7000 + 6999));
    EXPECT_EQ(total.received, cents(10000 + 40600 + 1000));
    // 629.98 / 3 = 209.9933, which comes out as 209.99.
    EXPECT_EQ(DashboardFigures::average(total.invoicedValue(), total.invoiced), cents(20999));
    // 60.00 / 430.00 = 13.95 %, which shows as 14.0.
    EXPECT_EQ(DashboardFigures::percent(jan.supplementary, jan.estimate), 14.0);
}

// Each line is rounded to the cent before it is added, as the quote window adds it: half-cent
// lines make the job's figures differ from its lines' exact sum rounded once.
TEST_P(DashboardQueryTest, MoneyAgreesToTheCentWithTheQuoteWindowsTotals) {
    // Quote 8 is invoiced in February and never paid, so its whole grand total is owed.
    quote(8, 2, "", 2, at(2026, 2, 2), at(2026, 2, 3), at(2026, 2, 10));
    // fromRaw takes ten-thousandths of a unit, so 50 is 0.005 and 10000 is 1.00.
    auto halfCentLine = [this](int view, int type, qint64 charge, float markup) {
        db.Execute(QStringLiteral("INSERT INTO QuoteDetail (QuoteDetailID, QuoteID, Revision, "
                                  "Type, Name, Units, AdjustedCharge, Markup, Freight) VALUES "
                                  "(?, 8, ?, ?, 'x', 1, ?, ?, 0)"),
                   {++lines, view, type, QVariant::fromValue(Currency::fromRaw(charge)), markup});
    };
    for (int i = 0; i < 3; ++i) {
        halfCentLine(0, 0, 10000, 0.005f); // 1.005 with 0.005 markup: 1.01 and 0.01
        halfCentLine(0, 2, 50, 0);         // 0.005: 0.01
    }
    halfCentLine(4, 2, 50, 0);    // supplementary 0.01
    halfCentLine(2, 0, 50, 0.5f); // an adjustment of 0.0075 (markup 0.0025): 0.01 and 0.00
    halfCentLine(1, 1, 10050, 0); // sublet 1.005: 1.01

    // The window's own totals for quote 8 are the reference the dashboard figures must match
    // exactly.
    QuoteDocument document(db, &config);
    ASSERT_TRUE(document.LoadQuote(8));
    const QuoteTotals totals = document.UpdateTotals(0);
    // Three parts at 1.01 make 3.03; the part adjustment of 0.01 is taken off and the 1.01 sublet
    // is added, giving 4.03.
    EXPECT_EQ(totals.jobParts, cents(303 - 1 + 101));
    EXPECT_EQ(totals.grandTotal, cents(407 + 41)); // GST 0.407: 0.41

    const DashboardFigures f = yearFigures();
    const DashboardFigures::Month& feb = month(f, 2026, 2);
    EXPECT_EQ(feb.invoicedParts, totals.jobParts);
    EXPECT_EQ(feb.invoicedLabour, totals.jobLabour);
    EXPECT_EQ(feb.invoicedValue(), totals.jobSum);
    EXPECT_EQ(feb.markup(), totals.markupTotal);
    EXPECT_EQ(feb.estimate, totals.estimate);
    EXPECT_EQ(feb.supplementary, totals.supplementary);
    // Owed: the job's grand total, beside quote 4's 86.98.
    EXPECT_EQ(f.owedTotal(), cents(8698) + totals.grandTotal);
}

// Both figures are taken as of today, not as of the period: quote 3's 100.00 is in progress, and
// quote 4, invoiced 84 days ago, falls in the third age band.
TEST_P(DashboardQueryTest, WorkInProgressAndOwedAreAgedFromToday) {
    const DashboardFigures f = yearFigures();
    EXPECT_EQ(f.workInProgress[0].jobs, 1);
    EXPECT_EQ(f.workInProgress[0].amount, cents(10000));
    EXPECT_EQ(f.workInProgressJobs(), 1);
    // 186.98 owed less 100.00 from the insurer: the owner's 50.00 excess and 36.98 more.
    EXPECT_EQ(f.owedByAge[2].label, QStringLiteral("61-90 days"));
    EXPECT_EQ(f.owedByAge[2].amount, cents(8698));
    EXPECT_EQ(f.owedTotal(), cents(8698));
    EXPECT_EQ(f.owedByOwner, cents(5000));
    EXPECT_EQ(f.owedByInsurer, cents(3698));
}

// From the fixture's dates the four stages hold 1, 2, 2 and 9 days; 8, 18 and 7 days; 16 and 20
// days; and 26 and 29 days, which gives the medians and 90th percentiles below.
TEST_P(DashboardQueryTest, CycleTimesAreMedianAndNinetiethPercentileOfWholeDays) {
    const DashboardFigures f = yearFigures();
    struct Stage {
        int jobs;
        double median;
        int p90;
    };
    const Stage stages[] = {{4, 2, 9}, {3, 8, 18}, {2, 18, 20}, {2, 27.5, 29}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(f.cycle[i].label.toStdString());
        EXPECT_EQ(f.cycle[i].jobs, stages[i].jobs);
        EXPECT_EQ(f.cycle[i].median, stages[i].median);
        EXPECT_EQ(f.cycle[i].percentile90, stages[i].p90);
    }
}

// AAMI's only job, quote 1, was quoted at 430.00 and invoiced at 460.00, and took 2 days to
// authorise.
TEST_P(DashboardQueryTest, InsurersAndAssessorsOverTheQuotesOfThePeriod) {
    const DashboardFigures f = yearFigures();
    const DashboardFigures::Party* aami = party(f.insurers, QStringLiteral("AAMI"));
    ASSERT_TRUE(aami);
    EXPECT_EQ(aami->quotes, 2);
    EXPECT_EQ(aami->jobs, 1);
    EXPECT_EQ(aami->quotedTotal, cents(48000));
    EXPECT_EQ(aami->jobsQuoted, cents(43000));
    EXPECT_EQ(aami->variance(), cents(3000)); // 460.00 authorised against 430.00 quoted
    EXPECT_EQ(aami->daysToAuthorise, 2);
    const DashboardFigures::Party* none = party(f.insurers, QStringLiteral("(none)"));
    ASSERT_TRUE(none);
    // Quotes 4 and 7 took 1 and 2 days to authorise, which gives the 3 checked below.
    EXPECT_EQ(none->quotes, 2);
    EXPECT_EQ(none->jobsWithDays, 2);
    EXPECT_EQ(none->daysToAuthorise, 3);
    // Vehicle 5 does not exist; this checks that no vehicle's plate ends up as an insurer's name.
    EXPECT_FALSE(party(f.insurers, QStringLiteral("P5"))); // before the period
    const DashboardFigures::Party* bob = party(f.assessors, QStringLiteral("Bob"));
    ASSERT_TRUE(bob);
    EXPECT_EQ(bob->quotes, 2);
    EXPECT_EQ(bob->jobs, 2);
    // Quote 1 at 460.00 plus quote 3 at 100.00.
    EXPECT_EQ(bob->jobsTotal, cents(46000 + 10000));
}

// A period with no quotes still has twelve empty months, while work in progress ignores the
// period.
TEST_P(DashboardQueryTest, AnEmptyOrReversedPeriodHasNothingInItsMonths) {
    const DashboardFigures empty = figures(QDate(2020, 1, 1), QDate(2020, 12, 31));
    EXPECT_EQ(empty.months.size(), 12);
    EXPECT_EQ(empty.total().quoted, 0);
    EXPECT_EQ(empty.total().invoicedValue(), Currency());
    EXPECT_EQ(empty.cycle[0].jobs, 0);
    EXPECT_TRUE(empty.insurers.isEmpty());
    EXPECT_EQ(empty.workInProgressJobs(), 1); // as of today, whatever the period
    EXPECT_EQ(DashboardFigures::percent(0, 0), std::nullopt);
    // When from is later than to there are no months at all.
    EXPECT_TRUE(figures(QDate(2026, 3, 1), QDate(2026, 2, 1)).months.isEmpty());
}

TEST_P(DashboardQueryTest, EveryTableTotalIsTheExactSumOfItsRows) {
    const QList<DashboardTable> tables = DashboardTables::build(yearFigures());
    ASSERT_EQ(tables.size(), 11);
    int summed = 0;
    for (const DashboardTable& t : tables) {
        SCOPED_TRACE(t.title.toStdString());
        EXPECT_FALSE(t.rows.isEmpty());
        for (const QVariantList& row : t.rows)
            EXPECT_EQ(row.size(), t.headings.size());
        if (t.total.isEmpty())
            continue;
        // Column 0 is the row label; only Currency and Int totals are checked, and other types
        // such as percentages are skipped.
        for (qsizetype c = 1; c < t.headings.size(); ++c) {
            const QVariant total = t.total[c];
            if (total.typeId() == qMetaTypeId<Currency>()) {
                Currency sum;
                for (const QVariantList& row : t.rows)
                    sum += row[c].value<Currency>();
                // Averages are not sums.
                if (!t.headings[c].startsWith(QLatin1String("Average")) &&
                    t.headings[c] != QLatin1String("Per job")) {
                    EXPECT_EQ(total.value<Currency>(), sum) << t.headings[c].toStdString();
                    ++summed;
                }
            } else if (total.typeId() == QMetaType::Int) {
                int sum = 0;
                for (const QVariantList& row : t.rows)
                    sum += row[c].toInt();
                EXPECT_EQ(total.toInt(), sum) << t.headings[c].toStdString();
                ++summed;
            }
        }
    }
    // A floor on the number of summed columns, so the loop cannot pass by finding nothing to
    // check.
    EXPECT_GT(summed, 30);
    const DashboardTable& revenue = tables[4];
    // The revenue table's fifth column totals the year's 629.98 invoiced.
    EXPECT_EQ(revenue.total[4].value<Currency>(), cents(62998));
    EXPECT_EQ(DashboardTables::cellText(revenue.total[4]), QStringLiteral("629.98"));
}

TEST(DashboardTablesText, CellsShowAmountsExactlyAndBlanksAsNothing) {
    // The Australian English locale gives comma grouping; it is reset to C afterwards so that
    // later tests format numbers as before.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));
    const std::pair<QVariant, const char*> cases[] = {
        {QVariant::fromValue(Currency::fromCents(123456789012)), "1,234,567,890.12"},
        {QVariant::fromValue(Currency::fromCents(-5)), "-0.05"},
        {QVariant::fromValue(Currency::fromRaw(12345)), "1.23"},
        {QVariant(66.66), "66.7"},
        {QVariant(1234), "1,234"},
        {QVariant(), ""},
        {QVariant(QStringLiteral("AAMI")), "AAMI"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(DashboardTables::cellText(value), QString::fromUtf8(text));
    QLocale::setDefault(QLocale::c());
}

// Asks to stop from the start and counts begin and end calls, so the test can check they are
// paired.
class StoppingProgress : public ProgressSink {
public:
    void begin(const QString&, int, int) override { ++begun; }
    void setDetail(const QString&) override {}
    void advance() override {}
    bool stopRequested() const override { return true; }
    void end() override { ++ended; }
    int begun = 0, ended = 0;
};

TEST_P(DashboardQueryTest, StoppingALongRunReturnsNothing) {
    {
        // One transaction keeps 2100 inserts fast on both engines.
        Transaction t = db.BeginTransaction();
        for (int id = 100; id < 2200; ++id)
            quote(id, 0, "", 0, at(2025, 6, 1));
        t.Commit();
    }
    StoppingProgress progress;
    // A stopped run returns no figures rather than partial ones.
    EXPECT_FALSE(DashboardQuery(db, &config)
                     .calculate(QDate(2024, 1, 1), QDate(2026, 3, 14), &progress)
                     .has_value());
    EXPECT_EQ(progress.begun, 1);
    // end is still called once even though the run stopped.
    EXPECT_EQ(progress.ended, 1);
}

// Gives each instantiation a readable test-name suffix.
std::string engineName(const testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::File ? "File" : "Server";
}

// Each engine has its own suite, so one engine's results can be read apart from the other's.
INSTANTIATE_TEST_SUITE_P(SQLite, DashboardQueryTest, testing::Values(Engine::File), engineName);
INSTANTIATE_TEST_SUITE_P(PostgreSQL, DashboardQueryTest, testing::Values(Engine::Server),
                         engineName);

} // namespace
