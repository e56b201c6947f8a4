#pragma once

#include "mailtransport/MailSettings.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class Database;

// How documents are mailed: the e-mail settings of the configuration record, read fresh for
// every e-mail.
struct MailConfig {
    enum ServiceType { MailLink = 0, DesktopClient = 1, Smtp = 2 };

    int EmailServiceType = Smtp; // any value but 1 and 2 is the mail link
    QVariant QuoteExportFormat;  // Null: text
    QString Organisation;
    MailSettings Settings;
    QString TrustedCertificateFile; // certificates (PEM) trusted besides the system's
    int TimeLimitSeconds = 120;     // the longest a send may take
    // The accounts (PlainLogonAccount) whose user agreed to log on over an unencrypted
    // connection.
    QStringList PlainLogonAccounts;

    // The account a plain log-on answer is kept for: user, server and port.
    static QString PlainLogonAccount(const MailSettings& settings);
    // Adds the account to PlainLogonAccounts in the record. Throws RuntimeError.
    static void AcceptPlainLogon(Database& config, const MailSettings& settings);

    // Throws RuntimeError when the record cannot be read.
    static MailConfig Read(Database& config);
};
