/*
 * Works out the report section a quote line prints under, from its type, its part attribute or its
 * labour rate type. It also builds the internal-fault report for a labour line whose rate type has
 * no print name. Both methods take the same map from rate type ID to print name, so fault gives a
 * report exactly when forLine leaves a labour line without a section.
 */
#include "core/PrintSection.h"

std::optional<PrintSection>
PrintSection::forLine(const QuoteLine& line, const QHash<qint32, QString>& rateTypePrintNames) {
    switch (line.type) {
    case ItemType::Part:
        switch (line.attrib) {
        case PartAttrib::New:
            return PrintSection{1, QStringLiteral("New Parts")};
        case PartAttrib::NonGenuine:
            return PrintSection{2, QStringLiteral("Non-genuine Parts")};
        case PartAttrib::SecondHand:
            return PrintSection{3, QStringLiteral("Second hand Parts")};
        case PartAttrib::Exchange:
            return PrintSection{4, QStringLiteral("Exchange Parts")};
        default:
            return std::nullopt;
        }
    case ItemType::Extra:
        return PrintSection{5, QStringLiteral("Miscellaneous")};
    case ItemType::Labour: {
        // Only labour looks in the map; parts and extras have fixed sections and texts.
        const auto found = rateTypePrintNames.constFind(line.rateTypeId);
        if (found == rateTypePrintNames.constEnd())
            return std::nullopt;
        // Labour sections come after the five fixed ones: rate type 1 prints as section 6, under
        // its rate type's print name.
        return PrintSection{line.rateTypeId + 5, *found};
    }
    default:
        return std::nullopt;
    }
}

std::optional<InternalFault> PrintSection::fault(const QuoteLine& line,
                                                 const QHash<qint32, QString>& rateTypePrintNames) {
    if (line.type != ItemType::Labour || rateTypePrintNames.contains(line.rateTypeId))
        return std::nullopt;
    // The text quotes the missing ID: rate type 9 gives "RateTypeID '9'. not found."
    return InternalFault{QStringLiteral("mdiQuoteEd"), QStringLiteral("AssignSectionPrintFields"),
                         QStringLiteral("RateTypeID '") + QString::number(line.rateTypeId) +
                             QStringLiteral("'. not found."),
                         InternalError::RATETYPEID_NOT_FOUND};
}
