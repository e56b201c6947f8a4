/*
 * Asks why a quote was lost and hands the answer back to the caller. SetInterfaceData fills the
 * combo box from the given list, or turns it into a free text box when the list is empty.
 * cmdOK_Click checks the trimmed text and only then stores it and accepts, and GetInterfaceData
 * returns it afterwards. Only OK with a non-empty reason sets m_accepted, so any other way of
 * closing leaves GetInterfaceData returning false.
 */
#include "quoteeditor/frmCloseAsLost.h"

#include "quote/LostReasons.h"
#include "ui/DialogControls.h"
#include "ui/Prompter.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmCloseAsLost::frmCloseAsLost(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCloseAsLost"));
    setWindowTitle(QStringLiteral("Close as Lost"));
    lblQuote = new QLabel(this);
    lblQuote->setObjectName(QStringLiteral("lblQuote"));
    cmbLostReason = new QComboBox(this);
    cmbLostReason->setObjectName(QStringLiteral("cmbLostReason"));
    cmbLostReason->setMinimumContentsLength(28);
    cmbLostReason->setToolTip(QStringLiteral("Why the client did not go ahead with the quote"));

    auto* rows = new QFormLayout;
    rows->addRow(lblQuote);
    rows->addRow(QStringLiteral("&Reason:"), cmbLostReason);

    cmdOK = makeButton(this, QStringLiteral("cmdOK"), QStringLiteral("&OK"),
                       QStringLiteral("Close the quote as lost for this reason"));
    cmdCancel = makeButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"),
                           QStringLiteral("Leave the quote open"));
    QDialogButtonBox* buttons = acceptCancelRow(this, cmdOK, cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rows);
    layout->addWidget(buttons);

    // OK goes through cmdOK_Click so that an empty reason can be refused before the dialog closes.
    connect(cmdOK, &QPushButton::clicked, this, &frmCloseAsLost::cmdOK_Click);
}

void frmCloseAsLost::SetInterfaceData(const QString& quoteNumber, const QStringList& reasons) {
    lblQuote->setText(QStringLiteral("Why was quote %1 lost?").arg(quoteNumber));
    cmbLostReason->clear();
    cmbLostReason->addItems(reasons);
    // With no list to choose from, the reason is typed.
    cmbLostReason->setEditable(reasons.isEmpty());
    // An editable combo box has a line edit and a plain one has none, so the length limit applies
    // only when the reason is typed.
    if (cmbLostReason->lineEdit())
        cmbLostReason->lineEdit()->setMaxLength(LostReasons::kNameSize);
    // With a list, the first reason is preselected; index -1 leaves the typed box blank instead of
    // showing an item.
    cmbLostReason->setCurrentIndex(reasons.isEmpty() ? -1 : 0);
    cmbLostReason->setFocus();
}

bool frmCloseAsLost::GetInterfaceData(QString& reason) const {
    if (m_accepted)
        reason = m_reason;
    return m_accepted;
}

void frmCloseAsLost::cmdOK_Click() {
    // Trimming makes a reason of nothing but spaces count as empty, and the stored reason carries
    // no outer spaces.
    const QString reason = cmbLostReason->currentText().trimmed();
    if (reason.isEmpty()) {
        MsgBox(QStringLiteral("Enter the reason the quote was lost."), MsgButtons::OK,
               MsgIcon::Warning);
        cmbLostReason->setFocus();
        return;
    }
    m_reason = reason;
    m_accepted = true;
    accept();
}
