#pragma once

#include "core/RuntimeError.h"
#include "quote/JobBoard.h"

#include <QAbstractTableModel>
#include <QDate>
#include <optional>
#include <vector>

// One column of the job board: the cards of one job status as rows. The money of a row is read
// when the row is first shown (or when the rows are sorted by it) and kept until the cards change.
// A failure to read it leaves the row's money empty and is signalled (readFailed) once per set of
// cards, since views ask for data where nothing may throw.
class JobBoardModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { QuoteNumber, Client, Registration, Vehicle, Insurer, Total, Balance, Age, Count };
    // The QuoteID of a row.
    static constexpr int QuoteIdRole = Qt::UserRole;

    // `board` outlives the model (or is replaced by setCards).
    explicit JobBoardModel(int status, QObject* parent = nullptr);

    int status() const { return m_status; }
    // Shows these cards (those of other statuses are left out), keeping the present sort.
    void setCards(const JobBoard* board, const QList<JobCard>& cards, const QDate& today);
    // The row of a quote, -1 when it is not shown.
    int rowOf(qint32 quoteId) const;
    qint32 quoteIdAt(int row) const;
    const JobCard& cardAt(int row) const { return m_cards[size_t(row)]; }
    // Nothing when the money could not be read.
    std::optional<JobFigures> figuresAt(int row) const;
    // The failure readFailed() told of.
    const RuntimeError& lastError() const { return m_error; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    void readFailed();

private:
    void SortCards();

    int m_status;
    const JobBoard* m_board = nullptr;
    QDate m_today;
    std::vector<JobCard> m_cards;
    mutable std::vector<std::optional<JobFigures>> m_figures;
    mutable RuntimeError m_error;
    int m_sortColumn = QuoteNumber;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
