#pragma once

#include <QString>

class Database;

// A quote database may keep its own business details and GST (the Config record's fields) in a
// one-record table. The sample workshop does, so its documents print its letterhead and GST in
// place of the user's.
namespace BusinessDetails {

// The table's name.
QString tableName();
// Whether the quote database keeps its own business details, in place of the user's.
bool keptIn(Database& quoteDb);

} // namespace BusinessDetails
