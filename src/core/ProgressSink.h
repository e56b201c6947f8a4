#pragma once

#include <QString>

// A staged progress display that code below the windows can drive (the shell provides one over
// its progress window). Long operations take it as an optional argument.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    // Shows the display with the first panel's text and a bar of `maximum` units in `stages`.
    virtual void begin(const QString& panel1, int maximum, int stages) = 0;
    virtual void setDetail(const QString& panel2) = 0;
    // Advances one stage and lets pending events run.
    virtual void advance() = 0;
    // True when the user asked to stop (only where stopping is allowed).
    virtual bool stopRequested() const = 0;
    virtual void end() = 0;
};
