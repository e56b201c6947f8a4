#pragma once

#include "core/QueryBuilderState.h"
#include "ui/RecordsetModel.h"

#include <QDialog>
#include <memory>

class Database;
class QCheckBox;
class QLabel;
class QListView;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// "Query Builder": puts a search condition together in steps (a field, a comparison, a value),
// joins conditions with AND and OR, groups them in brackets and tests the result on the
// caller's records. The caller sets it up (QueryBuilderClear, SetSearchRecordset, the field list
// and the select box), clears IsHidden, shows it and waits until IsHidden is set, then reads
// QueryStr (empty: cancelled).
class frmQueryBuilder : public QDialog {
    Q_OBJECT
public:
    // Sample field values are read from `quoteDB` (none: the list reports it is not open).
    explicit frmQueryBuilder(std::shared_ptr<Database> quoteDB, QWidget* parent = nullptr);

    void QueryBuilderClear();
    // Test Query counts the records of a copy of these that meet the condition.
    void SetSearchRecordset(const Recordset& rs);
    // A field entry ("Client.LastName", "Client.Selected = (selected) True" or a "<----" header)
    // with its field type code.
    void AddField(const QString& entry, int fieldType);

    bool IsHidden() const { return m_isHidden; }
    void SetIsHidden(bool hidden) { m_isHidden = hidden; }
    const QString& QueryStr() const { return m_queryStr; }
    QCheckBox* SelectRecordsBox() const { return chkSelectRecords; }
    QueryBuilderState::Step Step() const { return m_state.step(); }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void StateMachine();
    void showQuery();
    void PopulateSampleFieldValues();
    void ClearSampleFieldValues();
    void lstFields_Click();
    void lstOperators_Click();
    void cmdUpdate_Click();
    void cmdLogicalCondition_Click(bool isAnd);
    void cmdBracket_Click(bool open);
    void cmdSelectValue_Click();
    void cmdClear_Click();
    void cmdTest_Click();
    void cmdOk_Click();
    void txtQuery_Change();

    std::shared_ptr<Database> m_quoteDB;
    QueryBuilderState m_state;
    QString m_queryStr;
    bool m_isHidden = true;
    Recordset m_search;
    RecordsetModel* m_samples;
    bool m_showingQuery = false;

    QLabel* lblStep1;
    QListWidget* lstFields;
    QLabel* lblStep2;
    QListWidget* lstOperators;
    QPushButton* cmdAnd;
    QPushButton* cmdOr;
    QLabel* lblStep3;
    QPlainTextEdit* txtValue;
    QPushButton* cmdUpdate;
    QLabel* lblSampleFieldValues;
    QListView* dblSampleFieldValues;
    QPushButton* cmdSelectValue;
    QLabel* lblResult;
    QPlainTextEdit* txtQuery;
    QPushButton* cmdClear;
    QPushButton* cmdTest;
    QPushButton* cmdOpenBracket;
    QPushButton* cmdCloseBracket;
    QCheckBox* chkSelectRecords;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;
};
