/*
 * Drives a QProgressBar from 0 to a maximum in equal stages. The value is kept as a float and
 * rounded only for display. The stage size is derived from the maximum at the moment the stage
 * count is written. Each increment clamps at the maximum and can pause so that stages do not flash
 * past.
 */
#include "ui/clsProgressBar.h"

#include "core/Clock.h"
#include "ui/WindowHelpers.h"

#include <QCoreApplication>
#include <cmath>

void clsProgressBar::Initialise(QWidget* callingForm, QProgressBar* progressBar) {
    m_callingForm = callingForm;
    m_bar = progressBar;
    if (m_bar) {
        // The bar's own maximum is adopted, but never less than 1.
        m_maximum = std::max(1, m_bar->maximum());
        m_bar->setRange(0, m_maximum);
        m_value = float(m_bar->value() < 0 ? 0 : m_bar->value());
    }
}

int clsProgressBar::ProgressBarMax() const {
    return m_maximum;
}

void clsProgressBar::setProgressBarMax(int maximum) {
    if (maximum <= 0)
        return;
    m_maximum = maximum;
    m_value = std::min(m_value, float(maximum));
    if (m_bar)
        m_bar->setRange(0, maximum);
    showValue();
}

int clsProgressBar::ProgressBarStages() const {
    if (m_stageSize == 0)
        return 0;
    // Reads back as a rounded count. For example, maximum 100 with 3 stages stores a stage size of
    // lround(33.3) = 33, and lround(100 / 33) reads back as 3.
    return int(std::lround(double(m_maximum) / m_stageSize));
}

void clsProgressBar::setProgressBarStages(int stages) {
    if (stages <= 0)
        return;
    m_stageSize = int(std::lround(double(m_maximum) / stages));
}

void clsProgressBar::setProgressBarVisibility(bool visible) {
    if (m_bar)
        m_bar->setVisible(visible);
}

void clsProgressBar::ResetProgressIndicator() {
    m_value = 0;
    showValue();
}

void clsProgressBar::IncrementProgressStage() {
    if (m_value >= float(m_maximum))
        return;
    // The last step is clamped. With stage 33 and maximum 100, the fourth increment gives 100, not
    // 132.
    if (m_value + float(m_stageSize) <= float(m_maximum))
        m_value += float(m_stageSize);
    else
        m_value = float(m_maximum);
    showValue();

    const QDateTime now = Clock::now();
    // Each stage stays on view for at least a second: the last one started within this second.
    if (m_delayEnable && m_lastUpdate.isValid() &&
        now.toSecsSinceEpoch() - m_lastUpdate.toSecsSinceEpoch() < 1)
        Delay(1);
    // Stamped after any delay, so the next stage is measured from when this one became visible.
    m_lastUpdate = Clock::now();
    // Lets the bar repaint while the caller's work holds the event loop.
    QCoreApplication::processEvents();
}

void clsProgressBar::showValue() {
    if (m_bar)
        m_bar->setValue(int(std::lround(m_value)));
}
