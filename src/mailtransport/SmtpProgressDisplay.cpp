/*
 * Maps a send's percentages onto a 100-stage progress display that is opened at construction and
 * closed at destruction. The display's stop request goes back to the send as abort.
 */
#include "mailtransport/SmtpProgressDisplay.h"

#include "core/ProgressSink.h"

namespace {
const QString kSendProgress = QStringLiteral("Send progress");
}

SmtpProgressDisplay::SmtpProgressDisplay(ProgressSink& sink) : m_sink(sink) {
    m_sink.begin(kSendProgress, 100, 100);
}

SmtpProgressDisplay::~SmtpProgressDisplay() {
    m_sink.end();
}

void SmtpProgressDisplay::PercentDone(int percentDone, bool& abort) {
    if (m_sink.stopRequested()) {
        abort = true;
        return;
    }
    // A falling figure reopens the bar at zero, and the loop below then advances it up to the new
    // figure.
    if (percentDone < m_lastPercentDone) {
        m_lastPercentDone = 0;
        m_sink.begin(kSendProgress, 100, 100);
    }
    // Advances once per percent gained: going from 30 to 45 makes 15 calls.
    for (int stage = m_lastPercentDone; stage < percentDone; ++stage)
        m_sink.advance();
    m_lastPercentDone = percentDone;
}

void SmtpProgressDisplay::ProgressInfo(const QString& name, const QString& value) {
    m_sink.setDetail(QStringLiteral("Current SMTP operation: ") + name + QStringLiteral(" = ") +
                     value);
}
