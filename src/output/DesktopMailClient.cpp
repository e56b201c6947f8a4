/*
 * Hands a message to the desktop mail client by running xdg-email through a ProcessRunner.
 * Arguments() turns the recipients, subject, body and attachments into option/value pairs. send()
 * runs the program for up to 30 seconds and turns the outcome into a DesktopMailResult, posting
 * status texts before and after. The message() method on that result builds the message box the
 * caller shows.
 */
#include "output/DesktopMailClient.h"

#include "output/ProcessRunner.h"

namespace {

// Long enough for the mail client to take the message; a client still starting is left to it.
constexpr int kWaitMs = 30000;

// Exit codes 1 to 5 get their own explanation. Any other non-zero code gets the general one.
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

// A handed-over message yields an empty request. A program that never started is a warning. Any
// other failure is informational and carries the code, description and action, e.g. "Email was not
// sent (2): an attachment does not exist. Current action = send."
MessageRequest DesktopMailResult::message() const {
    MessageRequest request;
    if (handed)
        return request;
    if (errorCode == -1) {
        request.text = QStringLiteral("Error starting the desktop email client (%1). Do you have "
                                      "a default email client set up, such as Thunderbird?")
                           .arg(DesktopMailClient::kProgram);
        request.icon = MsgIcon::Warning;
        return request;
    }
    request.text = QStringLiteral("Email was not sent (%1): %2. Current action = %3.")
                       .arg(errorCode)
                       .arg(description, currentAction);
    request.icon = MsgIcon::Information;
    return request;
}

QStringList DesktopMailClient::Arguments(const QStringList& to, const QStringList& cc,
                                         const QString& subject, const QString& message,
                                         const QStringList& attachments) {
    // "--utf8" comes first, before any value that may hold non-ASCII text.
    QStringList arguments{QStringLiteral("--utf8")};
    for (const QString& address : to)
        arguments << QStringLiteral("--to") << address;
    for (const QString& address : cc)
        arguments << QStringLiteral("--cc") << address;
    arguments << QStringLiteral("--subject") << subject;
    arguments << QStringLiteral("--body") << message;
    for (const QString& path : attachments)
        arguments << QStringLiteral("--attach") << path;
    return arguments;
}

DesktopMailResult DesktopMailClient::send(const QStringList& to, const QStringList& cc,
                                          const QString& subject, const QString& message,
                                          const QStringList& attachments) {
    DesktopMailResult result;
    // currentAction is set before each step, so a failure names the step it reached.
    result.currentAction = QStringLiteral("compose");
    status(QStringLiteral("Composing email..."));
    const QStringList arguments = Arguments(to, cc, subject, message, attachments);

    result.currentAction = QStringLiteral("send");
    status(QStringLiteral("Submitting email for send and waiting for send completion..."));
    const ProcessOutcome outcome = m_runner.run(kProgram, arguments, kWaitMs);
    // A program that is still running when the wait ends is treated as handed over, the same as
    // exit code 0. The client is left to finish by itself.
    if (!outcome.started) {
        result.errorCode = -1;
        result.description = QStringLiteral("%1 could not be started").arg(kProgram);
    } else if (outcome.finished && outcome.exitCode != 0) {
        result.errorCode = outcome.exitCode;
        result.description = exitDescription(outcome.exitCode);
        // The program's own error text, when there is any, is added in brackets after the
        // description.
        if (!outcome.errorOutput.isEmpty())
            result.description += QStringLiteral(" (") + outcome.errorOutput + u')';
    } else {
        result.handed = true;
    }
    // "Ready" is posted whatever the result.
    status(QStringLiteral("Ready"));
    return result;
}

// The status callback is optional; without one, status texts are dropped.
void DesktopMailClient::status(const QString& text) const {
    if (m_status)
        m_status(text);
}
