#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The figures of a workshop over a period, month by month, as the dashboard shows them. Every
// amount is exact money rounded to the cent, and every total is the exact sum of the rows it
// totals (see the totals below). Quotes, jobs and payments count in the month of the date that
// makes them: a quote by its Date, a job by its AuthDate, an invoice by its InvoiceDate, a
// payment by its PaymentDate.
struct DashboardFigures {
    // One calendar month of the period.
    struct Month {
        QDate month; // the first day
        int quoted = 0;
        int authorised = 0;
        int invoiced = 0;
        int paid = 0;
        // Of the quotes made this month, those that have become jobs (status Authorised or past).
        int quotedBecameJobs = 0;
        // Of the jobs authorised this month: those with supplementary lines, and the amounts of
        // their supplementary and estimate views.
        int jobsWithSupplement = 0;
        Currency supplementary;
        Currency estimate;
        // The jobs invoiced this month: their value (parts + labour, before GST, discount and
        // excess; adjustment lines taken off) and the markup on cost in it.
        Currency invoicedParts;
        Currency invoicedLabour;
        Currency markupParts;
        Currency markupLabour;
        // The payments received this month.
        Currency received;
        // Of the quotes made this month, those closed as lost or still Quoted past the lost-quote
        // days. Of them, those still Quoted, and those closed as lost by the reason given.
        int lost = 0;
        int lostLeftQuoted = 0;
        QMap<QString, int> lostByReason;

        Currency invoicedValue() const { return invoicedParts + invoicedLabour; }
        Currency markup() const { return markupParts + markupLabour; }
    };

    // Work in progress (jobs authorised, not yet invoiced) by days since authorisation, and what
    // is owed (invoiced, not fully paid) by days since the invoice, both as of today.
    struct AgeBucket {
        QString label;
        int jobs = 0;
        Currency amount;
    };

    // Days from one status date to the next, of the jobs whose later date falls in the period.
    struct CycleStage {
        QString label;
        int jobs = 0;
        // Whole days; the median of an even count is the mean of the middle two; the 90th
        // percentile is the nearest rank (the smallest value at or above 90 % of the jobs).
        double median = 0;
        int percentile90 = 0;
    };

    // An insurer or an assessor over the quotes made in the period.
    struct Party {
        QString name; // "(none)" for quotes without one
        int quotes = 0;
        int jobs = 0;         // of them, those that became jobs
        Currency quotedTotal; // the estimate views of all its quotes
        Currency jobsQuoted;  // the estimate views of its jobs
        Currency jobsTotal;   // the whole jobs (estimate, supplementary, sublet less adjustment)
        qint64 daysToAuthorise = 0; // summed over the jobs with both dates
        int jobsWithDays = 0;

        // jobsTotal - jobsQuoted: what was added (or cut, negative) after the quote.
        Currency variance() const { return jobsTotal - jobsQuoted; }
    };

    QDate from;
    QDate to;
    QDate today;
    int lostQuoteDays = 0;
    QList<Month> months;
    std::array<AgeBucket, 4> workInProgress;
    std::array<AgeBucket, 4> owedByAge;
    Currency owedByInsurer;
    Currency owedByOwner; // the excess still to come from the vehicle's owner
    std::array<CycleStage, 4> cycle;
    QList<Party> insurers;
    QList<Party> assessors;
    // The reasons the quotes made in the period were closed as lost with, most given first;
    // "(none)" for those closed without one.
    QStringList lostReasons;

    // The sums of the months, each field the exact sum of the months' values.
    Month total() const;
    Currency workInProgressTotal() const;
    int workInProgressJobs() const;
    Currency owedTotal() const;

    // A share as a percentage to one decimal, nothing when there is nothing to share.
    static std::optional<double> percent(qint64 part, qint64 whole);
    static std::optional<double> percent(Currency part, Currency whole);
    // amount ÷ count, to the cent; nothing for a count of 0.
    static std::optional<Currency> average(Currency amount, int count);
};
