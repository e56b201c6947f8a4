#pragma once

#include <QStyledItemDelegate>

// Paints a row of a job board column as a card: the quote number and age, the client, the
// registration with the make and model, the insurer, and the total with the balance owed.
class JobCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
