/*
 * Names the one-record business table and reports whether the quote database's connection has it.
 */
#include "quote/BusinessDetails.h"

#include "database/Connection.h"
#include "database/Database.h"

namespace BusinessDetails {

QString tableName() {
    return QStringLiteral("Business");
}

bool keptIn(Database& quoteDb) {
    return quoteDb.connection()->table(tableName()) != nullptr;
}

} // namespace BusinessDetails
