/*
 * Builds a filter condition step by step: pick a field, then a comparison operator, then a value,
 * then AND or OR to start the next condition. The step logic and the query text are kept in
 * QueryBuilderState (m_state). Each handler passes the user's input to m_state; showQuery copies
 * m_state's text into txtQuery, and StateMachine enables only the controls of the current step.
 * When a value is wanted, sample values of the chosen field are loaded from the quote database.
 * The user may also edit txtQuery by hand: txtQuery_Change writes such edits back into m_state,
 * and m_showingQuery stops showQuery's own writes from being stored back. OK keeps m_state's
 * finished query in m_queryStr; Cancel clears everything.
 */
#include "catalogue/frmQueryBuilder.h"

#include "core/InternalError.h"
#include "core/QueryText.h"
#include "database/Database.h"
#include "ui/AccessibleNames.h"
#include "ui/ClipboardToolBar.h"
#include "ui/DialogControls.h"
#include "ui/ErrorReporter.h"
#include "ui/InsertCharacterMenu.h"
#include "ui/Prompter.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kModule = QStringLiteral("frmQueryBuilder");
// The field type whose invalid-value message asks for a date; type 1 asks for True or False.
constexpr int kDateTimeType = 8;

// The step labels are bold, and StateMachine greys each one out together with its step.
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// The height is fixed at the given number of text lines plus 12 pixels; with 16-pixel line
// spacing, 3 lines give 60. Tab moves focus instead of typing a tab.
QPlainTextEdit* makeTextBox(QWidget* parent, const QString& name, const QString& tip, int lines) {
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(name);
    box->setToolTip(tip);
    box->setTabChangesFocus(true);
    box->setFixedHeight(box->fontMetrics().lineSpacing() * lines + 12);
    return box;
}

} // namespace

