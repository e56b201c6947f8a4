#pragma once

#include <QString>

// What a send in progress tells its window. Calls come on the sending thread, from inside the
// transfer; a handler may let events run.
class SmtpProgress {
public:
    virtual ~SmtpProgress() = default;
    // The share of the message sent so far, 0 to 100. Setting `abort` stops the send.
    virtual void PercentDone(int percentDone, bool& abort) = 0;
    // A step of the session: "SmtpConnect", "SmtpCmdSent" or "SmtpCmdResp" with its text (the
    // authentication exchange hidden as in the connection log).
    virtual void ProgressInfo(const QString& name, const QString& value) = 0;
};
