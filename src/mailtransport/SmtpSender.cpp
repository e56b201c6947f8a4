/*
 * Sends one MailMessage over SMTP with libcurl. It first checks the settings, the addresses, the
 * port, the host and the attachment files, and sets result.currentAction at each stage so that a
 * failure names that stage. The content is a MIME tree: a quoted-printable text part plus one
 * base64 part per attachment, under the header lines from MailMessage. The transfer runs at most
 * twice, each time on a fresh handle. Its debug callback feeds the ConnectionLog and the
 * SmtpProgress with commands and replies, and its progress callback turns uploaded bytes into
 * percentages and carries the stop request back. After a success the handle is kept open, so the
 * server's goodbye happens only when the sender goes.
 */
#include "mailtransport/SmtpSender.h"

#include "mailtransport/ConnectionLog.h"
#include "mailtransport/MailPassword.h"
#include "mailtransport/SmtpProgress.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>
#include <algorithm>
#include <curl/curl.h>
#include <memory>

namespace {

// Stage names reported as currentAction, as in "Current action = send".
const QString kActionCreate = QStringLiteral("Create mail objects");
const QString kActionTo = QStringLiteral("To recipients");
const QString kActionCC = QStringLiteral("CC recipients");
const QString kActionAttachments = QStringLiteral("attachments");
const QString kActionSubject = QStringLiteral("subject and body");
const QString kActionSend = QStringLiteral("send");

// These deleters let unique_ptr own libcurl's easy handle, string lists and MIME trees.
struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct MimeDeleter {
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;
using Mime = std::unique_ptr<curl_mime, MimeDeleter>;

// curl_slist_append returns the head of the grown list, or null on failure and leaves the old list
// intact. Calling reset with the same head would free the list it returns, so the pointer is
// released first. A failed append drops the item.
void append(Slist& list, const QByteArray& item) {
    curl_slist* grown = curl_slist_append(list.get(), item.constData());
    if (grown) {
        (void)list.release();
        list.reset(grown);
    }
}

// The state the transfer's callbacks work on.
struct Session {
    // Records the session for the log file and for the transcript that fail() adds to errorLog.
    ConnectionLog log;
    SmtpProgress* progress = nullptr;
    // Set when the progress handler asked to abort, so the send reports a stop instead of a
    // transfer error and does not try again.
    bool stopped = false;
    bool dataAccepted = false; // the server took DATA: the message content went on its way
    // Bytes of message content sent since the last logged event, written as one count instead of
    // byte by byte.
    qint64 pendingContent = 0;
    qint64 estimatedSize = 1; // the encoded message, when the library cannot tell its size

    // Runs before every other kind of log entry, so the content count appears in order between the
    // commands.
    void flushContent() {
        if (pendingContent > 0)
            log.sentContent(pendingContent);
        pendingContent = 0;
    }
    // A sender without a progress handler just logs.
    void info(const QString& name, const QString& value) {
        if (progress)
            progress->ProgressInfo(name, value);
    }
};

// Receives libcurl's verbose output. Content bytes are only counted. Notes, commands and replies
// first flush that count, then go to the log, and each line the log returns goes to the progress
// handler.
int debugCallback(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto* session = static_cast<Session*>(user);
    const QByteArray bytes = QByteArray::fromRawData(data, qsizetype(size));
    switch (type) {
    case CURLINFO_TEXT:
        session->flushContent();
        session->log.remark(bytes);
        // The connect note also becomes an SmtpConnect step.
        if (bytes.startsWith("Connected to "))
            session->info(QStringLiteral("SmtpConnect"), QString::fromUtf8(bytes).trimmed());
        break;
    case CURLINFO_HEADER_OUT:
        session->flushContent();
        for (const QString& line : session->log.sent(bytes))
            session->info(QStringLiteral("SmtpCmdSent"), line);
        break;
    case CURLINFO_HEADER_IN:
        session->flushContent();
        // 354 is the go-ahead for the content after DATA. From then on, a broken connection may
        // already have delivered the mail.
        if (bytes.startsWith("354"))
            session->dataAccepted = true;
        for (const QString& line : session->log.received(bytes))
            session->info(QStringLiteral("SmtpCmdResp"), line);
        break;
    case CURLINFO_DATA_OUT:
        session->pendingContent += qint64(size);
        break;
    default:
        break;
    }
    return 0;
}

// Only the upload figures matter. When libcurl has no upload size (ultotal 0), the estimate is
// used: 5,000 bytes of an estimated 20,000 gives 25. The figure is capped at 99, so 100 is
// reported only after success. A nonzero return makes libcurl abort with
// CURLE_ABORTED_BY_CALLBACK.
int progressCallback(void* user, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow) {
    auto* session = static_cast<Session*>(user);
    if (!session->progress)
        return 0;
    const curl_off_t total = ultotal > 0 ? ultotal : session->estimatedSize;
    const int percent = int(std::min<curl_off_t>(99, ulnow * 100 / std::max<curl_off_t>(1, total)));
    bool abort = false;
    session->progress->PercentDone(percent, abort);
    if (abort)
        session->stopped = true;
    return abort ? 1 : 0;
}

// The system's trusted certificates followed by the extra ones, as one PEM bundle.
QByteArray caBundle(CURL* curl, const QString& extraCaFile, QString* error) {
    QByteArray bundle;
    char* systemFile = nullptr;
    // This is the default CA file libcurl was built with. If there is none, or it cannot be read,
    // only the extra certificates are used.
    if (curl_easy_getinfo(curl, CURLINFO_CAINFO, &systemFile) == CURLE_OK && systemFile) {
        QFile system(QFile::decodeName(systemFile));
        // The line break keeps the last END line apart from the next BEGIN line.
        if (system.open(QIODevice::ReadOnly))
            bundle = system.readAll() + '\n';
    }
    QFile extra(extraCaFile);
    // An unreadable extra file fails the send instead of falling back to the system certificates
    // alone.
    if (!extra.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("The certificate file '%1' cannot be read.").arg(extraCaFile);
        return QByteArray();
    }
    return bundle + extra.readAll();
}

// True when every byte of the message content went out (or its size was never known).
bool uploadComplete(CURL* curl) {
    // total stays -1 when libcurl knows no content length, and that counts as complete.
    curl_off_t total = -1;
    curl_off_t sent = 0;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_UPLOAD_T, &total);
    curl_easy_getinfo(curl, CURLINFO_SIZE_UPLOAD_T, &sent);
    return total < 0 || sent >= total;
}

} // namespace

