#pragma once

#include "mailtransport/ProcessRunner.h"
#include "mailtransport/UrlOpener.h"

// Records the helper program calls and answers with a set outcome.
class RecordingRunner : public ProcessRunner {
public:
    ProcessOutcome run(const QString& program, const QStringList& arguments,
                       int timeoutMs) override {
        this->program = program;
        this->arguments = arguments;
        this->timeoutMs = timeoutMs;
        ++calls;
        return outcome;
    }

    ProcessOutcome outcome{true, true, 0, QString()};
    QString program;
    QStringList arguments;
    int timeoutMs = 0;
    int calls = 0;
};

// Records the links opened and answers with a set code.
class RecordingOpener : public UrlOpener {
public:
    int openUrl(const QString& url) override {
        urls << url;
        return code;
    }
    int code = 0;
    QStringList urls;
};
