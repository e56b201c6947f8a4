/*
 * Checks QuotePayments: adding, listing and deleting one quote's payments, refusing invalid
 * payments, and leaving the table untouched when a write fails. It also checks the balance and
 * proposed payment, which come from the document's totals with the excess added back. payment()
 * builds a Payment from a few arguments. paymentRows snapshots every row and column of Payment, so
 * before/after comparisons catch any partial write.
 */
#include "QuoteFixture.h"
#include "quote/QuoteDeletion.h"
#include "quote/QuotePayments.h"

namespace {

class QuotePaymentsTest : public QuoteDocumentTest {
protected:
    // By default the owner paid in cash with no reference.
    static Payment payment(qint64 cents, const QDate& date, int payer = Payment::Owner,
                           int method = Payment::Cash, const QString& reference = {}) {
        Payment p;
        p.amount = Currency::fromCents(cents);
        p.date = date;
        p.payer = payer;
        p.method = method;
        p.reference = reference;
        return p;
    }
    // The rows are ordered by PaymentID so two snapshots of the same table compare equal.
    QStringList paymentRows() {
        QStringList rows;
        for (Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Payment ORDER BY "
                                                            "PaymentID"),
                                             RecordsetType::Snapshot);
             !rs.IsEOF(); rs.MoveNext()) {
            QStringList values;
            for (int i = 0; i < rs.FieldCount(); ++i)
                values.append(rs.Fields(i).Value().toString());
            rows.append(values.join(QLatin1Char('|')));
        }
        return rows;
    }
};

TEST_F(QuotePaymentsTest, AddsListsAndDeletesTheQuotesOwnPayments) {
    const qint32 id = insertQuote(JobStatus::Invoiced, 0);
    // A second quote shows that listing, totals and deletion are scoped to one quote id.
    const qint32 other = insertQuote(JobStatus::Invoiced, 0);
    QuotePayments payments(db, id);
    // The later-dated payment is added first, so the list order below has to come from the date
    // rather than from the insert order.
    const qint32 later = payments.Add(payment(39500, QDate(2026, 3, 20), Payment::Insurer,
                                              Payment::InsurerRemittance, QStringLiteral("RA-77")));
    const qint32 earlier =
        payments.Add(payment(10000, QDate(2026, 3, 12), Payment::Owner, Payment::Card));
    QuotePayments(db, other).Add(payment(5000, QDate(2026, 3, 1)));

    const QList<Payment> listed = payments.list();
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].paymentId, earlier); // oldest first
    EXPECT_EQ(listed[1].paymentId, later);
    EXPECT_EQ(listed[1].amount, Currency::fromCents(39500));
    EXPECT_EQ(listed[1].date, QDate(2026, 3, 20));
    EXPECT_EQ(listed[1].method, Payment::InsurerRemittance);
    EXPECT_EQ(listed[1].payer, Payment::Insurer);
    EXPECT_EQ(listed[1].reference, QStringLiteral("RA-77"));
    // 395.00 + 100.00 = 495.00. paidBy splits the same payments by payer.
    EXPECT_EQ(payments.paid(), Currency::fromCents(49500));
    EXPECT_EQ(payments.paidBy(Payment::Owner), Currency::fromCents(10000));
    EXPECT_EQ(payments.paidBy(Payment::Insurer), Currency::fromCents(39500));

    // Another quote's payment is not this quote's to delete.
    EXPECT_FALSE(payments.Delete(QuotePayments(db, other).list().first().paymentId));
    EXPECT_TRUE(payments.Delete(earlier));
    // A second delete of the same id finds nothing and returns false.
    EXPECT_FALSE(payments.Delete(earlier));
    EXPECT_EQ(payments.paid(), Currency::fromCents(39500));
    EXPECT_EQ(QuotePayments(db, other).paid(), Currency::fromCents(5000));

    // Deleting a quote takes its payments with it; statistics never count orphans.
    EXPECT_TRUE(QuoteDeletion(db).DeleteQuote(id));
    EXPECT_TRUE(payments.list().isEmpty());
    EXPECT_EQ(QuotePayments(db, other).list().size(), 1);
}

TEST_F(QuotePaymentsTest, AFailedWriteLeavesThePaymentsAsTheyWere) {
    const qint32 id = insertQuote(JobStatus::Invoiced, 0);
    QuotePayments payments(db, id);
    const qint32 kept = payments.Add(payment(2500, QDate(2026, 3, 10)));
    const QStringList before = paymentRows();
    // The trigger aborts after the row is inserted, so Add has to undo its own insert and throw
    // RuntimeError.
    db.Execute(QStringLiteral("CREATE TRIGGER fault AFTER INSERT ON Payment BEGIN SELECT "
                              "RAISE(ABORT, 'disk full'); END"));
    EXPECT_THROW(payments.Add(payment(100, QDate(2026, 3, 11))), RuntimeError);
    // The same is done for deletion, so the kept payment must survive its failed delete.
    db.Execute(QStringLiteral("CREATE TRIGGER fault2 AFTER DELETE ON Payment BEGIN SELECT "
                              "RAISE(ABORT, 'disk full'); END"));
    EXPECT_THROW(payments.Delete(kept), RuntimeError);
    // Neither failed write left any trace in the table.
    EXPECT_EQ(paymentRows(), before);
}

