#pragma once

#include "core/QuoteLine.h"
#include "quote/QuoteGridSection.h"
#include "ui/RecordsetModel.h"

#include <QHash>
#include <QVector>

// The lines of the quote grid: a record-bound model of a view's lines in section order
// (QuoteGridSection::sortOrder) whose row headers name each section on its first row, with the
// line's type as a column (typeText).
class QuoteGridModel : public RecordsetModel {
    Q_OBJECT
public:
    explicit QuoteGridModel(QObject* parent = nullptr);

    // The name of each RateTypeID.
    void setRateTypeNames(const QHash<qint32, QString>& names);
    // The name shown for the rate type; empty for one that is gone.
    QString rateTypeName(qint32 rateTypeId) const { return m_rateTypeNames.value(rateTypeId); }

    QuoteLine line(int row) const;
    QString typeText(int row) const;
    // The section's caption on the first row of a section, empty on the others.
    QString sectionHeading(int row) const;

    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    const QVector<QString>& headings() const;

    QHash<qint32, QString> m_rateTypeNames;
    mutable QVector<QString> m_headings;
    mutable bool m_headingsRead = false;
};