frmQueryBuilder::frmQueryBuilder(std::shared_ptr<Database> quoteDB, QWidget* parent)
    : QDialog(parent), m_quoteDB(std::move(quoteDB)) {
    setObjectName(QStringLiteral("frmQueryBuilder"));
    setWindowTitle(QStringLiteral("Query Builder"));

    auto* menuBar = new QMenuBar(this);
    menuBar->addMenu(
        CreateInsertSpecialCharacterMenu(this, QStringLiteral("* - match any string"),
                                         QStringLiteral("? - match any single character")));
    QToolBar* toolBar = CreateClipboardToolBar(this, QStringLiteral("Cut selected data"),
                                               QStringLiteral("Copy sewlected test"),
                                               QStringLiteral("Paste text from clipboard"));

    lblStep1 = makeLabel(this, QStringLiteral("lblStep1"),
                         QStringLiteral("STEP 1: Search for this field"));
    lstFields = new QListWidget(this);
    lstFields->setObjectName(QStringLiteral("lstFields"));
    lstFields->setToolTip(QStringLiteral("List of available fields to query on"));
    connect(lstFields, &QListWidget::itemClicked, this, &frmQueryBuilder::lstFields_Click);
    // Both a click and activation (Enter or double-click) choose the field, so the list works from
    // the keyboard.
    connect(lstFields, &QListWidget::itemActivated, this, &frmQueryBuilder::lstFields_Click);

    lblStep2 =
        makeLabel(this, QStringLiteral("lblStep2"), QStringLiteral("STEP 2: Using this operator"));
    lstOperators = new QListWidget(this);
    lstOperators->setObjectName(QStringLiteral("lstOperators"));
    lstOperators->setToolTip(QStringLiteral("List of conditions (operators) to use"));
    lstOperators->addItems(QueryBuilderState::operatorList());
    connect(lstOperators, &QListWidget::itemClicked, this, &frmQueryBuilder::lstOperators_Click);
    connect(lstOperators, &QListWidget::itemActivated, this, &frmQueryBuilder::lstOperators_Click);
    cmdAnd = makeButton(this, QStringLiteral("cmdAnd"), QStringLiteral("&AND a new condition"));
    cmdOr = makeButton(this, QStringLiteral("cmdOr"), QStringLiteral("&OR a new condition"));
    connect(cmdAnd, &QPushButton::clicked, this, [this] { cmdLogicalCondition_Click(true); });
    connect(cmdOr, &QPushButton::clicked, this, [this] { cmdLogicalCondition_Click(false); });

    lblStep3 = makeLabel(this, QStringLiteral("lblStep3"),
                         QStringLiteral("STEP 3: To match this field value"));
    txtValue = makeTextBox(this, QStringLiteral("txtValue"),
                           QStringLiteral("Search value (ie. text to match)"), 3);
    cmdUpdate = makeButton(this, QStringLiteral("cmdUpdate"), QStringLiteral("&Update Query"));
    connect(cmdUpdate, &QPushButton::clicked, this, &frmQueryBuilder::cmdUpdate_Click);
    lblSampleFieldValues = new QLabel(this);
    lblSampleFieldValues->setObjectName(QStringLiteral("lblSampleFieldValues"));
    m_samples = new RecordsetModel(this);
    dblSampleFieldValues = new QListView(this);
    dblSampleFieldValues->setObjectName(QStringLiteral("dblSampleFieldValues"));
    dblSampleFieldValues->setModel(m_samples);
    dblSampleFieldValues->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dblSampleFieldValues->setUniformItemSizes(true);
    dblSampleFieldValues->setToolTip(
        QStringLiteral("List of possible field values for selected field"));
    // Double-clicking a sample value copies it into txtValue, just as Select Value does.
    connect(dblSampleFieldValues, &QListView::doubleClicked, this,
            &frmQueryBuilder::cmdSelectValue_Click);
    cmdSelectValue =
        makeButton(this, QStringLiteral("cmdSelectValue"), QStringLiteral("Se&lect Value"));
    connect(cmdSelectValue, &QPushButton::clicked, this, &frmQueryBuilder::cmdSelectValue_Click);

    lblResult = makeLabel(this, QStringLiteral("lblResult"),
                          QStringLiteral("RESULT:  Query string that will be used to search the "
                                         "database"));
    txtQuery = makeTextBox(this, QStringLiteral("txtQuery"), QString(), 4);
    connect(txtQuery, &QPlainTextEdit::textChanged, this, &frmQueryBuilder::txtQuery_Change);
    cmdClear = makeButton(this, QStringLiteral("cmdClear"), QStringLiteral("Clear &Query"));
    cmdTest = makeButton(this, QStringLiteral("cmdTest"), QStringLiteral("&Test Query"));
    cmdOpenBracket = makeButton(this, QStringLiteral("cmdOpenBracket"),
                                QStringLiteral("&Start a new sub-query by inserting bracket '('"));
    cmdCloseBracket = makeButton(this, QStringLiteral("cmdCloseBracket"),
                                 QStringLiteral("&End a sub-query by inserting bracket ')'"));
    connect(cmdClear, &QPushButton::clicked, this, &frmQueryBuilder::cmdClear_Click);
    connect(cmdTest, &QPushButton::clicked, this, &frmQueryBuilder::cmdTest_Click);
    connect(cmdOpenBracket, &QPushButton::clicked, this, [this] { cmdBracket_Click(true); });
    connect(cmdCloseBracket, &QPushButton::clicked, this, [this] { cmdBracket_Click(false); });

    chkSelectRecords = new QCheckBox(
        QStringLiteral("Tick the Select &box in the Database Browser for records returned by the "
                       "query"),
        this);
    chkSelectRecords->setObjectName(QStringLiteral("chkSelectRecords"));
    chkSelectRecords->setEnabled(false);
    auto* tip = new QLabel(
        QStringLiteral("Tip: when searching using a date field always use a range, e.g.: Date >= "
                       "01/01/09 And Date < 02/01/09. This example would return all records "
                       "created on 01/01/09."),
        this);
    tip->setWordWrap(true);
    tip->setEnabled(false);

    cmdOk = makeButton(this, QStringLiteral("cmdOk"), QStringLiteral("&OK"));
    cmdOk->setDefault(true);
    cmdCancel = makeButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    connect(cmdOk, &QPushButton::clicked, this, &frmQueryBuilder::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmQueryBuilder::reject);

    auto* step1 = new QVBoxLayout;
    step1->addWidget(lblStep1);
    step1->addWidget(lstFields, 1);
    auto* step2 = new QVBoxLayout;
    step2->addWidget(lblStep2);
    step2->addWidget(lstOperators, 1);
    step2->addWidget(cmdAnd);
    step2->addWidget(cmdOr);
    auto* step3 = new QVBoxLayout;
    step3->addWidget(lblStep3);
    step3->addWidget(txtValue);
    step3->addWidget(cmdUpdate, 0, Qt::AlignRight);
    step3->addWidget(lblSampleFieldValues);
    step3->addWidget(dblSampleFieldValues, 1);
    step3->addWidget(cmdSelectValue, 0, Qt::AlignRight);
    auto* steps = new QHBoxLayout;
    steps->addLayout(step1, 3);
    steps->addLayout(step2, 2);
    steps->addLayout(step3, 3);

    auto* resultButtons = new QGridLayout;
    resultButtons->addWidget(cmdClear, 0, 0);
    resultButtons->addWidget(cmdTest, 0, 1);
    resultButtons->addWidget(cmdOpenBracket, 1, 0);
    resultButtons->addWidget(cmdCloseBracket, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkSelectRecords, 1);
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(toolBar);
    layout->addLayout(steps, 1);
    layout->addWidget(lblResult);
    layout->addWidget(txtQuery);
    layout->addLayout(resultButtons);
    layout->addWidget(tip);
    layout->addLayout(buttons);
    resize(900, 640);

    // Puts the controls in their first step and runs txtQuery_Change once, so Test, OK and the
    // result label start disabled while the query is empty.
    ClearSampleFieldValues();
    StateMachine();
    txtQuery_Change();
    SetAccessibleNames(this, {{"lstFields", "Search for this field"},
                              {"lstOperators", "Using this operator"},
                              {"txtValue", "To match this field value"},
                              {"dblSampleFieldValues", "Values of the field"},
                              {"txtQuery", "Query string"}});
}

