/*
 * Builds the "Email Details" dialog, in which the user reviews an e-mail before it is sent.
 * SetInterfaceData splits ';'-separated recipient and attachment strings into three lists and
 * fills in the subject and message. The user edits addresses through frmGetEmailAddress and
 * attachments through the file prompt. GetInterfaceData then joins the lists back with ';' and
 * reports whether the dialog was cancelled. OK and Cancel set the cancel flag just before the
 * dialog closes, so it has to be read after exec returns.
 */
#include "mail/frmEmailDetails.h"

#include "core/FileHelpers.h"
#include "mail/frmGetEmailAddress.h"
#include "ui/ClipboardToolBar.h"
#include "ui/DialogControls.h"
#include "ui/FilePrompts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
const QString kAttachmentTitle = QStringLiteral("Add File Attachment");
// The filter is in the "description|pattern" form that OpenFile is given.
const QString kAttachmentFilter = QStringLiteral("All Files (*.*)|*");

// A framed list with its New, Edit/Modify and Delete buttons beside it. The list and its
// buttons are announced with the frame's caption ("To: Delete").
QGroupBox* ListFrame(const QString& caption, QListWidget* list, QPushButton* add, QPushButton* edit,
                     QPushButton* remove) {
    auto* frame = new QGroupBox(caption);
    list->setAccessibleName(caption);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {add, edit, remove}) {
        QString text = button->text();
        // The ellipsis is dropped so that "New..." in the To frame is announced as "To: New".
        text.remove(QStringLiteral("..."));
        button->setAccessibleName(caption + QStringLiteral(": ") + text);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    auto* layout = new QHBoxLayout(frame);
    layout->addWidget(list, 1);
    layout->addLayout(buttons);
    return frame;
}

QPlainTextEdit* TextBox(const QString& name, const QString& tip) {
    auto* box = new QPlainTextEdit;
    box->setObjectName(name);
    box->setToolTip(tip);
    // Tab moves to the next control instead of typing a tab character into the text.
    box->setTabChangesFocus(true);
    return box;
}
} // namespace

const QString frmEmailDetails::kAttachmentsTip =
    QStringLiteral("List of files that will be sent with the Email.");

