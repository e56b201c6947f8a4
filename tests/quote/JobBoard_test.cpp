/*
 * Tests the job board, which sorts quotes into status columns as JobCards, works out each card's
 * age and money figures, and filters the cards. Also covered are JobBoardModel, which shows one
 * column as a sortable table, and the notifier that reports writes to quotes. The fixture inserts
 * clients, vehicles, employees and five quotes whose status dates sit around the fixed today, so
 * the paid cut-off and the date filters land on known sides. JobBoard reads cards for a filter and
 * computes figures per card. The model takes those cards, fetches money when a cell or a sort
 * needs it, and emits readFailed once when that read fails.
 */
#include "Eventually.h"
#include "QuoteFixture.h"
#include "core/RegionalRules.h"
#include "quote/JobBoard.h"
#include "quote/JobBoardModel.h"
#include "quote/QuoteChangeNotifier.h"
#include "quote/QuoteDeletion.h"
#include "quote/QuotePayments.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

namespace {

// Two vehicles (one insured), two employees and five quotes, one in each column and one paid
// too long ago, with lines, an excess and a payment; now is 14 March 2026 09:30.
class JobBoardTest : public QuoteDocumentTest {
protected:
    void SetUp() override {
        QuoteDocumentTest::SetUp();
        db.Execute(QStringLiteral("INSERT INTO VehicleType (Make, Model) VALUES ('Toyota', "
                                  "'Corolla')"));
        for (const char* sql :
             {"INSERT INTO Client (ContactFirstName, ContactLastName) VALUES ('Jane', 'Citizen')",
              "INSERT INTO Client (ContactFirstName, ContactLastName) VALUES ('Bob', 'Builder')",
              "INSERT INTO Vehicle (ClientID, VehicleTypeID, Plate, Insurer) VALUES (1, 1, "
              "'ABC123', 'Insure Co')",
              "INSERT INTO Vehicle (ClientID, VehicleTypeID, Plate, Insurer) VALUES (2, 1, "
              "'XYZ789', '')",
              "INSERT INTO Employee (FirstName, LastName) VALUES ('Alan', 'Ames')",
              "INSERT INTO Employee (FirstName, LastName) VALUES ('Beth', 'Bell')"})
            db.Execute(QString::fromLatin1(sql));
        // The paid quote is exactly 30 days back at midnight and paidLongAgo is 31 days back at
        // 23:59, so whole days since the status date, not elapsed hours, decide which of them the
        // default filter shows.
        const QDate today = Clock::today();
        quoted = job(JobStatus::Quoted, QStringLiteral("Date"), Clock::now().addDays(-3), 1, 1);
        authorised =
            job(JobStatus::Authorised, QStringLiteral("AuthDate"), today.startOfDay(), 1, 1);
        invoiced = job(JobStatus::Invoiced, QStringLiteral("InvoiceDate"),
                       Clock::now().addDays(-10), 2, 2);
        paid = job(JobStatus::Paid, QStringLiteral("PaidDate"),
                   QDateTime(today.addDays(-30), QTime(0, 0)), 1, 2);
        paidLongAgo = job(JobStatus::Paid, QStringLiteral("PaidDate"),
                          QDateTime(today.addDays(-31), QTime(23, 59)), 2, 1);
        line(quoted, 10000, 2);    // $200 + GST = $220
        line(invoiced, 100000, 1); // $1,000 + GST
        // The $50 excess and the $300 paid today on the invoiced quote give its figures in the
        // money test.
        db.Execute(QStringLiteral("UPDATE Quote SET Excess = 50 WHERE QuoteID = ?"), {invoiced});
        Payment p;
        p.amount = Currency::fromCents(30000);
        p.date = today;
        QuotePayments(db, invoiced).Add(p);
    }

