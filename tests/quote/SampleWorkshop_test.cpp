/*
 * Tests for SampleWorkshop::Create, which writes a whole workshop database to a file. Before each
 * test, the fixture sets the clock to kNow, creates the sample in a test program folder and opens
 * it as db. Most tests query db with SQL through count, rows and contents, or load quotes into a
 * QuoteDocument backed by a small GST configuration. They then compare counts, field rules,
 * references, totals, payments and dates with figures worked from the sample. TearDown resets the
 * clock, because the sample's dates are written relative to it.
 */
#include "TestProgramFolder.h"
#include "core/Clock.h"
#include "core/QuoteCodes.h"
#include "database/Database.h"
#include "database/TavrinSchema.h"
#include "quote/QuoteDocument.h"
#include "quote/QuotePayments.h"
#include "quote/SampleHistory.h"
#include "quote/SampleWorkshop.h"

#include <QFile>
#include <gtest/gtest.h>
#include <tuple>

namespace {

// Holds the file path and open database that every test reads. SetUp must set the clock before
// Create runs, because Create reads the clock when it writes the sample's dates.
class SampleWorkshopTest : public testing::Test {
protected:
    void SetUp() override {
        // The history's dates move with this moment: a later test moves it 40 days and finds every
        // history date moved by the same amount.
        Clock::setNow(kNow);
        path = folder.filePath(SampleWorkshop::fileName());
        QString error;
        // If Create fails, the assertion ends the test inside SetUp before db is opened, and
        // Create's error text is shown with the failure.
        ASSERT_TRUE(SampleWorkshop::Create(path, &error)) << error.toStdString();
        db = Database::Open(path);
    }

    // Resets the clock so that the fixed moment does not carry over into tests that run
    // afterwards.
    void TearDown() override { Clock::reset(); }

    // Counts records by stepping through a snapshot. It serves SELECT DISTINCT queries, whose
    // number of distinct values is the number of records returned.
    qint64 rows(const QString& sql) {
        qint64 n = 0;
        for (Recordset rs = db.OpenRecordset(sql, RecordsetType::Snapshot); !rs.IsEOF();
             rs.MoveNext())
            ++n;
        return n;
    }
    // Returns the first field of the first record, so it expects a query that always returns one
    // row, such as SELECT Count(*).
    qint64 count(const QString& sql) {
        Recordset rs = db.OpenRecordset(sql, RecordsetType::Snapshot);
        return rs.Fields(0).Value().toLongLong();
    }
    // Every value of the tables, row by row.
    static QStringList contents(Database& from, const QStringList& tables) {
        // Writes each record as its table name followed by every field value, joined by '|'. Two
        // files compare equal only if their records come back in the same order.
        QStringList out;
        for (const QString& table : tables)
            for (Recordset rs = from.OpenRecordset(table, RecordsetType::Snapshot); !rs.IsEOF();
                 rs.MoveNext()) {
                QStringList row{table};
                for (int i = 0; i < rs.FieldCount(); ++i)
                    row.append(rs.Fields(i).Value().toString());
                out.append(row.join(QLatin1Char('|')));
            }
        return out;
    }
    // A configuration with the sample's GST, for the quote document.
    Database config(float gst) {
        // Each test folder holds only one CONFIG.MDB, so a test should build one configuration at
        // most.
        Database c = Database::Create(folder.filePath(QStringLiteral("CONFIG.MDB")));
        TableDef table = c.CreateTableDef(QStringLiteral("Config"));
        table.AppendField(TableDef::CreateField(QStringLiteral("GST"), FieldType::Single));
        c.AppendTableDef(table);
        c.Execute(QStringLiteral("INSERT INTO Config (GST) VALUES (?)"), {gst});
        return c;
    }

    // A fixed "now". Every date the sample writes, and every limit a test works out (for example
    // today minus 30 or 366 days), comes from it.
    const QDateTime kNow{QDate(2026, 12, 14), QTime(10, 30)};

