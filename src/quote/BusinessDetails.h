#pragma once

#include <QString>

// A quote database may keep its own business details and GST (the Config record's fields) in a
// one-record table. The sample workshop does, so its documents print its letterhead and GST in
// place of the user's.
namespace BusinessDetails {

// The table's name.
QString tableName();

} // namespace BusinessDetails
