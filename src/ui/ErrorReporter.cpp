/*
 * Holds one reporter in a function-local static and routes each free Report function to the
 * matching virtual on it, while ReportInternalFaults unrolls a list into ReportInternalError calls
 * in order. install must come before any report: a report with none installed, or after
 * install(nullptr), ends the program through qFatal.
 */
#include "ui/ErrorReporter.h"

#include <QtGlobal>

namespace {
ErrorReporter*& installed() {
    // A function-local static is initialised on first use, so it is ready however early the first
    // report or install comes.
    static ErrorReporter* value = nullptr;
    return value;
}
} // namespace

ErrorReporter& ErrorReporter::instance() {
    if (!installed())
        qFatal("An error was reported before an error reporter was installed");
    return *installed();
}

void ErrorReporter::install(ErrorReporter* reporter) {
    // Any earlier reporter is replaced without being deleted; the caller must install another one
    // or nullptr before destroying the one it installed.
    installed() = reporter;
}

void ReportNonCriticalError(const QString& moduleName, const RuntimeError& err,
                            const QString& handlerName, const QString& additionalInfo) {
    ErrorReporter::instance().nonCritical(moduleName, err, handlerName, additionalInfo);
}

void ReportInternalError(const QString& moduleName, const QString& procedureName,
                         const QString& details, long internalErrorCode) {
    ErrorReporter::instance().internal(moduleName, procedureName, details, internalErrorCode);
}

void ReportInternalFaults(const QList<InternalFault>& faults) {
    for (const InternalFault& f : faults)
        ReportInternalError(f.moduleName, f.procedureName, f.details, f.code);
}

void ReportCriticalError(const QString& moduleName, const RuntimeError& err,
                         const QString& handlerName) {
    ErrorReporter::instance().critical(moduleName, err, handlerName);
}

void ReportStartupError(const QString& prompt, const QString& title, bool allowContinue,
                        const RuntimeError& current) {
    ErrorReporter::instance().startup(prompt, title, allowContinue, current);
}
