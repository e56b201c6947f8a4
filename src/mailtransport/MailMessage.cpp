/*
 * Builds the header fields of an outgoing SMTP message. splitEntry breaks recipient entries
 * ("address" or "Name <address>") into name and address. Names and the subject stay plain when
 * they are printable ASCII, are quoted when they hold specials, and otherwise become base64
 * encoded words from encodedWords. Attachment names use a quoted filename or the RFC 2231 form,
 * and headerLines assembles Date, From, To, Cc, Subject and a random Message-ID in that order.
 */
#include "mailtransport/MailMessage.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

// Accepts printable ASCII only, from space to "~"; any control or non-ASCII character sends the
// text to the encoded-word form.
bool isPlainHeaderText(const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    }
    return true;
}

// Splits an entry into name and address; the name is empty when the entry is just an address.
void splitEntry(const QString& entry, QString* name, QString* address) {
    // The greedy name group runs up to the last "<"; the address may hold no angle brackets, and
    // only whitespace may follow ">".
    static const QRegularExpression withName(QStringLiteral("^(.*)<([^<>]*)>\\s*$"));
    const QString trimmed = entry.trimmed();
    const QRegularExpressionMatch match = withName.match(trimmed);
    if (match.hasMatch()) {
        *name = match.captured(1).trimmed();
        // One pair of surrounding quotes is removed: the entry "Doe, Ann" <a@b> gives the name
        // Doe, Ann, which quotedName quotes again when needed.
        if (name->size() >= 2 && name->startsWith(u'"') && name->endsWith(u'"'))
            *name = name->mid(1, name->size() - 2);
        *address = match.captured(2).trimmed();
    } else {
        name->clear();
        *address = trimmed;
    }
}

// Reached only with printable ASCII, because HeaderMailbox checks first, so toLatin1 and
// char(c.unicode()) keep every character. Inside the quotes only the quote and the backslash are
// escaped.
QByteArray quotedName(const QString& name) {
    static const QString specials = QStringLiteral("()<>[]:;@\\,.\"");
    bool needsQuotes = false;
    for (QChar c : name)
        needsQuotes = needsQuotes || specials.contains(c);
    if (!needsQuotes)
        return name.toLatin1();
    QByteArray quoted = "\"";
    for (QChar c : name) {
        if (c == u'"' || c == u'\\')
            quoted += '\\';
        quoted += char(c.unicode());
    }
    return quoted + '"';
}

} // namespace

QStringList MailMessage::SplitList(const QString& list) {
    return list.split(u';', Qt::SkipEmptyParts);
}

QString MailMessage::SmtpBody(const QString& message, int attachmentCount) {
    if (attachmentCount <= 0)
        return message;
    // One space per attachment, then CRLF, goes before the message. For example, two attachments
    // give two spaces and CRLF ahead of the text; zero or a negative count leaves the message
    // unchanged.
    return QString(attachmentCount, u' ') + QStringLiteral("\r\n") + message;
}

QString MailMessage::EnvelopeAddress(const QString& entry) {
    QString name;
    QString address;
    splitEntry(entry, &name, &address);
    // Returns empty for an address holding a space, control character, DEL or angle bracket;
    // anything else passes, even without an "@".
    for (QChar c : address) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F || c == u'<' || c == u'>')
            return QString();
    }
    return address;
}

QByteArray MailMessage::HeaderMailbox(const QString& entry) {
    QString name;
    QString address;
    splitEntry(entry, &name, &address);
    return HeaderMailbox(name, address);
}

QByteArray MailMessage::HeaderMailbox(const QString& name, const QString& address) {
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    const QByteArray addr = address.toUtf8();
    QString oneLine = name;
    oneLine.replace(lineBreaks, QStringLiteral(" "));
    oneLine = oneLine.trimmed();
    // An empty name, or a name equal to the address, gives the bare address without angle
    // brackets.
    if (oneLine.isEmpty() || oneLine == address)
        return addr;
    // Decided on the name as it will stand: a plain name is quoted wherever it holds a special
    // character, anything else becomes encoded words, which never read as an address.
    const QByteArray shown = isPlainHeaderText(oneLine) && oneLine.size() <= 900
                                 ? quotedName(oneLine)
                                 : encodedWords(oneLine.toUtf8());
    return shown + " <" + addr + '>';
}

