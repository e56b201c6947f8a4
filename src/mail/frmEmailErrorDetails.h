#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTextEdit;

// "Error Log": where a failed send came from and its log.
class frmEmailErrorDetails : public QDialog {
    Q_OBJECT
public:
    explicit frmEmailErrorDetails(QWidget* parent = nullptr);

    void SetErrorSource(const QString& source);
    void SetErrorLog(const QString& log);

private:
    QLabel* lblErrorSource;
    QTextEdit* txtErrorLog;
    QPushButton* cmdClose;
};