// The field type rides in the item's UserRole. lstFields_Click passes it to chooseField, and it
// later decides the sample column's format and the wording of the invalid-value message.
void frmQueryBuilder::AddField(const QString& entry, int fieldType) {
    auto* item = new QListWidgetItem(entry, lstFields);
    item->setData(Qt::UserRole, fieldType);
}

// Also empties the field list and m_queryStr, so the fields must be added again with AddField
// before the builder is used again.
void frmQueryBuilder::QueryBuilderClear() {
    lstFields->clear();
    m_queryStr.clear();
    txtValue->clear();
    m_state.clear();
    showQuery();
    StateMachine();
}

// A closed recordset leaves m_search as an empty Recordset, and Test then reports that there are
// no records.
void frmQueryBuilder::SetSearchRecordset(const Recordset& rs) {
    m_search = rs.isOpen() ? rs.Clone() : Recordset();
}

// Enables the controls of the step the builder is in.
void frmQueryBuilder::StateMachine() {
    const QueryBuilderState::Step step = m_state.step();
    const bool field = step == QueryBuilderState::ChooseField;
    const bool comparison = step == QueryBuilderState::ChooseOperator;
    const bool logical = step == QueryBuilderState::ChooseLogical;
    const bool value = step == QueryBuilderState::EnterValue;
    lstFields->setEnabled(field);
    lblStep1->setEnabled(field);
    lstOperators->setEnabled(comparison);
    lblStep2->setEnabled(comparison);
    cmdAnd->setEnabled(logical);
    cmdOr->setEnabled(logical);
    txtValue->setEnabled(value);
    dblSampleFieldValues->setEnabled(value);
    cmdUpdate->setEnabled(value);
    lblStep3->setEnabled(value);
    // Samples are loaded each time the value step is entered and cleared in every other step.
    if (value)
        PopulateSampleFieldValues();
    else
        ClearSampleFieldValues();
}