QByteArray MailMessage::AttachmentDisposition(const QString& fileName) {
    // The plain quoted form requires printable ASCII, at most 200 characters and no quote or
    // backslash; any other name is percent-encoded. For example, "résumé.pdf" becomes
    // filename*=UTF-8''r%C3%A9sum%C3%A9.pdf.
    bool plain = isPlainHeaderText(fileName) && fileName.size() <= 200;
    for (QChar c : fileName)
        plain = plain && c != u'"' && c != u'\\';
    if (plain)
        return "attachment; filename=\"" + fileName.toLatin1() + '"';
    // RFC 2231: the UTF-8 bytes, every one outside the attribute characters percent-encoded.
    static const QByteArray attributeChars = "!#$&+-.^_`|~";
    QByteArray encoded;
    for (char byte : fileName.toUtf8()) {
        const uchar c = uchar(byte);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            attributeChars.contains(char(c)))
            encoded += char(c);
        else
            encoded += '%' + QByteArray::number(c, 16).rightJustified(2, '0').toUpper();
    }
    return "attachment; filename*=UTF-8''" + encoded;
}

QByteArray MailMessage::EncodeHeaderText(const QString& text) {
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    QString oneLine = text;
    oneLine.replace(lineBreaks, QStringLiteral(" "));
    // Line breaks become single spaces first, so the text cannot start a new header line; short
    // printable text is then kept as it is.
    if (isPlainHeaderText(oneLine) && oneLine.size() <= 900)
        return oneLine.toLatin1();

    return encodedWords(oneLine.toUtf8());
}

QByteArray MailMessage::encodedWords(const QByteArray& utf8) {
    // Encoded words of at most 45 bytes of UTF-8 each (75 characters encoded), never splitting
    // a character, one per folded line.
    QByteArray encoded;
    qsizetype start = 0;
    while (start < utf8.size()) {
        // If the byte at start + 45 continues a multi-byte character, end moves back to that
        // character's first byte. The end > start + 1 guard keeps every chunk at least one byte
        // long, so the loop always moves forward.
        qsizetype end = std::min(start + 45, utf8.size());
        while (end < utf8.size() && end > start + 1 && (uchar(utf8[end]) & 0xC0) == 0x80)
            --end;
        // Each chunk after the first is folded onto its own line with CRLF and a space.
        if (!encoded.isEmpty())
            encoded += "\r\n ";
        encoded += "=?UTF-8?B?" + utf8.mid(start, end - start).toBase64() + "?=";
        start = end;
    }
    return encoded;
}

QList<QByteArray> MailMessage::headerLines(const QString& displayName, const QString& fromAddress,
                                           const QDateTime& now) const {
    QList<QByteArray> lines;
    lines << "Date: " + now.toString(Qt::RFC2822Date).toLatin1();
    lines << "From: " + HeaderMailbox(displayName, fromAddress);
    auto mailboxes = [](const QStringList& entries) {
        QList<QByteArray> boxes;
        for (const QString& entry : entries)
            boxes << HeaderMailbox(entry);
        return boxes.join(",\r\n ");
    };
    // To and Cc are left out when their lists are empty, and each mailbox after the first goes on
    // its own folded line.
    if (!To.isEmpty())
        lines << "To: " + mailboxes(To);
    if (!CC.isEmpty())
        lines << "Cc: " + mailboxes(CC);
    lines << "Subject: " + EncodeHeaderText(Subject);
    // The domain is the text after the last "@". Without an "@" the section is the whole address,
    // and the check below replaces it with "localhost".
    const QString domain = fromAddress.section(u'@', -1);
    const quint64 id = QRandomGenerator::system()->generate64();
    // The Message-ID combines the send time and a 64-bit random number, both in base 36, so
    // messages built in the same millisecond are told apart by the random part.
    lines << "Message-ID: <" + QByteArray::number(now.toMSecsSinceEpoch(), 36) + '.' +
                 QByteArray::number(id, 36) + '@' +
                 (domain.isEmpty() || domain == fromAddress ? QByteArray("localhost")
                                                            : domain.toUtf8()) +
                 '>';
    return lines;
}
