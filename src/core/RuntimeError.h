#pragma once

#include <QString>
#include <exception>
#include <string>

// An error as the program reports it: a number, a description and the source that raised it.
// Operations throw it inside themselves and trap it in their own handler; it never crosses a
// window boundary.
class RuntimeError : public std::exception {
public:
    RuntimeError() = default;
    RuntimeError(long number, const QString& description, const QString& source = QString());

    long number() const { return m_number; }
    const QString& description() const { return m_description; }
    const QString& source() const { return m_source; }
    bool isSet() const { return m_number != 0; }

    const char* what() const noexcept override { return m_what.c_str(); }

private:
    long m_number = 0;
    QString m_description;
    QString m_source;
    std::string m_what;
};
