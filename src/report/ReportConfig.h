#pragma once

#include "database/Database.h"

#include <QString>
#include <QVariantMap>
#include <optional>

// The configuration record as the documents print it: business details, the business number
// with its heading, the header, footer, invoice and thank-you texts, GST, the days a quote is valid
// for and the labour heading.
struct ReportConfig {
    static constexpr int kDefaultValidDays = 30;

    QVariantMap business; // the template's "business" values
    std::optional<float> gstPercent;
    QString labourHeading; // "Units" or "Hours"

    // Reads the one Config record; a missing field reads as empty. Throws RuntimeError.
    static ReportConfig read(Database& configDb);
    // Takes the business details and GST from `quoteDb` where it keeps its own (the sample
    // workshop does), so its documents never print the user's letterhead; the settings stay.
    // Throws RuntimeError.
    void useBusinessOf(Database& quoteDb);
    // No configuration database bound: every value empty, labour in "Hours".
    static ReportConfig empty();
};
