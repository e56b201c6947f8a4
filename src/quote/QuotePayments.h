#pragma once

#include "core/Currency.h"
#include "core/QuoteTotals.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Database;
class QuoteDocument;

// One payment received for a quote (a row of Payment).
struct Payment {
    enum Method { Cash = 0, Card = 1, BankTransfer = 2, Cheque = 3, InsurerRemittance = 4 };
    enum Payer { Owner = 0, Insurer = 1 };

    qint32 paymentId = 0; // 0 for one not stored yet
    Currency amount;
    QDate date;
    int method = Cash;
    int payer = Owner;
    QString reference;
};

// The payments of one quote: lists, adds and deletes them (each write one transaction) and gives
// the amount paid and the balance still owed.
//
// What is owed for a job is its total cost with the excess added back: the owner pays the excess
// and the insurer the rest, and both payments count against the same job. The balance is what is
// owed less every payment, exactly; it is negative when more was paid than owed.
//
// Database failures throw RuntimeError; amounts past the currency's range are refused before
// anything is written.
class QuotePayments {
public:
    QuotePayments(Database& quotes, qint32 quoteId);

    // The payment methods and payers by code, as lists show them.
    static QStringList methodNames();
    static QStringList payerNames();

    // Oldest first (by date, then in the order they were recorded).
    QList<Payment> list() const;
    // Why the payment cannot be recorded, empty when it can: an amount of zero or less, a
    // missing date, an unknown method or payer, a reference too long, or a sum of payments past
    // the largest amount.
    QString refusal(const Payment& payment) const;
    // Records the payment and returns its PaymentID; a refused one throws RuntimeError with the
    // refusal as its description.
    qint32 Add(const Payment& payment);
    // False when the quote has no payment with that id.
    bool Delete(qint32 paymentId);

    // The sum of the payments, of all or of one payer.
    Currency paid() const;
    Currency paidBy(int payer) const;

    // What the job is owed: the total cost plus the excess.
    static Currency amountOwed(const QuoteTotals& totals, Currency excess);
    // amountOwed less `paid`.
    static Currency balance(const QuoteTotals& totals, Currency excess, Currency paid);
    // The balance of the quote as stored (its job totals, stored discount and excess).
    Currency balance(const QuoteDocument& quote) const;
    // The payment a new one starts as: the balance (nothing when none is owed) received on `day`
    // from the owner in cash, or from the insurer by remittance once the owner has paid the
    // excess.
    Payment proposed(const QuoteDocument& quote, const QDate& day) const;

    static constexpr int kReferenceSize = 50;

private:
    Database& m_db;
    qint32 m_quoteId;
};
