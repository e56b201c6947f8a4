/*
 * Runs xdg-open: -1 if it cannot start, its exit code if it finishes within 30 seconds, otherwise
 * 0.
 */
#include "mailtransport/DesktopUrlOpener.h"

#include "mailtransport/ProcessRunner.h"

int DesktopUrlOpener::openUrl(const QString& url) {
    const ProcessOutcome outcome = m_runner.run(QStringLiteral("xdg-open"), {url}, 30000);
    if (!outcome.started)
        return -1;
    return outcome.finished ? outcome.exitCode : 0;
}