    TestProgramFolder folder;
    QString path;
    Database db;
};

// Checks the minimum counts of the fixed sample: reference tables, items of both types, each job
// status and each quote view.
TEST_F(SampleWorkshopTest, HoldsAWorkshopWithQuotesInEveryViewAndStatus) {
    EXPECT_EQ(SampleWorkshop::fileName(), "SAMPLE.MDB");
    EXPECT_GE(count("SELECT Count(*) FROM Client"), 24);
    EXPECT_GT(count("SELECT Count(*) FROM Vehicle"), count("SELECT Count(*) FROM Client"));
    for (const char* table : {"Insurer", "Supplier", "Employee", "VehicleType", "Rate"})
        EXPECT_GE(count(QStringLiteral("SELECT Count(*) FROM %1").arg(table)), 5) << table;
    EXPECT_GE(count("SELECT Count(*) FROM Item WHERE Type = 0"), 10);
    EXPECT_GE(count("SELECT Count(*) FROM Item WHERE Type = 1"), 5);
    EXPECT_EQ(count("SELECT Count(*) FROM RateType"), 3);
    for (int status :
         {JobStatus::Quoted, JobStatus::Authorised, JobStatus::Invoiced, JobStatus::Paid}) {
        EXPECT_GE(count(QStringLiteral("SELECT Count(*) FROM Quote WHERE Status = %1").arg(status)),
                  3)
            << status;
        // Each status has its date and none of a later one.
        const QString later[] = {"AuthDate", "InvoiceDate", "PaidDate"};
        // later[s - 1] runs through AuthDate, InvoiceDate and PaidDate for s = 1 to 3. A quote
        // whose status is s or higher must have that date, so its count of nulls is 0. A lower
        // status must have none of those dates, so every quote of that status counts as null. For
        // example, status 2 needs AuthDate and InvoiceDate set and PaidDate null in all its
        // quotes.
        for (int s = 1; s <= 3; ++s)
            EXPECT_EQ(count(QStringLiteral("SELECT Count(*) FROM Quote WHERE Status = %1 AND "
                                           "%2 IS NULL")
                                .arg(status)
                                .arg(later[s - 1])),
                      status >= s
                          ? 0
                          : count(QStringLiteral("SELECT Count(*) FROM Quote WHERE Status = %1")
                                      .arg(status)))
                << status << " " << later[s - 1].toStdString();
    }
    // The view number is stored in QuoteDetail.Revision, so each view must appear on at least
    // three lines.
    for (int view :
         {QuoteView::Estimate, QuoteView::Sublet, QuoteView::Adjustment, QuoteView::Supplementary})
        EXPECT_GE(
            count(QStringLiteral("SELECT Count(*) FROM QuoteDetail WHERE Revision = %1").arg(view)),
            3)
            << view;
    EXPECT_EQ(count("SELECT Count(*) FROM Info WHERE Revision = '010.000'"), 1);
}

// Every value of every table keeps the schema's field rules, and every reference between the
// tables finds its record.
TEST_F(SampleWorkshopTest, EveryRecordKeepsTheFieldRulesAndItsReferences) {
    // Checks every record of every schema table against its field rules. A null is allowed only
    // where the field is not Required. A text value may be empty only where AllowZeroLength is
    // set.
    for (const TableDef& table : TavrinSchema::tables()) {
        for (Recordset rs = db.OpenRecordset(table.Name(), RecordsetType::Snapshot); !rs.IsEOF();
             rs.MoveNext()) {
            for (const FieldDef& field : table.Fields()) {
                const QVariant value = rs.Fields(field.Name).Value();
                const std::string where = (table.Name() + "." + field.Name).toStdString();
                EXPECT_FALSE(field.Required && value.isNull()) << where;
                if (field.isText() && !value.isNull()) {
                    EXPECT_FALSE(!field.AllowZeroLength && value.toString().isEmpty()) << where;
                    // A Size of 0 places no limit on the length of the text.
                    EXPECT_TRUE(field.Size == 0 || value.toString().size() <= field.Size) << where;
                }
            }
        }
    }
    // Each query counts references with no matching record, and all of them must be zero. An empty
    // Insurer means no insurer, so it is left out. Only labour lines (Type = 2) point to a rate
    // type.
    const char* dangling[] = {
        "SELECT Count(*) FROM Vehicle WHERE ClientID NOT IN (SELECT ClientID FROM Client)",
        "SELECT Count(*) FROM Vehicle WHERE VehicleTypeID NOT IN "
        "(SELECT VehicleTypeID FROM VehicleType)",
        "SELECT Count(*) FROM Vehicle WHERE Insurer <> '' AND Insurer NOT IN "
        "(SELECT Name FROM Insurer)",
        "SELECT Count(*) FROM Quote WHERE VehicleID NOT IN (SELECT VehicleID FROM Vehicle)",
        "SELECT Count(*) FROM Quote WHERE EmployeeID NOT IN (SELECT EmployeeID FROM Employee)",
        "SELECT Count(*) FROM Quote WHERE RateClass NOT IN (SELECT Class FROM Rate)",
        "SELECT Count(*) FROM QuoteDetail WHERE QuoteID NOT IN (SELECT QuoteID FROM Quote)",
        "SELECT Count(*) FROM QuoteDetail WHERE Type = 2 AND RateTypeID NOT IN "
        "(SELECT RateTypeID FROM RateType)",
        "SELECT Count(*) FROM Item WHERE SupplierID NOT IN (SELECT SupplierID FROM Supplier)",
        // A labour line is charged at its quote's rate for its rate type.
        "SELECT Count(*) FROM QuoteDetail INNER JOIN Quote ON Quote.QuoteID = QuoteDetail.QuoteID "
        "WHERE QuoteDetail.Type = 2 AND NOT EXISTS (SELECT 1 FROM Rate WHERE Rate.Class = "
        "Quote.RateClass AND Rate.RateTypeID = QuoteDetail.RateTypeID AND Rate.Rate = "
        "QuoteDetail.AdjustedCharge)",
    };
    // A failing query is printed with its failure, which shows which reference is dangling.
    for (const char* sql : dangling)
        EXPECT_EQ(count(QString::fromLatin1(sql)), 0) << sql;
}

// Totals worked by hand from the lines the sample writes, at the sample's own GST of 10 % (the
// user's configured rate does not apply to it).
TEST_F(SampleWorkshopTest, QuoteTotalsMatchHandWorkedFigures) {
    // The configured GST is 15, but the expected figures use 10 %. The totals therefore prove that
    // the sample quotes keep their own rate.
    Database config = Database::Create(folder.filePath(QStringLiteral("CONFIG.MDB")));
    TableDef table = config.CreateTableDef(QStringLiteral("Config"));
    table.AppendField(TableDef::CreateField(QStringLiteral("GST"), FieldType::Single));
    config.AppendTableDef(table);
    config.Execute(QStringLiteral("INSERT INTO Config (GST) VALUES (15)"));
    QuoteDocument document(db, &config);

    // Every amount is in integer cents so the table stays exact. Currency::fromCents converts it
    // for comparison.
    struct Case {
        qint32 quote;
        qint64 estimate, sublet, adjustment, supplementary, jobSum; // cents
        qint64 parts, markup, base, gst, grandTotal;                // cents
    };
    const Case cases[] = {
        // Insurance rates (repair 90, R&R 85, refinishing 98), excess 500.
        // Estimate: bumper 420 x 1.30 = 546, reinforcement 160 x 1.30 = 208, headlamp 310 x 1.25
        // = 387.50, R&R 2.5 h = 212.50, repair 3 h = 270, refinish 2 h = 196, paint 185.
        // Supplementary: panel 265 x 1.30 = 344.50 + R&R 1.5 h = 127.50.
        // 2005 + 89 + 472 - 40 = 2526; GST 252.60; 2526 + 252.60 - 500 = 2278.60.
        // Parts 546 + 208 + 387.50 + 185 + 89 + 344.50 - 40 betterment = 1720.
        // Markup on cost: 420 x 25 % + 160 x 25 % + 310 x 20 % + 265 x 25 % = 273.25 (not
        // 352.13, 25 % of the marked-up prices); base 2526 - 273.25 = 2252.75.
        {1, 200500, 8900, 4000, 47200, 252600, 172000, 27325, 225275, 25260, 227860},
        // Standard rates (repair 95, refinishing 102), no excess or discount.
        // Repair 6 h = 570, refinish 3.5 h = 357, second-hand lamp 145 x 1.15 = 166.75,
        // paint 160, decals 55: 1308.75; GST 130.875 -> 130.88; 1439.63.
        // Markup 145 x 15 % = 21.75.
        {2, 130875, 0, 0, 0, 130875, 38175, 2175, 128700, 13088, 143963},
        // Fleet rates (R&R 80), discount 50. R&R 1 h = 80, mouldings 95 x 1.30 = 123.50,
        // adhesive 38.50: 242; sublet windscreen 540; wiper blades 22 back.
        // 242 + 540 - 22 = 760; GST 76; 760 + 76 - 50 = 786. Markup 95 x 25 % = 23.75.
        {4, 24200, 54000, 2200, 0, 76000, 68000, 2375, 73625, 7600, 78600},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(document.LoadQuote(c.quote)) << c.quote;
        // Totals are taken in the Estimate view. Even so, jobSum and grandTotal also include
        // sublet, adjustment and supplementary work, as quote 1's 2005 + 89 + 472 - 40 shows.
        const QuoteTotals t = document.UpdateTotals(QuoteView::Estimate);
        EXPECT_EQ(t.estimate, Currency::fromCents(c.estimate)) << c.quote;
        EXPECT_EQ(t.sublet, Currency::fromCents(c.sublet)) << c.quote;
        EXPECT_EQ(t.adjustment, Currency::fromCents(c.adjustment)) << c.quote;
        EXPECT_EQ(t.supplementary, Currency::fromCents(c.supplementary)) << c.quote;
        EXPECT_EQ(t.jobSum, Currency::fromCents(c.jobSum)) << c.quote;
        EXPECT_EQ(t.jobParts, Currency::fromCents(c.parts)) << c.quote;
        // Parts plus labour must equal the job sum. For quote 2: labour 570 + 357 = 927, parts
        // 381.75, and 927 + 381.75 = 1308.75.
        EXPECT_EQ(t.jobParts + t.jobLabour, t.jobSum) << c.quote;
        // The markup is worked on cost prices, and the base total is the job sum less that markup.
        // For quote 4: 760 - 23.75 = 736.25.
        EXPECT_EQ(t.markupTotal, Currency::fromCents(c.markup)) << c.quote;
        EXPECT_EQ(t.baseTotal, Currency::fromCents(c.base)) << c.quote;
        EXPECT_EQ(t.gst, Currency::fromCents(c.gst)) << c.quote;
        EXPECT_EQ(t.grandTotal, Currency::fromCents(c.grandTotal)) << c.quote;
    }
}

// Paid jobs are paid to the cent (quote 4 in one payment, quote 8 in two); the invoiced
// insurance jobs 3 and 11 have the owner's excess paid and await the insurer; no other quote has
// a payment.
TEST_F(SampleWorkshopTest, PaymentsAgreeWithTheJobStatus) {
    // The GST here is 10 %, so the balances are worked at the same rate as the sample quotes.
    Database config = Database::Create(folder.filePath(QStringLiteral("CONFIG.MDB")));
    TableDef table = config.CreateTableDef(QStringLiteral("Config"));
    table.AppendField(TableDef::CreateField(QStringLiteral("GST"), FieldType::Single));
    config.AppendTableDef(table);
    config.Execute(QStringLiteral("INSERT INTO Config (GST) VALUES (10)"));
    QuoteDocument document(db, &config);
    // Quotes 1 to 16 are the fixed sample; the generated history begins at 17.
    for (qint32 id = 1; id <= 16; ++id) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(document.LoadQuote(id));
        const QuotePayments payments(db, id);
        const QuoteTotals totals = document.UpdateTotals(QuoteView::Estimate);
        const Currency excess = document.field(QStringLiteral("Excess")).value<Currency>();
        switch (document.status()) {
        case JobStatus::Paid:
            // A paid job owes nothing. Its last payment falls on the paid date, whose time is
            // dropped.
            EXPECT_EQ(payments.balance(document), Currency());
            EXPECT_EQ(payments.list().size(), id == 8 ? 2 : 1);
            EXPECT_EQ(payments.list().last().date,
                      document.field(QStringLiteral("PaidDate")).toDateTime().date());
            break;
        case JobStatus::Invoiced:
            // grandTotal already has the excess taken off (quote 1: 2526 + 252.60 - 500). A
            // balance equal to it therefore means the owner's excess is the only payment so far,
            // and the insurer's share is still owed.
            if (id == 3 || id == 11) {
                EXPECT_EQ(payments.paidBy(Payment::Owner), excess);
                EXPECT_EQ(payments.balance(document), totals.grandTotal);
            } else {
                EXPECT_TRUE(payments.list().isEmpty());
            }
            break;
        default:
            EXPECT_TRUE(payments.list().isEmpty());
        }
    }
    ASSERT_TRUE(document.LoadQuote(4));
    // Quote 4's payments add up to 786.00, the grand total worked by hand in the totals test.
    EXPECT_EQ(QuotePayments(db, 4).paid(), Currency::fromCents(78600));
}

