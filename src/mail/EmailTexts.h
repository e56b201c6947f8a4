#pragma once

#include <QString>

struct MailConfig;

// What the texts of a mailed document name: the quote window's quote number, owner and vehicle.
struct MailedQuote {
    QString QuoteNumber;
    QString Owner;
    QString Vehicle;
};

// The file extension of a mailed document and its default subject and message.
struct EmailTexts {
    QString Extension;
    QString Subject;
    QString Message;
};

// For the report kind ("Quote", "JobCard", "Invoice", "PartsList", "PaidNote"): the extension of
// the export format, the subject kind + number + extension (after "Organisation: " when the
// workshop has a name) and the message naming the format, the client and the vehicle. The mail
// link includes the document in the message, the other services attach it.
EmailTexts BuildEmailTexts(const MailConfig& config, const QString& reportKind,
                           const MailedQuote& quote);
