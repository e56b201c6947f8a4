#pragma once

#include "ui/ErrorReporter.h"

struct AppState;

// The program's error reporters: each shows its message through the Prompter, counts the error in
// the program state's SevereErrorCount and ends the program when it must. Nothing is shown once the
// program is ending.
class ShellErrorReporter : public ErrorReporter {
public:
    // Reports are counted; from this many on, the next report is critical.
    static constexpr int kSevereErrorLimit = 4;

    explicit ShellErrorReporter(AppState& app) : m_app(app) {}

    void nonCritical(const QString& moduleName, const RuntimeError& err, const QString& handlerName,
                     const QString& additionalInfo) override;
    void internal(const QString& moduleName, const QString& procedureName, const QString& details,
                  long internalErrorCode) override;
    void critical(const QString& moduleName, const RuntimeError& err,
                  const QString& handlerName) override;
    void startup(const QString& prompt, const QString& title, bool allowContinue,
                 const RuntimeError& current) override;

private:
    bool silent() const;
    bool limitReached() const;

    AppState& m_app;

    // Set while a critical message is on screen: the program is about to end, so reports raised
    // meanwhile (by timers, say) are not shown.
    bool m_criticalShown = false;
};
