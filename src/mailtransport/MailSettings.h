#pragma once

#include <QString>

// The e-mail settings of the Config record that a send reads, copied fresh for every send.
struct MailSettings {
    QString Protocol;           // "SMTP"
    QString UserName;           // account user name at the server
    QString EmailAddress;       // the sender's full address
    QString DisplayName;        // the sender's name as recipients see it
    QString ServerName;         // mail server host name
    QString PortNumber;         // server port, as digits
    bool UseSSL = false;        // implicit TLS from the first byte
    bool UseTLS = false;        // STARTTLS, required when set
    QString AuthenticationMode; // "NONE", "LOGON" or "NTLM"

    // Protocol, UserName, EmailAddress, DisplayName, ServerName and PortNumber all filled in.
    bool isComplete() const {
        return !Protocol.isEmpty() && !UserName.isEmpty() && !EmailAddress.isEmpty() &&
               !DisplayName.isEmpty() && !ServerName.isEmpty() && !PortNumber.isEmpty();
    }
};

// Shown (information) when a send finds the settings incomplete.
inline const QString kMailSettingsMissingText = QStringLiteral(
    "Before sending Email you must fill out the Email parameters in the Options dialog Email "
    "tab. See Tools | Options on the main form.");