// Nothing is written when the box already holds the text, so the cursor and the user's editing are
// left alone. While m_showingQuery is set, the textChanged handler only updates the buttons and
// does not store the text back into m_state.
void frmQueryBuilder::showQuery() {
    if (txtQuery->toPlainText() == m_state.queryText())
        return;
    m_showingQuery = true;
    txtQuery->setPlainText(m_state.queryText());
    txtQuery->moveCursor(QTextCursor::End);
    m_showingQuery = false;
    txtQuery_Change();
}

// Typing in the box makes m_state's query text follow what is shown. Test, OK and the result label
// are enabled only while the box holds some text.
void frmQueryBuilder::txtQuery_Change() {
    if (!m_showingQuery)
        m_state.setQueryText(txtQuery->toPlainText());
    const bool any = !txtQuery->toPlainText().isEmpty();
    cmdTest->setEnabled(any);
    cmdOk->setEnabled(any);
    lblResult->setEnabled(any);
}

// Does nothing until a field has been chosen. The column uses currency format when the chosen type
// is 5 and plain text otherwise. Select Value is enabled only after the values load; on an error
// it stays disabled and the error is reported.
void frmQueryBuilder::PopulateSampleFieldValues() {
    const QString entry = m_state.chosenEntry();
    if (entry.isEmpty())
        return;
    try {
        if (!m_quoteDB)
            throw RuntimeError(3420, QStringLiteral("Object invalid or no longer set."));
        lblSampleFieldValues->setText(QueryBuilderState::sampleValuesCaption(entry));
        m_samples->setColumns({{ExtractFieldName(entry), QString(),
                                m_state.chosenType() == 5 ? RecordsetModel::Format::Currency
                                                          : RecordsetModel::Format::Plain}});
        m_samples->setRecordset(m_quoteDB->OpenRecordset(
            QueryBuilderState::sampleValuesQuery(entry, m_state.chosenType()),
            RecordsetType::Snapshot));
        cmdSelectValue->setEnabled(true);
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err,
                               QStringLiteral("PopulateSampleFieldValues:ErrorHandler"));
    }
}

void frmQueryBuilder::ClearSampleFieldValues() {
    lblSampleFieldValues->clear();
    m_samples->clear();
    cmdSelectValue->setEnabled(false);
}

// When chooseField returns false, nothing on screen changes.
void frmQueryBuilder::lstFields_Click() {
    QListWidgetItem* item = lstFields->currentItem();
    if (!item || !m_state.chooseField(item->text(), item->data(Qt::UserRole).toInt()))
        return;
    showQuery();
    StateMachine();
}

void frmQueryBuilder::lstOperators_Click() {
    QListWidgetItem* item = lstOperators->currentItem();
    if (!item)
        return;
    const QString entry = m_state.chosenEntry();
    // The value typed so far is handed to m_state before the operator is applied. txtValue is then
    // reloaded from m_state, so it shows whatever value text m_state holds afterwards.
    m_state.setValueText(txtValue->toPlainText());
    if (!m_state.chooseOperator(item->text())) {
        ReportInternalError(kModule, QStringLiteral("lstOperators_Click"),
                            QStringLiteral("A comparison operator should not be allowed in the "
                                           "logical operator state (expected 'AND' or 'OR')"),
                            InternalError::EXPECTED_AND_OR_OPERATOR);
        return;
    }
    txtValue->setPlainText(m_state.valueText());
    showQuery();
    StateMachine();
    // The highlight is removed so no operator looks chosen for the next condition.
    lstOperators->clearSelection();
}

