#pragma once

#include <QString>
#include <QStringList>

// How a started desktop helper ended.
struct ProcessOutcome {
    bool started = false;  // false: the program could not be started
    bool finished = false; // false: still running when the wait ended (it is left running)
    int exitCode = -1;     // 128 when it crashed
    QString errorOutput;   // what it wrote to its error output
};

// Runs a desktop helper program with an argument list (never through a shell). Tests install
// one that records the call.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    // Waits at most `timeoutMs`, letting events run.
    virtual ProcessOutcome run(const QString& program, const QStringList& arguments,
                               int timeoutMs) = 0;
};
