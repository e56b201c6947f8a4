/*
 * Builds the lost-reason group box and keeps its list in step with the stored reasons. Each button
 * handler asks through AskName, changes the store through LostReasons at once, then calls Refresh
 * to reload the list and choose the affected entry. A RuntimeError is reported and the list is
 * reloaded. Each row keeps its reason's id in Qt::UserRole, which CurrentId reads, and
 * EnableButtons ties the buttons to having a database and a chosen row.
 */
#include "settings/LostReasonsBox.h"

#include "core/RuntimeError.h"
#include "quote/LostReasons.h"
#include "ui/DialogControls.h"
#include "ui/ErrorReporter.h"
#include "ui/Prompter.h"

#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>

namespace {

const QString kModule = QStringLiteral("frmOptions");

} // namespace

LostReasonsBox::LostReasonsBox(QWidget* parent)
    : QGroupBox(QStringLiteral("Lost Quote Reasons"), parent) {
    setObjectName(QStringLiteral("fraLostReasons"));
    lstLostReasons = new QListWidget(this);
    lstLostReasons->setObjectName(QStringLiteral("lstLostReasons"));
    lstLostReasons->setAccessibleName(QStringLiteral("Lost Quote Reasons"));
    lstLostReasons->setToolTip(
        QStringLiteral("The reasons offered when a quote is closed as lost"));
    // Keeps the list to about seven lines of text.
    lstLostReasons->setMaximumHeight(lstLostReasons->fontMetrics().height() * 7);
    cmdAddLostReason =
        makeButton(this, QStringLiteral("cmdAddLostReason"), QStringLiteral("Add Reaso&n..."),
                   QStringLiteral("Add a reason to the list"));
    cmdRenameLostReason =
        makeButton(this, QStringLiteral("cmdRenameLostReason"), QStringLiteral("Ren&ame..."),
                   QStringLiteral("Change the wording of the chosen reason"));
    cmdRemoveLostReason =
        makeButton(this, QStringLiteral("cmdRemoveLostReason"), QStringLiteral("Remo&ve"),
                   QStringLiteral("Take the chosen reason off the list; quotes closed with it "
                                  "keep it"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(lstLostReasons, 0, 0, 4, 1);
    layout->addWidget(cmdAddLostReason, 0, 1);
    layout->addWidget(cmdRenameLostReason, 1, 1);
    layout->addWidget(cmdRemoveLostReason, 2, 1);
    layout->setRowStretch(3, 1);

    connect(lstLostReasons, &QListWidget::currentRowChanged, this, &LostReasonsBox::EnableButtons);
    connect(lstLostReasons, &QListWidget::itemDoubleClicked, this,
            &LostReasonsBox::cmdRenameLostReason_Click);
    connect(cmdAddLostReason, &QPushButton::clicked, this, &LostReasonsBox::cmdAddLostReason_Click);
    connect(cmdRenameLostReason, &QPushButton::clicked, this,
            &LostReasonsBox::cmdRenameLostReason_Click);
    connect(cmdRemoveLostReason, &QPushButton::clicked, this,
            &LostReasonsBox::cmdRemoveLostReason_Click);
    // With no database yet, this leaves all three buttons disabled until SetDatabase.
    EnableButtons();
}

void LostReasonsBox::SetDatabase(Database* quotes) {
    m_db = quotes;
    Refresh(0);
}

void LostReasonsBox::Refresh(qint32 select) {
    // Signals are blocked while the list is refilled, so currentRowChanged does not run
    // EnableButtons on a half-built list. It is called once at the end instead.
    const QSignalBlocker blocker(lstLostReasons);
    lstLostReasons->clear();
    if (m_db) {
        for (const LostReasons::Entry& entry : LostReasons(*m_db).List()) {
            auto* item = new QListWidgetItem(entry.name, lstLostReasons);
            item->setData(Qt::UserRole, entry.id);
            if (entry.id == select)
                lstLostReasons->setCurrentItem(item);
        }
    }
    // When select is 0 or is no longer stored, the first reason is chosen.
    if (!lstLostReasons->currentItem() && lstLostReasons->count() > 0)
        lstLostReasons->setCurrentRow(0);
    EnableButtons();
}

void LostReasonsBox::EnableButtons() {
    const bool chosen = m_db && lstLostReasons->currentItem();
    cmdAddLostReason->setEnabled(m_db != nullptr);
    cmdRenameLostReason->setEnabled(chosen);
    cmdRemoveLostReason->setEnabled(chosen);
}

qint32 LostReasonsBox::CurrentId() const {
    const QListWidgetItem* item = lstLostReasons->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

// Loops until LostReasons::Check returns no refusal text, showing each refusal and offering what
// was typed again. Cancel or blank input returns empty, and an accepted name is returned trimmed.
// id is 0 for a new reason and the edited reason's id on rename.
QString LostReasonsBox::AskName(const QString& prompt, const QString& current, qint32 id) {
    const LostReasons reasons(*m_db);
    QString suggestion = current;
    for (;;) {
        const std::optional<QString> name =
            Prompter::instance().input(prompt, kProgramCaption, suggestion);
        if (!name || name->trimmed().isEmpty())
            return {};
        const QString refusal = reasons.Check(*name, id);
        if (refusal.isEmpty())
            return name->trimmed();
        MsgBox(refusal, MsgButtons::OK, MsgIcon::Information);
        suggestion = *name;
    }
}

void LostReasonsBox::cmdAddLostReason_Click() {
    if (!m_db)
        return;
    try {
        const QString name = AskName(QStringLiteral("Enter the new reason"), QString(), 0);
        // Add returns the new id, which Refresh then selects.
        if (!name.isEmpty())
            Refresh(LostReasons(*m_db).Add(name));
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("cmdAddLostReason_Click:ErrorHandler"));
        Refresh(0);
    }
}

void LostReasonsBox::cmdRenameLostReason_Click() {
    const qint32 id = CurrentId();
    // Stops when the database or the choice is gone, even if the button was still enabled.
    if (!m_db || !id)
        return;
    try {
        const QString name =
            AskName(QStringLiteral("Edit the reason"), lstLostReasons->currentItem()->text(), id);
        if (name.isEmpty())
            return;
        LostReasons(*m_db).Rename(id, name);
        Refresh(id);
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err,
                               QStringLiteral("cmdRenameLostReason_Click:ErrorHandler"));
        // On failure the list is reloaded from the store with the same reason chosen.
        Refresh(id);
    }
}

void LostReasonsBox::cmdRemoveLostReason_Click() {
    const qint32 id = CurrentId();
    if (!m_db || !id)
        return;
    try {
        // Keeps the removed row's position. Removing the last of five rows (row 4) chooses row 3;
        // removing one in the middle lets the next reason take its row.
        const int row = lstLostReasons->currentRow();
        LostReasons(*m_db).Delete(id);
        Refresh(0);
        if (lstLostReasons->count() > 0)
            lstLostReasons->setCurrentRow(qMin(row, lstLostReasons->count() - 1));
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err,
                               QStringLiteral("cmdRemoveLostReason_Click:ErrorHandler"));
        Refresh(id);
    }
}