void frmQueryBuilder::cmdUpdate_Click() {
    const QString value = txtValue->toPlainText();
    m_state.setValueText(value);
    // A false result means m_state rejected the value for the field's type. The message names the
    // kind expected: for example, "abc" in a type-8 field gives "'abc' is not a valid value for
    // the field 'X' (a date, e.g. 13-4-1996)." The text is kept and focus returns to it so the
    // user can correct it.
    if (!m_state.updateQuery()) {
        const QString field = ExtractFieldName(m_state.chosenEntry());
        QString kind;
        switch (m_state.chosenType()) {
        case 1:
            kind = QStringLiteral(" (True or False)");
            break;
        case kDateTimeType:
            kind = QStringLiteral(" (a date, e.g. 13-4-1996)");
            break;
        default:
            kind = QStringLiteral(" (a number)");
            break;
        }
        MsgBox(QLatin1Char('\'') + value +
                   QStringLiteral("' is not a valid value for the field '") + field +
                   QStringLiteral("'") + kind + QLatin1Char('.'),
               MsgButtons::OK, MsgIcon::Warning);
        txtValue->setFocus();
        return;
    }
    // Once the value is in the query, the box is emptied for the next condition.
    txtValue->clear();
    showQuery();
    StateMachine();
}

void frmQueryBuilder::cmdLogicalCondition_Click(bool isAnd) {
    // The AND and OR buttons are enabled only in the logical step, so a refusal here is reported
    // as an internal error.
    if (!m_state.addLogical(isAnd)) {
        ReportInternalError(kModule, QStringLiteral("cmdLogicalCondition_Click"),
                            QStringLiteral("A logical operator should not be allowed in the "
                                           "comparison operator state (expected '=', '<>', etc"),
                            InternalError::UNEXPECTED_LOGICAL_OPERATOR);
        return;
    }
    showQuery();
    StateMachine();
}

// A bracket can be inserted at any step. Only the text is refreshed; the step's controls stay as
// they are.
void frmQueryBuilder::cmdBracket_Click(bool open) {
    m_state.insertBracket(open);
    showQuery();
}

void frmQueryBuilder::cmdSelectValue_Click() {
    const QModelIndex index = dblSampleFieldValues->currentIndex();
    if (!index.isValid())
        return;
    txtValue->setPlainText(m_samples->data(index).toString());
}

void frmQueryBuilder::cmdClear_Click() {
    txtValue->clear();
    m_state.clear();
    showQuery();
    StateMachine();
}

// The raw text of txtQuery is tested, not finishedQuery. The filter is cleared straight after the
// snapshot opens, and also in the catch, so m_search is never left filtered. An empty result (BOF
// and EOF both set) counts as 0; otherwise the count is read after MoveLast.
void frmQueryBuilder::cmdTest_Click() {
    const QString condition = txtQuery->toPlainText();
    try {
        if (!m_search.isOpen())
            throw RuntimeError(3420, QStringLiteral("There are no records to search."));
        m_search.SetFilter(condition);
        Recordset matches = m_search.OpenRecordset(RecordsetType::Snapshot);
        m_search.SetFilter(QString());
        int count = 0;
        if (!(matches.IsBOF() && matches.IsEOF())) {
            matches.MoveLast();
            count = int(matches.RecordCount());
        }
        MsgBox(QueryBuilderState::testQueryMessage(count), MsgButtons::OK, MsgIcon::Information);
    } catch (const RuntimeError& err) {
        if (m_search.isOpen())
            m_search.SetFilter(QString());
        MsgBox(QStringLiteral("Error detected in query execution: ") + err.description(),
               MsgButtons::OK, MsgIcon::Warning);
    }
}

// The query kept is m_state's finished form, which is not necessarily the text shown in the box.
void frmQueryBuilder::cmdOk_Click() {
    m_queryStr = m_state.finishedQuery();
    m_isHidden = true;
    accept();
}

// Cancel also empties the field list and m_queryStr through QueryBuilderClear.
void frmQueryBuilder::reject() {
    QueryBuilderClear();
    m_isHidden = true;
    QDialog::reject();
}

// The sample list is emptied first. QDialog::closeEvent then calls reject() for a visible dialog,
// which clears the builder just as Cancel does.
void frmQueryBuilder::closeEvent(QCloseEvent* event) {
    m_samples->clear();
    QDialog::closeEvent(event);
    m_isHidden = true;
}
