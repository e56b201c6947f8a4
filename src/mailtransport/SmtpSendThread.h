#pragma once

#include "mailtransport/MailMessage.h"
#include "mailtransport/SmtpSender.h"

#include <memory>

class SmtpProgress;

// Runs a send on a thread of its own while the calling thread goes on handling events. Progress
// reaches `progress` on the calling thread; when it asks to stop, the wait ends within a second
// even if the server is silent (connecting, TLS, logging on): the send is then abandoned and its
// connection closed in the background.
class SmtpSendThread {
public:
    static SmtpResult Run(std::unique_ptr<SmtpSender> sender, const MailMessage& message,
                          SmtpProgress* progress);

    // How long a stopped send may take to end before it is left to finish in the background.
    static constexpr int kStopGraceMs = 900;
};
