#pragma once

#include "core/ProgressSink.h"

#include <QString>
#include <functional>
#include <memory>

class Database;

// The index behind the search box. On a file it is one FTS5 table per kind of record (trigram
// tokens, so any part of a word matches), named "__search_<kind>" with the record's key as its
// rowid, kept current by triggers on the record tables. A record's text holds a client's names
// and the digits of the phone and fax numbers; a vehicle's registration (also without spaces),
// VIN/chassis, make and model; a quote's number, claim number and assessor; an insurer's name.
// A server database has GIN trigram indexes over the same texts instead.
namespace SearchIndex {

// The kinds, in the order the search shows its groups.
enum Kind { Client = 0, Vehicle = 1, Quote = 2, Insurer = 3 };
constexpr int kKinds = 4;

// The index table of a kind; its record table and key field.
QString Index(int kind);
QString Table(int kind);
QString Key(int kind);
// The text of a record as SQL over the record table's row named `row` (none: the columns
// unqualified), for a file or (with `server`) for a server database, where the text columns take
// the database's plain collation (the case-insensitive one of the columns allows no substring
// search) and a vehicle's text leaves out the make and model: those are TypeWords of its type.
QString Words(int kind, const QString& row, bool server = false);
QString TypeWords(const QString& row, bool server);

// Builds the index and its triggers where any of them is missing or differs from what this
// program makes, filled from the records; nothing when all are in place. On a server it makes
// the trigram indexes (pg_trgm) over the same texts that the server's ILIKE search uses; a
// server that refuses the extension is searched without them. Runs inside the caller's
// transaction. True when it built the index. Throws RuntimeError. `progress`, when given, makes
// the display shown while a file's index is built (one stage per kind of record).
bool Ensure(Database& db, const std::function<std::unique_ptr<ProgressSink>()>& progress = {});

} // namespace SearchIndex
