#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// The figures of one reporting period of the statistics window.
struct StatsFigures {
    qint64 QuotesCompleted = 0;
    qint64 JobsAuthorised = 0;
    qint64 JobsInvoiced = 0;
    qint64 JobsPaid = 0;
    // The money received in the period.
    Currency CashIntake;
};

// The rules of a reporting period, with no database: its length, its bounds and how its figures
// are shown. Averages are worked out exactly from whole counts and ten-thousandths.
namespace QuoteStatistics {

// The days the period covers, both ends included (1 when both are the same day).
qint64 NumberOfDays(const QDate& start, const QDate& end);
// The moments a period covers: from the start day's midnight to the end day's last millisecond,
// so that every quote made on the end day counts.
QDateTime PeriodStart(const QDate& start);
QDateTime PeriodEnd(const QDate& end);

// "0" below one day, else quotes per day to two decimals ("#0.00").
QString AverageQuotesPerDayText(qint64 quotes, qint64 days);
// The cash intake to the cent ("$###,###,##0.00").
QString CashIntakeText(Currency cash);
// "0" with no quote, else the cash intake per quote to the cent ("$###,##0.00").
QString AverageQuoteAmountText(Currency cash, qint64 quotes);

} // namespace QuoteStatistics
