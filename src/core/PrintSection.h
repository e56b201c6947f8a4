#pragma once

#include "core/InternalError.h"
#include "core/QuoteLine.h"

#include <QHash>
#include <QString>
#include <optional>

// The report section a line is printed under (SectionPrintNumber, SectionPrintText).
struct PrintSection {
    int number = 0;
    QString text;

    bool operator==(const PrintSection&) const = default;

    // Parts by attribute 1 to 4, extras 5, labour its RateTypeID + 5 under the rate type's
    // print name. Nothing when the line keeps its section fields: a part of another attribute,
    // an old repair or paint line, or a labour line whose rate type is missing (see fault).
    static std::optional<PrintSection> forLine(const QuoteLine& line,
                                               const QHash<qint32, QString>& rateTypePrintNames);
    // The report (-40) of a labour line whose rate type is missing; nothing for any other line.
    static std::optional<InternalFault> fault(const QuoteLine& line,
                                              const QHash<qint32, QString>& rateTypePrintNames);
};
