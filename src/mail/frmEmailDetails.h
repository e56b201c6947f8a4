#pragma once

#include "mail/MailSession.h"

#include <QDialog>

class QListWidget;
class QPlainTextEdit;
class QPushButton;

// "Email Details": the To and CC recipients, subject, message and attached files of an e-mail,
// all editable, before it is sent.
class frmEmailDetails : public QDialog {
    Q_OBJECT
public:
    explicit frmEmailDetails(const MailSession& session, QWidget* parent = nullptr);

    // Lists travel as ";"-separated entries.
    void SetInterfaceData(const QString& toList, const QString& ccList, const QString& subject,
                          const QString& message, const QString& attachments);
    // cancelFlag -1 after Cancel (every text then empty), 0 otherwise.
    void GetInterfaceData(int& cancelFlag, QString& toList, QString& ccList, QString& subject,
                          QString& message, QString& attachments) const;

    // Adds every non-empty ";"-separated entry of the text to the list.
    static void AddListEntries(const QString& text, QListWidget* list);
    // The entries joined by ";"; "" for an empty list.
    static QString JoinListEntries(const QListWidget* list);
    static void RemoveSelectedEntry(QListWidget* list);

    static const QString kAttachmentsTip;

protected:
    void reject() override;

private:
    QListWidget* RecipientList(const QString& name, const QString& tip);
    void NewRecipient(QListWidget* list, int addressType);
    void EditRecipient(QListWidget* list, int addressType);
    void UpdateAttachmentsTip();
    void cmdNewAttachment_Click();
    void lstAttachments_DblClick();
    void cmdOK_Click();

    MailSession m_session;
    int m_cancelFlag = 0;
    QListWidget* lstTo;
    QListWidget* lstCC;
    QPlainTextEdit* txtSubject;
    QPlainTextEdit* txtMessage;
    QListWidget* lstAttachments;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
};