// Creating the sample again over an existing, altered file must restore it, and give the same
// records as a fresh file.
TEST_F(SampleWorkshopTest, WritingAgainReplacesTheSampleWithTheSameData) {
    db.Execute(QStringLiteral("DELETE FROM Client"));
    // The database is closed before Create writes to the same path.
    db.Close();
    QString error;
    ASSERT_TRUE(SampleWorkshop::Create(path, &error)) << error.toStdString();
    db = Database::Open(path);
    // 30 fixed clients plus the history's clients: the deleted clients are back and none is
    // duplicated.
    EXPECT_EQ(count("SELECT Count(*) FROM Client"), 30 + SampleHistory::kClients);
    const QString other = folder.filePath(QStringLiteral("OTHER.MDB"));
    ASSERT_TRUE(SampleWorkshop::Create(other, &error));
    Database second = Database::Open(other);
    // The tables are compared record by record against a second, freshly created file.
    const QStringList tables = {"Client", "Vehicle", "Quote", "QuoteDetail", "Payment", "Item"};
    EXPECT_EQ(contents(db, tables), contents(second, tables));

    // Another day: the same history, its dates moved with the day.
    second.Close();
    ASSERT_TRUE(QFile::remove(other));
    // Moves the clock 40 days later; the sample created next should be the same history, shifted
    // in time.
    Clock::setNow(kNow.addDays(40));
    ASSERT_TRUE(SampleWorkshop::Create(other, &error));
    second = Database::Open(other);
    // These tables hold no dates that move with the clock, so they match exactly. Quote and
    // Payment are left out of this comparison.
    const QStringList fixed = {"Client", "QuoteDetail", "Item"};
    EXPECT_EQ(contents(db, fixed), contents(second, fixed));
    // Reads the history quotes' status and date fields. Each date is moved back by shift days and
    // written in ISO form, so that two files created 40 days apart compare equal.
    const auto history = [](Database& from, int shift) {
        QStringList out;
        for (Recordset rs = from.OpenRecordset("SELECT * FROM Quote WHERE QuoteID > 16",
                                               RecordsetType::Snapshot);
             !rs.IsEOF(); rs.MoveNext())
            for (const char* field : {"QuoteID", "Status", "LostReason", "Date", "AuthDate",
                                      "InvoiceDate", "PaidDate", "LostDate"}) {
                const QVariant value = rs.Fields(field).Value();
                // Only QDateTime values are shifted; a null date stays null as text.
                out.append(value.userType() == QMetaType::QDateTime
                               ? value.toDateTime().addDays(-shift).toString(Qt::ISODate)
                               : value.toString());
            }
        return out;
    };
    const QStringList before = history(db, 0);
    const QStringList after = history(second, 40);
    EXPECT_EQ(before, after);
}

