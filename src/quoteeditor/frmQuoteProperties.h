#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QuoteDocument;

// "Quote Properties": the quote's number, revision and status, the dates of its recorded events
// with the time since each, and its invoice notes. The revision number may be set by hand; the
// revision and the notes are stored whenever the dialog closes.
class frmQuoteProperties : public QDialog {
    Q_OBJECT
public:
    explicit frmQuoteProperties(QWidget* parent = nullptr);

    // The quote shown (kept by the caller while the dialog runs).
    void SetQuoteDocument(QuoteDocument* quote) { m_quote = quote; }
    void PopulateQuotePropertiesUI();
    void cmdModifyQuoteRevision_Click(int index);

    QLineEdit* txtQuoteNumber;
    QLineEdit* txtQuoteRevisionNumber;
    QPushButton* cmdModifyQuoteRevision[2];
    QLabel* lblJobStatus;
    QGroupBox* frmEventInformation;
    QListWidget* lstQuoteEvents;
    QLineEdit* txtEventDateTime;
    QLineEdit* txtTimeElapsedSinceEvent;
    QPlainTextEdit* txtInvoiceNotes;
    QPushButton* cmdClose;

protected:
    void done(int result) override;

private:
    void lstQuoteEvents_Click();
    void StoreChanges();

    QuoteDocument* m_quote = nullptr;
    bool m_populated = false;
};
