#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// Asks whether an action (print, preview, delete) applies to the selected records, the current
// record or nothing. The caller sets the caption, text and picture, runs it modally and reads
// SelCode: 1 selected records, 2 current record, 3 cancel (also when closed without a button).
class frmSelectRec : public QDialog {
    Q_OBJECT
public:
    enum Picture { Printer, Monitor, Trash };
    enum Code { SelectedRecords = 1, CurrentRecord = 2, Cancelled = 3 };

    explicit frmSelectRec(QWidget* parent = nullptr);

    void SetUp(const QString& caption, const QString& text, Picture picture);
    // "&Selected" is offered only where the action can apply to selected records.
    void SetSelectedEnabled(bool enabled);
    int SelCode() const { return m_selCode; }

public slots:
    void reject() override;

private:
    void choose(int code);

    int m_selCode = Cancelled;
    QLabel* picPicture;
    QLabel* lblText;
    QPushButton* cmdCurrent;
    QPushButton* cmdSelected;
    QPushButton* cmdCancel;
};