const QString SmtpSender::kConnectionLogName = QStringLiteral("Email Connection Log.txt");

// Turns each outcome into the text and icon shown to the user. Failed and MaybeSent include the
// libcurl code, and Failed also names the stage.
MessageRequest SmtpResult::message() const {
    MessageRequest request;
    switch (outcome) {
    case Outcome::Sent:
        request.text = QStringLiteral("Email sent successfully.");
        request.icon = MsgIcon::Information;
        break;
    case Outcome::SettingsMissing:
        request.text = kMailSettingsMissingText;
        request.icon = MsgIcon::Information;
        break;
    case Outcome::NoToRecipients:
        request.text = QStringLiteral("No 'To' recipients were specified, send email aborted.");
        request.icon = MsgIcon::Warning;
        break;
    case Outcome::PlainLogonRefused:
        request.text = kPlainLogonRefusedText;
        request.icon = MsgIcon::Warning;
        break;
    case Outcome::MaybeSent:
        request.text =
            QStringLiteral("Email may have been sent (email error = %1): the server took the whole "
                           "email but the connection ended before it confirmed it. It was not sent "
                           "again; check with the recipient before you send it once more.")
                .arg(errorCode);
        request.icon = MsgIcon::Warning;
        break;
    case Outcome::Failed:
        request.text = QStringLiteral("Email was not sent (email error = %1): Current action = %2.")
                           .arg(errorCode)
                           .arg(currentAction);
        request.icon = MsgIcon::Information;
        break;
    }
    return request;
}

