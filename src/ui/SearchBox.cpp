/*
 * Turns a line edit into a live search over the open quote database. Each user edit restarts a
 * short single-shot timer whose timeout runs SearchNow. SearchNow rebuilds a list in a tool-tip
 * popup: a bold, unselectable heading per kind, then selectable match rows carrying their kind and
 * id in item roles. Keys typed in the box, and key presses the event filter takes from the list,
 * move through the selectable rows and give the chosen one to the open handler. m_searched records
 * the text the list was built for, so navigation and Enter search again first when the list is
 * stale.
 */
#include "ui/SearchBox.h"

#include "core/RuntimeError.h"
#include "database/Database.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The search runs this long after the last edit. Each edit restarts the wait, so fast typing
// searches only once.
constexpr int kPauseMs = 120;
// Roles on match rows only: the match kind as an int, and its record id. Headings and messages
// carry neither.
constexpr int kKindRole = Qt::UserRole;
constexpr int kIdRole = Qt::UserRole + 1;

// Headings and messages are enabled but not selectable, so selectability alone marks a match row.
// A null item is not a match.
bool isMatch(const QListWidgetItem* item) {
    return item && (item->flags() & Qt::ItemIsSelectable);
}

} // namespace

SearchBox::SearchBox(DatabaseSource database, OpenHandler open, QWidget* parent)
    : QLineEdit(parent), m_database(std::move(database)), m_open(std::move(open)),
      m_popup(new QFrame(this, Qt::ToolTip)), m_list(new QListWidget(m_popup)) {
    setObjectName(QStringLiteral("txtSearch"));
    setPlaceholderText(QStringLiteral("Search clients, vehicles, quotes, insurers (Ctrl+K)"));
    setClearButtonEnabled(true);
    setAccessibleName(QStringLiteral("Search"));
    setMinimumWidth(fontMetrics().averageCharWidth() * 40);

    m_popup->setObjectName(QStringLiteral("frmSearchResults"));
    m_popup->setAttribute(Qt::WA_ShowWithoutActivating);
    m_popup->setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    m_list->setObjectName(QStringLiteral("lstSearchResults"));
    // The list never takes focus, and its key presses are redirected to the box by eventFilter.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setUniformItemSizes(true);
    m_list->installEventFilter(this);
    connect(m_list, &QListWidget::itemClicked, this, &SearchBox::Open);

    m_pause.setSingleShot(true);
    m_pause.setInterval(kPauseMs);
    connect(&m_pause, &QTimer::timeout, this, &SearchBox::SearchNow);
    // textEdited fires only for the user's edits, so text set from code does not start a search.
    connect(this, &QLineEdit::textEdited, this, [this] { m_pause.start(); });
    // textChanged also covers setText, clear() and the clear button. Any text that is only blanks
    // hides the list and drops a pending search.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.trimmed().isEmpty()) {
            m_pause.stop();
            HideResults();
        }
    });
}

SearchBox::~SearchBox() = default;

// Appends a row at the end of the list. A heading is bold and unselectable; any other row is
// selectable.
QListWidgetItem* SearchBox::AddLine(const QString& text, bool heading) {
    auto* item = new QListWidgetItem(text, m_list);
    if (heading) {
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
        item->setFlags(Qt::ItemIsEnabled);
    } else {
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
    return item;
}

void SearchBox::SearchNow() {
    // Stopped so that a pending timeout does not run the same search a second time.
    m_pause.stop();
    const QString typed = text();
    m_list->clear();
    // Recorded even for blank text, so Move and Enter can tell whether the list matches the box.
    m_searched = typed;
    if (typed.trimmed().isEmpty()) {
        HideResults();
        return;
    }
    // No source, a null database or a closed one all give the same message instead of a search.
    const std::shared_ptr<Database> db = m_database ? m_database() : nullptr;
    if (!db || !db->isOpen()) {
        AddLine(QStringLiteral("No quote database is open."), true);
        ShowResults();
        return;
    }
    try {
        std::optional<SearchMatch::Kind> group;
        for (const SearchMatch& match : RecordSearch(*db).Find(typed)) {
            // A heading is added whenever the kind differs from the previous match. Matches of one
            // kind that are not adjacent would get one heading per run.
            if (match.kind != group) {
                group = match.kind;
                AddLine(RecordSearch::GroupCaption(match.kind), true);
            }
            QListWidgetItem* item = AddLine(match.text, false);
            item->setData(kKindRole, int(match.kind));
            item->setData(kIdRole, match.id);
        }
        // Empty only when Find returned no matches, since every match adds at least its own row.
        if (m_list->count() == 0)
            AddLine(QStringLiteral("Nothing found for \"%1\".").arg(typed.simplified()), true);
    } catch (const RuntimeError& e) {
        // Drops the rows added before the failure, so only the message shows.
        m_list->clear();
        AddLine(QStringLiteral("The search failed: %1").arg(e.description()), true);
    }
    ShowResults();
}

void SearchBox::ShowResults() {
    // At most 20 rows tall; the list scrolls for more.
    const int rows = qMin(m_list->count(), 20);
    const int rowHeight = qMax(m_list->sizeHintForRow(0), fontMetrics().height());
    // Wide enough for a quote's line, not the whole width of a wide window.
    const int chars = fontMetrics().averageCharWidth();
    // The width is clamped between 60 and 100 average characters. For example, a 400-pixel box
    // with 7-pixel characters gives max(min(400, 700), 420) = 420.
    const int width = qMax(qMin(this->width(), chars * 100), chars * 60);
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        // Keeps the popup's right edge on the screen. The qMax stops the upper bound falling below
        // the left edge when the popup is wider than the screen.
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - width)));
    }
    // The extra height covers the list's frame on both sides plus a few pixels of slack.
    m_popup->setGeometry(QRect(at, QSize(width, rows * rowHeight + 2 * m_list->frameWidth() + 4)));
    m_popup->show();
    m_popup->raise();
}

