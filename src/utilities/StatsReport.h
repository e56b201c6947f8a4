#pragma once

#include "core/QuoteStatistics.h"

#include <QDate>

class Database;

// The statistics of a reporting period, read from the open quote database, and the one-row
// StatsSummaryTable that keeps the figures of the last calculation. The counts are those of the
// saved queries QuoteCountByDate and QuoteCountByRevisionAndDate, taken in one pass; the cash
// intake is the money received in the period: the payments dated in it, and for jobs paid with
// no payment recorded (paid before payments were kept) what the job was owed, by its PaidDate.
// Every sum is exact money; the period's bounds are bound as parameters. Failures throw
// RuntimeError.
class StatsReport {
public:
    // `config` (may be null) gives the GST of the jobs counted by their totals.
    explicit StatsReport(Database& db, Database* config = nullptr) : m_db(db), m_config(config) {}

    // The figures of the quotes dated from the start day to the end day, both whole.
    StatsFigures Calculate(const QDate& start, const QDate& end) const;
    // Writes the figures into the table's row, adding it when the table is empty; one
    // transaction.
    void SaveSummary(const StatsFigures& figures);

private:
    Database& m_db;
    Database* m_config;
};
