#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// "Building file list...": shows each file a search takes, with a Cancel button.
class frmCurrentFileWindow : public QDialog {
    Q_OBJECT
public:
    explicit frmCurrentFileWindow(QWidget* parent = nullptr);

    // Shows the path, repaints and lets events run (so Cancel can act).
    void DisplayFilePath(const QString& path);
    bool IsCancelled() const { return m_cancelled; }

protected:
    void reject() override;

private:
    QLabel* lblCurrentFile;
    QPushButton* cmdCancel;
    bool m_cancelled = false;
};