// The password is copied into the sender's own MailPassword. set() wipes the temporary text, so
// after construction the sender no longer depends on the caller's object.
SmtpSender::SmtpSender(const MailSettings& settings, const MailPassword& password)
    : m_settings(settings) {
    QString copy = QString::fromUtf8(password.utf8());
    m_password.set(copy);
}

bool SmtpSender::SendsPasswordInClear(const MailSettings& settings) {
    // The mode is trimmed and upper-cased, so " logon " counts. Either logon mode counts as clear
    // only when neither implicit TLS nor STARTTLS is set.
    const QString mode = settings.AuthenticationMode.trimmed().toUpper();
    return (mode == QStringLiteral("LOGON") || mode == QStringLiteral("NTLM")) &&
           !settings.UseSSL && !settings.UseTLS;
}

// connectSeconds limits connecting. stalledSeconds is how long the transfer may move under one
// byte per second before it ends.
void SmtpSender::setTimeouts(int connectSeconds, int stalledSeconds) {
    m_connectSeconds = connectSeconds;
    m_stalledSeconds = stalledSeconds;
}

SmtpResult SmtpSender::send(const MailMessage& message) {
    SmtpResult result;
    // Incomplete settings and a refused plain logon return before the log file is touched.
    if (!m_settings.isComplete()) {
        result.outcome = SmtpResult::Outcome::SettingsMissing;
        return result;
    }
    if (SendsPasswordInClear(m_settings) && !m_plainLogonAllowed) {
        result.outcome = SmtpResult::Outcome::PlainLogonRefused;
        result.currentAction = kActionCreate;
        return result;
    }
    // One deadline covers the whole send, a second attempt included. It is at least one second,
    // even for a limit of zero or less.
    const QDeadlineTimer deadline(std::chrono::seconds(std::max(1, m_timeLimitSeconds)));

    Session session;
    session.progress = m_progress;
    if (!m_logPath.isEmpty()) {
        // Each send replaces the log file.
        QFile::remove(m_logPath);
        session.log.open(m_logPath);
    }
    // Marks the result Failed with the libcurl code, logs the reason and appends the transcript so
    // far to errorLog. It returns result, so a check can write return fail(...). currentAction
    // keeps the stage set before the check.
    auto fail = [&](long code, const QString& reason) {
        result.outcome = SmtpResult::Outcome::Failed;
        result.errorCode = code;
        session.flushContent();
        session.log.remark(reason.toUtf8());
        result.errorLog = reason;
        const QString transcript = session.log.transcript();
        if (!transcript.isEmpty())
            result.errorLog += QStringLiteral("\n\nSession:\n") + transcript;
        return result;
    };

    result.currentAction = kActionCreate;
    if (m_settings.Protocol.compare(QStringLiteral("SMTP"), Qt::CaseInsensitive) != 0)
        return fail(CURLE_UNSUPPORTED_PROTOCOL,
                    QStringLiteral("The protocol '%1' is not supported.").arg(m_settings.Protocol));
    bool portOk = false;
    // Surrounding blanks are ignored. "0", "65536" or letters fail the check.
    const int port = m_settings.PortNumber.trimmed().toInt(&portOk);
    if (!portOk || port < 1 || port > 65535)
        return fail(
            CURLE_URL_MALFORMAT,
            QStringLiteral("The port number '%1' is not valid.").arg(m_settings.PortNumber));
    QUrl url;
    url.setScheme(m_settings.UseSSL ? QStringLiteral("smtps") : QStringLiteral("smtp"));
    // StrictMode makes a host with characters a URL cannot hold invalidate the URL. A blank name
    // is caught by the empty-host check.
    url.setHost(m_settings.ServerName.trimmed(), QUrl::StrictMode);
    url.setPort(port);
    if (!url.isValid() || url.host().isEmpty())
        return fail(
            CURLE_URL_MALFORMAT,
            QStringLiteral("The server address '%1' is not valid.").arg(m_settings.ServerName));
    // The sender is checked like a recipient, so "Name <address>" yields the bare address for MAIL
    // FROM.
    const QString fromAddress = MailMessage::EnvelopeAddress(m_settings.EmailAddress);
    if (fromAddress.isEmpty())
        return fail(CURLE_BAD_FUNCTION_ARGUMENT,
                    QStringLiteral("The sender address '%1' is not a usable email address.")
                        .arg(m_settings.EmailAddress));

    Slist recipients;
    // Stops at the first unusable entry after calling fail(), so the caller only returns result.
    // Each address joins the envelope list as <address>.
    auto addRecipients = [&](const QStringList& entries) {
        for (const QString& entry : entries) {
            const QString address = MailMessage::EnvelopeAddress(entry);
            if (address.isEmpty()) {
                fail(
                    CURLE_BAD_FUNCTION_ARGUMENT,
                    QStringLiteral("The recipient '%1' is not a usable email address.").arg(entry));
                return false;
            }
            append(recipients, '<' + address.toUtf8() + '>');
        }
        return true;
    };
    result.currentAction = kActionTo;
    if (!addRecipients(message.To))
        return result;
    // Checked after parsing, so a bad To entry reports a failure instead of "no recipients". An
    // empty CC list is allowed.
    if (message.To.isEmpty()) {
        result.outcome = SmtpResult::Outcome::NoToRecipients;
        return result;
    }
    result.currentAction = kActionCC;
    if (!addRecipients(message.CC))
        return result;

    result.currentAction = kActionAttachments;
    // Each file is checked before connecting, so a missing one is named here instead of breaking
    // the transfer midway.
    for (const QString& path : message.Attachments) {
        const QFileInfo file(path);
        if (!file.isFile() || !file.isReadable())
            return fail(CURLE_READ_ERROR,
                        QStringLiteral("The file '%1' cannot be attached: it does not exist or "
                                       "cannot be read.")
                            .arg(path));
    }

    result.currentAction = kActionSubject;
    Slist headers;
    // The real current time goes into the Date header.
    for (const QByteArray& line :
         message.headerLines(m_settings.DisplayName, fromAddress, QDateTime::currentDateTime()))
        append(headers, line);
    QString body = MailMessage::SmtpBody(message.Message, int(message.Attachments.size()));
    // Line ends become CRLF. CRLF and lone CR first become LF, then every LF becomes CRLF, so
    // "a\r\nb\rc" ends as "a\r\nb\r\nc".
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body.replace(u'\r', u'\n');
    body.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    const QByteArray bodyBytes = body.toUtf8();
    // Quoted-printable adds little to a text; base64 adds a third and its line breaks.
    session.estimatedSize = 1024 + bodyBytes.size() * 11 / 10;
    // The header lines are built again without a time, each counted with two bytes for CRLF.
    for (const QByteArray& line : message.headerLines(m_settings.DisplayName, fromAddress, {}))
        session.estimatedSize += line.size() + 2;
    // base64 makes a file 4/3 as large, and a break after every 76 characters gives 78/76. A
    // part's headers add 256. A 76,000-byte file adds 256 + 101,333 × 78 / 76 = 104,255.
    for (const QString& path : message.Attachments)
        session.estimatedSize += 256 + QFileInfo(path).size() * 4 / 3 * 78 / 76;

    result.currentAction = kActionSend;
    const QString mode = m_settings.AuthenticationMode.trimmed().toUpper();
    const bool logOn = mode == QStringLiteral("LOGON") || mode == QStringLiteral("NTLM");
    const QByteArray userName = m_settings.UserName.toUtf8();
    // MAIL FROM takes the address in angle brackets, like the recipients.
    const QByteArray fromEnvelope = '<' + fromAddress.toUtf8() + '>';
    const QByteArray urlBytes = url.toEncoded();
    QMimeDatabase mimeTypes;

    // At most two attempts, each on a new handle and MIME tree. The recipient and header lists are
    // shared by both. The loop ends early on success, on a stop, when the mail may have arrived,
    // or when the deadline leaves no time.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        CurlHandle curl(curl_easy_init());
        if (!curl)
            return fail(CURLE_FAILED_INIT, QStringLiteral("The mail library cannot start."));
        CURL* c = curl.get();
        // libcurl writes a more detailed message here when the transfer fails.
        char errorBuffer[CURL_ERROR_SIZE] = {};

        Mime mime(curl_mime_init(c));
        curl_mimepart* text = curl_mime_addpart(mime.get());
        curl_mime_data(text, bodyBytes.constData(), size_t(bodyBytes.size()));
        curl_mime_type(text, "text/plain; charset=UTF-8");
        // The text part is quoted-printable, so any UTF-8 line passes.
        curl_mime_encoder(text, "quoted-printable");
        for (const QString& path : message.Attachments) {
            curl_mimepart* part = curl_mime_addpart(mime.get());
            curl_mime_filedata(part, QFile::encodeName(path).constData());
            // The library would put the name into the header as it is; ours is encoded.
            curl_mime_filename(part, nullptr);
            Slist disposition;
            append(disposition, "Content-Disposition: " +
                                    MailMessage::AttachmentDisposition(QFileInfo(path).fileName()));
            // With the last argument 1, the part takes the list and frees it with itself, so the
            // unique_ptr gives it up.
            curl_mime_headers(part, disposition.release(), 1);
            // The type comes from the file extension alone. An unknown extension gives
            // QMimeDatabase's default, application/octet-stream.
            curl_mime_type(part, mimeTypes.mimeTypeForFile(path, QMimeDatabase::MatchExtension)
                                     .name()
                                     .toUtf8()
                                     .constData());
            curl_mime_encoder(part, "base64");
        }

        curl_easy_setopt(c, CURLOPT_URL, urlBytes.constData());
        curl_easy_setopt(c, CURLOPT_MAIL_FROM, fromEnvelope.constData());
        curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
        // For SMTP with a MIME post, these become the message's top-level headers.
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
        // CURLUSESSL_ALL makes TLS mandatory. With smtps it starts at the first byte, and with
        // smtp it is STARTTLS, so the send fails if the server does not offer it.
        curl_easy_setopt(
            c, CURLOPT_USE_SSL,
            long(m_settings.UseSSL || m_settings.UseTLS ? CURLUSESSL_ALL : CURLUSESSL_NONE));
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        // Declared outside the if, because the blob refers to these bytes without copying them and
        // they must last through curl_easy_perform.
        QByteArray bundle;
        if (!m_extraCaFile.isEmpty()) {
            QString error;
            bundle = caBundle(c, m_extraCaFile, &error);
            if (!error.isEmpty())
                return fail(CURLE_SSL_CACERT_BADFILE, error);
            curl_blob blob{bundle.data(), size_t(bundle.size()), CURL_BLOB_NOCOPY};
            curl_easy_setopt(c, CURLOPT_CAINFO_BLOB, &blob);
        }
        // Credentials are set only for a logon. NTLM is forced through the login options, while
        // LOGON leaves libcurl to pick a mechanism the server offers.
        if (logOn) {
            curl_easy_setopt(c, CURLOPT_USERNAME, userName.constData());
            curl_easy_setopt(c, CURLOPT_PASSWORD, m_password.utf8());
            if (mode == QStringLiteral("NTLM"))
                curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, "AUTH=NTLM");
        }
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
        // Verbose output is what makes libcurl call the debug callback.
        curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, debugCallback);
        curl_easy_setopt(c, CURLOPT_DEBUGDATA, &session);
        // The transfer-info callback runs only while progress reporting is on.
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progressCallback);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &session);
        // Keeps libcurl from using signals, which matters because it runs off the main thread.
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        // At least 1 ms, since a timeout of 0 means none at all to libcurl.
        const qint64 remainingMs = std::max<qint64>(1, deadline.remainingTime());
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(remainingMs));
        // A connect limit of 0 leaves libcurl's own default, which the overall timeout still
        // bounds. The response wait below rounds up: 2,400 ms left gives 3 seconds, kept between 1
        // and 60.
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                         long(std::min<qint64>(remainingMs, m_connectSeconds * 1000LL)));
        // Also the longest wait for the goodbye when the connection is closed. Rounded up, so
        // the time limit, not a shorter wait for one answer, ends a send near the limit.
        curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                         long(std::clamp<qint64>((remainingMs + 999) / 1000, 1, 60)));
        // Moving under one byte per second for m_stalledSeconds ends the transfer as timed out. A
        // value of 0 turns the check off.
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(m_stalledSeconds));

        const CURLcode code = curl_easy_perform(c);
        // Logs the content bytes still counted after the last event.
        session.flushContent();
        if (code == CURLE_OK) {
            // The progress callback stops at 99, so completion is reported here.
            if (m_progress) {
                bool ignored = false;
                m_progress->PercentDone(100, ignored);
            }
            result.outcome = SmtpResult::Outcome::Sent;
            result.errorCode = 0;
            // Closing says goodbye to the server and waits for its answer: that is left for when
            // the sender goes, so the result is known first. Nothing of this call is used then.
            curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
            curl_easy_setopt(c, CURLOPT_VERBOSE, 0L);
            curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, nullptr);
            curl_easy_setopt(c, CURLOPT_NOPROGRESS, 1L);
            curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, nullptr);
            // The handle lives on in m_openConnection, and its cleanup runs when that pointer is
            // released. The callbacks were removed above because session and errorBuffer are
            // locals that are gone by then.
            m_openConnection = std::shared_ptr<void>(curl.release(), [](void* handle) {
                curl_easy_cleanup(static_cast<CURL*>(handle));
            });
            return result;
        }
        // libcurl's general text for the code, followed by the details from errorBuffer when there
        // are any.
        QString reason = QString::fromUtf8(curl_easy_strerror(code));
        if (errorBuffer[0])
            reason += QStringLiteral(": ") + QString::fromUtf8(errorBuffer);
        // A stop is never retried and never treated as a possible delivery.
        if (session.stopped) {
            fail(code, QStringLiteral("Stopped by the user."));
            break;
        }
        // The transfer's own timer may end a little before the deadline does; what is left then
        // is too little for another try.
        const bool outOfTime = deadline.hasExpired() || deadline.remainingTime() < 250;
        // For example, with a 60-second limit the reason starts "The send took longer than its
        // time limit of 60 seconds."
        if (code == CURLE_OPERATION_TIMEDOUT && outOfTime)
            reason = QStringLiteral("The send took longer than its time limit of %1 seconds. ")
                         .arg(m_timeLimitSeconds) +
                     reason;
        // The server gave 354 and every content byte went out, so the mail may have arrived. It is
        // reported as MaybeSent and not sent again, which avoids a duplicate.
        if (session.dataAccepted && uploadComplete(c)) {
            fail(code, QStringLiteral("The connection ended after the whole email was sent, before "
                                      "the server confirmed it: ") +
                           reason);
            result.outcome = SmtpResult::Outcome::MaybeSent;
            break;
        }
        // On the second attempt, or when time ran out, this failure becomes the result.
        fail(code, reason);
        if (outOfTime)
            break;
        if (attempt == 1)
            session.log.remark("Sending once more on a new connection.");
        // A 354 from the first connection must not count for the second.
        session.dataAccepted = false;
    }
    return result;
}
