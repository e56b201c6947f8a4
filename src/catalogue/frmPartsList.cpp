/*
 * Shows the names of a MasterPartsList in a one-column table and lets the user copy one to the
 * clipboard and close, or add, rename and delete names. Each change is made in m_list first.
 * Requery then refills the whole table from m_list.Names(), and SeekName selects the affected
 * name, so the table mirrors the list after every edit. enableCommands ties Copy, Edit, Delete and
 * the Copy menu item to whether a row is selected. It runs on selection changes, when the Edit
 * menu opens and after each refill. A key filter on the table jumps to the first name starting
 * with the typed character.
 */
#include "catalogue/frmPartsList.h"

#include "core/InternalError.h"
#include "ui/AccessibleNames.h"
#include "ui/DialogControls.h"
#include "ui/ErrorReporter.h"
#include "ui/Prompter.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QString kModule = QStringLiteral("frmPartsList");

} // namespace

// An empty path uses MasterPartsList's default constructor instead of passing the empty path on.
frmPartsList::frmPartsList(QWidget* parent, const QString& masterPath)
    : QDialog(parent),
      m_list(masterPath.isEmpty() ? MasterPartsList() : MasterPartsList(masterPath)) {
    setObjectName(QStringLiteral("frmPartsList"));
    setWindowTitle(QStringLiteral("Standard Parts List"));

    auto* menuBar = new QMenuBar(this);
    QMenu* edit = menuBar->addMenu(QStringLiteral("&Edit"));
    mnuCopy = edit->addAction(QStringLiteral("&Copy"));
    mnuCopy->setObjectName(QStringLiteral("mnuCopy"));
    mnuCopy->setShortcut(QKeySequence::Copy);
    connect(mnuCopy, &QAction::triggered, this, &frmPartsList::cmdCopy_Click);
    // The Copy item's state is worked out again each time the Edit menu opens.
    connect(edit, &QMenu::aboutToShow, this, &frmPartsList::enableCommands);

    dbgPartsList = new QTableWidget(0, 1, this);
    dbgPartsList->setObjectName(QStringLiteral("dbgPartsList"));
    dbgPartsList->setHorizontalHeaderLabels({QStringLiteral("Description")});
    dbgPartsList->horizontalHeader()->setStretchLastSection(true);
    dbgPartsList->verticalHeader()->setVisible(false);
    dbgPartsList->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgPartsList->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgPartsList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgPartsList->setAlternatingRowColors(true);
    // Lets eventFilter take typed characters before the table's own keyboard search sees them.
    dbgPartsList->installEventFilter(this);
    connect(dbgPartsList, &QTableWidget::itemSelectionChanged, this, &frmPartsList::enableCommands);
    // A double-click copies and closes, just like the Copy button.
    connect(dbgPartsList, &QTableWidget::cellDoubleClicked, this, &frmPartsList::cmdCopy_Click);

    cmdCopy = makeButton(this, QStringLiteral("cmdCopy"), QStringLiteral("C&opy"));
    cmdCopy->setDefault(true);
    cmdAdd = makeButton(this, QStringLiteral("cmdAdd"), QStringLiteral("&Add"));
    cmdEdit = makeButton(this, QStringLiteral("cmdEdit"), QStringLiteral("&Edit"));
    cmdDelete = makeButton(this, QStringLiteral("cmdDelete"), QStringLiteral("&Delete"));
    cmdCancel = makeButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    connect(cmdCopy, &QPushButton::clicked, this, &frmPartsList::cmdCopy_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &frmPartsList::cmdAdd_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &frmPartsList::cmdEdit_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmPartsList::cmdDelete_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdCopy);
    buttons->addSpacing(12);
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdEdit);
    buttons->addWidget(cmdDelete);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);

    auto* layout = new QHBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(dbgPartsList, 1);
    layout->addLayout(buttons);
    resize(420, 460);

    // Runs last, because enableCommands touches the buttons and the menu action created above.
    Requery();
    SetAccessibleNames(this, {{"dbgPartsList", "Standard parts list"}});
}

// All rows are rebuilt from m_list on each call. If reading the names throws, the table is emptied
// and the error reported; enableCommands still runs, so the buttons end up disabled.
void frmPartsList::Requery() {
    try {
        const QStringList names = m_list.Names();
        dbgPartsList->setRowCount(int(names.size()));
        for (int row = 0; row < names.size(); ++row)
            dbgPartsList->setItem(row, 0, new QTableWidgetItem(names[row]));
        // Row 0 is selected only when no row is current, so a fresh list opens with a usable
        // selection.
        if (!names.isEmpty() && dbgPartsList->currentRow() < 0)
            dbgPartsList->selectRow(0);
    } catch (const RuntimeError& err) {
        dbgPartsList->setRowCount(0);
        ReportNonCriticalError(kModule, err, QStringLiteral("Form_Load:ErrorHandler"));
    }
    enableCommands();
}

// The search is linear and case-insensitive, and the first match wins. For example, "bonnet"
// selects a row reading "BONNET".
bool frmPartsList::SeekName(const QString& name) {
    for (int row = 0; row < dbgPartsList->rowCount(); ++row) {
        if (dbgPartsList->item(row, 0)->text().compare(name, Qt::CaseInsensitive) == 0) {
            dbgPartsList->selectRow(row);
            dbgPartsList->scrollToItem(dbgPartsList->item(row, 0));
            return true;
        }
    }
    return false;
}

