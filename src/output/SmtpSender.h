#pragma once

#include "core/Prompter.h"
#include "output/MailMessage.h"
#include "output/MailSettings.h"

#include <QString>

class MailPassword;
class SmtpProgress;

// How one send ended, with what the window shows for it.
struct SmtpResult {
    enum class Outcome { Sent, SettingsMissing, NoToRecipients, Failed };

    Outcome outcome = Outcome::Failed;
    long errorCode = 0;    // the transfer library's result code of the last attempt, or the
                           // code of what refused the message before sending
    QString currentAction; // "Create mail objects", "To recipients", "CC recipients",
                           // "attachments", "subject and body" or "send"
    QString errorLog;      // the reason and the session, for the error log window

    bool sent() const { return outcome == Outcome::Sent; }
    // The message box for this outcome.
    MessageRequest message() const;
    // True when the error log window follows the message.
    bool showsErrorLog() const { return outcome == Outcome::Failed; }
};

// The error log window's source for a failed send.
inline const QString kSmtpErrorSource = QStringLiteral("SMTP mail object");

// Sends one e-mail by SMTP (libcurl underneath): implicit TLS when UseSSL is set, otherwise
// STARTTLS required when UseTLS is set, otherwise plain; the server's certificate is always
// verified. AuthenticationMode "LOGON" logs on with the user name and password by the best
// mechanism the server offers, "NTLM" by NTLM, anything else sends no credentials.
//
// The body is MailMessage::SmtpBody of the message; a send that fails is made once more on a
// new connection, unless the user stopped it. The connection log, when a path is given, is
// replaced at every send and never shows the authentication exchange.
class SmtpSender {
public:
    SmtpSender(const MailSettings& settings, const MailPassword& password);

    // "Email Connection Log.txt" in the program folder, for the caller to pass.
    static const QString kConnectionLogName;

    void setConnectionLogPath(const QString& path) { m_logPath = path; }
    void setProgress(SmtpProgress* progress) { m_progress = progress; }
    // Certificates (PEM) trusted besides the system's store.
    void setExtraCaFile(const QString& path) { m_extraCaFile = path; }
    // Seconds allowed to connect, and to pass without any byte moving (default 30 and 60).
    void setTimeouts(int connectSeconds, int stalledSeconds);

    SmtpResult send(const MailMessage& message);

private:
    const MailSettings m_settings;
    const MailPassword& m_password;
    QString m_logPath;
    QString m_extraCaFile;
    SmtpProgress* m_progress = nullptr;
    int m_connectSeconds = 30;
    int m_stalledSeconds = 60;
};
