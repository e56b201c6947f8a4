#pragma once

#include "ui/clsProgressBar.h"

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// "Progress Indicator": the current operation, a detail line, the overall progress bar and a Stop
// button. While its operation cannot be interrupted it refuses to close.
class frmProgress : public QDialog {
    Q_OBJECT
public:
    explicit frmProgress(QWidget* parent = nullptr);

    void Initialise(QWidget* callingForm);
    clsProgressBar& ProgressClass() { return m_progress; }

    QString StatusPanel1Text() const;
    void setStatusPanel1Text(const QString& text);
    QString StatusPanel2Text() const;
    void setStatusPanel2Text(const QString& text);
    bool ProgressStopEnable() const;
    void setProgressStopEnable(bool enable);
    bool ProgressCloseEnable() const { return m_closeEnable; }
    void setProgressCloseEnable(bool enable) { m_closeEnable = enable; }
    bool StopButtonClicked() const { return m_stopButtonClicked; }
    bool UnloadEventCancelled() const { return m_unloadEventCancelled; }

    static const QString kCannotInterrupt;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void cmdStop_Click();
    void tmrFlash_Timer();

    QLabel* lblPanel1;
    QLabel* lblPanel2;
    QProgressBar* pbProgressBar;
    QPushButton* cmdStop;
    QTimer* tmrFlash;

    clsProgressBar m_progress;
    bool m_stopButtonClicked = false;
    bool m_unloadEventCancelled = false;
    bool m_closeEnable = false;
    bool m_centred = false;
    int m_flashStep = 0;
    QString m_panel2Text; // the detail line to put back after flashing
};
