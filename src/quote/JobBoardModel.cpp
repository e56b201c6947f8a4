/*
 * Presents the cards of one job status as a sortable table. setCards replaces the rows and empties
 * a per-row cache of money kept beside m_cards in the same order. figuresAt fills that cache from
 * the JobBoard on first use, and SortCards permutes the cards and the cache together so they stay
 * aligned. A read failure is stored and stops further reads until the next setCards, and its
 * signal is queued because data() runs while the view paints.
 */
#include "quote/JobBoardModel.h"

#include "core/RegionalRules.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <variant>

JobBoardModel::JobBoardModel(int status, QObject* parent)
    : QAbstractTableModel(parent), m_status(status) {}

void JobBoardModel::setCards(const JobBoard* board, const QList<JobCard>& cards,
                             const QDate& today) {
    beginResetModel();
    m_board = board;
    m_today = today;
    // Clearing the error lets the new set of cards read money, and signal a failure, again.
    m_error = RuntimeError();
    m_cards.clear();
    for (const JobCard& card : cards)
        if (card.status == m_status)
            m_cards.push_back(card);
    // One empty slot per card; the slots must match m_cards index for index, because figuresAt and
    // SortCards use the same index in both.
    m_figures.assign(m_cards.size(), std::nullopt);
    SortCards();
    endResetModel();
}

int JobBoardModel::rowOf(qint32 quoteId) const {
    for (size_t i = 0; i < m_cards.size(); ++i)
        if (m_cards[i].quoteId == quoteId)
            return int(i);
    return -1;
}

qint32 JobBoardModel::quoteIdAt(int row) const {
    return row >= 0 && size_t(row) < m_cards.size() ? m_cards[size_t(row)].quoteId : 0;
}

std::optional<JobFigures> JobBoardModel::figuresAt(int row) const {
    std::optional<JobFigures>& f = m_figures[size_t(row)];
    // A cached value, a missing board or an earlier failure each return without reading; after a
    // failure, uncached rows stay empty.
    if (f || !m_board || m_error.isSet())
        return f;
    try {
        f = m_board->figures(m_cards[size_t(row)]);
    } catch (const RuntimeError& err) {
        m_error = err;
        // Queued so the signal goes out from the event loop after the view's call to data() has
        // returned, not during it.
        QMetaObject::invokeMethod(const_cast<JobBoardModel*>(this), &JobBoardModel::readFailed,
                                  Qt::QueuedConnection);
    }
    return f;
}

int JobBoardModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_cards.size());
}

int JobBoardModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count;
}

QVariant JobBoardModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= m_cards.size())
        return {};
    const JobCard& card = m_cards[size_t(index.row())];
    const int column = index.column();
    if (role == QuoteIdRole)
        return card.quoteId;
    if (role == Qt::TextAlignmentRole) {
        if (column == QuoteNumber || column == Total || column == Balance || column == Age)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (column) {
    case QuoteNumber:
        return QString::number(card.quoteId);
    case Client:
        return card.client;
    case Registration:
        return card.plate;
    case Vehicle:
        return card.makeModel;
    case Insurer:
        return card.insurer;
    case Total:
    case Balance:
        // This read is what loads a row's money the first time the view shows it; a row that
        // cannot be read shows an empty cell.
        if (const auto f = figuresAt(index.row()))
            return FormatCurrency(column == Total ? f->total : f->balance);
        return QString();
    case Age:
        if (const auto days = JobBoard::age(card, m_today))
            return QString::number(*days);
        return QString();
    default:
        return {};
    }
}

QVariant JobBoardModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const kHeaders[Count] = {"Quote",   "Client", "Registration", "Vehicle",
                                                "Insurer", "Total",  "Balance",      "Age"};
    return section >= 0 && section < Count ? QString::fromLatin1(kHeaders[section]) : QVariant();
}

void JobBoardModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= Count)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Rows are remembered by QuoteID before sorting, because the same row number will hold another
    // card afterwards.
    const QModelIndexList before = persistentIndexList();
    QList<qint32> ids;
    for (const QModelIndex& index : before)
        ids.append(quoteIdAt(index.row()));
    m_sortColumn = column;
    m_sortOrder = order;
    SortCards();
    for (int i = 0; i < before.size(); ++i) {
        const int row = rowOf(ids[i]);
        // A quote no longer found gets an invalid index; each kept index stays in its own column.
        changePersistentIndex(before[i], row < 0 ? QModelIndex() : index(row, before[i].column()));
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void JobBoardModel::SortCards() {
    std::vector<size_t> order(m_cards.size());
    std::iota(order.begin(), order.end(), size_t(0));
    const bool money = m_sortColumn == Total || m_sortColumn == Balance;
    // Sorting by money first reads every row's figures so the keys hold real values; rows whose
    // read failed sort as 0.
    if (money)
        for (size_t i = 0; i < m_cards.size(); ++i)
            figuresAt(int(i));
    // Text keys are lower-cased so that letter case does not split equal names; within one column
    // every key uses the same variant alternative, so keys compare as numbers or as text.
    const auto key = [this](size_t i) -> std::variant<qint64, QString> {
        const JobCard& c = m_cards[i];
        switch (m_sortColumn) {
        case Client:
            return c.clientSortName.toLower();
        case Registration:
            return c.plate.toLower();
        case Vehicle:
            return c.makeModel.toLower();
        case Insurer:
            return c.insurer.toLower();
        case Total:
            return m_figures[i] ? qint64(m_figures[i]->total.raw()) : qint64(0);
        case Balance:
            return m_figures[i] ? qint64(m_figures[i]->balance.raw()) : qint64(0);
        // Negating the Julian day puts the newest date, and so the smallest age, first in
        // ascending order.
        case Age:
            // Unstamped dates sort as the oldest.
            return c.statusDate.isValid() ? -c.statusDate.toJulianDay()
                                          : std::numeric_limits<qint64>::max();
        default:
            return qint64(c.quoteId);
        }
    };
    std::vector<std::variant<qint64, QString>> keys;
    keys.reserve(m_cards.size());
    for (size_t i = 0; i < m_cards.size(); ++i)
        keys.push_back(key(i));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        // Equal keys fall back to ascending QuoteID in either sort order, so ties keep a fixed
        // order.
        if (keys[a] == keys[b])
            return m_cards[a].quoteId < m_cards[b].quoteId;
        return m_sortOrder == Qt::AscendingOrder ? keys[a] < keys[b] : keys[b] < keys[a];
    });
    std::vector<JobCard> cards;
    std::vector<std::optional<JobFigures>> figures;
    cards.reserve(order.size());
    figures.reserve(order.size());
    // The sorted index order is applied to both vectors so each card keeps its own cached figures.
    for (size_t i : order) {
        cards.push_back(std::move(m_cards[i]));
        figures.push_back(m_figures[i]);
    }
    m_cards = std::move(cards);
    m_figures = std::move(figures);
}