void SearchBox::HideResults() {
    m_popup->hide();
}

void SearchBox::Move(int step) {
    // A pending timer, text changed since the last search, or a hidden list all mean the rows do
    // not describe the box, so it searches first.
    if (m_pause.isActive() || m_searched != text() || !m_popup->isVisible())
        SearchNow();
    int row = m_list->currentRow();
    // With no match current, stepping starts just outside the list. For rows [heading, a, b], Down
    // tries 0 (skipped) and stops on 1. Up starts from 3 and stops on 2.
    if (!isMatch(m_list->currentItem()))
        row = step > 0 ? -1 : m_list->count();
    // Stops at either end without wrapping. If no match lies that way, the current row stays as it
    // was.
    for (int next = row + step; next >= 0 && next < m_list->count(); next += step) {
        if (isMatch(m_list->item(next))) {
            m_list->setCurrentRow(next);
            m_list->scrollToItem(m_list->item(next));
            return;
        }
    }
}

void SearchBox::Open(QListWidgetItem* item) {
    if (!isMatch(item))
        return;
    // Rebuilds the match from the item's roles and shown text, so the handler gets the same kind
    // and id that SearchNow stored.
    const SearchMatch match{SearchMatch::Kind(item->data(kKindRole).toInt()),
                            item->data(kIdRole).toLongLong(), item->text()};
    // The list is hidden before the handler runs.
    HideResults();
    if (m_open)
        m_open(match);
}

void SearchBox::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        // Up and Down are consumed even when the box is empty, so the line edit's own handling of
        // them never runs.
        if (!text().trimmed().isEmpty())
            Move(event->key() == Qt::Key_Down ? 1 : -1);
        return;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
        if (m_popup->isVisible())
            QApplication::sendEvent(m_list, event);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (text().trimmed().isEmpty())
            return;
        // The popup need not be visible here, unlike in Move: a hidden list of the current text is
        // reused.
        if (m_pause.isActive() || m_searched != text())
            SearchNow();
        QListWidgetItem* chosen = m_list->currentItem();
        // Without a current match, Enter takes the first match row. When there is none, Open
        // receives nullptr and does nothing.
        if (!isMatch(chosen)) {
            chosen = nullptr;
            for (int i = 0; i < m_list->count() && !chosen; ++i)
                if (isMatch(m_list->item(i)))
                    chosen = m_list->item(i);
        }
        Open(chosen);
        return;
    }
    case Qt::Key_Escape:
        // Escape works in steps: it closes the list first, then empties the box, and only on an
        // empty box with no list does the line edit handle it.
        if (m_popup->isVisible()) {
            m_pause.stop();
            HideResults();
        } else if (!text().isEmpty()) {
            clear();
        } else {
            QLineEdit::keyPressEvent(event);
        }
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void SearchBox::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // A click in the list opens its match before the list goes.
    if (event->reason() != Qt::PopupFocusReason && !m_list->underMouse())
        HideResults();
}

bool SearchBox::eventFilter(QObject* watched, QEvent* event) {
    // Keys that reach the list belong to the box.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QLineEdit::eventFilter(watched, event);
}
