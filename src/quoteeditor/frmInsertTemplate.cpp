/*
 * Lists repair templates from a store the caller supplies, lets the user pick one to insert or
 * delete one, and hands back the pick. SetInterfaceData must come before exec: it keeps the store
 * pointer and fills the list through Refill, which stores each row's id and name in the item roles
 * UserRole and UserRole+1. cmdInsert_Click, reached from the button or by activating a row, copies
 * those into m_chosen and m_chosenName and accepts. An event filter on the list turns the Delete
 * key into DeleteCurrent, which asks first, removes the template from the store and refills the
 * list near the same row.
 */
#include "quoteeditor/frmInsertTemplate.h"

#include "quote/RepairTemplateStore.h"
#include "ui/DialogControls.h"
#include "ui/ErrorReporter.h"
#include "ui/Prompter.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kModule = QStringLiteral("frmInsertTemplate");

} // namespace

frmInsertTemplate::frmInsertTemplate(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmInsertTemplate"));
    setWindowTitle(QStringLiteral("Insert Template"));
    lstTemplates = new QListWidget(this);
    lstTemplates->setObjectName(QStringLiteral("lstTemplates"));
    lstTemplates->setToolTip(QStringLiteral("Enter or double-click inserts the template; Delete "
                                            "removes it"));
    lstTemplates->setAccessibleName(QStringLiteral("Templates"));
    // The filter sends the Delete key to DeleteCurrent instead of to the list's own key handling.
    lstTemplates->installEventFilter(this);
    auto* caption = new QLabel(QStringLiteral("&Templates:"), this);
    caption->setBuddy(lstTemplates);

    cmdInsert = makeButton(this, QStringLiteral("cmdInsert"), QStringLiteral("&Insert"),
                           QStringLiteral("Add the template's lines to the quote"));
    cmdCancel = makeButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"),
                           QStringLiteral("Close without inserting"));
    QDialogButtonBox* buttons = acceptCancelRow(this, cmdInsert, cmdCancel);
    connect(cmdInsert, &QPushButton::clicked, this, &frmInsertTemplate::cmdInsert_Click);
    // itemActivated fires on Enter and on double-click, so both insert just as the button does.
    connect(lstTemplates, &QListWidget::itemActivated, this, &frmInsertTemplate::cmdInsert_Click);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(lstTemplates);
    layout->addWidget(buttons);
    resize(420, 320);
}

bool frmInsertTemplate::SetInterfaceData(RepairTemplateStore* store) {
    m_store = store;
    try {
        Refill(0);
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("SetInterfaceData:ErrorHandler"));
        // False tells the caller the list could not be filled; the store pointer is still kept.
        return false;
    }
    return true;
}

bool frmInsertTemplate::GetInterfaceData(qint32& templateId, QString& name) const {
    // m_chosen stays 0 until Insert picks a row, so 0 reads as cancelled.
    if (m_chosen == 0)
        return false;
    templateId = m_chosen;
    name = m_chosenName;
    return true;
}

void frmInsertTemplate::Refill(int row) {
    lstTemplates->clear();
    for (const RepairTemplateSummary& t : m_store->list()) {
        // A template named "Front bumper" with 1 line reads "Front bumper  (1 line)", and with 3
        // lines "Front bumper  (3 lines)".
        auto* item = new QListWidgetItem(
            t.name + QStringLiteral("  (") + QString::number(t.lineCount) +
                (t.lineCount == 1 ? QStringLiteral(" line)") : QStringLiteral(" lines)")),
            lstTemplates);
        item->setData(Qt::UserRole, t.id);
        item->setData(Qt::UserRole + 1, t.name);
    }
    if (lstTemplates->count() > 0)
        lstTemplates->setCurrentRow(qBound(0, row, lstTemplates->count() - 1));
    // Insert is disabled when the list is empty, so the dialog can then only be cancelled.
    cmdInsert->setEnabled(lstTemplates->count() > 0);
}

void frmInsertTemplate::cmdInsert_Click() {
    QListWidgetItem* item = lstTemplates->currentItem();
    if (!item)
        return;
    m_chosen = item->data(Qt::UserRole).toInt();
    m_chosenName = item->data(Qt::UserRole + 1).toString();
    accept();
}

void frmInsertTemplate::DeleteCurrent() {
    QListWidgetItem* item = lstTemplates->currentItem();
    if (!item)
        return;
    const QString name = item->data(Qt::UserRole + 1).toString();
    if (MsgBox(QStringLiteral("Delete the template '") + name + QStringLiteral("'?"),
               MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("Delete Template"),
               2) != MsgAnswer::Yes)
        return;
    // The row is read before the store changes so that Refill can put the selection back near it.
    const int row = lstTemplates->currentRow();
    try {
        m_store->remove(item->data(Qt::UserRole).toInt());
        Refill(row);
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("DeleteCurrent:ErrorHandler"));
    }
}

bool frmInsertTemplate::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lstTemplates && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        DeleteCurrent();
        // Returning true consumes the key so the list does not act on Delete as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
