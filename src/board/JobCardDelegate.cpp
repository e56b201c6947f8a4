/*
 * Draws each job board row as a rounded card of four text lines over the style's usual item
 * background, and gives every row the same size to fit those lines. Each line puts one field at
 * the left, cut short with an ellipsis when needed, and another whole at the right. All fields are
 * read from sibling columns of the row being painted, so any column's index yields the full card.
 */
#include "board/JobCardDelegate.h"

#include "quote/JobBoardModel.h"

#include <QApplication>
#include <QPainter>

namespace {

constexpr int kMargin = 6;
// This must equal the number of lines paint() draws, since sizeHint() reserves room for this many.
constexpr int kLines = 4;

QString Text(const QModelIndex& index, int column) {
    return index.siblingAtColumn(column).data().toString();
}

} // namespace

void JobCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The text is cleared so the style paints only the background and selection, not the row's own
    // display text under the card.
    opt.text.clear();
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);

    painter->save();
    // The card is inset 2 pixels on each side, and the text a further kMargin horizontally and
    // half of it vertically.
    const QRect card = opt.rect.adjusted(2, 2, -2, -2);
    const bool selected = opt.state & QStyle::State_Selected;
    painter->setPen(opt.palette.color(QPalette::Mid));
    painter->drawRoundedRect(card, 4, 4);
    painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));

    const QRect inner = card.adjusted(kMargin, kMargin / 2, -kMargin, -kMargin / 2);
    const int lineHeight = opt.fontMetrics.height();
    const auto line = [&](int n) {
        return QRect(inner.left(), inner.top() + n * lineHeight, inner.width(), lineHeight);
    };
    // The left text gets the inner width minus the right text's width and one margin. For example,
    // an inner width of 200 and a right text of 60 pixels leave 134 pixels before the left text is
    // elided.
    const auto both = [&](int n, const QString& left, const QString& right) {
        painter->drawText(line(n), Qt::AlignLeft | Qt::AlignVCenter,
                          opt.fontMetrics.elidedText(
                              left, Qt::ElideRight,
                              inner.width() - opt.fontMetrics.horizontalAdvance(right) - kMargin));
        painter->drawText(line(n), Qt::AlignRight | Qt::AlignVCenter, right);
    };

    QFont bold = opt.font;
    bold.setBold(true);
    painter->setFont(bold);
    const QString age = Text(index, JobBoardModel::Age);
    // An age of "1" reads "1 day", any other age such as "3" reads "3 days", and an empty age
    // leaves the right side blank.
    both(0, QStringLiteral("Quote ") + Text(index, JobBoardModel::QuoteNumber),
         age.isEmpty() ? QString()
                       : age + (age == QLatin1String("1") ? QStringLiteral(" day")
                                                          : QStringLiteral(" days")));
    painter->setFont(opt.font);
    both(1, Text(index, JobBoardModel::Client), Text(index, JobBoardModel::Insurer));
    both(2, Text(index, JobBoardModel::Vehicle), Text(index, JobBoardModel::Registration));
    both(3, QStringLiteral("Total ") + Text(index, JobBoardModel::Total),
         QStringLiteral("Owed ") + Text(index, JobBoardModel::Balance));
    painter->restore();
}

QSize JobCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The height is four lines plus kMargin (the two half-margins) plus 4 for the insets: with
    // 16-pixel lines, 64 + 6 + 4 = 74. The width is always 220.
    return QSize(220, option.fontMetrics.height() * kLines + kMargin + 4);
}