frmEmailDetails::frmEmailDetails(const MailSession& session, QWidget* parent)
    : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("frmEmailDetails"));
    setWindowTitle(QStringLiteral("Email Details"));

    lstTo = RecipientList(QStringLiteral("lstTo"), QStringLiteral("List of primary recipients"));
    lstCC =
        RecipientList(QStringLiteral("lstCC"), QStringLiteral("List of copies (CC'd) recipients"));
    auto* cmdNewTo = makeButton(nullptr, QStringLiteral("cmdNewTo"), QStringLiteral("New..."));
    auto* cmdEditTo = makeButton(nullptr, QStringLiteral("cmdEditTo"), QStringLiteral("Edit..."));
    auto* cmdDeleteTo =
        makeButton(nullptr, QStringLiteral("cmdDeleteTo"), QStringLiteral("Delete"));
    auto* cmdNewCC = makeButton(nullptr, QStringLiteral("cmdNewCC"), QStringLiteral("New..."));
    auto* cmdEditCC = makeButton(nullptr, QStringLiteral("cmdEditCC"), QStringLiteral("Edit..."));
    auto* cmdDeleteCC =
        makeButton(nullptr, QStringLiteral("cmdDeleteCC"), QStringLiteral("Delete"));
    txtSubject = TextBox(QStringLiteral("txtSubject"), QStringLiteral("Email subject"));
    // The subject box is capped at three lines' height so the message box gets the remaining
    // space.
    txtSubject->setMaximumHeight(txtSubject->fontMetrics().lineSpacing() * 3);
    txtMessage = TextBox(QStringLiteral("txtMessage"), QStringLiteral("Email message (content)"));
    lstAttachments = new QListWidget;
    lstAttachments->setObjectName(QStringLiteral("lstAttachments"));
    lstAttachments->setToolTip(
        QStringLiteral("List of files to be sent as attachments to the Email"));
    auto* cmdNewAttachment =
        makeButton(nullptr, QStringLiteral("cmdNewAttachment"), QStringLiteral("New..."));
    auto* cmdModifyAttachment =
        makeButton(nullptr, QStringLiteral("cmdModifyAttachment"), QStringLiteral("Modify..."));
    auto* cmdDeleteAttachment =
        makeButton(nullptr, QStringLiteral("cmdDeleteAttachment"), QStringLiteral("Delete"));
    cmdOK = makeButton(nullptr, QStringLiteral("cmdOK"), QStringLiteral("&OK"),
                       QStringLiteral("Create and send Email"));
    cmdOK->setDefault(true);
    cmdCancel = makeButton(nullptr, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"),
                           QStringLiteral("Cancel Email"));

    auto* texts = new QGridLayout;
    auto* subjectLabel = new QLabel(QStringLiteral("Subject"));
    subjectLabel->setBuddy(txtSubject);
    texts->addWidget(subjectLabel, 0, 0, Qt::AlignTop);
    texts->addWidget(txtSubject, 0, 1);
    auto* messageLabel = new QLabel(QStringLiteral("Message"));
    messageLabel->setBuddy(txtMessage);
    texts->addWidget(messageLabel, 1, 0, Qt::AlignTop);
    texts->addWidget(txtMessage, 1, 1);
    auto* attachmentTip = new QLabel(
        QStringLiteral("Tip for attachments with long filenames: click on (highlight) the "
                       "attachment to view the entire filename."));
    attachmentTip->setWordWrap(true);
    auto* recipientTip = new QLabel(
        QStringLiteral("Tip: You can use your Email client's address book by leaving the \"To\" "
                       "and \"CC\" (recipient) lists blank and clicking OK."));
    recipientTip->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(recipientTip, 1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    // The clipboard toolbar is set as the layout's menu bar, so it sits above every other row.
    layout->setMenuBar(CreateClipboardToolBar(this));
    auto* recipients = new QHBoxLayout;
    recipients->addWidget(ListFrame(QStringLiteral("To"), lstTo, cmdNewTo, cmdEditTo, cmdDeleteTo));
    recipients->addWidget(ListFrame(QStringLiteral("CC"), lstCC, cmdNewCC, cmdEditCC, cmdDeleteCC));
    layout->addLayout(recipients);
    // Stretch factor 1 gives the subject and message area the extra height when the dialog is
    // resized.
    layout->addLayout(texts, 1);
    layout->addWidget(ListFrame(QStringLiteral("Attachments"), lstAttachments, cmdNewAttachment,
                                cmdModifyAttachment, cmdDeleteAttachment));
    layout->addWidget(attachmentTip);
    layout->addLayout(buttons);
    resize(620, 560);

    // The buttons pass address type 1 for To and 2 for CC; a double-click on an existing entry
    // passes 0.
    connect(cmdNewTo, &QPushButton::clicked, this, [this] { NewRecipient(lstTo, 1); });
    connect(cmdNewCC, &QPushButton::clicked, this, [this] { NewRecipient(lstCC, 2); });
    connect(cmdEditTo, &QPushButton::clicked, this, [this] { EditRecipient(lstTo, 1); });
    connect(cmdEditCC, &QPushButton::clicked, this, [this] { EditRecipient(lstCC, 2); });
    connect(lstTo, &QListWidget::itemDoubleClicked, this, [this] { EditRecipient(lstTo, 0); });
    connect(lstCC, &QListWidget::itemDoubleClicked, this, [this] { EditRecipient(lstCC, 0); });
    connect(cmdDeleteTo, &QPushButton::clicked, this, [this] { RemoveSelectedEntry(lstTo); });
    connect(cmdDeleteCC, &QPushButton::clicked, this, [this] { RemoveSelectedEntry(lstCC); });
    // Deleting the last attachment puts the general tip back, because the tooltip may still show
    // the path of a removed file.
    connect(cmdDeleteAttachment, &QPushButton::clicked, this, [this] {
        RemoveSelectedEntry(lstAttachments);
        if (lstAttachments->count() == 0)
            lstAttachments->setToolTip(kAttachmentsTip);
    });
    // A single click shows the clicked attachment's full path as the list's tooltip, as the tip
    // label describes.
    connect(lstAttachments, &QListWidget::itemClicked, this,
            &frmEmailDetails::UpdateAttachmentsTip);
    connect(cmdNewAttachment, &QPushButton::clicked, this,
            &frmEmailDetails::cmdNewAttachment_Click);
    // Modify and double-click share one handler, and both act on the current attachment.
    connect(cmdModifyAttachment, &QPushButton::clicked, this,
            &frmEmailDetails::lstAttachments_DblClick);
    connect(lstAttachments, &QListWidget::itemDoubleClicked, this,
            &frmEmailDetails::lstAttachments_DblClick);
    connect(cmdOK, &QPushButton::clicked, this, &frmEmailDetails::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmEmailDetails::reject);
}

QListWidget* frmEmailDetails::RecipientList(const QString& name, const QString& tip) {
    auto* list = new QListWidget;
    list->setObjectName(name);
    list->setToolTip(tip);
    return list;
}

