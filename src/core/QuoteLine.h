#pragma once

#include "core/Currency.h"
#include "core/QuoteCodes.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <utility>

// One line of a quote (a QuoteDetail record) as the totals, the report sections and the quote
// document read and write it.
struct QuoteLine {
    qint32 quoteDetailId = 0;
    qint32 quoteId = 0;
    // The catalogue item; -1 for none (a line written with -1 keeps the ItemID it had).
    qint32 itemId = -1;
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
    // The report section the line prints under (AssignSectionPrintFields sets them).
    int sectionPrintNumber = -1;
    QString sectionPrintText;
};
Q_DECLARE_TYPEINFO(QuoteLine, Q_RELOCATABLE_TYPE);

// The one mapping between a stored QuoteDetail row and a QuoteLine.
// The fields a line carries, in the order a row is read.
const QStringList& QuoteLineFields();

// The line of a stored row holding QuoteLineFields() in order: `row` gives column i as
// isNull(i), integer(i), real(i), currency(i) and text(i), as a RowReader does. A Null ItemID or
// SectionPrintNumber reads as -1, other Nulls as 0 or empty.
template <class Row> QuoteLine QuoteLineOf(const Row& row) {
    QuoteLine l;
    l.quoteDetailId = qint32(row.integer(0));
    l.quoteId = qint32(row.integer(1));
    l.itemId = row.isNull(2) ? -1 : qint32(row.integer(2));
    l.name = row.text(3);
    l.type = int(row.integer(4));
    l.revision = int(row.integer(5));
    l.adjustedCharge = row.currency(6);
    l.units = float(row.real(7));
    l.markup = float(row.real(8));
    l.freight = float(row.real(9));
    l.attrib = int(row.integer(10));
    l.rateTypeId = qint32(row.integer(11));
    l.sectionPrintNumber = row.isNull(12) ? -1 : int(row.integer(12));
    l.sectionPrintText = row.text(13);
    return l;
}

// A row of stored values (a recordset's, a grid row's) as QuoteLineOf reads it: value(i) is the
// value of QuoteLineFields()[i].
class QuoteLineValues {
public:
    explicit QuoteLineValues(std::function<QVariant(int field)> value)
        : m_value(std::move(value)) {}
    bool isNull(int i) const { return m_value(i).isNull(); }
    qint64 integer(int i) const { return m_value(i).toLongLong(); }
    double real(int i) const { return m_value(i).toDouble(); }
    Currency currency(int i) const { return m_value(i).value<Currency>(); }
    QString text(int i) const { return m_value(i).toString(); }

private:
    std::function<QVariant(int field)> m_value;
};

// The line's value of a field as stored (ItemID -1 is Null); Null for a field it does not carry.
QVariant QuoteLineValue(const QuoteLine& line, const QString& field);
// Sets one field as QuoteLineOf reads it; a field the line does not carry is left alone.
void SetQuoteLineValue(QuoteLine& line, const QString& field, const QVariant& value);

// The subtotal, nothing when it is past the largest amount a Currency holds.
std::optional<Currency> LineSubtotalChecked(const QuoteLine& line);

// Why a line cannot be stored, empty when it can. The same rules hold for every way a value
// reaches a line (the charge-item dialogs, the grid, later commands): quantity or hours not
// negative, markup and freight at most 100 %, and an amount (the subtotal and the markup on it)
// within the largest amount a Currency holds. The texts are the ones the user is shown.
QString LineRefusal(const QuoteLine& line);
// The text shown when an amount would pass the largest storable amount.
QString AmountTooLargeText();
