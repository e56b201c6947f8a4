#include "quote/BusinessDetails.h"

namespace BusinessDetails {

QString tableName() {
    return QStringLiteral("Business");
}

} // namespace BusinessDetails