    // Inserts a quote with the given status, then stamps that status's date column along with the
    // vehicle and employee. The column name goes into the SQL text because it differs per status,
    // while the values are bound.
    qint32 job(int status, const QString& dateField, const QDateTime& date, qint32 vehicle,
               qint32 employee) {
        const qint32 id = insertQuote(status, 0);
        db.Execute(QStringLiteral("UPDATE Quote SET [") + dateField +
                       QStringLiteral("] = ?, VehicleID = ?, EmployeeID = ? WHERE QuoteID = ?"),
                   {date, vehicle, employee, id});
        return id;
    }
    // Adds one revision-0 part line. Its QuoteDetailID comes from incrementing lastLine, so every
    // line gets a new id.
    void line(qint32 quoteId, qint64 cents, double units) {
        db.Execute(QStringLiteral("INSERT INTO QuoteDetail (QuoteDetailID, QuoteID, Revision, "
                                  "Type, Name, Units, AdjustedCharge) VALUES (?, ?, 0, 0, 'Part', "
                                  "?, ?)"),
                   {++lastLine, quoteId, units, QVariant::fromValue(Currency::fromCents(cents))});
    }
    // QuoteIDs by column.
    static QList<QList<qint32>> columns(const QList<JobCard>& cards) {
        // One list per status, indexed directly by a card's status, so the result has kStatusCount
        // lists even when some of them are empty.
        QList<QList<qint32>> out(JobBoard::kStatusCount);
        for (const JobCard& c : cards)
            out[c.status].append(c.quoteId);
        return out;
    }
    JobCard cardOf(qint32 id) {
        // paidDays 0 lifts the paid cut-off, so cards of any age can be found. A missing card
        // fails the test and returns a default card.
        for (const JobCard& c : JobBoard(db, &config).cards({.paidDays = 0}))
            if (c.quoteId == id)
                return c;
        ADD_FAILURE() << "no card " << id;
        return {};
    }

