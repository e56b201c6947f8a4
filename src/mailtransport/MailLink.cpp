/*
 * Builds and opens "mailto:" links. Build() percent-encodes each value with encoded(), joins
 * recipients with ";" and appends the attached texts to the body. ReadTextFileForMailLink reads
 * those texts and evens out their line breaks. MailToSend() hands the link to the UrlOpener and
 * fills in a warning when the opener returns a nonzero code.
 */
#include "mailtransport/MailLink.h"

#include "mailtransport/UrlOpener.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// Every form of line break (CRLF, lone CR, LF) is first reduced to LF and then turned into CRLF,
// so each break is encoded once as "%0D%0A". For example, "a\rb\r\nc" becomes "a%0D%0Ab%0D%0Ac".
QByteArray encoded(const QString& text, const QByteArray& keep = QByteArray()) {
    QString crlf = text;
    crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    crlf.replace(u'\r', u'\n');
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return crlf.toUtf8().toPercentEncoding(keep);
}

QByteArray addresses(const QStringList& entries) {
    QList<QByteArray> parts;
    for (const QString& entry : entries)
        parts << encoded(entry.trimmed(), "@");
    return parts.join(';');
}

} // namespace

const QString MailLink::kSendFailedText = QStringLiteral(
    "Error sending email. If this error continues to occur setup SMTP mail in File | Preferences "
    "| Email.");

QString MailLink::Build(const QStringList& to, const QStringList& cc, const QString& subject,
                        const QString& message, const QStringList& attachmentTexts) {
    QByteArray link = "mailto:" + addresses(to) + "?Subject=" + encoded(subject);
    if (!cc.isEmpty())
        link += "&CC=" + addresses(cc);
    QString body = message;
    for (const QString& text : attachmentTexts)
        body += QStringLiteral("\n\n") + text;
    link += "&Body=" + encoded(body);
    // The link is all ASCII once encoded, so the Latin-1 conversion loses nothing.
    return QString::fromLatin1(link);
}

MailLinkText MailLink::ReadTextFileForMailLink(const QString& path) {
    MailLinkText result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.errorMessage = QStringLiteral("Error processing file '%1' (%2): %3")
                                  .arg(path)
                                  .arg(int(file.error()))
                                  .arg(file.errorString());
        return result;
    }
    const QByteArray bytes = file.readAll();
    // readAll gives no failure signal of its own, so the device's error state is checked after it.
    if (file.error() != QFileDevice::NoError) {
        result.errorMessage = QStringLiteral("Error processing file '%1' (%2): %3")
                                  .arg(path)
                                  .arg(int(file.error()))
                                  .arg(file.errorString());
        return result;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // On a decoding error the same bytes are read as Latin-1 instead, which accepts any byte.
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    // A final break is added only when it is missing, and an empty file stays empty.
    if (!text.isEmpty() && !text.endsWith(u'\n'))
        text += u'\n';
    result.ok = true;
    result.text = text;
    return result;
}

bool MailLink::MailToSend(const QString& link, MessageRequest* failure) {
    const int code = m_opener.openUrl(link);
    // Only 0 counts as success; -1 (xdg-open not started) and every other exit code fill in the
    // warning.
    if (code == 0)
        return true;
    if (failure) {
        failure->text =
            QStringLiteral("xdg-open return error attempting to send Email (%1)").arg(code);
        failure->caption = QStringLiteral("Tavrin");
        failure->icon = MsgIcon::Warning;
        failure->buttons = MsgButtons::OK;
    }
    return false;
}
