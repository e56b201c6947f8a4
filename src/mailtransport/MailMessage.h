#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// One e-mail as the composer hands it over: recipients, subject, message text and the files to
// attach. Recipient entries are an address, which is then also the name, or "Name <address>".
struct MailMessage {
    QStringList To;
    QStringList CC;
    QString Subject;
    QString Message;
    QStringList Attachments; // file paths

    // The entries of a ";"-separated list; empty entries are ignored.
    static QStringList SplitList(const QString& list);

    // The SMTP body: one blank per attachment, a line break when there is any, then the message.
    static QString SmtpBody(const QString& message, int attachmentCount);

    // The address of a recipient entry for the SMTP envelope; empty when the entry cannot be one
    // (nothing there, blanks, control characters or angle brackets inside the address).
    static QString EnvelopeAddress(const QString& entry);

    // The entry as a header mailbox: "address" or "Name <address>", the name quoted or encoded
    // as headers need.
    static QByteArray HeaderMailbox(const QString& entry);
    // Name and address as a header mailbox.
    static QByteArray HeaderMailbox(const QString& name, const QString& address);

    // A header's free text on one logical line: line breaks become blanks; text that is not
    // plain printable ASCII (or is very long) becomes UTF-8 encoded words, folded.
    static QByteArray EncodeHeaderText(const QString& text);

    // The Content-Disposition value of an attached file: the name quoted when it is plain ASCII,
    // otherwise encoded (RFC 2231), so no character of it can end the header.
    static QByteArray AttachmentDisposition(const QString& fileName);

    // The message's top-level header lines (Date, From, To, Cc, Subject, Message-ID).
    QList<QByteArray> headerLines(const QString& displayName, const QString& fromAddress,
                                  const QDateTime& now) const;

private:
    // UTF-8 text as folded encoded words (RFC 2047).
    static QByteArray encodedWords(const QByteArray& utf8);
};