    qint32 quoted = 0, authorised = 0, invoiced = 0, paid = 0, paidLongAgo = 0;
    qint32 lastLine = 0;
};

TEST_F(JobBoardTest, QuotesFallInTheirColumnsWithPaidLimitedToThirtyDays) {
    const JobBoard board(db, &config);
    // The default filter keeps paid quotes only up to thirty days old, so paidLongAgo appears only
    // when paidDays is 0.
    EXPECT_EQ(columns(board.cards({})),
              (QList<QList<qint32>>{{quoted}, {authorised}, {invoiced}, {paid}}));
    EXPECT_EQ(columns(board.cards({.paidDays = 0})),
              (QList<QList<qint32>>{{quoted}, {authorised}, {invoiced}, {paid, paidLongAgo}}));

    const JobCard card = cardOf(quoted);
    EXPECT_EQ(card.client, QStringLiteral("Jane Citizen"));
    EXPECT_EQ(card.plate, QStringLiteral("ABC123"));
    EXPECT_EQ(card.makeModel, QStringLiteral("Toyota Corolla"));
    EXPECT_EQ(card.insurer, QStringLiteral("Insure Co"));
}

// Ages are whole calendar days. A status dated today at midnight is 0, the date 31 days back at
// 23:59 is 31, and a quote with no status date has no age.
TEST_F(JobBoardTest, AgeCountsWholeDaysSinceTheStatusDate) {
    const QDate today = Clock::today();
    for (const auto& [id, days] : QList<std::pair<qint32, int>>{
             {quoted, 3}, {authorised, 0}, {invoiced, 10}, {paid, 30}, {paidLongAgo, 31}})
        EXPECT_EQ(JobBoard::age(cardOf(id), today), days) << id;
    db.Execute(QStringLiteral("UPDATE Quote SET AuthDate = Null WHERE QuoteID = ?"), {authorised});
    EXPECT_EQ(JobBoard::age(cardOf(authorised), today), std::nullopt);
}

TEST_F(JobBoardTest, FiguresAreTheQuoteWindowsTotalAndBalance) {
    const JobBoard board(db, &config);
    struct Case {
        qint32 id;
        qint64 totalCents;
        qint64 balanceCents;
    };
    // Invoiced: $1,000 + $100 GST - $50 excess; owed with the excess, less $300 paid.
    for (const Case& c :
         {Case{quoted, 22000, 22000}, Case{invoiced, 105000, 80000}, Case{paid, 0, 0}}) {
        const JobFigures f = board.figures(cardOf(c.id));
        EXPECT_EQ(f.total, Currency::fromCents(c.totalCents)) << c.id;
        EXPECT_EQ(f.balance, Currency::fromCents(c.balanceCents)) << c.id;
        QuoteDocument quote(db, &config);
        ASSERT_TRUE(quote.LoadQuote(c.id));
        // Comparing against QuoteDocument and QuotePayments ties the board to the quote window's
        // own total and balance rules.
        EXPECT_EQ(f.total, quote.UpdateTotals(QuoteView::Estimate).grandTotal);
        EXPECT_EQ(f.balance, QuotePayments(db, c.id).balance(quote));
    }

    // A database from before payments were recorded: the whole amount is owed.
    db.DeleteTableDef(QStringLiteral("Payment"));
    // The catalogue is refreshed so the removed Payment table is no longer seen.
    db.Refresh();
    const JobFigures f = JobBoard(db, &config).figures(cardOf(invoiced));
    EXPECT_EQ(f.paid, Currency());
    // With no payment table, nothing counts as paid and the balance is $1,100: the $1,000 line
    // plus GST, with the excess still owed.
    EXPECT_EQ(f.balance, Currency::fromCents(110000));
}

TEST_F(JobBoardTest, FiltersByInsurerEmployeeAndStatusDate) {
    const JobBoard board(db, &config);
    struct Case {
        const char* what;
        JobBoardFilter filter;
        QList<qint32> ids;
    };
    const QDate today = Clock::today();
    // Vehicle 1 carries the insurer, giving quoted, authorised and paid, and employee 2 is on
    // invoiced and paid. The -10 to -3 range takes invoiced at 10 days and quoted at 3, and with
    // no upper bound a -30 start drops only paidLongAgo at 31 days.
    const QList<Case> cases = {
        {"insurer",
         {.insurer = QStringLiteral("Insure Co"), .paidDays = 0},
         {quoted, authorised, paid}},
        {"employee", {.employeeId = 2, .paidDays = 0}, {invoiced, paid}},
        // Both ends are days included.
        {"dates",
         {.from = today.addDays(-10), .to = today.addDays(-3), .paidDays = 0},
         {quoted, invoiced}},
        {"from only",
         {.from = today.addDays(-30), .paidDays = 0},
         {quoted, authorised, invoiced, paid}},
    };
    for (const Case& c : cases) {
        QList<qint32> ids;
        for (const JobCard& card : board.cards(c.filter))
            ids.append(card.quoteId);
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.ids) << c.what;
    }
    // The blank insurer of vehicle 2 is not listed. Each employee is paired with their id and full
    // name.
    EXPECT_EQ(board.insurers(), QStringList{QStringLiteral("Insure Co")});
    EXPECT_EQ(board.employees(),
              (QList<std::pair<qint32, QString>>{{1, QStringLiteral("Alan Ames")},
                                                 {2, QStringLiteral("Beth Bell")}}));
}