// The year before today as a workshop lives it: every job status, quotes closed as lost and
// quotes left quoted, insurance work over several insurers and assessors, supplementary work,
// payments whole and in part; and the lines that go together go together.
TEST_F(SampleWorkshopTest, AYearOfHistoryInEveryStatusWithItsPayments) {
    const QDate today = kNow.date();
    // 16 fixed quotes plus the history's quotes.
    EXPECT_EQ(count("SELECT Count(*) FROM Quote"), 16 + SampleHistory::kQuotes);
    const QString history = " FROM Quote WHERE QuoteID > 16";
    // Work in progress is the fewest: jobs authorised in the last weeks.
    const std::pair<int, int> least[] = {{JobStatus::Quoted, 20},
                                         {JobStatus::Authorised, 8},
                                         {JobStatus::Invoiced, 8},
                                         {JobStatus::Paid, 100}};
    for (const auto& [status, atLeast] : least)
        EXPECT_GE(count("SELECT Count(*)" + history + QString(" AND Status = %1").arg(status)),
                  atLeast)
            << status;
    EXPECT_GE(count("SELECT Count(*)" + history + " AND LostDate IS NOT NULL"), 15);
    // A lost quote must still be in Quoted status (0), must have a reason, and must not be lost
    // before it was quoted.
    EXPECT_EQ(count("SELECT Count(*)" + history +
                    " AND LostDate IS NOT NULL AND (Status <> 0 OR "
                    "LostReason IS NULL OR LostDate < [Date])"),
              0);
    EXPECT_EQ(count("SELECT Count(*)" + history +
                    " AND LostReason NOT IN (SELECT Name FROM "
                    "LostReason)"),
              0);
    // Left quoted past 30 days, for the dashboard's lost quotes.
    EXPECT_GE(count(QString("SELECT Count(*)%1 AND Status = 0 AND LostDate IS NULL AND [Date] < "
                            "#%2#")
                        .arg(history, today.addDays(-30).toString("MM-dd-yyyy"))),
              5);
    // Counts distinct insurers among the history's vehicles, leaving out those with no insurer.
    EXPECT_GE(rows("SELECT DISTINCT Vehicle.Insurer FROM Quote INNER JOIN Vehicle ON "
                   "Vehicle.VehicleID = Quote.VehicleID WHERE QuoteID > 16 AND Vehicle.Insurer "
                   "<> ''"),
              5);
    EXPECT_GE(rows("SELECT DISTINCT Assessor" + history + " AND Assessor <> ''"), 5);
    const QString supplemented =
        " AND QuoteID IN (SELECT QuoteID FROM QuoteDetail WHERE Revision = 4)";
    // Revision 4 marks supplementary lines. At least 20 history quotes have them, and none of
    // those quotes is still only quoted.
    EXPECT_GE(count("SELECT Count(*)" + history + supplemented), 20);
    EXPECT_EQ(count("SELECT Count(*)" + history + supplemented + " AND Status = 0"), 0);
    // A bumper comes with its clips and its refinishing.
    const QString withBumper = "SELECT Count(*) FROM Quote WHERE QuoteID > 16 AND EXISTS (SELECT 1 "
                               "FROM QuoteDetail WHERE QuoteDetail.QuoteID = Quote.QuoteID AND "
                               "Name = 'Front bumper bar')";
    const qint64 bumpers = count(withBumper);
    // The assertion stops the test here, because the ratio test below means nothing with too few
    // bumpers.
    ASSERT_GE(bumpers, 20);
    // Multiplying by 10 and 8 avoids division: at least 80 % of bumper quotes must have each
    // companion line. For example, 25 bumper quotes need 20.
    for (const char* companion : {"Front bumper clip kit", "Refinish front bumper bar"})
        EXPECT_GE(count(withBumper + QString(" AND EXISTS (SELECT 1 FROM QuoteDetail WHERE "
                                             "QuoteDetail.QuoteID = Quote.QuoteID AND Name = '%1')")
                                         .arg(companion)) *
                      10,
                  bumpers * 8)
            << companion;

    // Each quote's payments agree with the totals the quote window shows.
    Database gst = config(10);
    // A 10 % configuration, so totals and balances come out at the sample's rate.
    QuoteDocument document(db, &gst);
    int partlyPaid = 0, excessOnly = 0;
    for (qint32 id = 17; id <= 16 + SampleHistory::kQuotes; ++id) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(document.LoadQuote(id));
        const QuotePayments payments(db, id);
        const Currency balance = payments.balance(document);
        const Currency excess = document.field("Excess").value<Currency>();
        // A job is claimed only when it costs more than the excess.
        EXPECT_GT(document.UpdateTotals(QuoteView::Estimate).grandTotal, Currency());
        // Each quote date falls within the 366 days up to today. Then AuthDate, InvoiceDate and
        // PaidDate must never go back in time, with null dates skipped, and the last date must not
        // be after today.
        const QDateTime quoted = document.field("Date").toDateTime();
        EXPECT_GE(quoted.date(), today.addDays(-366));
        EXPECT_LE(quoted.date(), today);
        QDateTime last = quoted;
        for (const char* field : {"AuthDate", "InvoiceDate", "PaidDate"}) {
            const QVariant when = document.field(field);
            if (when.isNull())
                continue;
            EXPECT_GE(when.toDateTime(), last) << field;
            last = when.toDateTime();
        }
        EXPECT_LE(last.date(), today);
        switch (document.status()) {
        case JobStatus::Paid:
            EXPECT_EQ(balance, Currency());
            EXPECT_EQ(payments.list().last().date, document.field("PaidDate").toDate());
            break;
        case JobStatus::Invoiced:
        case JobStatus::Authorised:
            // Authorised and invoiced jobs still owe money. Any with payments count as part paid,
            // and those whose owner paid exactly a positive excess count as excess only.
            EXPECT_GT(balance, Currency());
            if (!payments.list().isEmpty())
                ++partlyPaid;
            if (payments.paidBy(Payment::Owner) == excess && excess > Currency())
                ++excessOnly;
            break;
        default:
            EXPECT_TRUE(payments.list().isEmpty());
        }
    }
    // Part payments and excess-only payments must both appear in the history, not just be allowed.
    EXPECT_GE(partlyPaid, 5);
    EXPECT_GE(excessOnly, 3);
}

// The target's folder does not exist, so Create must fail. Its error must name the file, and no
// file with the .new suffix may be left behind.
TEST_F(SampleWorkshopTest, AFailureLeavesNoFileAndNamesIt) {
    const QString blocked = folder.filePath(QStringLiteral("missing/SAMPLE.MDB"));
    QString error;
    EXPECT_FALSE(SampleWorkshop::Create(blocked, &error));
    EXPECT_TRUE(error.contains("SAMPLE.MDB")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(blocked + ".new"));
}

} // namespace
