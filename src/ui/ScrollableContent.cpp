/*
 * Moves a window's existing layout into a frameless, resizable scroll area. One chosen item can be
 * lifted out first and put back below the area. The window is then sized from what it measured
 * before the move. Returns the new area, or nullptr when the window has no layout.
 */
#include "ui/ScrollableContent.h"

#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

QScrollArea* MakeContentScrollable(QWidget* window, QLayoutItem* keepBelow) {
    QLayout* content = window->layout();
    if (!content)
        return nullptr;
    // Measured before anything moves, so the first size is the unscrolled one.
    const QSize natural = window->sizeHint();
    const QMargins margins = content->contentsMargins();
    // Taken out before the layout moves, so it does not end up inside the scroll area.
    if (keepBelow)
        content->removeItem(keepBelow);

    auto* inner = new QWidget;
    inner->setObjectName(window->objectName() + QStringLiteral("Content"));
    // Takes the layout away from the window, and its controls with it.
    inner->setLayout(content);

    auto* area = new QScrollArea;
    area->setObjectName(window->objectName() + QStringLiteral("Scroll"));
    area->setFrameShape(QFrame::NoFrame);
    // The controls inside take the keyboard; the area scrolls to the one that has it.
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidgetResizable(true);
    area->setWidget(inner);

    // The window lost its layout to `inner` above, so it can take this new one.
    auto* outer = new QVBoxLayout(window);
    // The old bottom margin is kept only under a row that stays below the area.
    outer->setContentsMargins(0, 0, 0, keepBelow ? margins.bottom() : 0);
    outer->addWidget(area, 1);
    if (QLayout* row = keepBelow ? keepBelow->layout() : nullptr) {
        // After removeItem the row still has the old layout as its parent, and addLayout only
        // takes a parentless layout.
        row->setParent(nullptr);
        row->setContentsMargins(margins.left(), 0, margins.right(), 0);
        outer->addLayout(row);
    } else if (keepBelow) {
        outer->addItem(keepBelow);
    }
    const int scrollBar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Adds room for a vertical scroll bar so that it does not cover the fields at the natural
    // size.
    window->resize(natural + QSize(scrollBar, 0));
    return area;
}