// With single selection and one column, the first selected item is the chosen row's name. A row
// with an empty name counts as no selection.
QString frmPartsList::SelectedName() const {
    const QList<QTableWidgetItem*> selected = dbgPartsList->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

void frmPartsList::enableCommands() {
    const bool chosen = !SelectedName().isEmpty();
    cmdCopy->setEnabled(chosen);
    mnuCopy->setEnabled(chosen);
    cmdEdit->setEnabled(chosen);
    cmdDelete->setEnabled(chosen);
}

void frmPartsList::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    dbgPartsList->setFocus();
}

// Only a single printable, non-space character typed without Ctrl or Alt is taken and consumed.
// Arrows, space and key combinations pass on to the table as usual.
bool frmPartsList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == dbgPartsList && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (text.size() == 1 && text[0].isPrint() && !text[0].isSpace() &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            dbgPartsList_KeyPress(text[0]);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Each press searches from the top, so pressing "w" twice stays on the first name starting with
// "w" or "W". With no match the selection is left as it was.
void frmPartsList::dbgPartsList_KeyPress(QChar typed) {
    for (int row = 0; row < dbgPartsList->rowCount(); ++row) {
        const QString name = dbgPartsList->item(row, 0)->text();
        if (!name.isEmpty() && name[0].toCaseFolded() == typed.toCaseFolded()) {
            dbgPartsList->selectRow(row);
            dbgPartsList->scrollToItem(dbgPartsList->item(row, 0));
            return;
        }
    }
}

// The name is both put on the clipboard and kept for ChosenName before the dialog accepts.
void frmPartsList::cmdCopy_Click() {
    const QString name = SelectedName();
    if (name.isEmpty())
        return;
    QApplication::clipboard()->setText(name);
    m_chosenName = name;
    accept();
}

// A cancelled or blank answer does nothing.
void frmPartsList::cmdAdd_Click() {
    const std::optional<QString> answer =
        Prompter::instance().input(QStringLiteral("Enter part name"), kProgramCaption, QString());
    if (!answer || answer->trimmed().isEmpty())
        return;
    // The name is trimmed and cut to the list's field width. For example, a width of 30 keeps only
    // the first 30 characters, and that cut name is the one searched for afterwards.
    const QString name = answer->trimmed().left(m_list.FieldWidth());
    try {
        m_list.Add(name);
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("cmdAdd_Click:ErrorHandler"));
        return;
    }
    Requery();
    // The new name is looked up in the refilled table. Not finding it is reported as an internal
    // error.
    if (!SeekName(name))
        ReportInternalError(kModule, QStringLiteral("cmdAdd_Click"),
                            QStringLiteral("Part name '") + name + QStringLiteral("' not found."),
                            InternalError::PARTSLIST_DESC_NOT_FOUND);
}

// The selected name is checked against m_list before the prompt opens. The old name is offered as
// the starting text, and the new one is trimmed and cut like an added name.
void frmPartsList::cmdEdit_Click() {
    const QString old = SelectedName();
    if (old.isEmpty())
        return;
    QString name;
    try {
        if (!m_list.Contains(old)) {
            ReportInternalError(kModule, QStringLiteral("cmdEdit_Click"),
                                QStringLiteral("Part name '") + old +
                                    QStringLiteral("' not found."),
                                InternalError::PARTSLIST_DESC_NOT_FOUND);
            return;
        }
        const std::optional<QString> answer =
            Prompter::instance().input(QStringLiteral("Edit part name"), kProgramCaption, old);
        if (!answer || answer->trimmed().isEmpty())
            return;
        name = answer->trimmed().left(m_list.FieldWidth());
        m_list.Rename(old, name);
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("cmdEdit_Click:ErrorHandler"));
        return;
    }
    Requery();
    // After the refill, the selection moves to the renamed entry.
    if (!SeekName(name))
        ReportInternalError(kModule, QStringLiteral("cmdEdit_Click"),
                            QStringLiteral("Part name '") + name + QStringLiteral("' not found."),
                            InternalError::PARTSLIST_DESC_NOT_FOUND);
}

// The row index is remembered before deleting. After the refill the same index is selected, or the
// last row when the deleted one was last; for example, deleting row 4 of 5 selects row 3.
void frmPartsList::cmdDelete_Click() {
    const QString name = SelectedName();
    if (name.isEmpty())
        return;
    const int row = dbgPartsList->currentRow();
    try {
        if (!m_list.Remove(name)) {
            ReportInternalError(kModule, QStringLiteral("cmdDelete_Click"),
                                QStringLiteral("Part name '") + name +
                                    QStringLiteral("' not found."),
                                InternalError::PARTSLIST_DESC_NOT_FOUND);
            return;
        }
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("cmdDelete_Click:ErrorHandler"));
        return;
    }
    Requery();
    if (dbgPartsList->rowCount() > 0)
        dbgPartsList->selectRow(std::min(row, dbgPartsList->rowCount() - 1));
}
