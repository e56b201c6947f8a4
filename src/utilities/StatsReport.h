#pragma once

#include "core/QuoteStatistics.h"

#include <QDate>

class Database;

// The statistics of a reporting period, read from the open quote database, and the one-row
// StatsSummaryTable that keeps the figures of the last calculation. The counts and sums are those
// of the saved queries QuoteCountByDate, QuoteCountByRevisionAndDate and
// SumOfQuoteDetailsByRevisionAndQuoteDate, taken in two passes (one over the quotes, one over the
// paid quotes' lines) in place of seven; the period's bounds are bound as parameters. Failures
// throw RuntimeError.
class StatsReport {
public:
    explicit StatsReport(Database& db) : m_db(db) {}

    // The figures of the quotes dated from the start day to the end day, both whole.
    StatsFigures Calculate(const QDate& start, const QDate& end) const;
    // Writes the figures into the table's row, adding it when the table is empty; one
    // transaction.
    void SaveSummary(const StatsFigures& figures);

private:
    Database& m_db;
};
