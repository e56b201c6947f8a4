#pragma once

#include "core/QuoteLine.h"

#include <QList>
#include <QString>

// The lines a report prints under one section heading: those sharing a SectionPrintNumber and
// SectionPrintText (set by QuoteDocument::AssignSectionPrintFields).
struct QuoteSection {
    int number = -1;
    QString text;
    QList<QuoteLine> lines; // by QuoteDetailID
};
