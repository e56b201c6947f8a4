/*
 * Carries out the Edit menu's copy, delete and paste on the control the user was working in, and
 * tells whether each command applies so that menu items can be enabled. Every entry point goes
 * through run, with doIt false to only test or true to act; run picks a handler by the control's
 * type. The target is the focused widget or, while a menu has the focus, the last non-menu widget.
 * That widget is remembered through a focusChanged connection made once, at start-up or on first
 * use. Results come back as program booleans through ToProgramBoolean.
 */
#include "ui/ClipboardHelpers.h"

#include "core/ProgramBoolean.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>

namespace {

enum class Command { Copy, Delete, Paste };

// Menus and menu bars are never targets; they hold the focus only while the menu is in use.
bool isMenu(const QWidget* widget) {
    return qobject_cast<const QMenu*>(widget) || qobject_cast<const QMenuBar*>(widget);
}

// A menu bar opened from the keyboard takes the focus; the command is then meant for the control
// that had it before.
QPointer<QWidget>& lastControl() {
    static QPointer<QWidget> control;
    return control;
}

// Connects to focusChanged only once, guarded by the static flag, and only when the application is
// a QApplication; the widget focused at that moment seeds the record.
void trackActiveControl() {
    static bool connected = false;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (connected || !app)
        return;
    connected = true;
    lastControl() = QApplication::focusWidget();
    // Only non-menu widgets are recorded, so opening a menu leaves the previous control in place.
    QObject::connect(app, &QApplication::focusChanged, app, [](QWidget*, QWidget* now) {
        if (now && !isMenu(now))
            lastControl() = now;
    });
}

// The start-up function runs when the application object is created; the zero-delay timer defers
// the connection until the event loop runs.
void trackFromStart() {
    QTimer::singleShot(0, trackActiveControl);
}
Q_COREAPP_STARTUP_FUNCTION(trackFromStart)

QWidget* activeControl() {
    // Calling trackActiveControl here covers use before the deferred start-up call has run.
    trackActiveControl();
    QWidget* widget = QApplication::focusWidget();
    if (widget && isMenu(widget))
        widget = lastControl();
    if (!widget || isMenu(widget))
        return nullptr;
    // The line edit of an editable combo box and the viewport of a view act for their owner.
    if (auto* combo = qobject_cast<QComboBox*>(widget->parentWidget());
        combo && combo->lineEdit() == widget)
        return combo;
    if (auto* view = qobject_cast<QAbstractItemView*>(widget->parentWidget());
        view && view->viewport() == widget)
        return view;
    return widget;
}

// The clipboard is cleared before the text is set, so no formats from earlier content remain with
// it.
void putOnClipboard(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

// Line edits, alone or in an editable combo box.
bool onLineEdit(QLineEdit* edit, Command command, bool doIt, const QString& pasteText) {
    switch (command) {
    case Command::Copy:
        // Copy needs a selection and normal echo, so text in password or no-echo boxes is never
        // copied.
        if (!edit->hasSelectedText() || edit->echoMode() != QLineEdit::Normal)
            return false;
        if (doIt)
            putOnClipboard(edit->selectedText());
        return true;
    case Command::Delete:
        // Delete applies when there is a selection or the caret is before the end; del removes the
        // selection or the next character.
        if (edit->isReadOnly() ||
            (!edit->hasSelectedText() && edit->cursorPosition() >= edit->text().size()))
            return false;
        if (doIt)
            edit->del();
        return true;
    case Command::Paste:
        if (edit->isReadOnly())
            return false;
        if (doIt) {
            const int caret = edit->cursorPosition();
            // With no selection and the caret inside the text, the caret is put back where it was,
            // so the pasted text lands after it. For example, in "abc" with the caret at 1,
            // pasting "XY" gives "aXYbc" with the caret still at 1. At the end of the text, the
            // caret follows the pasted text.
            const bool keepCaret = !edit->hasSelectedText() && caret < edit->text().size();
            edit->insert(pasteText);
            if (keepCaret)
                edit->setCursorPosition(caret);
        }
        return true;
    }
    return false;
}

// Multi-line text boxes (QTextEdit and QPlainTextEdit), always as plain text.
template <class Edit>
bool onTextEdit(Edit* edit, Command command, bool doIt, const QString& pasteText) {
    // Edits go to the document through this copy of the cursor; setTextCursor then moves the
    // visible caret and selection to match.
    QTextCursor cursor = edit->textCursor();
    switch (command) {
    case Command::Copy:
        if (!cursor.hasSelection())
            return false;
        if (doIt)
            putOnClipboard(cursor.selection().toPlainText());
        return true;
    case Command::Delete:
        // The same rule as for line edits applies: there must be a selection or a character after
        // the caret.
        if (edit->isReadOnly() || (!cursor.hasSelection() && cursor.atEnd()))
            return false;
        if (doIt) {
            if (cursor.hasSelection())
                cursor.removeSelectedText();
            else
                cursor.deleteChar();
            edit->setTextCursor(cursor);
        }
        return true;
    case Command::Paste:
        if (edit->isReadOnly())
            return false;
        if (doIt) {
            const int caret = cursor.position();
            const bool keepCaret = !cursor.hasSelection() && !cursor.atEnd();
            cursor.insertText(pasteText);
            if (keepCaret)
                cursor.setPosition(caret);
            edit->setTextCursor(cursor);
        }
        return true;
    }
    return false;
}

bool onComboBox(QComboBox* combo, Command command, bool doIt, const QString& pasteText) {
    if (QLineEdit* edit = combo->lineEdit()) {
        // In an editable combo box, every command except a copy without a selection goes to its
        // line edit; such a copy takes the whole current text.
        if (command != Command::Copy || edit->hasSelectedText())
            return onLineEdit(edit, command, doIt, pasteText);
        if (combo->currentText().isEmpty())
            return false;
        if (doIt)
            putOnClipboard(combo->currentText());
        return true;
    }
    // A drop-down list: its chosen item can be copied, nothing typed into it.
    if (command != Command::Copy || combo->currentIndex() < 0 || combo->count() == 0)
        return false;
    if (doIt)
        putOnClipboard(combo->currentText());
    return true;
}

// selectedIndexes promises no order, so cells are sorted by row and then by column; the first cell
// is then the leftmost cell of the top row.
QModelIndexList sortedSelection(const QAbstractItemView* view) {
    QModelIndexList cells;
    if (view->selectionModel())
        cells = view->selectionModel()->selectedIndexes();
    std::sort(cells.begin(), cells.end(), [](const QModelIndex& a, const QModelIndex& b) {
        return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
    });
    return cells;
}

QString displayText(const QModelIndex& index) {
    return index.data(Qt::DisplayRole).toString();
}

// The selected cells as rows of tab-separated texts, over the rectangle that holds them.
QString cellsAsText(const QModelIndexList& cells) {
    // Needs at least one cell. The rectangle runs from the lowest to the highest row and column,
    // and unselected cells inside it stay empty. For (2,1) "A", (2,3) "C" and (3,2) "B", the lines
    // are A, empty, C and then empty, B, empty, each joined by tabs.
    int top = cells.first().row(), bottom = top, left = cells.first().column(), right = left;
    for (const QModelIndex& cell : cells) {
        top = std::min(top, cell.row());
        bottom = std::max(bottom, cell.row());
        left = std::min(left, cell.column());
        right = std::max(right, cell.column());
    }
    QList<QStringList> rows(bottom - top + 1, QStringList(right - left + 1, QString()));
    for (const QModelIndex& cell : cells)
        rows[cell.row() - top][cell.column() - left] = displayText(cell);
    QStringList lines;
    for (const QStringList& row : rows)
        lines << row.join(QLatin1Char('\t'));
    return lines.join(QLatin1Char('\n'));
}

// A cell counts as editable only when the view allows editing at all, the index is valid and the
// model flags the cell as editable.
bool isEditable(const QAbstractItemView* view, const QModelIndex& cell) {
    return view->editTriggers() != QAbstractItemView::NoEditTriggers && cell.isValid() &&
           (cell.flags() & Qt::ItemIsEditable);
}

bool onTable(QTableView* table, Command command, bool doIt, const QString& pasteText) {
    const QModelIndexList selected = sortedSelection(table);
    QAbstractItemModel* model = table->model();
    if (!model)
        return false;
    switch (command) {
    case Command::Copy: {
        if (selected.isEmpty()) {
            // With nothing selected, the current cell's text is copied; if that text is empty,
            // Copy does not apply.
            const QString text = displayText(table->currentIndex());
            if (text.isEmpty())
                return false;
            if (doIt)
                putOnClipboard(text);
            return true;
        }
        if (doIt)
            putOnClipboard(cellsAsText(selected));
        return true;
    }
    case Command::Delete: {
        // Delete clears each editable cell in the selection, or the current cell when nothing is
        // selected, by setting an empty QVariant; cells that are not editable are dropped first.
        QModelIndexList cells =
            selected.isEmpty() ? QModelIndexList{table->currentIndex()} : selected;
        cells.removeIf([table](const QModelIndex& cell) { return !isEditable(table, cell); });
        if (cells.isEmpty())
            return false;
        if (doIt)
            for (const QModelIndex& cell : cells)
                model->setData(cell, QVariant(), Qt::EditRole);
        return true;
    }
    case Command::Paste: {
        // Pasting starts at the top-left selected cell, or at the current cell when nothing is
        // selected.
        const QModelIndex start = selected.isEmpty() ? table->currentIndex() : selected.first();
        if (!isEditable(table, start))
            return false;
        if (doIt) {
            QString text = pasteText;
            // CR LF line ends become plain newlines, and one trailing newline is dropped so that a
            // copied block does not add an empty last row.
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            if (text.endsWith(QLatin1Char('\n')))
                text.chop(1);
            const QStringList lines = text.split(QLatin1Char('\n'));
            for (int r = 0; r < lines.size(); ++r) {
                const QStringList values = lines[r].split(QLatin1Char('\t'));
                for (int c = 0; c < values.size(); ++c) {
                    // Each line fills a row and each tab-separated value fills a column from the
                    // start cell, skipping cells that fail isEditable. For example, "1 tab 2,
                    // newline, 3 tab 4" pasted at (5,0) sets (5,0), (5,1), (6,0) and (6,1).
                    const QModelIndex cell =
                        model->index(start.row() + r, start.column() + c, start.parent());
                    if (isEditable(table, cell))
                        model->setData(cell, values[c], Qt::EditRole);
                }
            }
        }
        return true;
    }
    }
    return false;
}

// Lists and trees: only their chosen item can be copied.
bool onItemView(QAbstractItemView* view, Command command, bool doIt) {
    // Only Copy applies, and only when there is a valid current item.
    const QModelIndex current = view->currentIndex();
    if (command != Command::Copy || !current.isValid())
        return false;
    if (doIt)
        putOnClipboard(displayText(current));
    return true;
}

int run(Command command, bool doIt, const QString& pasteText = QString()) {
    QWidget* control = activeControl();
    bool applies = false;
    // QTableView is also a QAbstractItemView, so it is tested first to get its own handler.
    // QPlainTextEdit and QTextEdit are separate classes, and each is passed to the template.
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        applies = onLineEdit(edit, command, doIt, pasteText);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        applies = onTextEdit(plain, command, doIt, pasteText);
    else if (auto* rich = qobject_cast<QTextEdit*>(control))
        applies = onTextEdit(rich, command, doIt, pasteText);
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        applies = onComboBox(combo, command, doIt, pasteText);
    else if (auto* table = qobject_cast<QTableView*>(control))
        applies = onTable(table, command, doIt, pasteText);
    else if (auto* view = qobject_cast<QAbstractItemView*>(control))
        applies = onItemView(view, command, doIt);
    return ToProgramBoolean(applies);
}

// Null actions are skipped, so callers can pass only the items their menu has.
void enable(QAction* action, bool enabled) {
    if (action)
        action->setEnabled(enabled);
}

} // namespace

int Clip_Copy(bool doIt) {
    return run(Command::Copy, doIt);
}

int Clip_Cut(bool doIt) {
    return run(Command::Delete, doIt);
}

// Deletes only when the copy applied, so a cut never removes anything it did not put on the
// clipboard; otherwise it returns the copy's result.
int Clip_CutToClipboard(bool doIt) {
    const int copied = Clip_Copy(doIt);
    return copied ? Clip_Cut(doIt) : copied;
}

int Clip_Paste(bool doIt) {
    // The clipboard is read only when pasting, so testing whether Paste applies does not depend on
    // the clipboard's contents.
    return run(Command::Paste, doIt, doIt ? QGuiApplication::clipboard()->text() : QString());
}

// Pastes the given text as if it came from the clipboard, following the same rules for each kind
// of control.
int PasteTextIntoActiveControl(const QString& text, bool doIt) {
    return run(Command::Paste, doIt, text);
}

// Each item is enabled by testing its command with doIt false; Cut needs both Copy and Delete to
// apply.
void EnableEditMenuItems(QAction* cutItem, QAction* copyItem, QAction* pasteItem,
                         QAction* deleteItem) {
    enable(cutItem, Clip_CutToClipboard(false));
    enable(copyItem, Clip_Copy(false));
    enable(pasteItem, Clip_Paste(false));
    enable(deleteItem, Clip_Cut(false));
}

// Returns nullptr for a null window or an empty name; otherwise returns the first descendant with
// that object name, searching recursively, or nullptr if there is none.
QObject* FindControlOnFormByName(QWidget* window, const QString& name) {
    if (!window || name.isEmpty())
        return nullptr;
    return window->findChild<QObject*>(name);
}
