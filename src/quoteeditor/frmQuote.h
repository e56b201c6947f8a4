#pragma once

#include "core/Currency.h"
#include "core/QuoteLine.h"
#include "core/QuoteTotals.h"
#include "quoteeditor/RevisionDialogQuestion.h"

#include <QList>
#include <QSet>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QuoteDocument;
class RecordsetModel;
class mdiQuoteEd;

// One quote inside the editor frame: its record, the vehicle and its owner, the insurance
// details, the lines of one view in the "Assessment of Work" grid and the totals.
class frmQuote : public QWidget {
    Q_OBJECT
public:
    explicit frmQuote(mdiQuoteEd* editor, QWidget* parent = nullptr);
    ~frmQuote() override;

    // While true, totals, record checks and reposition handling do nothing.
    bool UpdatesLocked = true;
    // The view shown (a QuoteDetail.Revision code).
    int Revision = 0;
    // Closing rebuilds the recent-quotes list.
    bool CheckUnload = true;
    // The record checks refused a save or a close.
    bool CancelUnload = false;
    QString SavedFormCaption;

    // Opens the data sources on the open quote database (the window's load).
    bool Form_Load();

    // Creating and loading the quote.
    bool AddRecord();
    // False when there is no quote with this number.
    bool LoadQuote(qint32 quoteId);
    void InitUnboundControls();
    void RefreshDataSources();
    // Reads the quote's record again after it was written elsewhere (the boxes keep their text).
    void ReloadQuoteRecord();
    // The quote shown: every write and the totals go through it.
    QuoteDocument& Document() const;
    // Reads the vehicle, employee and rate class lists again (after the master data changed).
    void RefreshLists();

    // The quote shown, 0 for none.
    qint32 QuoteID() const;
    int Status() const;
    int QuoteRevisionNumber() const;

    void SetFormCaption();
    void SwitchView(int view);
    void SetUpQuoteDetailsGrid();

    // Totals.
    bool ValidateQuoteFields();
    void UpdateTotals();
    int SetViewTotalsFrameCaption();

    // Saving: writes the bound boxes into the record after the record checks. False when the
    // checks refused (CancelUnload set) or the write failed.
    bool SaveRecord();

    // Lines.
    void cmdParts_Click();
    void cmdRates_Click();
    void AddPart(qint32 ItemID, const QString& Name, float Units, Currency CostPerUnit,
                 float Markup, float Freight, int ItemType, int ItemAttrib, bool IsNewLine);
    void AddLabour(const QString& Description, float Hours, Currency Rate, int ItemType,
                   qint32 RateTypeID, bool IsNewLine);
    void dbgQuoteDetails_DblClick();
    void SetQuoteLastModifiedDateToNow();
    void IncrementQuoteRevisionNumber();
    void DisplayQuoteProperties();

    // Vehicle and rate class chosen (area 0: the box's button, which does nothing).
    void dbcVehicle_Click(int Area);
    void dbcRateClass_Click(int Area);
    // Selects the first vehicle whose list text starts with the text; false when none does.
    bool SelectVehicleByPrefix(const QString& text);

    // Grid selection.
    int ViewLineCount() const;
    int SelectedRowCount() const;
    QList<QByteArray> GetCollectionFromSelBookmarks() const;
    QSet<qint32> SelectedQuoteDetailIDs() const;
    void SelectAllRows();
    int DeselectAllRows();

    bool PartsEnabled() const;
    bool RatesEnabled() const;

    QTableView* Grid() const { return dbgQuoteDetails; }
    RecordsetModel* ViewModel() const { return m_viewModel; }
    const QuoteTotals& Totals() const { return m_totals; }

signals:
    void ClosedWindow();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Writes a line of the shown view through the document and reports how it failed.
    void WriteLine(QuoteLine line, bool part, bool isNewLine);
    // Reads the shown view again after the document wrote its lines.
    void ShowWrittenLines();
    // Why the quote cannot take a grid edit: the row's line with the field set to the value.
    QString RefusalOfGridEdit(int row, const QString& field, const QVariant& value);

    void BuildLayout();
    void ReadRecordIntoControls();
    // Writes the boxes that differ from the record; true when nothing failed.
    void WriteControlsIntoRecord();
    void ShowVehicleLabels();
    void ClearVehicleLabels();
    void RefillList(QComboBox* box);
    void QuoteRepositioned();
    void ShowTotals(const QuoteTotals& totals);
    void GridInputRefused(int row, int column, const QString& text);
    QString VehicleMake(const QString& field) const;

    mdiQuoteEd* m_editor;
    QuoteDocument* m_document = nullptr;
    RevisionDialogQuestion m_question;
    RecordsetModel* m_viewModel;
    RecordsetModel* m_vehicles;
    RecordsetModel* m_clients;
    RecordsetModel* m_employees;
    RecordsetModel* m_rateClasses;
    QuoteTotals m_totals;
    bool m_partsEnabled = false;
    bool m_ratesEnabled = false;
    bool m_filling = false;

public:
    // Controls, named as the program's documents name them.
    QLabel* lblOrganisation;
    QLineEdit* txtQuoteNumber;
    QLineEdit* txtQuoteRevision;
    QLabel* lblJobStatus;
    QLineEdit* txtDateTime;
    QComboBox* dblEmployee;
    QLineEdit* txtDateRequired;
    QComboBox* dbcVehicle;
    QLabel* lblChassis;
    QLabel* lblBody;
    QLabel* lblColour;
    QLabel* lblOwner;
    QLabel* lblAddress;
    QLabel* lblPhoneNumber;
    QLabel* lblFaxNumber;
    QComboBox* dbcRateClass;
    QLineEdit* txtClaimNo;
    QLineEdit* txtAssessor;
    QPlainTextEdit* txtInsurance;
    QLineEdit* txtExcess;
    QLineEdit* txtDiscount;
    QTableView* dbgQuoteDetails;
    QGroupBox* frmViewTotals;
    QLabel* lblViewTotalName;
    QLineEdit* txtPartsTotal;
    QLineEdit* txtLabourTotal;
    QLineEdit* txtViewTotal;
    QLineEdit* txtJobPartsTotal;
    QLineEdit* txtJobsLabourTotal;
    QLineEdit* txtRawSubTotal;
    QLineEdit* txtMarkupTotal;
    QLineEdit* txtGST;
    QLineEdit* txtGrandTotal;
    QPushButton* cmdClose;
    QPushButton* cmdParts;
    QPushButton* cmdRates;
};
