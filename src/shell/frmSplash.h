#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;
class QProgressBar;

// frm1, the start-up splash: the program's name and version, the current start-up step and a
// progress bar. Frameless and kept out of the task bar.
class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);

    QString CurrentLoadActionText() const;
    void SetCurrentLoadActionText(const QString& text);
    QProgressBar* ProgressBarObject() const { return pbProgressbar; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* lblVersion;
    QLabel* lblCurrentLoadAction;
    QProgressBar* pbProgressbar;
    QTimer Timer1;
};
