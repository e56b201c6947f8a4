#pragma once

#include "core/MessageRequest.h"

#include <QString>
#include <QStringList>

class UrlOpener;

// The text of a file for a mail link's body, or why it could not be read.
struct MailLinkText {
    bool ok = false;
    QString text;         // each line followed by a line break
    QString errorMessage; // "Error processing file '...' (n): ..." for Abort / Retry / Ignore
};

// The "mailto:" link service: the message goes to the desktop's mail handler as a link, the
// attached text files included in its body. Every value is percent-encoded (UTF-8), so "&",
// "?", "#", "%" and line breaks in a subject or message reach the mail client as typed; line
// breaks become "%0D%0A".
class MailLink {
public:
    explicit MailLink(UrlOpener& opener) : m_opener(opener) {}

    // "mailto:" + To entries joined by ";" + "?Subject=" + subject + ("&CC=" + CC entries
    // joined by ";") + "&Body=" + message, then two line breaks and each attached text.
    static QString Build(const QStringList& to, const QStringList& cc, const QString& subject,
                         const QString& message, const QStringList& attachmentTexts);

    // The text of a file, each line followed by a line break. UTF-8, or Latin-1 when the file is
    // not valid UTF-8.
    static MailLinkText ReadTextFileForMailLink(const QString& path);

    // Opens the link; false (with `failure` set) when the handler refused it.
    bool MailToSend(const QString& link, MessageRequest* failure);

    // Shown (warning) when MailToSend fails.
    static const QString kSendFailedText;

private:
    UrlOpener& m_opener;
};
