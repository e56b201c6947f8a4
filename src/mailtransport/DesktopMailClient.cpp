/*
 * Hands a message to the desktop mail client by running xdg-email. send() first checks every
 * recipient with Address() and every attachment path with IsSafeAttachmentPath(), and refuses the
 * whole message at the first failure. Only then does Arguments() build the command line, which the
 * ProcessRunner runs with a 30-second wait. The outcome is kept in a DesktopMailResult, whose
 * message() turns it into the box the caller shows. Status texts go to the optional callback
 * before and after each stage.
 */
#include "mailtransport/DesktopMailClient.h"

#include "mailtransport/ProcessRunner.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <tuple>

namespace {

// Long enough for the mail client to take the message; a client still starting is left to it.
constexpr int kWaitMs = 30000;

// Maps exit codes 1 to 5 to their texts; send() calls this only for a nonzero code, and any code
// outside 1 to 5 gets the generic text.
QString exitDescription(int code) {
    switch (code) {
    case 1:
        return QStringLiteral("the mail client was given a message it cannot read");
    case 2:
        return QStringLiteral("an attachment does not exist");
    case 3:
        return QStringLiteral("no email client is set up on this computer");
    case 4:
        return QStringLiteral("the email client could not be started");
    case 5:
        return QStringLiteral("an attachment cannot be read");
    default:
        return QStringLiteral("the email client reported an error");
    }
}

} // namespace

const QString DesktopMailClient::kProgram = QStringLiteral("xdg-email");

// Checked in order: a handed-over message gives an empty request; a refusal is shown as a warning,
// word for word; -1 (could not start) gets the set-up hint; any other code gets the numbered text
// as information. For example, exit code 2 reads "Email was not sent (2): an attachment does not
// exist. Current action = send."
MessageRequest DesktopMailResult::message() const {
    MessageRequest request;
    if (handed)
        return request;
    if (!refusal.isEmpty()) {
        request.text = refusal;
        request.icon = MsgIcon::Warning;
        return request;
    }
    if (errorCode == -1) {
        request.text = QStringLiteral("Error starting the desktop email client (%1). Do you have "
                                      "a default email client set up, such as Thunderbird?")
                           .arg(DesktopMailClient::kProgram);
        request.icon = MsgIcon::Warning;
        return request;
    }
    // Passing both strings to one arg call fills %2 and %3 together, so a "%" inside the
    // description is never read as a placeholder.
    request.text = QStringLiteral("Email was not sent (%1): %2. Current action = %3.")
                       .arg(errorCode)
                       .arg(description, currentAction);
    request.icon = MsgIcon::Information;
    return request;
}

QString DesktopMailClient::Address(const QString& entry) {
    // atext without the quote, then host name labels (letters of any script, digits, hyphens).
    static const QRegularExpression addrSpec(
        QStringLiteral("^[A-Za-z0-9!#$%&*+/=?^_`{|}~-]+(\\.[A-Za-z0-9!#$%&*+/=?^_`{|}~-]+)*"
                       "@[\\p{L}\\p{N}]([\\p{L}\\p{N}-]*[\\p{L}\\p{N}])?"
                       "(\\.[\\p{L}\\p{N}]([\\p{L}\\p{N}-]*[\\p{L}\\p{N}])?)*$"));
    static const QRegularExpression withName(QStringLiteral("^[^<>]*<([^<>]*)>$"));
    QString address = entry.trimmed();
    if (const QRegularExpressionMatch match = withName.match(address); match.hasMatch())
        address = match.captured(1).trimmed();
    // The limits are 254 characters for the whole address and 64 for the part before the first
    // "@". Exceeding either gives an empty result before the pattern is even tried.
    if (address.size() > 254 || address.section(u'@', 0, 0).size() > 64)
        return QString();
    // The anchored pattern also rejects a second "@", spaces, quotes and commas, because none of
    // them is in the allowed character sets.
    return addrSpec.match(address).hasMatch() ? address : QString();
}