// The entries are added after any already in the lists, not in place of them, so a second call
// adds them again.
void frmEmailDetails::SetInterfaceData(const QString& toList, const QString& ccList,
                                       const QString& subject, const QString& message,
                                       const QString& attachments) {
    AddListEntries(toList, lstTo);
    AddListEntries(ccList, lstCC);
    txtSubject->setPlainText(subject);
    txtMessage->setPlainText(message);
    AddListEntries(attachments, lstAttachments);
}

void frmEmailDetails::GetInterfaceData(int& cancelFlag, QString& toList, QString& ccList,
                                       QString& subject, QString& message,
                                       QString& attachments) const {
    // After Cancel every output string is empty; the flag still tells a cancelled dialog apart
    // from one sent with empty fields.
    cancelFlag = m_cancelFlag;
    const bool cancelled = m_cancelFlag == -1;
    toList = cancelled ? QString() : JoinListEntries(lstTo);
    ccList = cancelled ? QString() : JoinListEntries(lstCC);
    subject = cancelled ? QString() : txtSubject->toPlainText();
    message = cancelled ? QString() : txtMessage->toPlainText();
    attachments = cancelled ? QString() : JoinListEntries(lstAttachments);
}

void frmEmailDetails::AddListEntries(const QString& text, QListWidget* list) {
    // Empty parts are skipped: "a@x;;b@y;" gives two entries, and "" adds none.
    for (const QString& entry : text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        list->addItem(entry);
}

QString frmEmailDetails::JoinListEntries(const QListWidget* list) {
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->item(i)->text();
    // Two entries "a@x" and "b@y" give "a@x;b@y".
    return entries.join(QLatin1Char(';'));
}

void frmEmailDetails::RemoveSelectedEntry(QListWidget* list) {
    const int row = list->currentRow();
    // The current row must also be selected, so a row that is current but not highlighted is left
    // in place.
    if (row >= 0 && list->item(row)->isSelected())
        delete list->takeItem(row);
}

void frmEmailDetails::NewRecipient(QListWidget* list, int addressType) {
    frmGetEmailAddress dialog(m_session, this);
    dialog.AddressType = addressType;
    dialog.exec();
    // frmGetEmailAddress clears its text on cancel, so a cancelled dialog adds nothing; text that
    // contains ';' is added as several entries.
    AddListEntries(dialog.GetEmailAddress(), list);
}

void frmEmailDetails::EditRecipient(QListWidget* list, int addressType) {
    QListWidgetItem* item = list->currentItem();
    // An entry must be both current and selected, otherwise no dialog opens.
    if (!item || !item->isSelected())
        return;
    frmGetEmailAddress dialog(m_session, this);
    dialog.AddressType = addressType;
    dialog.SetEmailAddress(item->text());
    dialog.exec();
    const QString address = dialog.GetEmailAddress();
    // An empty result, which a cancelled dialog gives, keeps the old address.
    if (!address.isEmpty())
        item->setText(address);
}

void frmEmailDetails::UpdateAttachmentsTip() {
    QListWidgetItem* item = lstAttachments->currentItem();
    // Falls back to the general tip when no attachment is selected.
    lstAttachments->setToolTip(item && item->isSelected() ? item->text() : kAttachmentsTip);
}

void frmEmailDetails::cmdNewAttachment_Click() {
    // The chosen path goes through AddListEntries, so an empty result from a cancelled prompt adds
    // nothing.
    AddListEntries(OpenFile(kAttachmentTitle, kAttachmentFilter), lstAttachments);
}

void frmEmailDetails::lstAttachments_DblClick() {
    QListWidgetItem* item = lstAttachments->currentItem();
    if (!item || !item->isSelected())
        return;
    const QString path = OpenFile(kAttachmentTitle, kAttachmentFilter, false, item->text());
    // Only a non-empty path replaces the entry; cancelling the prompt leaves it unchanged.
    if (!path.isEmpty())
        item->setText(path);
}

void frmEmailDetails::cmdOK_Click() {
    // The blank-subject question is asked only when there is at least one To recipient; with an
    // empty To list the dialog closes without it.
    if (lstTo->count() > 0 && txtSubject->toPlainText().isEmpty()) {
        MessageRequest request;
        request.text =
            QStringLiteral("Warning: Subject field is blank. Proceed with sending Email?");
        request.icon = MsgIcon::Information;
        request.buttons = MsgButtons::YesNo;
        request.defaultButton = 2;
        // Any answer other than Yes keeps the dialog open for editing.
        if (m_session.prompts().message(request) != MsgAnswer::Yes)
            return;
    }
    // The flag is reset to 0 before accept, so a dialog reopened after a cancel reports the send.
    m_cancelFlag = 0;
    accept();
}

void frmEmailDetails::reject() {
    // QDialog routes Escape and the window's close button through reject as well, so every way of
    // leaving without OK marks the dialog cancelled.
    m_cancelFlag = -1;
    QDialog::reject();
}
