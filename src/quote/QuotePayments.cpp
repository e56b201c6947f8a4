/*
 * Records and totals a quote's rows in the Payment table. list() reads them oldest first, and
 * paid(), paidBy() and the balances read that list again on every call instead of keeping a
 * running total. Add() runs refusal() and throws on a refusal before inserting in a transaction.
 * Add() notifies QuoteChangeNotifier after commit, and Delete() does the same once a row was
 * removed. Sums clamp at the currency's limits instead of overflowing, and proposed() builds a new
 * payment's defaults from the quote document's totals and its stored Excess.
 */
#include "quote/QuotePayments.h"

#include "core/QuoteCodes.h"
#include "core/RegionalRules.h"
#include "core/RuntimeError.h"
#include "database/Database.h"
#include "quote/QuoteChangeNotifier.h"
#include "quote/QuoteDocument.h"

#include <QDateTime>
#include <iterator>

namespace {

// The array index is the stored code and follows the order of Payment::Method and Payment::Payer;
// refusal() uses each array's size as the number of valid codes.
const char* const kMethods[] = {"Cash", "Card", "Bank transfer", "Cheque", "Insurer remittance"};
const char* const kPayers[] = {"Owner", "Insurer"};

QStringList names(const char* const* list, int count) {
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QString::fromLatin1(list[i]);
    return out;
}

// a + b, or the limit it passed.
Currency saturatedAdd(Currency a, Currency b) {
    if (const auto sum = Currency::checkedAdd(a, b))
        return *sum;
    // An overflow can only go toward b's sign: a negative b can only pass the minimum, and any
    // other b can only pass the maximum.
    return b < Currency() ? Currency::min() : Currency::max();
}

} // namespace

QuotePayments::QuotePayments(Database& quotes, qint32 quoteId) : m_db(quotes), m_quoteId(quoteId) {}

QStringList QuotePayments::methodNames() {
    return names(kMethods, int(std::size(kMethods)));
}

QStringList QuotePayments::payerNames() {
    return names(kPayers, int(std::size(kPayers)));
}

QList<Payment> QuotePayments::list() const {
    QList<Payment> out;
    Recordset rs = m_db.OpenRecordset(
        QStringLiteral("SELECT PaymentID, Amount, PaymentDate, Method, Payer, Reference FROM "
                       "Payment WHERE QuoteID = ? ORDER BY PaymentDate, PaymentID"),
        RecordsetType::Snapshot, {m_quoteId});
    for (; !rs.IsEOF(); rs.MoveNext()) {
        Payment& p = out.emplaceBack();
        // Fields are read by position, so these indexes must follow the SELECT list's order.
        p.paymentId = rs.Fields(0).Value().toInt();
        p.amount = rs.Fields(1).Value().value<Currency>();
        p.date = rs.Fields(2).Value().toDateTime().date();
        p.method = rs.Fields(3).Value().toInt();
        p.payer = rs.Fields(4).Value().toInt();
        p.reference = rs.Fields(5).Value().toString();
    }
    return out;
}

QString QuotePayments::refusal(const Payment& payment) const {
    // The checks run in this order and only the first refusal comes back; FormatCurrency({}) shows
    // the zero amount.
    if (payment.amount <= Currency())
        return QStringLiteral("The amount paid must be more than %1.").arg(FormatCurrency({}));
    if (!payment.date.isValid())
        return QStringLiteral("Enter the date the payment was received.");
    if (payment.method < 0 || payment.method >= int(std::size(kMethods)))
        return QStringLiteral("Choose how the payment was made.");
    if (payment.payer < 0 || payment.payer >= int(std::size(kPayers)))
        return QStringLiteral("Choose who made the payment.");
    if (payment.reference.size() > kReferenceSize)
        return QStringLiteral("The reference can hold at most %1 characters.").arg(kReferenceSize);
    // paid() reads every stored payment again, and the new amount must fit on top of their sum.
    // For example, with a sum one unit below the maximum, an amount of one unit passes and an
    // amount of two is refused.
    if (const Currency sum = paid();
        !Currency::checkedAdd(sum, payment.amount) || sum == Currency::max())
        return QStringLiteral("The payments of this quote would pass the largest amount.");
    return {};
}

