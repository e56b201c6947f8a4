/*
 * Extends the record-bound model so each row reads as a QuoteLine, and the vertical header
 * captions the first row of each section. All captions are worked out together in headings() and
 * cached; the cache is dropped on any reset, data change, insertion or removal, and when the rate
 * type names change, since captions depend on them.
 */
#include "quoteeditor/QuoteGridModel.h"

#include <QFont>

QuoteGridModel::QuoteGridModel(QObject* parent) : RecordsetModel(parent) {
    const auto forget = [this] { m_headingsRead = false; };
    connect(this, &QAbstractItemModel::modelReset, this, forget);
    connect(this, &QAbstractItemModel::dataChanged, this, forget);
    connect(this, &QAbstractItemModel::rowsInserted, this, forget);
    connect(this, &QAbstractItemModel::rowsRemoved, this, forget);
}

void QuoteGridModel::setRateTypeNames(const QHash<qint32, QString>& names) {
    m_rateTypeNames = names;
    m_headingsRead = false;
    if (rowCount() > 0) {
        // Views redraw the row headers and the first column, since captions and type text both
        // draw on the names.
        emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
    }
}

QuoteLine QuoteGridModel::line(int row) const {
    return QuoteLineOf(
        QuoteLineValues([&](int field) { return value(row, QuoteLineFields().at(field)); }));
}

QString QuoteGridModel::typeText(int row) const {
    return QuoteGridSection::typeText(line(row), m_rateTypeNames);
}

QString QuoteGridModel::sectionHeading(int row) const {
    return headings().value(row);
}

const QVector<QString>& QuoteGridModel::headings() const {
    if (m_headingsRead)
        return m_headings;
    m_headings.clear();
    // previous starts as a placeholder section; each row keeps its caption only where sameAs says
    // it differs from the row before.
    QuoteGridSection previous{-1, 0, QString(), {}};
    for (int row = 0; row < rowCount(); ++row) {
        const QuoteGridSection section = QuoteGridSection::of(line(row), m_rateTypeNames);
        m_headings.append(section.sameAs(previous) ? QString() : section.caption);
        previous = section;
    }
    m_headingsRead = true;
    return m_headings;
}

QVariant QuoteGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal)
        return RecordsetModel::headerData(section, orientation, role);
    // A row past the end gets an empty caption from QVector::value.
    if (role == Qt::DisplayRole)
        return sectionHeading(section);
    if (role == Qt::FontRole) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}
