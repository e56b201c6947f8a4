#pragma once

#include <QString>

class Database;

// The index behind the search box. On a file it is one FTS5 table per kind of record (trigram
// tokens, so any part of a word matches), named "__search_<kind>" with the record's key as its
// rowid, kept current by triggers on the record tables. A record's text holds a client's names
// and the digits of the phone and fax numbers; a vehicle's registration (also without spaces),
// VIN/chassis, make and model; a quote's number, claim number and assessor; an insurer's name.
namespace SearchIndex {

// The kinds, in the order the search shows its groups.
enum Kind { Client = 0, Vehicle = 1, Quote = 2, Insurer = 3 };
constexpr int kKinds = 4;

// The index table of a kind; its record table and key field.
QString Index(int kind);
QString Table(int kind);
QString Key(int kind);
// The text of a record as SQL over the record table's row named `row` (identifiers quoted,
// valid on either engine).
QString Words(int kind, const QString& row);

// Builds the index and its triggers where any of them is missing or differs from what this
// program makes, filled from the records; nothing when all are in place or on a server.
// Runs inside the caller's transaction. True when it built the index. Throws RuntimeError.
bool Ensure(Database& db);

} // namespace SearchIndex
