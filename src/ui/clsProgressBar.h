#pragma once

#include <QDateTime>
#include <QPointer>
#include <QProgressBar>
#include <QWidget>

// Turns each finished stage of a long operation into a step of a progress bar, optionally
// keeping each stage visible for at least a second.
class clsProgressBar {
public:
    clsProgressBar() = default;

    void Initialise(QWidget* callingForm, QProgressBar* progressBar);

    int ProgressBarMax() const;
    // Ignored for 0 or less.
    void setProgressBarMax(int maximum);
    // Stages per bar; write the maximum first. Writing 0 or less is ignored.
    int ProgressBarStages() const;
    void setProgressBarStages(int stages);
    void setProgressDelayEnable(bool enable) { m_delayEnable = enable; }
    QDateTime LastProgressUpdateTime() const { return m_lastUpdate; }
    void setLastProgressUpdateTime(const QDateTime& when) { m_lastUpdate = when; }
    void setProgressBarVisibility(bool visible);
    QWidget* CallingForm() const { return m_callingForm; }

    float ProgressBarValue() const { return m_value; }
    int StageSize() const { return m_stageSize; }

    void ResetProgressIndicator();
    void IncrementProgressStage();

private:
    void showValue();

    QPointer<QWidget> m_callingForm;
    QPointer<QProgressBar> m_bar;
    int m_maximum = 100;
    int m_stageSize = 0;
    float m_value = 0;
    bool m_delayEnable = false;
    QDateTime m_lastUpdate;
};
