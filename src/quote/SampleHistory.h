#pragma once

#include <QDateTime>

class Database;

// A year of the sample workshop's trade, so the figures of a workshop have something to show on
// first start: quotes over the twelve months up to `now` in every job status (some closed as
// lost with their reasons, some left quoted), insurance jobs with their insurers, assessors and
// excess, supplementary work on some jobs, and the payments of invoiced and paid jobs (some in
// part, some the owner's excess only). The repairs are made of the sample catalogue's items and
// labour at the quote's rates, with the small parts and refinishing that go with each panel.
//
// Seeded: the same day always gives the same records, dated relative to it and none after `now`.
// Payments are worked out from the totals the quote window shows for the lines written (QuoteTotals
// at the sample's GST).
namespace SampleHistory {

// The number of quotes written.
inline constexpr int kQuotes = 360;
// The number of clients written, each with one vehicle.
inline constexpr int kClients = 90;

// Writes the clients, vehicles, quotes, lines and payments into the sample database, whose
// master data (catalogue, rates, insurers, employees, the first vehicles) is written already.
// New records are numbered after those present. Runs inside the caller's transaction; throws
// RuntimeError on failure.
void Add(Database& db, const QDateTime& now, float gstPercent);

} // namespace SampleHistory
