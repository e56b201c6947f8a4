#pragma once

#include "mail/MailSession.h"

#include <QDialog>

class QLineEdit;
class QListView;
class QPushButton;
class RecordsetModel;

// "Enter Email Address": one address, typed, taken from the history of addresses used before
// (narrowed as the user types) or fetched from a client, supplier or insurer record.
class frmGetEmailAddress : public QDialog {
    Q_OBJECT
public:
    explicit frmGetEmailAddress(const MailSession& session, QWidget* parent = nullptr);

    // How an address added to the history was entered: 1 To, 2 CC, 0 otherwise.
    int AddressType = 0;

    void SetEmailAddress(const QString& address);
    // The address box's text; empty after Cancel.
    QString GetEmailAddress() const;

    // Shows the history addresses that match the pattern ("*" any run of characters).
    void LoadEmailList(const QString& pattern);
    // Adds the address in the box to the history unless it is there already.
    void AddEmailAddressRecord();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void DeleteHighlightedEntry();
    void cmdClearHistory_Click();
    void cmdGetEmailAddress_Click(int index);
    void cmdOK_Click();

    MailSession m_session;
    RecordsetModel* m_history;
    QLineEdit* txtEmailAddress;
    QPushButton* cmdClear;
    QPushButton* cmdGetEmailAddress[3];
    QListView* dblstEmailHistory;
    QPushButton* cmdClearHistory;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
};
