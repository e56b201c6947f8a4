#pragma once

#include "core/MessageRequest.h"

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
    QString refusal; // why the message was not handed over at all

    // The message box for a failure; empty text when the message was handed over.
    MessageRequest message() const;
};

// Hands a message to the user's own mail client through xdg-email, which opens its compose
// window with the recipients, subject, body and attachments filled in; the user sends it from
// there. Status texts go to the status callback.
//
// xdg-email pastes its values into the mail client's own command line (Thunderbird's -compose
// list), so nothing that could end a value goes to it: every recipient must be a plain address
// (account@domain), and an attachment whose path holds a quote, comma, backslash or control
// character is refused. An empty subject or body is left out, as xdg-email refuses it.
class DesktopMailClient {
public:
    using StatusCallback = std::function<void(const QString&)>;

    explicit DesktopMailClient(ProcessRunner& runner) : m_runner(runner) {}
    void setStatusCallback(StatusCallback status) { m_status = std::move(status); }

    DesktopMailResult send(const QStringList& to, const QStringList& cc, const QString& subject,
                           const QString& message, const QStringList& attachments);

    // The address of a recipient entry ("address" or "Name <address>"): a plain account@host
    // address (dot-separated atoms and a host name, no quotes); empty when the entry is not one.
    static QString Address(const QString& entry);
    // True when the file's absolute path can be handed to xdg-email unchanged.
    static bool IsSafeAttachmentPath(const QString& absolutePath);

    // xdg-email's arguments for checked values: every value follows its option, so no value is
    // read as an option; attachments by absolute path.
    static QStringList Arguments(const QStringList& to, const QStringList& cc,
                                 const QString& subject, const QString& message,
                                 const QStringList& attachments);

    static const QString kProgram;

private:
    void status(const QString& text) const;

    ProcessRunner& m_runner;
    StatusCallback m_status;
};
