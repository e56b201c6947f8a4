#pragma once

#include "core/QuoteLine.h"

#include <QHash>
#include <QList>
#include <QString>

// The lines a document prints under one section heading.
struct QuoteSection {
    int number = -1;
    QString text;
    QList<QuoteLine> lines; // in the order given

    // The lines grouped as the documents print them, in section number order (then text):
    // adjustment lines last under "Adjustments (deducted)" (they are deducted); a line numbered
    // by QuoteDocument::AssignSectionPrintFields under its SectionPrintNumber and
    // SectionPrintText; any other line under the section PrintSection gives it, or under "Other
    // Items" after the numbered sections.
    static QList<QuoteSection> group(const QList<QuoteLine>& lines,
                                     const QHash<qint32, QString>& rateTypePrintNames);

    static constexpr int kOtherItems = 1000;
    static constexpr int kAdjustments = 2000;
};
