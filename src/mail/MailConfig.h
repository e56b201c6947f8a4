#pragma once

#include "output/MailSettings.h"

#include <QString>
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

    // Throws RuntimeError when the record cannot be read.
    static MailConfig Read(Database& config);
};