// What is owed is the total cost with the excess added back (the owner pays the excess, the
// insurer the rest); the balance is that less the payments, to the ten-thousandth.
TEST_F(QuotePaymentsTest, TheBalanceIsTheTotalAndExcessLessThePaymentsExactly) {
    document->create();
    ASSERT_TRUE(add(part(QStringLiteral("Bumper"), 45000, 1)).ok());
    ASSERT_TRUE(add(labour(QStringLiteral("Fit"), 5500, 2)).ok());
    // An excess of 100.00 and a discount of one cent make the arithmetic reach the cent.
    document->setFields(
        {{QStringLiteral("Excess"), QVariant::fromValue(Currency::fromCents(10000))},
         {QStringLiteral("Discount"), QVariant::fromValue(Currency::fromCents(1))}});
    // 450.00 + 110.00 = 560.00; GST 56.00; total 616.00 - 0.01 - 100.00 = 515.99; owed 615.99.
    const QuoteTotals totals = document->UpdateTotals(QuoteView::Estimate);
    ASSERT_EQ(totals.grandTotal, Currency::fromCents(51599));
    // amountOwed adds the excess back to the grand total: 515.99 + 100.00 = 615.99.
    EXPECT_EQ(QuotePayments::amountOwed(totals, Currency::fromCents(10000)),
              Currency::fromCents(61599));

    QuotePayments payments(db, document->quoteId());
    // With no payments yet, the balance is the full amount owed.
    EXPECT_EQ(payments.balance(*document), Currency::fromCents(61599));
    payments.Add(payment(10000, QDate(2026, 3, 14)));
    // 100.00 + 171.99 + 171.99 + 172.01 = 615.99, so the balance is exactly zero with no rounding
    // remainder.
    for (int i = 0; i < 3; ++i) // thirds that add to the cent
        payments.Add(payment(i < 2 ? 17199 : 17201, QDate(2026, 3, 15), Payment::Insurer));
    EXPECT_EQ(payments.balance(*document), Currency());
    // Overpaying gives a negative balance; it is not clamped at zero.
    payments.Add(payment(1, QDate(2026, 3, 16)));
    EXPECT_EQ(payments.balance(*document), Currency::fromCents(-1));
}

TEST_F(QuotePaymentsTest, ANewPaymentStartsAsTheBalanceFromWhoeverIsStillToPay) {
    document->create();
    ASSERT_TRUE(add(part(QStringLiteral("Bumper"), 45000, 1)).ok());
    document->setFields(
        {{QStringLiteral("Excess"), QVariant::fromValue(Currency::fromCents(10000))}});
    QuotePayments payments(db, document->quoteId());
    // 450.00 plus 45.00 GST less the 100.00 excess is 395.00; adding the excess back gives 495.00
    // owed. With nothing paid, the proposal is the owner paying that amount in cash on the given
    // date.
    Payment first = payments.proposed(*document, QDate(2026, 3, 14));
    EXPECT_EQ(first.amount, Currency::fromCents(49500));
    EXPECT_EQ(first.date, QDate(2026, 3, 14));
    EXPECT_EQ(first.payer, Payment::Owner);
    EXPECT_EQ(first.method, Payment::Cash);

    payments.Add(payment(10000, QDate(2026, 3, 14))); // the owner's excess
    // Once the owner has paid 100.00, the remaining 395.00 is proposed from the insurer by
    // remittance.
    const Payment rest = payments.proposed(*document, QDate(2026, 3, 20));
    EXPECT_EQ(rest.amount, Currency::fromCents(39500));
    EXPECT_EQ(rest.payer, Payment::Insurer);
    EXPECT_EQ(rest.method, Payment::InsurerRemittance);

    payments.Add(payment(50000, QDate(2026, 3, 20), Payment::Insurer));
    // At 105.00 overpaid, the proposed amount is zero, not negative.
    EXPECT_EQ(payments.proposed(*document, QDate(2026, 3, 21)).amount, Currency());
}

TEST_F(QuotePaymentsTest, RefusesPaymentsThatCannotBeRightAndWritesNothing) {
    const qint32 id = insertQuote(JobStatus::Invoiced, 0);
    QuotePayments payments(db, id);
    // This existing 1.00 payment is what makes Currency::max() overflow the quote's sum, while the
    // amount alone would pass.
    payments.Add(payment(100, QDate(2026, 3, 1)));
    Payment nearMax = payment(0, QDate(2026, 3, 1));
    nearMax.amount = Currency::max();
    struct Case {
        Payment p;
        const char* refusal;
    };
    // Method 5 and payer 2 fall outside the accepted values, as the expected texts show.
    const Case cases[] = {
        {payment(0, QDate(2026, 3, 1)), "The amount paid must be more than $0.00."},
        {payment(-500, QDate(2026, 3, 1)), "The amount paid must be more than $0.00."},
        {payment(500, QDate()), "Enter the date the payment was received."},
        {payment(500, QDate(2026, 3, 1), Payment::Owner, 5), "Choose how the payment was made."},
        {payment(500, QDate(2026, 3, 1), 2), "Choose who made the payment."},
        {payment(500, QDate(2026, 3, 1), Payment::Owner, Payment::Cash, QString(51, 'x')),
         "The reference can hold at most 50 characters."},
        {nearMax, "The payments of this quote would pass the largest amount."},
    };
    const QStringList before = paymentRows();
    for (const Case& c : cases) {
        // refusal returns the text without writing, and Add throws a RuntimeError carrying the
        // same text.
        EXPECT_EQ(payments.refusal(c.p), QString::fromLatin1(c.refusal));
        try {
            payments.Add(c.p);
            // Reached only if Add accepted a payment it should have refused.
            ADD_FAILURE() << c.refusal;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.description(), QString::fromLatin1(c.refusal));
        }
    }
    EXPECT_EQ(paymentRows(), before);
    // An empty refusal means accepted: 50 characters is the largest reference allowed.
    EXPECT_TRUE(payments
                    .refusal(payment(500, QDate(2026, 3, 1), Payment::Insurer,
                                     Payment::InsurerRemittance, QString(50, 'x')))
                    .isEmpty());
}

} // namespace
