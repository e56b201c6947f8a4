#pragma once

#include "core/MessageRequest.h"
#include "mailtransport/MailMessage.h"
#include "mailtransport/MailPassword.h"
#include "mailtransport/MailSettings.h"

#include <QString>
#include <memory>

class MailPassword;
class SmtpProgress;

// How one send ended, with what the window shows for it.
struct SmtpResult {
    enum class Outcome {
        Sent,
        SettingsMissing,
        NoToRecipients,
        PlainLogonRefused,
        Failed,
        MaybeSent
    };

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
    bool showsErrorLog() const {
        return outcome == Outcome::Failed || outcome == Outcome::MaybeSent;
    }
};

// The error log window's source for a failed send.
inline const QString kSmtpErrorSource = QStringLiteral("SMTP mail object");

// Sends one e-mail by SMTP (libcurl underneath): implicit TLS when UseSSL is set, otherwise
// STARTTLS required when UseTLS is set, otherwise plain; the server's certificate is always
// verified. AuthenticationMode "LOGON" logs on with the user name and password by the best
// mechanism the server offers, "NTLM" by NTLM, anything else sends no credentials.
//
// A log-on with neither SSL nor TLS is refused unless allowed, as the password would cross the
// network readable.
//
// The body is MailMessage::SmtpBody of the message; a send that fails is made once more on a
// new connection, unless the user stopped it, the time limit is used up or the server had
// already taken the whole message (then it may have been delivered: MaybeSent). The connection
// log, when a path is given, is replaced at every send and never shows the authentication
// exchange.
class SmtpSender {
public:
    // Keeps copies of the settings and the password.
    SmtpSender(const MailSettings& settings, const MailPassword& password);

    // "Email Connection Log.txt" in the program folder, for the caller to pass.
    static const QString kConnectionLogName;

    void setConnectionLogPath(const QString& path) { m_logPath = path; }
    void setProgress(SmtpProgress* progress) { m_progress = progress; }
    // Certificates (PEM) trusted besides the system's store.
    void setExtraCaFile(const QString& path) { m_extraCaFile = path; }
    // Seconds allowed to connect, and to pass without any byte moving (default 30 and 60).
    void setTimeouts(int connectSeconds, int stalledSeconds);
    // Seconds the whole send may take, both attempts together (default 120).
    void setTimeLimit(int seconds) { m_timeLimitSeconds = seconds; }
    void setPlainLogonAllowed(bool allowed) { m_plainLogonAllowed = allowed; }
    // True when the settings log on with the password over a connection that is not encrypted.
    static bool SendsPasswordInClear(const MailSettings& settings);

    SmtpResult send(const MailMessage& message);

private:
    const MailSettings m_settings;
    MailPassword m_password;
    QString m_logPath;
    QString m_extraCaFile;
    SmtpProgress* m_progress = nullptr;
    int m_connectSeconds = 30;
    int m_stalledSeconds = 60;
    int m_timeLimitSeconds = 120;
    bool m_plainLogonAllowed = false;
    // The connection of a message sent, closed when the sender goes.
    std::shared_ptr<void> m_openConnection;
};

// Shown when a log-on would send the password unencrypted.
inline const QString kPlainLogonRefusedText = QStringLiteral(
    "Email was not sent: the account logs on with your password (LOGON or NTLM) but neither SSL "
    "nor TLS is ticked, so the password would cross the network unencrypted. Tick SSL or TLS in "
    "Tools | Options, Email tab.");
