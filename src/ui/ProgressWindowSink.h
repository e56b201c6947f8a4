#pragma once

#include "core/ProgressSink.h"

#include <QPointer>

class QWidget;
class frmProgress;

// Shows a long operation's progress in a progress window of its own. An operation inside another
// one hides the outer window while it runs and shows it again when it ends.
class ProgressWindowSink : public ProgressSink {
public:
    // With `allowStop` the Stop button (and Esc) is enabled and stopRequested() reports it;
    // otherwise the window refuses to close while the operation runs.
    explicit ProgressWindowSink(QWidget* owner = nullptr, bool allowStop = false);
    ~ProgressWindowSink() override;

    void begin(const QString& panel1, int maximum, int stages) override;
    void setDetail(const QString& panel2) override;
    void advance() override;
    bool stopRequested() const override;
    void end() override;

    frmProgress* window() const { return m_window; }

private:
    QPointer<QWidget> m_owner;
    bool m_allowStop;
    QPointer<frmProgress> m_window;
    QPointer<frmProgress> m_hiddenOuter;
};
