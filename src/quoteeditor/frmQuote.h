#pragma once

#include "core/Currency.h"
#include "core/QuoteLine.h"
#include "core/QuoteTotals.h"
#include "quoteeditor/RevisionDialogQuestion.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QVariant>
#include <QWidget>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class LookupComboBox;
class LookupListModel;
class QuoteDocument;
class QuoteEntryRow;
class QuoteGridModel;
class QuoteLists;
class RevisionPromptList;
class SuggestedItemsPanel;
struct Session;

// One quote inside the editor frame, a view of its QuoteDocument: the record, the vehicle and its
// owner, the insurance details, the lines of one view in the "Assessment of Work" grid and the
// totals. The frame that holds it listens to its signals; it knows nothing of the frame.
class frmQuote : public QWidget {
    Q_OBJECT
public:
    // session: the open databases the quote lives in; prompts: the quotes whose revision question
    // was answered in this run of the editor; lists: the vehicle, employee and rate class lists
    // the editor's windows share (null: the window reads its own).
    frmQuote(Session& session, RevisionPromptList* prompts,
             std::shared_ptr<QuoteLists> lists = nullptr, QWidget* parent = nullptr);
    ~frmQuote() override;

    // While locked, totals, record checks and reposition handling do nothing.
    bool UpdatesLocked() const { return m_updatesLocked; }
    void SetUpdatesLocked(bool locked) { m_updatesLocked = locked; }
    // The view shown (a QuoteDetail.Revision code).
    int View() const { return m_view; }
    // Off: closing neither saves the record nor rebuilds the recent-quotes list (a quote that
    // failed to open or is being deleted).
    void SetCheckUnload(bool check) { m_checkUnload = check; }
    // The record checks refused the last save or close.
    bool CancelUnload() const { return m_cancelUnload; }

    // Opens the data sources on the open quote database (the window's load).
    bool Form_Load();

    // Creating and loading the quote.
    bool AddRecord();
    // False when there is no quote with this number.
    bool LoadQuote(qint32 quoteId);
    void InitUnboundControls();
    void RefreshDataSources();
    // Reads the quote's record again after it was written elsewhere and shows its revision and
    // status (the other boxes keep their text).
    void ReloadQuoteRecord();
    // The quote shown: every write and the totals go through it.
    QuoteDocument& Document() const;
    // Reads the vehicle, employee and rate class lists again (after the master data changed).
    void RefreshLists();

    // The quote shown, 0 for none.
    qint32 QuoteID() const;
    int Status() const;
    // Closed as lost (and still Quoted).
    bool IsLost() const;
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
    // RateTypeName: the name of RateTypeID's type as the user picked it. `refusal` hears a
    // rule's refusal.
    void AddLabour(const QString& Description, float Hours, Currency Rate, int ItemType,
                   qint32 RateTypeID, const QString& RateTypeName, bool IsNewLine,
                   QString* refusal = nullptr);
    void dbgQuoteDetails_DblClick();
    void DisplayQuoteProperties();

    // Vehicle and rate class chosen.
    void dbcVehicle_Click();
    void dbcRateClass_Click();
    // Puts the focus on the vehicle list and chooses the first vehicle whose list text starts
    // with the text; false (and no vehicle chosen) when none does.
    bool SelectVehicleByPrefix(const QString& text);
    // The quote number, the owner and the vehicle as the window shows them.
    QString QuoteNumberText() const;
    QString OwnerText() const;
    QString VehicleText() const;

    // Grid selection.
    int ViewLineCount() const;
    int SelectedRowCount() const;
    QList<QByteArray> GetCollectionFromSelBookmarks() const;
    QSet<qint32> SelectedQuoteDetailIDs() const;
    void SelectAllRows();
    int DeselectAllRows();

    bool PartsEnabled() const;
    bool RatesEnabled() const;

    // The keyboard focus on the "Assessment of Work" grid.
    void FocusGrid();
    bool GridHasFocus() const;

    const QuoteTotals& Totals() const { return m_totals; }

