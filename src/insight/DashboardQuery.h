#pragma once

#include "insight/DashboardFigures.h"

#include <QDate>
#include <optional>
#include <utility>

class Database;
class ProgressSink;

// Works out the dashboard's figures from the quote database: SQL aggregates through the engine
// adapter (one pass over the quotes the period touches with their lines summed per quote, one
// over the payments), so it runs on either engine. Amounts add up the lines as the quote window
// does (QuoteTotals): each line's amount and its markup on cost rounded to the cent, then summed.
// Values are bound, never pasted. Reads only; database failures throw RuntimeError.
class DashboardQuery {
public:
    // Stop is offered for periods longer than this many days.
    static constexpr int kLongPeriodDays = 366;

    // `config` (may be null) gives the GST of the amounts owed and the days after which a quote
    // left Quoted is lost.
    DashboardQuery(Database& quotes, Database* config);

    // The last twelve months up to `today`: from the first day of the eleventh month before it.
    static std::pair<QDate, QDate> defaultPeriod(const QDate& today);

    // The figures from `from` to `to`, both days whole; today is Clock::today(). With a progress
    // display, its bar moves as the quotes are read and nothing is returned when the user stops.
    std::optional<DashboardFigures> calculate(const QDate& from, const QDate& to,
                                              ProgressSink* progress = nullptr) const;

private:
    Database& m_db;
    Database* m_config;
};
