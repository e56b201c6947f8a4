/*
 * Drives one frmProgress window per operation. begin opens the window on first use and resets its
 * bar, stages and text on each call; end closes it. A window list shared by all sinks, innermost
 * last, lets a nested operation hide the visible outer window and show it again when it ends. The
 * destructor calls end.
 */
#include "ui/ProgressWindowSink.h"

#include "core/Clock.h"
#include "ui/frmProgress.h"

#include <QCoreApplication>
#include <QList>

namespace {
// The progress windows of the operations running now, innermost last.
QList<QPointer<frmProgress>>& running() {
    // Entries turn null once their window is deleted by closing with WA_DeleteOnClose, so nulls
    // are pruned before the last entry is read.
    static QList<QPointer<frmProgress>> windows;
    return windows;
}
} // namespace

ProgressWindowSink::ProgressWindowSink(QWidget* owner, bool allowStop)
    : m_owner(owner), m_allowStop(allowStop) {}

ProgressWindowSink::~ProgressWindowSink() {
    end();
}

void ProgressWindowSink::begin(const QString& panel1, int maximum, int stages) {
    if (!m_window) {
        running().removeAll(nullptr);
        if (!running().isEmpty() && running().last()->isVisible()) {
            m_hiddenOuter = running().last();
            m_hiddenOuter->hide();
        }
        m_window = new frmProgress;
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        m_window->Initialise(m_owner);
        m_window->setProgressStopEnable(m_allowStop);
        m_window->setProgressCloseEnable(false);
        running().append(m_window);
    }
    clsProgressBar& progress = m_window->ProgressClass();
    progress.setProgressDelayEnable(false);
    progress.ResetProgressIndicator();
    progress.setProgressBarMax(maximum);
    progress.setProgressBarStages(stages);
    progress.setLastProgressUpdateTime(Clock::now());
    m_window->show();
    m_window->setStatusPanel1Text(panel1);
    m_window->setStatusPanel2Text(QString());
    // Lets the window paint before the caller's work resumes.
    QCoreApplication::processEvents();
}

void ProgressWindowSink::setDetail(const QString& panel2) {
    if (m_window)
        m_window->setStatusPanel2Text(panel2);
}

void ProgressWindowSink::advance() {
    if (m_window)
        m_window->ProgressClass().IncrementProgressStage();
    else
        QCoreApplication::processEvents();
}

bool ProgressWindowSink::stopRequested() const {
    return m_allowStop && m_window &&
           (m_window->StopButtonClicked() || m_window->UnloadEventCancelled());
}

// A second call, as from the destructor after an explicit end, finds nothing to close or show and
// only prunes the list.
void ProgressWindowSink::end() {
    if (m_window) {
        running().removeAll(m_window);
        m_window->setProgressCloseEnable(true);
        m_window->close();
        m_window = nullptr;
    }
    if (m_hiddenOuter) {
        m_hiddenOuter->show();
        m_hiddenOuter = nullptr;
    }
    running().removeAll(nullptr);
}
