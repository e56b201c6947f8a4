#pragma once

#include "core/Currency.h"
#include "core/QuoteCodes.h"

#include <QString>
#include <QtGlobal>

// One line of a quote (a QuoteDetail record) as the totals and report sections read it.
struct QuoteLine {
    qint32 quoteDetailId = 0;
    qint32 quoteId = 0;
    QString name;
    int type = ItemType::Part;
    // The view the line belongs to.
    int revision = QuoteView::Estimate;
    Currency adjustedCharge;
    // Stored as singles: quantity or hours, and the markup and freight fractions.
    float units = 0.0f;
    float markup = 0.0f;
    float freight = 0.0f;
    int attrib = PartAttrib::New;
    qint32 rateTypeId = 0;
};
Q_DECLARE_TYPEINFO(QuoteLine, Q_RELOCATABLE_TYPE);

// AdjustedCharge x Units x (1 + Markup + Freight), rounded to the currency's four decimals.
Currency LineSubtotal(Currency adjustedCharge, float units, float markup, float freight);
Currency Subtotal(const QuoteLine& line);