qint32 QuotePayments::Add(const Payment& payment) {
    // A refusal throws before the transaction begins, so nothing is written.
    if (const QString why = refusal(payment); !why.isEmpty())
        throw RuntimeError(5, why, QStringLiteral("QuotePayments"));
    Transaction t = m_db.BeginTransaction();
    Recordset table = m_db.OpenRecordset(QStringLiteral("Payment"), RecordsetType::Table);
    table.AddNew();
    table.Fields(QStringLiteral("QuoteID")).SetValue(m_quoteId);
    table.Fields(QStringLiteral("Amount")).SetValue(QVariant::fromValue(payment.amount));
    // Stores the date at midnight; list() keeps only the date part when it reads the row back.
    table.Fields(QStringLiteral("PaymentDate")).SetValue(QDateTime(payment.date, QTime(0, 0)));
    table.Fields(QStringLiteral("Method")).SetValue(payment.method);
    table.Fields(QStringLiteral("Payer")).SetValue(payment.payer);
    table.Fields(QStringLiteral("Reference")).SetValue(payment.reference);
    table.Update();
    // Moves to the row just added so that its generated PaymentID can be read before the table
    // closes.
    table.SetBookmark(table.LastModified());
    const qint32 id = table.Fields(QStringLiteral("PaymentID")).Value().toInt();
    table.Close();
    t.Commit();
    // Notifies only after the commit, so listeners that read the data again see the new row.
    QuoteChangeNotifier::of(m_db).notifyQuoteChanged(m_quoteId);
    return id;
}

bool QuotePayments::Delete(qint32 paymentId) {
    Transaction t = m_db.BeginTransaction();
    // The QuoteID condition keeps a PaymentID of another quote from being deleted; in that case n
    // is 0 and no notification is sent.
    const qint64 n =
        m_db.Execute(QStringLiteral("DELETE FROM Payment WHERE PaymentID = ? AND QuoteID = ?"),
                     {paymentId, m_quoteId});
    t.Commit();
    if (n > 0)
        QuoteChangeNotifier::of(m_db).notifyQuoteChanged(m_quoteId);
    return n > 0;
}

Currency QuotePayments::paid() const {
    Currency sum;
    for (const Payment& p : list())
        sum = saturatedAdd(sum, p.amount);
    return sum;
}

Currency QuotePayments::paidBy(int payer) const {
    Currency sum;
    for (const Payment& p : list())
        if (p.payer == payer)
            sum = saturatedAdd(sum, p.amount);
    return sum;
}

Currency QuotePayments::amountOwed(const QuoteTotals& totals, Currency excess) {
    // For example, a grand total of 1,000.00 with an excess of 200.00 owes 1,200.00.
    return saturatedAdd(totals.grandTotal, excess);
}

Currency QuotePayments::balance(const QuoteTotals& totals, Currency excess, Currency paid) {
    // Overpayment gives a negative balance: owing 1,200.00 and paying 1,300.00 gives -100.00. Only
    // an underflow clamps to Currency::min().
    if (const auto rest = Currency::checkedSubtract(amountOwed(totals, excess), paid))
        return *rest;
    return Currency::min();
}

Payment QuotePayments::proposed(const QuoteDocument& quote, const QDate& day) const {
    Payment p;
    // An overpaid quote proposes zero rather than the amount over; method and payer start as Cash
    // and Owner.
    p.amount = qMax(balance(quote), Currency());
    p.date = day;
    const Currency excess = quote.field(QStringLiteral("Excess")).value<Currency>();
    // The proposal switches to the insurer only when an excess is stored and the owner's payments
    // already reach it, for example an excess of 200.00 with 200.00 paid by the owner.
    if (excess > Currency() && paidBy(Payment::Owner) >= excess) {
        p.payer = Payment::Insurer;
        p.method = Payment::InsurerRemittance;
    }
    return p;
}

Currency QuotePayments::balance(const QuoteDocument& quote) const {
    // A Null Excess counts as zero; the totals are those of the Estimate view with the stored
    // discount and no selection.
    const QVariant excess = quote.field(QStringLiteral("Excess"));
    return balance(quote.UpdateTotals(QuoteView::Estimate),
                   excess.isNull() ? Currency() : excess.value<Currency>(), paid());
}
