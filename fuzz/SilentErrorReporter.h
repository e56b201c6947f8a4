#pragma once

#include "core/ErrorReporter.h"

#include <cstdio>
#include <cstdlib>

// Takes the reports of errors the input caused without showing them. A critical error or a
// failed start-up would end the program: for a fuzz target that is a finding.
class SilentErrorReporter : public ErrorReporter {
public:
    SilentErrorReporter() { ErrorReporter::install(this); }
    void nonCritical(const QString&, const RuntimeError&, const QString&, const QString&) override {
    }
    void internal(const QString&, const QString&, const QString&, long) override {}
    void critical(const QString& moduleName, const RuntimeError& err,
                  const QString& handlerName) override {
        std::fprintf(stderr, "critical error in %s (%s): %s\n", qPrintable(moduleName),
                     qPrintable(handlerName), qPrintable(err.description()));
        std::abort();
    }
    void startup(const QString& prompt, const QString&, bool, const RuntimeError&) override {
        std::fprintf(stderr, "start-up error: %s\n", qPrintable(prompt));
        std::abort();
    }
};