TEST_F(JobBoardTest, AColumnModelShowsItsStatusAndSortsByMoney) {
    const qint32 bigger = job(JobStatus::Quoted, QStringLiteral("Date"), Clock::now(), 2, 1);
    line(bigger, 50000, 1); // $550
    const JobBoard board(db, &config);
    // The model keeps only cards of the status it was built for, so of the board's cards it shows
    // the two quoted ones.
    JobBoardModel model(JobStatus::Quoted);
    // The tester checks the model's consistency as it changes and reports problems as warnings
    // instead of failing the test.
    QAbstractItemModelTester tester(&model,
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    model.setCards(&board, board.cards({}), Clock::today());
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.quoteIdAt(0), quoted);
    const auto text = [&model](int row, int column) {
        return model.index(row, column).data().toString();
    };
    EXPECT_EQ(text(0, JobBoardModel::Total), FormatCurrency(Currency::fromCents(22000)));
    EXPECT_EQ(text(0, JobBoardModel::Age), QStringLiteral("3"));
    EXPECT_EQ(text(1, JobBoardModel::Client), QStringLiteral("Bob Builder"));

    // Clients by last name: Builder before Citizen, though Jane comes before Zoe.
    db.Execute(QStringLiteral("UPDATE Client SET ContactFirstName = 'Zoe' WHERE ClientID = 2"));
    model.setCards(&board, board.cards({}), Clock::today());
    model.sort(JobBoardModel::Client, Qt::AscendingOrder);
    EXPECT_EQ(model.quoteIdAt(0), bigger);
    // Sorting by balance in descending order puts the $550 quote above the $220 one.
    model.sort(JobBoardModel::Balance, Qt::DescendingOrder);
    EXPECT_EQ(model.quoteIdAt(0), bigger);
    EXPECT_EQ(text(0, JobBoardModel::Balance), FormatCurrency(Currency::fromCents(55000)));
    // New cards keep the sort.
    model.setCards(&board, board.cards({}), Clock::today());
    EXPECT_EQ(model.quoteIdAt(0), bigger);
    // rowOf gives the row a quote id sits in after sorting.
    EXPECT_EQ(model.rowOf(quoted), 1);
}

// Closing the database makes money unreadable. The Total and Balance cells then show empty text
// while the text columns still come from the card, and the failure is signalled once even though
// both the cell and the sort ask for money.
TEST_F(JobBoardTest, MoneyThatCannotBeReadIsLeftEmptyAndToldOnce) {
    const JobBoard board(db, &config);
    JobBoardModel model(JobStatus::Quoted);
    QSignalSpy failed(&model, &JobBoardModel::readFailed);
    model.setCards(&board, board.cards({}), Clock::today());
    db.Close();
    EXPECT_EQ(model.index(0, JobBoardModel::Total).data().toString(), QString());
    model.sort(JobBoardModel::Balance);
    EXPECT_EQ(model.index(0, JobBoardModel::Balance).data().toString(), QString());
    EXPECT_EQ(model.index(0, JobBoardModel::Client).data().toString(),
              QStringLiteral("Jane Citizen"));
    // The count is awaited because the signal may arrive later than the failing read.
    EXPECT_EVENTUALLY_EQ(failed.count(), 1);
    EXPECT_TRUE(model.lastError().isSet());
}

TEST_F(JobBoardTest, WritesOfAQuoteAreToldToItsDatabaseAndLoadingIsNot) {
    QSignalSpy changed(&QuoteChangeNotifier::of(db), &QuoteChangeNotifier::quoteChanged);
    // Loading a quote writes nothing, so no signal is sent.
    ASSERT_TRUE(document->LoadQuote(quoted));
    EXPECT_EQ(changed.count(), 0);

    document->SetJobStatus(JobStatus::Authorised);
    // One status change gives exactly one signal, carrying the quote id.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.takeFirst().at(0).toInt(), quoted);

    // Another copy of the same open database shares the notifier.
    Database copy = db;
    Payment p;
    p.amount = Currency::fromCents(100);
    p.date = Clock::today();
    // A payment added through the copy and deleted through the original both signal for
    // authorised. Deleting one quote and creating another then signal their ids, in call order.
    const qint32 payment = QuotePayments(copy, authorised).Add(p);
    QuotePayments(db, authorised).Delete(payment);
    QuoteDeletion(db).DeleteQuote(paidLongAgo);
    const qint32 created = QuoteDocument(db, &config).create();
    QList<int> ids;
    for (const QList<QVariant>& signal : changed)
        ids.append(signal.at(0).toInt());
    EXPECT_EQ(ids, (QList<int>{authorised, authorised, paidLongAgo, created}));
}

} // namespace