// Rejects control characters, DEL, quotes, the comma and the backslash anywhere in the path. Every
// other character passes, spaces and non-ASCII letters included.
bool DesktopMailClient::IsSafeAttachmentPath(const QString& absolutePath) {
    for (QChar c : absolutePath) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == u'\'' || c == u'"' || c == u',' ||
            c == u'\\')
            return false;
    }
    return true;
}

QStringList DesktopMailClient::Arguments(const QStringList& to, const QStringList& cc,
                                         const QString& subject, const QString& message,
                                         const QStringList& attachments) {
    QStringList arguments{QStringLiteral("--utf8")};
    for (const QString& address : to)
        arguments << QStringLiteral("--to") << address;
    for (const QString& address : cc)
        arguments << QStringLiteral("--cc") << address;
    if (!subject.isEmpty())
        arguments << QStringLiteral("--subject") << subject;
    if (!message.isEmpty())
        arguments << QStringLiteral("--body") << message;
    for (const QString& path : attachments)
        arguments << QStringLiteral("--attach") << QFileInfo(path).absoluteFilePath();
    return arguments;
}

DesktopMailResult DesktopMailClient::send(const QStringList& to, const QStringList& cc,
                                          const QString& subject, const QString& message,
                                          const QStringList& attachments) {
    DesktopMailResult result;
    result.currentAction = QStringLiteral("compose");
    status(QStringLiteral("Composing email..."));
    // Records the failing stage and the refusal text, sets the status back to "Ready" and returns
    // a copy of the result, so send() can leave from inside the loops.
    const auto refuse = [&](const QString& action, const QString& text) {
        result.currentAction = action;
        result.refusal = text;
        status(QStringLiteral("Ready"));
        return result;
    };
    QStringList toAddresses;
    QStringList ccAddresses;
    // To and then CC go through the same checks: each list's valid addresses are collected into
    // its own list, and its label becomes currentAction on a refusal. For example, a bad second CC
    // entry is refused with action "CC recipients" even though every To entry passed.
    for (const auto& [entries, addresses, action] :
         {std::tuple{&to, &toAddresses, QStringLiteral("To recipients")},
          std::tuple{&cc, &ccAddresses, QStringLiteral("CC recipients")}}) {
        for (const QString& entry : *entries) {
            const QString address = Address(entry);
            if (address.isEmpty())
                return refuse(action,
                              QStringLiteral("Email not sent: '%1' is not a valid email address. "
                                             "Enter it as account@domain, with no quotes, commas "
                                             "or blanks.")
                                  .arg(entry));
            *addresses << address;
        }
    }
    for (const QString& path : attachments) {
        if (!IsSafeAttachmentPath(QFileInfo(path).absoluteFilePath()))
            return refuse(QStringLiteral("attachments"),
                          QStringLiteral("Email not sent: the file '%1' has a quote, comma, "
                                         "backslash or control character in its name, which the "
                                         "desktop email client cannot take safely. Rename the "
                                         "file, or send by SMTP.")
                              .arg(path));
    }
    const QStringList arguments =
        Arguments(toAddresses, ccAddresses, subject, message, attachments);

    // All checks passed, so any error from the run is reported under the action "send".
    result.currentAction = QStringLiteral("send");
    status(QStringLiteral("Submitting email for send and waiting for send completion..."));
    const ProcessOutcome outcome = m_runner.run(kProgram, arguments, kWaitMs);
    // Three outcomes: not started gives -1; finished with a nonzero code gives that code, its text
    // and any error output in parentheses; anything else, including still running when the wait
    // ends, counts as handed over.
    if (!outcome.started) {
        result.errorCode = -1;
        result.description = QStringLiteral("%1 could not be started").arg(kProgram);
    } else if (outcome.finished && outcome.exitCode != 0) {
        result.errorCode = outcome.exitCode;
        result.description = exitDescription(outcome.exitCode);
        if (!outcome.errorOutput.isEmpty())
            result.description += QStringLiteral(" (") + outcome.errorOutput + u')';
    } else {
        result.handed = true;
    }
    status(QStringLiteral("Ready"));
    return result;
}

void DesktopMailClient::status(const QString& text) const {
    if (m_status)
        m_status(text);
}
