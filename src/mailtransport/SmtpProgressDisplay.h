#pragma once

#include "mailtransport/SmtpProgress.h"

class ProgressSink;

// Shows a send's progress on a progress display of 100 stages ("Send progress"); the display's
// stop request aborts the send. A percentage lower than the last one starts the bar again.
class SmtpProgressDisplay : public SmtpProgress {
public:
    explicit SmtpProgressDisplay(ProgressSink& sink);
    ~SmtpProgressDisplay() override;

    void PercentDone(int percentDone, bool& abort) override;
    void ProgressInfo(const QString& name, const QString& value) override;

    int LastPercentDone() const { return m_lastPercentDone; }

private:
    ProgressSink& m_sink;
    int m_lastPercentDone = 0;
};
