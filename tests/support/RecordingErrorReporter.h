/*
 * Stands in for the program's error reporter in tests: the constructor installs it and the
 * destructor installs null, so it catches reports only while it lives. Each of the four overrides
 * appends one Report in call order, mapping its own arguments onto the shared fields, and
 * reports() lets a test check them afterwards.
 */
#pragma once

#include "ui/ErrorReporter.h"

#include <QList>
#include <QString>

// Records every report instead of showing it; installed for its lifetime.
class RecordingErrorReporter : public ErrorReporter {
public:
    enum class Kind { NonCritical, Internal, Critical, Startup };
    struct Report {
        Kind kind;
        QString moduleName;
        QString handlerOrProcedure; // handler name, procedure name or start-up title
        QString text;               // additional info, details or start-up prompt
        long code = 0;              // error number or internal error code
        QString description;
    };

    RecordingErrorReporter() { ErrorReporter::install(this); }
    ~RecordingErrorReporter() override { ErrorReporter::install(nullptr); }

    const QList<Report>& reports() const { return m_reports; }

    void nonCritical(const QString& moduleName, const RuntimeError& err, const QString& handlerName,
                     const QString& additionalInfo) override {
        m_reports.append({Kind::NonCritical, moduleName, handlerName, additionalInfo, err.number(),
                          err.description()});
    }
    void internal(const QString& moduleName, const QString& procedureName, const QString& details,
                  long internalErrorCode) override {
        // Internal reports carry no runtime error, so code holds the internal error code and
        // description stays empty.
        m_reports.append(
            {Kind::Internal, moduleName, procedureName, details, internalErrorCode, {}});
    }
    void critical(const QString& moduleName, const RuntimeError& err,
                  const QString& handlerName) override {
        m_reports.append(
            {Kind::Critical, moduleName, handlerName, {}, err.number(), err.description()});
    }
    // The unnamed bool is dropped. The title goes into handlerOrProcedure, the prompt into text,
    // and moduleName stays empty.
    void startup(const QString& prompt, const QString& title, bool,
                 const RuntimeError& current) override {
        m_reports.append(
            {Kind::Startup, {}, title, prompt, current.number(), current.description()});
    }

private:
    QList<Report> m_reports;
};
