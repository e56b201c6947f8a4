#pragma once

#include <QString>

// A made-up workshop to look around in before the user's own is typed in: clients, vehicles,
// insurers, suppliers, employees, catalogue items, rates and quotes in every view and every job
// status, with the payments of the invoiced and paid jobs. Quotes 1 to 16 are fixed (no clock,
// no randomness), the ones the manual's pictures show; after them comes a year of history up to
// Clock::today() (SampleHistory), the same for the same day.
namespace SampleWorkshop {

// "SAMPLE.MDB", kept in the program folder.
QString fileName();

// Writes the sample quote database at `path`, replacing the sample written there before. The
// file is built under a temporary name and renamed, so a failure leaves the old one untouched;
// on failure returns false with the reason in `error`.
bool Create(const QString& path, QString* error);

} // namespace SampleWorkshop
