#pragma once

#include "mailtransport/ProcessRunner.h"

// Runs helper programs with QProcess. A helper still running when the wait ends keeps running
// on its own.
class SystemProcessRunner : public ProcessRunner {
public:
    ProcessOutcome run(const QString& program, const QStringList& arguments,
                       int timeoutMs) override;
};
