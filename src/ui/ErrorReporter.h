#pragma once

#include "core/InternalError.h"
#include "core/RuntimeError.h"

#include <QList>
#include <QString>

// The program's error reporters. Any layer calls the free functions below; the shell installs
// the reporter that shows the messages, counts the errors and ends the program when it must.
// Tests install a recording one.
class ErrorReporter {
public:
    virtual ~ErrorReporter() = default;
    virtual void nonCritical(const QString& moduleName, const RuntimeError& err,
                             const QString& handlerName, const QString& additionalInfo) = 0;
    virtual void internal(const QString& moduleName, const QString& procedureName,
                          const QString& details, long internalErrorCode) = 0;
    virtual void critical(const QString& moduleName, const RuntimeError& err,
                          const QString& handlerName) = 0;
    // `current` is the run-time error that stopped start-up, when there is one.
    virtual void startup(const QString& prompt, const QString& title, bool allowContinue,
                         const RuntimeError& current) = 0;

    static ErrorReporter& instance();
    // Installs a reporter (not owned); nullptr removes it.
    static void install(ErrorReporter* reporter);
};

void ReportNonCriticalError(const QString& moduleName, const RuntimeError& err,
                            const QString& handlerName, const QString& additionalInfo = QString());
void ReportInternalError(const QString& moduleName, const QString& procedureName,
                         const QString& details, long internalErrorCode);
// Reports each fault returned by the code below the windows, in order.
void ReportInternalFaults(const QList<InternalFault>& faults);
void ReportCriticalError(const QString& moduleName, const RuntimeError& err,
                         const QString& handlerName);
void ReportStartupError(const QString& prompt, const QString& title, bool allowContinue,
                        const RuntimeError& current = RuntimeError());