    // Before the quote is printed or e-mailed: a note in the "Suggested" pane says how many
    // suggestions are still open (none when none are); it stays while any is.
    void NoteOpenSuggestions();

signals:
    // The Close button was pressed.
    void closeRequested();
    // What the frame's commands can do changed (a vehicle or rate class chosen, rows selected).
    void commandsChanged();
    // The window closes; recentQuotesChanged: the recent-quotes list is to be read again.
    void closing(frmQuote* quote, bool recentQuotesChanged);
    // The grid's Delete key with rows selected (the key is taken).
    void gridDeleteRequested();
    // A key or mouse press and its release on the grid changed which rows are selected.
    void gridSelectionChangedByUser();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The job status label: the status, or "Lost (reason)" for a quote closed as lost.
    void ShowJobStatus();
    // The grid's Delete key and the user's own selection changes; true when the event is taken.
    bool GridEvent(QObject* watched, QEvent* event);
    // Writes a line of the shown view through the document and reports how it failed; the line's
    // QuoteDetailID when it was written, 0 when not (`refusal` hears a rule's refusal).
    qint32 WriteLine(QuoteLine line, bool part, bool isNewLine,
                     const QString& rateTypeName = QString(), QString* refusal = nullptr);
    // The grid's lines of the shown view, in section order.
    void OpenViewLines();
    // The rate types' names the grid shows for labour lines.
    void ReadRateTypeNames();
    // What the entry row offers follows the vehicle and rate class chosen.
    void UpdateEntrySources();
    // Double-click and F2 edit an editable cell in place; elsewhere they open the line's dialog.
    bool EditsInPlace(const QModelIndex& index) const;
    // Shows the view and its totals again after the document's lines changed.
    void ShowWrittenLines();
    // The line of a grid row.
    QuoteLine LineOfRow(int row) const;
    // The labour window on the labour line of the grid's current row; true when the rate types
    // changed at another workstation meanwhile, so that the line is to be shown again.
    bool EditLabourLine(int row);
    // A cell typed into the grid, written through the document: why it was refused, empty when
    // written.
    QString WriteGridEdit(int row, const QString& field, const QVariant& value);

    void BuildLayout();
    void ReadRecordIntoControls();
    // Writes the boxes that differ from the record; true when nothing failed.
    void WriteControlsIntoRecord();
    void ShowVehicleLabels();
    void ClearVehicleLabels();
    void RefillList(QComboBox* box);
    LookupListModel* ListOf(const QComboBox* box) const;
    // Keeps each box's choice by key, so that it stays when a shared list is read again.
    void FollowChoice(LookupComboBox* box);
    // Shows the record with the key in the box and takes it as the box's choice.
    void ShowChoice(LookupComboBox* box, const QVariant& key);
    void QuoteRepositioned();
    void ShowTotals(const QuoteTotals& totals);
    void GridInputRefused(int row, int column, const QString& text);
    QString VehicleMake(const QString& field) const;

    bool m_updatesLocked = true;
    int m_view = 0;
    bool m_checkUnload = true;
    bool m_cancelUnload = false;
    QString m_savedFormCaption;
    Session& m_session;
    RevisionPromptList* m_prompts;
    QuoteDocument* m_document = nullptr;
    RevisionDialogQuestion m_question;
    // The grid control a key or mouse button went down on, and the rows selected then.
    QObject* m_pressTarget = nullptr;
    QSet<qint32> m_selectionAtPress;
    std::shared_ptr<QuoteLists> m_lists;
    QuoteGridModel* m_viewModel;
    LookupListModel* m_vehicles;
    LookupListModel* m_employees;
    LookupListModel* m_rateClasses;
    // The key each list box shows, and the boxes whose list is being read again.
    QHash<const QComboBox*, QVariant> m_chosen;
    QSet<const QComboBox*> m_restoring;
    QuoteTotals m_totals;
    bool m_partsEnabled = false;
    bool m_ratesEnabled = false;
    bool m_filling = false;
    // Loading a quote shows its lines itself.
    bool m_loading = false;

    // Controls, named as the program's documents name them (each control's object name).
    QLabel* lblOrganisation;
    QLineEdit* txtQuoteNumber;
    QLineEdit* txtQuoteRevision;
    QLabel* lblJobStatus;
    QLineEdit* txtDateTime;
    LookupComboBox* dblEmployee;
    QLineEdit* txtDateRequired;
    LookupComboBox* dbcVehicle;
    QLabel* lblChassis;
    QLabel* lblBody;
    QLabel* lblColour;
    QLabel* lblOwner;
    QLabel* lblAddress;
    QLabel* lblPhoneNumber;
    QLabel* lblFaxNumber;
    LookupComboBox* dbcRateClass;
    QLineEdit* txtClaimNo;
    QLineEdit* txtAssessor;
    QPlainTextEdit* txtInsurance;
    QLineEdit* txtExcess;
    QLineEdit* txtDiscount;
    QTableView* dbgQuoteDetails;
    QuoteEntryRow* m_entryRow;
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
    QLineEdit* txtBalance;
    QPushButton* cmdClose;
    QPushButton* cmdParts;
    QPushButton* cmdRates;
    SuggestedItemsPanel* fraSuggested;
};
