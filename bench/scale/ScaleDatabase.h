#pragma once

#include <QString>

// Ten years of a busy workshop: 100,000 quotes of 10 lines each, 100,000 clients, 200,000
// vehicles. The same seed gives the same file; it is built once and kept in the build folder.
namespace ScaleDatabase {

constexpr int kQuotes = 100000;
constexpr int kLinesPerQuote = 10;
constexpr int kClients = 100000;
constexpr int kVehicles = 200000;
constexpr int kVehicleTypes = 2000;
constexpr int kEmployees = 12;
constexpr int kFirstYear = 2016; // quotes run from 1 January of this year for ten years

// The path of the kept file, building it first when it is missing; stops the program on failure.
QString CachedPath();

} // namespace ScaleDatabase
