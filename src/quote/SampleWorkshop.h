#pragma once

#include <QString>

// A made-up workshop to look around in before the user's own is typed in: clients, vehicles,
// insurers, suppliers, employees, catalogue items, rates and quotes in every view and every job
// status, with the payments of the invoiced and paid jobs. Quotes 1 to 16, the ones the manual's
// pictures show, are the same every time, dated in the five weeks before Clock::today(); after
// them comes a year of history (SampleHistory). The same day always gives the same records.
namespace SampleWorkshop {

// "SAMPLE.MDB", kept in the program folder.
QString fileName();

// Writes the sample quote database at `path`, replacing the sample written there before. The
// file is built under a temporary name and renamed, so a failure leaves the old one untouched;
// on failure returns false with the reason in `error`.
bool Create(const QString& path, QString* error);

} // namespace SampleWorkshop
