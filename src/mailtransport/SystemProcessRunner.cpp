/*
 * Runs one helper program and waits for it inside a local event loop, so Qt keeps handling events
 * during the wait. Standard output is thrown away and standard error is kept. The returned
 * ProcessOutcome separates three cases: a program that never started, one still running at the
 * deadline, and one that finished with a code.
 */
#include "mailtransport/SystemProcessRunner.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

ProcessOutcome SystemProcessRunner::run(const QString& program, const QStringList& arguments,
                                        int timeoutMs) {
    ProcessOutcome outcome;
    // Created on the heap because a process still running at the deadline has to outlive this
    // function.
    auto* process = new QProcess;
    process->setProcessChannelMode(QProcess::SeparateChannels);
    // Sending output to the null device means a talkative helper cannot fill a pipe that nobody
    // reads.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(program, arguments);
    if (!process->waitForStarted()) {
        delete process;
        return outcome;
    }
    outcome.started = true;

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // The loop is skipped when the program has already ended, because its finished signal will not
    // come again and the wait would otherwise last the whole timeout.
    if (process->state() != QProcess::NotRunning)
        loop.exec();

    if (process->state() != QProcess::NotRunning) {
        // Left to finish by itself; the object goes when it does.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return outcome;
    }
    outcome.finished = true;
    // A crashed program reports 128, so callers still see a non-zero code.
    outcome.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : 128;
    outcome.errorOutput = QString::fromLocal8Bit(process->readAllStandardError()).trimmed();
    delete process;
    return outcome;
}
