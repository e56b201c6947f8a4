#pragma once

#include "core/Prompter.h"

#include <QString>
#include <QStringList>
#include <functional>

class ProcessRunner;

// How handing a message to the desktop mail client ended.
struct DesktopMailResult {
    bool handed = false; // the mail client took the message
    int errorCode = 0;   // xdg-email's exit code, or -1 when it could not be started
    QString description; // what went wrong
    QString currentAction;

    // The message box for a failure; empty text when the message was handed over.
    MessageRequest message() const;
};

// Hands a message to the user's own mail client through xdg-email, which opens its compose
// window with the recipients, subject, body and attachments filled in; the user sends it from
// there. Status texts go to the status callback.
class DesktopMailClient {
public:
    using StatusCallback = std::function<void(const QString&)>;

    explicit DesktopMailClient(ProcessRunner& runner) : m_runner(runner) {}
    void setStatusCallback(StatusCallback status) { m_status = std::move(status); }

    DesktopMailResult send(const QStringList& to, const QStringList& cc, const QString& subject,
                           const QString& message, const QStringList& attachments);

    // xdg-email's arguments: every value follows its option, so no value is read as an option.
    static QStringList Arguments(const QStringList& to, const QStringList& cc,
                                 const QString& subject, const QString& message,
                                 const QStringList& attachments);

    static const QString kProgram;

private:
    void status(const QString& text) const;

    ProcessRunner& m_runner;
    StatusCallback m_status;
};
