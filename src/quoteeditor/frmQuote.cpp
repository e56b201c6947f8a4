/*
 * Runs the quote window: it builds the form, binds one QuoteDocument to the controls, shows the
 * lines of the current view in a grid through QuoteGridModel, and keeps the view totals, job
 * totals and balance up to date. Form_Load must run first, because it creates the document and
 * reads the shared lookup lists. AddRecord or LoadQuote then fills the grid and the unbound
 * controls, and SaveRecord or closeEvent writes the changed controls back through setFields. Lines
 * are added through WriteLine, whether they come from the entry row, the part and labour dialogs
 * or a grid edit; the document's linesChanged signal then rereads the grid and recomputes the
 * totals. The flags m_updatesLocked, m_loading, m_filling and m_restoring stop totals, rereads,
 * list refills and choice tracking from running while a record or list is half loaded.
 */
#include "quoteeditor/frmQuote.h"

#include "catalogue/frmLabour.h"
#include "catalogue/frmMarkup.h"
#include "catalogue/frmPart.h"
#include "core/InternalError.h"
#include "core/QuoteCodes.h"
#include "core/RegionalRules.h"
#include "core/RevisionPromptList.h"
#include "database/ConfigStore.h"
#include "database/Database.h"
#include "database/RowReader.h"
#include "quote/QuoteDocument.h"
#include "quote/QuoteGridSection.h"
#include "quote/QuotePayments.h"
#include "quoteeditor/JobStatusText.h"
#include "quoteeditor/QuoteEntryRow.h"
#include "quoteeditor/QuoteGridModel.h"
#include "quoteeditor/QuoteLists.h"
#include "quoteeditor/SuggestedItemsPanel.h"
#include "quoteeditor/frmQuoteProperties.h"
#include "ui/AccessibleNames.h"
#include "ui/DatePickerButton.h"
#include "ui/ErrorReporter.h"
#include "ui/FieldChecks.h"
#include "ui/LookupComboBox.h"
#include "ui/LookupListModel.h"
#include "ui/Prompter.h"
#include "ui/Session.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPersistentModelIndex>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Module name passed to every error report in this file and to the RuntimeError thrown by QuoteDB
// and Document.
const QString kModule = QStringLiteral("frmQuote");
// Placeholder shown in the vehicle and client labels until a vehicle is read in;
// ClearVehicleLabels puts it back.
const QString kStars = QStringLiteral("********");

// Throws RuntimeError 3420 when the session has no database or it is closed, so callers inside try
// blocks report the problem through their own handler instead of dereferencing a null pointer.
Database& QuoteDB(const Session& session) {
    if (!session.TavrinDB || !session.TavrinDB->isOpen())
        throw RuntimeError(3420, QStringLiteral("Object invalid or no longer set."), kModule);
    return *session.TavrinDB;
}

// Gives a null QVariant while no document exists yet, so controls filled before Form_Load read as
// empty instead of failing.
QVariant FieldOf(const QuoteDocument* quote, const QString& name) {
    return quote ? quote->field(name) : QVariant();
}

// Null becomes an empty string, so a cleared field never shows a conversion of a null value.
QString TextOf(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// Day-first date, a space, then 12-hour time with seconds and AM/PM; txtDateTime is sized to a
// sample of this layout. Null gives an empty string.
QString DateTimeText(const QVariant& v) {
    if (v.isNull())
        return {};
    const QDateTime dt = v.toDateTime();
    return QLocale().toString(dt.date(), QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') +
           QLocale().toString(dt.time(), QStringLiteral("h:mm:ss AP"));
}

// Date only, in the same day-first layout as txtDateRequired's placeholder and its date picker, so
// ReadDate can read the text back when the record is saved.
QString DateText(const QVariant& v) {
    if (v.isNull())
        return {};
    return QLocale().toString(v.toDateTime().date(), QStringLiteral("dd/MM/yyyy"));
}

// A list with nothing to choose from says what it needs and where that is added.
void ShowEmptyListHint(QComboBox* box) {
    // Keyed by objectName; a box whose name is not in the table gets an empty hint.
    static const QHash<QString, QString> hints = {
        {QStringLiteral("dbcVehicle"),
         QStringLiteral("No vehicles yet: add a client, then a vehicle with its make, model, year "
                        "and body, in Tools | Database Browser (F11)")},
        {QStringLiteral("dblEmployee"),
         QStringLiteral("No employees yet: add one on the Employee tab of Tools | Database "
                        "Browser (F11)")},
        {QStringLiteral("dbcRateClass"),
         QStringLiteral("No rate classes yet: add a class with its rates on the Rate tab of Tools "
                        "| Database Browser (F11)")}};
    // The hint is shown only when the list is empty, and it is cleared once the list has items, so
    // a refilled list stops showing it.
    box->setPlaceholderText(box->count() == 0 ? hints.value(box->objectName()) : QString());
}

// Read-only text box used for values the user sees but does not type, such as the quote number and
// creation time.
QLineEdit* ReadOnlyBox(const QString& name, const QString& tip) {
    auto* box = new QLineEdit;
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setToolTip(tip);
    return box;
}

// Right-aligned like the other amounts, and with no focus, so tabbing through the form skips every
// total.
QLineEdit* TotalBox(const QString& name, const QString& tip) {
    QLineEdit* box = ReadOnlyBox(name, tip);
    box->setAlignment(Qt::AlignRight);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

// Starts at kStars so an unfilled label is easy to tell apart from an empty value.
QLabel* ValueLabel(const QString& name, const QString& tip) {
    auto* label = new QLabel(kStars);
    label->setObjectName(name);
    // A screen reader reads the value shown; its caption is the row's label or the group's title.
    label->setToolTip(tip);
    // Selectable so a value such as the chassis number can be copied, though the label cannot be
    // edited.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// A shared QuoteLists is used when one is passed in; otherwise this window reads its own lists
// from TavrinDB. m_vehicles, m_employees and m_rateClasses are read from m_lists, so m_lists must
// be declared before them in the class.
frmQuote::frmQuote(Session& session, RevisionPromptList* prompts, std::shared_ptr<QuoteLists> lists,
                   QWidget* parent)
    : QWidget(parent), m_session(session), m_prompts(prompts), m_question(this),
      m_lists(lists ? std::move(lists) : std::make_shared<QuoteLists>(session.TavrinDB)),
      m_viewModel(new QuoteGridModel(this)), m_vehicles(m_lists->Vehicles()),
      m_employees(m_lists->Employees()), m_rateClasses(m_lists->RateClasses()) {
    setObjectName(QStringLiteral("frmQuote"));
    // The layout is built before the caption is set, because SetFormCaption reads dbcVehicle.
    BuildLayout();
    SetFormCaption();
    // Names for screen readers, keyed by objectName, for controls whose visible caption is a grid
    // label or a group title rather than a form row.
    SetAccessibleNames(this, {{"txtClaimNo", "Claim No."},
                              {"txtAssessor", "Assessor"},
                              {"txtExcess", "Excess"},
                              {"txtInsurance", "Policy Details"},
                              {"txtDiscount", "Discount"},
                              {"dbgQuoteDetails", "Assessment of Work"},
                              {"txtPartsTotal", "Parts total of the view"},
                              {"txtLabourTotal", "Labour total of the view"},
                              {"txtJobPartsTotal", "Job parts total"},
                              {"txtJobsLabourTotal", "Job labour total"},
                              {"txtRawSubTotal", "Base Total"},
                              {"txtMarkupTotal", "Total Markup"},
                              {"txtGST", "Total GST"},
                              {"txtGrandTotal", "Total Cost"},
                              {"txtBalance", "Balance"}});
}

frmQuote::~frmQuote() = default;

void frmQuote::BuildLayout() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(10, 8, 10, 8);
    root->setSpacing(8);

    auto* heading = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Quotation Form"));
    QFont titleFont = title->font();
    // The title is 1.4 times the default font size and bold; the organisation name next to it is
    // 1.2 times.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setBold(true);
    title->setFont(titleFont);
    lblOrganisation = new QLabel(QStringLiteral("Organisation"));
    lblOrganisation->setObjectName(QStringLiteral("lblOrganisation"));
    QFont orgFont = lblOrganisation->font();
    orgFont.setPointSizeF(orgFont.pointSizeF() * 1.2);
    lblOrganisation->setFont(orgFont);
    heading->addWidget(title);
    heading->addStretch();
    heading->addWidget(lblOrganisation);
    root->addLayout(heading);

    // Quote details.
    auto* details = new QGroupBox(QStringLiteral("Quote Details"));
    auto* dl = new QFormLayout(details);
    txtQuoteNumber =
        ReadOnlyBox(QStringLiteral("txtQuoteNumber"), QStringLiteral("QuoteID\\number"));
    txtQuoteRevision =
        ReadOnlyBox(QStringLiteral("txtQuoteRevision"), QStringLiteral("Quote revision"));
    lblJobStatus = new QLabel(QStringLiteral("Quoted"));
    lblJobStatus->setObjectName(QStringLiteral("lblJobStatus"));
    lblJobStatus->setToolTip(QStringLiteral("Status of job"));
    QFont statusFont = lblJobStatus->font();
    statusFont.setBold(true);
    lblJobStatus->setFont(statusFont);
    txtDateTime =
        ReadOnlyBox(QStringLiteral("txtDateTime"), QStringLiteral("Date and time quote created"));
    // Wide enough for the longest date and time DateTimeText can produce, plus room for the frame,
    // so the value is not clipped.
    txtDateTime->setMinimumWidth(
        txtDateTime->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000 00:00:00 AM")) +
        16);
    dblEmployee = new LookupComboBox(m_employees);
    dblEmployee->setObjectName(QStringLiteral("dblEmployee"));
    dblEmployee->setToolTip(QStringLiteral("Initials of employee who prepared this quote"));
    txtDateRequired = new QLineEdit;
    txtDateRequired->setObjectName(QStringLiteral("txtDateRequired"));
    txtDateRequired->setToolTip(QStringLiteral("Date by which job is required to be completed"));
    txtDateRequired->setPlaceholderText(QStringLiteral("dd/mm/yyyy"));
    dl->addRow(QStringLiteral("QuoteID"), txtQuoteNumber);
    dl->addRow(QStringLiteral("Revision"), txtQuoteRevision);
    dl->addRow(QStringLiteral("Job Status"), lblJobStatus);
    dl->addRow(QStringLiteral("Created"), txtDateTime);
    dl->addRow(QStringLiteral("Prepared By"), dblEmployee);
    dl->addRow(QStringLiteral("Requested Date"), txtDateRequired);
    // The picker writes dates in the same format that DateText shows and ReadDate reads back.
    DatePickerButton::Attach(txtDateRequired, dl, QStringLiteral("dd/MM/yyyy"));

    // Vehicle and client.
    auto* vehicle = new QGroupBox(QStringLiteral("Vehicle Details"));
    auto* vl = new QFormLayout(vehicle);
    dbcVehicle = new LookupComboBox(m_vehicles);
    dbcVehicle->setObjectName(QStringLiteral("dbcVehicle"));
    dbcVehicle->setToolTip(QStringLiteral(
        "Vehicle to quote on. To find the vehicle quickly, select this list and type the first "
        "few letters of the vehicle's plate."));
    // Keeps the vehicle box wide enough for 28 characters, because the plate and description are
    // how a vehicle is found.
    dbcVehicle->setMinimumContentsLength(28);
    dbcVehicle->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lblChassis = ValueLabel(QStringLiteral("lblChassis"), QStringLiteral("Vehicle chassis number"));
    lblBody = ValueLabel(QStringLiteral("lblBody"), QStringLiteral("Vehicle body type"));
    lblColour = ValueLabel(QStringLiteral("lblColour"), QStringLiteral("Vehicle colour"));
    vl->addRow(QStringLiteral("Vehicle List"), dbcVehicle);
    vl->addRow(QStringLiteral("Chassis"), lblChassis);
    vl->addRow(QStringLiteral("Body"), lblBody);
    vl->addRow(QStringLiteral("Colour"), lblColour);

    auto* client = new QGroupBox(QStringLiteral("Client Details"));
    auto* cl = new QVBoxLayout(client);
    lblOwner = ValueLabel(QStringLiteral("lblOwner"), QStringLiteral("Client name"));
    QFont ownerFont = lblOwner->font();
    ownerFont.setBold(true);
    lblOwner->setFont(ownerFont);
    lblAddress = ValueLabel(QStringLiteral("lblAddress"), QStringLiteral("Client address"));
    lblAddress->setWordWrap(true);
    lblPhoneNumber = ValueLabel(QStringLiteral("lblPhoneNumber"), QStringLiteral("Client phone1"));
    lblFaxNumber = ValueLabel(QStringLiteral("lblFaxNumber"), QStringLiteral("Client phone2"));
    for (QLabel* l : {lblOwner, lblAddress, lblPhoneNumber, lblFaxNumber})
        cl->addWidget(l);
    cl->addStretch();

    // Insurance.
    auto* insurance = new QGroupBox(QStringLiteral("Insurance Details"));
    auto* il = new QGridLayout(insurance);
    dbcRateClass = new LookupComboBox(m_rateClasses);
    dbcRateClass->setObjectName(QStringLiteral("dbcRateClass"));
    dbcRateClass->setToolTip(QStringLiteral("Labour rate class"));
    txtClaimNo = new QLineEdit;
    txtClaimNo->setObjectName(QStringLiteral("txtClaimNo"));
    txtClaimNo->setToolTip(QStringLiteral("Insurance claim number"));
    txtClaimNo->setMaxLength(20);
    txtAssessor = new QLineEdit;
    txtAssessor->setObjectName(QStringLiteral("txtAssessor"));
    txtAssessor->setToolTip(QStringLiteral("Insurance claim assessor"));
    txtAssessor->setMaxLength(50);
    txtInsurance = new QPlainTextEdit;
    txtInsurance->setObjectName(QStringLiteral("txtInsurance"));
    txtInsurance->setToolTip(QStringLiteral("Insurance policy details"));
    txtInsurance->setReadOnly(true);
    txtInsurance->setMaximumHeight(54);
    txtExcess = new QLineEdit;
    txtExcess->setObjectName(QStringLiteral("txtExcess"));
    txtExcess->setToolTip(QStringLiteral("Insurance excess amount"));
    txtExcess->setAlignment(Qt::AlignRight);
    txtDiscount = new QLineEdit;
    txtDiscount->setObjectName(QStringLiteral("txtDiscount"));
    txtDiscount->setToolTip(QStringLiteral("Discount to apply to final total"));
    txtDiscount->setAlignment(Qt::AlignRight);
    // Label and field pairs sit in columns 0-1 and 2-3; column 1 stretches twice as much as column
    // 3, so the policy text gets most of the width.
    il->addWidget(new QLabel(QStringLiteral("Rate List")), 0, 0);
    il->addWidget(dbcRateClass, 0, 1);
    il->addWidget(new QLabel(QStringLiteral("Claim No.")), 0, 2);
    il->addWidget(txtClaimNo, 0, 3);
    il->addWidget(new QLabel(QStringLiteral("Assessor")), 1, 0);
    il->addWidget(txtAssessor, 1, 1);
    il->addWidget(new QLabel(QStringLiteral("Excess")), 1, 2);
    il->addWidget(txtExcess, 1, 3);
    il->addWidget(new QLabel(QStringLiteral("Policy Details")), 2, 0, Qt::AlignTop);
    il->addWidget(txtInsurance, 2, 1);
    il->addWidget(new QLabel(QStringLiteral("Discount")), 2, 2, Qt::AlignTop);
    il->addWidget(txtDiscount, 2, 3, Qt::AlignTop);
    il->setColumnStretch(1, 2);
    il->setColumnStretch(3, 1);

    auto* top = new QGridLayout;
    // Quote Details spans both rows of column 0; the insurance group spans columns 1-2, under the
    // vehicle and client groups.
    top->addWidget(details, 0, 0, 2, 1);
    top->addWidget(vehicle, 0, 1);
    top->addWidget(client, 0, 2);
    top->addWidget(insurance, 1, 1, 1, 2);
    top->setColumnStretch(1, 3);
    top->setColumnStretch(2, 2);
    // On a small screen the details scroll; the lines, the totals and Close keep their room.
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("fraQuoteHeader"));
    header->setLayout(top);
    top->setContentsMargins(0, 0, 0, 0);
    // The header area scrolls without a frame or focus stop of its own; widgetResizable lets the
    // header widget follow the scroll area's width.
    auto* headerScroll = new QScrollArea;
    headerScroll->setObjectName(QStringLiteral("scrQuoteHeader"));
    headerScroll->setFrameShape(QFrame::NoFrame);
    headerScroll->setFocusPolicy(Qt::NoFocus);
    headerScroll->setWidgetResizable(true);
    headerScroll->setWidget(header);
    root->addWidget(headerScroll);

    // Lines.
    auto* work = new QGroupBox(QStringLiteral("Assessment of Work"));
    auto* wl = new QVBoxLayout(work);
    dbgQuoteDetails = new QTableView;
    dbgQuoteDetails->setObjectName(QStringLiteral("dbgQuoteDetails"));
    dbgQuoteDetails->setToolTip(
        QStringLiteral("Work items for current grid view (selected via View menu)"));
    dbgQuoteDetails->setModel(m_viewModel);
    dbgQuoteDetails->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgQuoteDetails->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Any key starts editing a cell the model marks editable; a double click on a cell that is not
    // editable opens the line's dialog instead (see the doubleClicked handler below).
    dbgQuoteDetails->setEditTriggers(
        QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked |
        QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked);
    dbgQuoteDetails->setAlternatingRowColors(true);
    // Row height is the font height plus 8 pixels of padding.
    dbgQuoteDetails->verticalHeader()->setDefaultSectionSize(
        dbgQuoteDetails->fontMetrics().height() + 8);
    // Stays disabled until SetUpQuoteDetailsGrid has given the model its columns.
    dbgQuoteDetails->setEnabled(false);
    wl->addWidget(dbgQuoteDetails);
    // Disabled until a vehicle is chosen; UpdateEntrySources switches it on together with
    // m_partsEnabled.
    m_entryRow = new QuoteEntryRow(m_session);
    m_entryRow->setEnabled(false);
    // Each entry becomes a new line in the current view: written as a part unless the entry is
    // labour, with attribute New. The writer returns whether a line id came back.
    m_entryRow->setWriter([this](const QuoteEntryRow::Entry& e) {
        QuoteLine line;
        line.itemId = e.itemId;
        line.name = e.name;
        line.units = e.units;
        line.adjustedCharge = e.price;
        line.markup = e.markup;
        line.type = e.itemType;
        line.attrib = PartAttrib::New;
        line.rateTypeId = e.rateTypeId;
        QString refusal;
        const qint32 id = WriteLine(line, !e.labour, true, e.rateTypeName, &refusal);
        // When the document refuses because the rate types have changed, the entry row is asked to
        // offer the entry again.
        if (refusal == QuoteDocument::kRateTypesChanged)
            m_entryRow->offerAgain();
        // The new line is shown where its section puts it; the selection stays as it was.
        const int row = id > 0 ? m_viewModel->findRow(QStringLiteral("QuoteDetailID"), id) : -1;
        if (row >= 0)
            dbgQuoteDetails->scrollTo(m_viewModel->index(row, 1));
        return id > 0;
    });
    wl->addWidget(m_entryRow);
    fraSuggested = new SuggestedItemsPanel(m_session, *this);
    auto* middle = new QHBoxLayout;
    middle->addWidget(work, 1);
    middle->addWidget(fraSuggested);
    root->addLayout(middle, 1);

    // Totals.
    frmViewTotals = new QGroupBox;
    frmViewTotals->setObjectName(QStringLiteral("frmViewTotals"));
    auto* vt = new QFormLayout(frmViewTotals);
    lblViewTotalName = new QLabel(frmViewTotals);
    lblViewTotalName->setObjectName(QStringLiteral("lblViewTotalName"));
    // Hidden, but SwitchView still keeps its text set to the current view's name.
    lblViewTotalName->setVisible(false);
    txtPartsTotal =
        TotalBox(QStringLiteral("txtPartsTotal"), QStringLiteral("Parts total for current view"));
    txtLabourTotal =
        TotalBox(QStringLiteral("txtLabourTotal"), QStringLiteral("Labour total for current view"));
    txtViewTotal = TotalBox(QStringLiteral("txtViewTotal"), QStringLiteral("View total"));
    vt->addRow(QStringLiteral("Parts"), txtPartsTotal);
    vt->addRow(QStringLiteral("Labour"), txtLabourTotal);
    vt->addRow(QStringLiteral("View Total"), txtViewTotal);

    auto* jobTotals = new QGroupBox(QStringLiteral("Job Totals"));
    auto* jt = new QGridLayout(jobTotals);
    txtJobPartsTotal =
        TotalBox(QStringLiteral("txtJobPartsTotal"), QStringLiteral("Total job parts cost"));
    txtJobsLabourTotal =
        TotalBox(QStringLiteral("txtJobsLabourTotal"), QStringLiteral("Total job labour cost"));
    txtRawSubTotal = TotalBox(QStringLiteral("txtRawSubTotal"),
                              QStringLiteral("Job base total (ex-markup and GST)"));
    txtMarkupTotal =
        TotalBox(QStringLiteral("txtMarkupTotal"), QStringLiteral("Total markup cost for job"));
    txtGST = TotalBox(QStringLiteral("txtGST"), QStringLiteral("Total Goods and Services Tax"));
    txtGrandTotal = TotalBox(QStringLiteral("txtGrandTotal"), QStringLiteral("Total job cost"));
    txtBalance = TotalBox(QStringLiteral("txtBalance"),
                          QStringLiteral("Total cost and excess less the payments received"));
    QFont grandFont = txtGrandTotal->font();
    grandFont.setBold(true);
    txtGrandTotal->setFont(grandFont);
    const QList<std::pair<QString, QLineEdit*>> job = {
        {QStringLiteral("Parts"), txtJobPartsTotal},
        {QStringLiteral("Base Total"), txtRawSubTotal},
        {QStringLiteral("Labour"), txtJobsLabourTotal},
        {QStringLiteral("Total Markup"), txtMarkupTotal},
        {QStringLiteral("Total GST"), txtGST},
        {QStringLiteral("Total Cost"), txtGrandTotal},
        {QStringLiteral("Balance"), txtBalance}};
    // Pairs fill two per row. For example, i=0 (Parts) goes to row 0, columns 0-1; i=1 (Base
    // Total) to row 0, columns 2-3; i=2 (Labour) to row 1, columns 0-1; and i=6 (Balance) to row
    // 3, columns 0-1.
    for (int i = 0; i < job.size(); ++i) {
        jt->addWidget(new QLabel(job[i].first), i / 2, (i % 2) * 2);
        jt->addWidget(job[i].second, i / 2, (i % 2) * 2 + 1);
    }

    cmdClose = new QPushButton(QStringLiteral("&Close"));
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setToolTip(QStringLiteral("Close this form"));
    // Never shown. Their enabled state follows the vehicle and rate class choices in
    // dbcVehicle_Click and dbcRateClass_Click.
    cmdParts = new QPushButton(QStringLiteral("&Parts and Extras"), this);
    cmdParts->setObjectName(QStringLiteral("cmdParts"));
    cmdParts->setVisible(false);
    cmdParts->setEnabled(false);
    cmdRates = new QPushButton(QStringLiteral("&Repair Rates"), this);
    cmdRates->setObjectName(QStringLiteral("cmdRates"));
    cmdRates->setVisible(false);
    cmdRates->setEnabled(false);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(frmViewTotals, 2);
    bottom->addWidget(jobTotals, 4);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    bottom->addLayout(buttons);
    root->addLayout(bottom);

    // Close only asks; whoever owns the window decides whether to close it, and closeEvent then
    // saves.
    connect(cmdClose, &QPushButton::clicked, this, [this] { emit closeRequested(); });
    // activated fires only on the user's own choice, so setting the box from the record does not
    // reload the labels; InitUnboundControls calls dbcVehicle_Click itself when needed.
    connect(dbcVehicle, QOverload<int>::of(&QComboBox::activated), this,
            [this](int) { dbcVehicle_Click(); });
    connect(dbcRateClass, QOverload<int>::of(&QComboBox::activated), this,
            [this](int) { dbcRateClass_Click(); });
    // Editable cells are edited in place by the view's edit triggers; any other cell opens the
    // line's part or labour dialog.
    connect(dbgQuoteDetails, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!EditsInPlace(index))
            dbgQuoteDetails_DblClick();
    });
    // Double-clicking a row selector edits its line in the line's dialog.
    connect(dbgQuoteDetails->verticalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int row) {
                // NoUpdate moves the current index to the row's Description cell without changing
                // which rows are selected.
                dbgQuoteDetails->selectionModel()->setCurrentIndex(m_viewModel->index(row, 1),
                                                                   QItemSelectionModel::NoUpdate);
                dbgQuoteDetails_DblClick();
            });
    connect(m_viewModel, &RecordsetModel::inputRefused, this, &frmQuote::GridInputRefused);
    // Grid edits are written through the document's SetLineField; the text it returns is what
    // editRefused reports.
    m_viewModel->setEditWriter([this](int row, const QString& field, const QVariant& value) {
        return WriteGridEdit(row, field, value);
    });
    connect(m_viewModel, &RecordsetModel::editRefused, this, [](int, int, const QString& reason) {
        MsgBox(reason, MsgButtons::OK, MsgIcon::Warning, QStringLiteral("Tavrin"));
    });
    // Write errors are reported without stopping, under the procedure name used for after-edit
    // errors.
    m_viewModel->setWriteErrorHandler([](const RuntimeError& err) {
        ReportNonCriticalError(kModule, err,
                               QStringLiteral("dbgQuoteDetails_AfterColEdit:ErrorHandler"));
    });
    // The totals include the selected lines (UpdateTotals passes SelectedQuoteDetailIDs), so every
    // selection change recomputes them and updates the command states.
    connect(dbgQuoteDetails->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] {
                UpdateTotals();
                emit commandsChanged();
            });
    // Each lookup box is refilled when it gains focus (eventFilter), and its choice is tracked by
    // key across list resets (FollowChoice).
    for (LookupComboBox* box : {dbcVehicle, dbcRateClass, dblEmployee}) {
        box->installEventFilter(this);
        FollowChoice(box);
    }
    // Key events arrive at the view, while mouse events arrive at its viewport and the row
    // header's viewport, so all three are filtered for GridEvent to see every press and release.
    for (QObject* target : {static_cast<QObject*>(dbgQuoteDetails),
                            static_cast<QObject*>(dbgQuoteDetails->viewport()),
                            static_cast<QObject*>(dbgQuoteDetails->verticalHeader()->viewport())})
        target->installEventFilter(this);
}

bool frmQuote::eventFilter(QObject* watched, QEvent* event) {
    // The focus coming back from the box's own drop-down is no reason to read it again: the row
    // clicked or entered in the drop-down is taken after the drop-down has closed.
    if (event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        // Any combo box gaining focus for a reason other than its own popup is refilled, so
        // records added in other windows appear.
        if (auto* box = qobject_cast<QComboBox*>(watched))
            RefillList(box);
    }
    // F2 on an editable cell edits it in place instead of opening the line's dialog.
    if (event->type() == QEvent::ShortcutOverride && watched == dbgQuoteDetails) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F2 && key->modifiers() == Qt::NoModifier &&
            EditsInPlace(dbgQuoteDetails->currentIndex())) {
            // Accepting the shortcut override keeps F2 from firing a window-wide shortcut, so the
            // key reaches the view and its EditKeyPressed trigger opens the in-place editor.
            event->accept();
            return true;
        }
    }
    if (GridEvent(watched, event))
        return true;
    return QWidget::eventFilter(watched, event);
}

// True only for a valid index whose model flags include ItemIsEditable.
bool frmQuote::EditsInPlace(const QModelIndex& index) const {
    return index.isValid() && (m_viewModel->flags(index) & Qt::ItemIsEditable);
}

bool frmQuote::GridEvent(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Only presses and releases matter here; while updates are locked the grid's events pass
    // through untouched.
    if (m_updatesLocked || (type != QEvent::KeyPress && type != QEvent::KeyRelease &&
                            type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease))
        return false;
    if (type == QEvent::KeyPress && watched == dbgQuoteDetails) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Delete with no modifier and at least one selected row asks the owner to delete, and the
        // key is consumed. The pending press is dropped so no release is taken as a selection
        // change.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier &&
            SelectedRowCount() > 0) {
            m_pressTarget = nullptr;
            emit gridDeleteRequested();
            return true;
        }
    }
    // A press and its release on the same control that changed the selection: the user's own
    // selection change.
    if (type == QEvent::KeyPress || type == QEvent::MouseButtonPress) {
        m_pressTarget = watched;
        m_selectionAtPress = SelectedQuoteDetailIDs();
    } else if (watched == m_pressTarget) {
        m_pressTarget = nullptr;
        if (SelectedQuoteDetailIDs() != m_selectionAtPress)
            emit gridSelectionChangedByUser();
    }
    return false;
}

void frmQuote::FocusGrid() {
    dbgQuoteDetails->setFocus();
}

bool frmQuote::GridHasFocus() const {
    return focusWidget() == dbgQuoteDetails;
}

// Every box's list is read again; a list that cannot be read stays empty without a report
// (RefillList), but a failure to read the rate type names is reported.
void frmQuote::RefreshLists() {
    for (QComboBox* box : {dbcVehicle, dbcRateClass, dblEmployee})
        RefillList(box);
    try {
        ReadRateTypeNames();
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("RefreshLists:ErrorHandler"));
    }
}

// Builds a fresh RateTypeID-to-name map and replaces the model's whole map with it, so a removed
// rate type does not linger.
void frmQuote::ReadRateTypeNames() {
    QHash<qint32, QString> names;
    RowReader rows =
        QuoteDB(m_session).ReadRows(QStringLiteral("SELECT RateTypeID, Name FROM RateType"));
    while (rows.next())
        names.insert(qint32(rows.integer(0)), rows.text(1));
    m_viewModel->setRateTypeNames(names);
}

void frmQuote::UpdateEntrySources() {
    m_entryRow->setEnabled(m_partsEnabled);
    // The rate class is passed only once rates are enabled; before that the entry row gets an
    // empty class. Make and model come from the chosen vehicle and are empty when none is chosen.
    m_entryRow->setSources(m_partsEnabled, m_ratesEnabled ? dbcRateClass->currentText() : QString(),
                           VehicleMake(QStringLiteral("Make")),
                           VehicleMake(QStringLiteral("Model")));
}

LookupListModel* frmQuote::ListOf(const QComboBox* box) const {
    // Any box other than the vehicle or employee box maps to the rate class list.
    return box == dbcVehicle ? m_vehicles : box == dblEmployee ? m_employees : m_rateClasses;
}

void frmQuote::FollowChoice(LookupComboBox* box) {
    LookupListModel* list = ListOf(box);
    // m_chosen holds the key the user last chose in each box. Index changes made while the list is
    // being reset are ignored, so a reset cannot overwrite the choice.
    connect(box, &QComboBox::currentIndexChanged, this, [this, box] {
        if (!m_restoring.contains(box))
            m_chosen[box] = box->currentKey();
    });
    // The list was read again (by this window or another): the choice is shown again by key.
    connect(list, &QAbstractItemModel::modelAboutToBeReset, this,
            [this, box] { m_restoring.insert(box); });
    // After the reset the choice is shown again by key. For example, if the chosen vehicle was at
    // row 5 and another window added a vehicle that sorts before it, the same vehicle is shown at
    // row 6.
    connect(list, &QAbstractItemModel::modelReset, this, [this, box] {
        ShowChoice(box, m_chosen.value(box));
        m_restoring.remove(box);
        ShowEmptyListHint(box);
    });
}

void frmQuote::ShowChoice(LookupComboBox* box, const QVariant& key) {
    // m_chosen takes the key the box reports after the move, not the key that was asked for.
    box->setCurrentKey(key);
    m_chosen[box] = box->currentKey();
}

// Re-reads a list so that records added or changed meanwhile appear; every box showing it keeps
// its choice.
void frmQuote::RefillList(QComboBox* box) {
    // m_filling also blocks refills while ReadRecordIntoControls sets the boxes, and it stops a
    // refill from starting another one.
    if (m_filling)
        return;
    m_filling = true;
    try {
        ListOf(box)->refresh();
    } catch (const RuntimeError&) {
        // Empty until it can be read again.
    }
    ShowEmptyListHint(box);
    m_filling = false;
}

bool frmQuote::Form_Load() {
    try {
        Database& db = QuoteDB(m_session);
        if (!m_document) {
            // The document is created only once per window; later calls reuse it, keep its
            // connections and only refresh the lists and choices.
            m_document = new QuoteDocument(db, m_session.ConfigDB.get(), this);
            m_document->setRevisionQuestion(&m_question);
            m_document->setRevisionPrompts(m_prompts);
            // Every record change refreshes the revision and the job status; a change to the lines
            // rereads the grid through ShowWrittenLines.
            connect(m_document, &QuoteDocument::recordChanged, this, [this] {
                txtQuoteRevision->setText(TextOf(FieldOf(m_document, QStringLiteral("Revision"))));
                ShowJobStatus();
            });
            connect(m_document, &QuoteDocument::linesChanged, this, &frmQuote::ShowWrittenLines);
            fraSuggested->SetDocument(m_document);
        }
        // Shared with the other windows: read again only when records were added or removed
        // since (the boxes' focus reads them again in any case).
        for (LookupListModel* list : {m_vehicles, m_employees, m_rateClasses})
            list->refreshIfResized();
        // Choices start empty, with the empty-list hints where a list has no rows, until a record
        // is read in.
        for (LookupComboBox* box : {dbcVehicle, dblEmployee, dbcRateClass}) {
            ShowChoice(box, QVariant());
            ShowEmptyListHint(box);
        }
        ReadRateTypeNames();
        // The organisation name comes from the configuration database when there is one and a
        // value is stored; otherwise the label keeps its default text.
        if (m_session.ConfigDB) {
            const QVariant org =
                ConfigStore(*m_session.ConfigDB).Value(QStringLiteral("Organisation"));
            if (!org.isNull())
                lblOrganisation->setText(org.toString());
        }
        // From here on, closeEvent saves the controls into the record.
        m_checkUnload = true;
        return true;
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("Form_Load:ErrorHandler"));
        return false;
    }
}

QuoteDocument& frmQuote::Document() const {
    // Reached when Form_Load has not created the document; callers' catch blocks report error
    // 3420.
    if (!m_document)
        throw RuntimeError(3420, QStringLiteral("Object invalid or no longer set."), kModule);
    return *m_document;
}

bool frmQuote::AddRecord() {
    // Creating the record is tried twice. After a failed attempt updates stay locked; after the
    // second failure the error is reported and saving on close is switched off.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        try {
            {
                // While the record is created, m_loading makes ShowWrittenLines ignore
                // linesChanged; the rollback clears the flag even when create throws.
                const QScopedValueRollback loading(m_loading, true);
                Document().create();
            }
            RefreshDataSources();
            SwitchView(QuoteView::Estimate);
            SetUpQuoteDetailsGrid();
            // Updates are unlocked before InitUnboundControls, because QuoteRepositioned and
            // UpdateTotals return early while they are locked.
            m_updatesLocked = false;
            InitUnboundControls();
            return true;
        } catch (const RuntimeError& err) {
            m_updatesLocked = true;
            if (attempt == 2) {
                m_checkUnload = false;
                ReportNonCriticalError(QStringLiteral("mdiQuoteEd"), err,
                                       QStringLiteral("AddRecord:AddRecordRetryErrorHandler"));
            }
        }
    }
    return false;
}

// Same order of steps as AddRecord, without retries. If the document declines the quote id, false
// is returned and the window is left as it was; an exception from Document() is not caught here.
bool frmQuote::LoadQuote(qint32 quoteId) {
    {
        const QScopedValueRollback loading(m_loading, true);
        if (!Document().LoadQuote(quoteId))
            return false;
    }
    RefreshDataSources();
    SwitchView(QuoteView::Estimate);
    SetUpQuoteDetailsGrid();
    m_updatesLocked = false;
    InitUnboundControls();
    return true;
}

// QuoteID, Status and QuoteRevisionNumber give 0 while no document exists.
qint32 frmQuote::QuoteID() const {
    return m_document ? m_document->quoteId() : 0;
}

int frmQuote::Status() const {
    return m_document ? m_document->status() : 0;
}

bool frmQuote::IsLost() const {
    return m_document && m_document->isLost();
}

// A lost quote shows its lost reason instead of the status text, for example "Lost (price)".
void frmQuote::ShowJobStatus() {
    QString text = JobStatusText(Status());
    if (IsLost())
        text = QStringLiteral("Lost (%1)")
                   .arg(FieldOf(m_document, QStringLiteral("LostReason")).toString());
    lblJobStatus->setText(text);
}

int frmQuote::QuoteRevisionNumber() const {
    return m_document ? m_document->revisionNumber() : 0;
}

void frmQuote::RefreshDataSources() {
    // Reopening the lines resets the grid, so a press recorded before cannot be compared with the
    // selection after it.
    m_pressTarget = nullptr;
    try {
        OpenViewLines();
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err,
                               QStringLiteral("RefreshDataSources:RefreshDataSourcesError"));
    }
}

// The record is read again from the database, and the controls tied to it (revision and status)
// are refreshed; the other controls keep what the user typed.
void frmQuote::ReloadQuoteRecord() {
    try {
        Document().reload();
        txtQuoteRevision->setText(TextOf(FieldOf(m_document, QStringLiteral("Revision"))));
        ShowJobStatus();
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("ReloadQuoteRecord:ErrorHandler"));
    }
}

// The vehicle and rate class handlers run only when the record has those fields, so a new quote
// leaves parts and rates disabled until the user chooses.
void frmQuote::InitUnboundControls() {
    ReadRecordIntoControls();
    if (!FieldOf(m_document, QStringLiteral("VehicleID")).isNull())
        dbcVehicle_Click();
    if (!FieldOf(m_document, QStringLiteral("RateClass")).isNull())
        dbcRateClass_Click();
    ShowJobStatus();
    UpdateTotals();
}

void frmQuote::ReadRecordIntoControls() {
    // Keeps focus-in refills from running while the boxes are being set.
    m_filling = true;
    txtQuoteNumber->setText(TextOf(FieldOf(m_document, QStringLiteral("QuoteID"))));
    txtQuoteRevision->setText(TextOf(FieldOf(m_document, QStringLiteral("Revision"))));
    txtDateTime->setText(DateTimeText(FieldOf(m_document, QStringLiteral("Date"))));
    txtDateRequired->setText(
        DateText(FieldOf(m_document, QStringLiteral("RequestedCompletionDate"))));
    txtClaimNo->setText(TextOf(FieldOf(m_document, QStringLiteral("ClaimNo"))));
    txtAssessor->setText(TextOf(FieldOf(m_document, QStringLiteral("Assessor"))));
    for (auto [box, field] : {std::pair{txtExcess, QStringLiteral("Excess")},
                              std::pair{txtDiscount, QStringLiteral("Discount")}}) {
        const QVariant v = FieldOf(m_document, field);
        // Excess and discount are shown as currency, or blank when the field is null.
        box->setText(v.isNull() ? QString() : FormatCurrency(v.value<Currency>()));
    }
    const QVariant vehicle = FieldOf(m_document, QStringLiteral("VehicleID"));
    ShowChoice(dbcVehicle, vehicle);
    const QVariant employee = FieldOf(m_document, QStringLiteral("EmployeeID"));
    // The employee is set by row index. The index change it fires is recorded in m_chosen by
    // FollowChoice's handler, because this box is not being restored.
    dblEmployee->setCurrentIndex(m_employees->rowOfKey(employee));
    QuoteRepositioned();
    m_filling = false;
}

void frmQuote::QuoteRepositioned() {
    // Skipped while updates are locked, as after a failed AddRecord.
    if (m_updatesLocked)
        return;
    const QVariant rateClass = FieldOf(m_document, QStringLiteral("RateClass"));
    // The box is moved only when its text differs from the stored class. setCurrentIndex does not
    // emit activated, so dbcRateClass_Click does not run here.
    if (!rateClass.isNull() && dbcRateClass->currentText() != rateClass.toString())
        dbcRateClass->setCurrentIndex(m_rateClasses->rowOfKey(rateClass));
    // Re-checks the excess and discount text now that the record's values are in the boxes.
    ValidateCurrencyField(txtExcess, true);
    ValidateCurrencyField(txtDiscount, true);
}

void frmQuote::WriteControlsIntoRecord() {
    // Nothing is written before a record is loaded. Only fields that differ are collected, and
    // they are written in a single setFields call.
    if (!m_document || !m_document->isLoaded())
        return;
    QList<std::pair<QString, QVariant>> changes;
    auto differs = [&](const QString& field, const QVariant& value) {
        const QVariant old = FieldOf(m_document, field);
        // Null and non-null count as different, and two nulls count as equal, so a field that is
        // still empty is not written again.
        if (old.isNull() != value.isNull() || (!old.isNull() && old != value))
            changes.append({field, value});
    };
    differs(QStringLiteral("VehicleID"), m_chosen.value(dbcVehicle));
    differs(QStringLiteral("EmployeeID"), m_chosen.value(dblEmployee));
    // An unreadable or empty date gives a null field; a valid date is stored at midnight.
    const auto required = ReadDate(txtDateRequired->text());
    differs(QStringLiteral("RequestedCompletionDate"),
            required ? QVariant(QDateTime(required->date(), QTime(0, 0))) : QVariant());
    for (auto [box, field] : {std::pair{txtClaimNo, QStringLiteral("ClaimNo")},
                              std::pair{txtAssessor, QStringLiteral("Assessor")}}) {
        const QVariant old = FieldOf(m_document, field);
        // A box that still matches the stored text writes nothing; a box cleared over stored text
        // stores an empty string.
        if (box->text() != TextOf(old))
            changes.append({field, box->text().isEmpty() && old.isNull() ? QVariant()
                                                                         : QVariant(box->text())});
    }
    for (auto [box, field] : {std::pair{txtExcess, QStringLiteral("Excess")},
                              std::pair{txtDiscount, QStringLiteral("Discount")}}) {
        // Blank or unreadable text counts as zero. For example, a blank excess on a quote whose
        // Excess is null writes 0, because null and non-null differ.
        const Currency amount = QuoteTotals::amountInBox(box->text()).value_or(Currency());
        differs(field, QVariant::fromValue(amount));
    }
    if (!changes.isEmpty())
        m_document->setFields(changes);
}

bool frmQuote::SaveRecord() {
    // With updates locked there is nothing to save, so this counts as success and the window may
    // close.
    if (m_updatesLocked)
        return true;
    m_cancelUnload = false;
    // A failed check sets m_cancelUnload, which closeEvent reads to keep the window open. A write
    // error is only reported, and the window still closes.
    if (!ValidateQuoteFields()) {
        m_cancelUnload = true;
        return false;
    }
    try {
        WriteControlsIntoRecord();
        return true;
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("SaveRecord:ErrorHandler"));
        return false;
    }
}

void frmQuote::SetFormCaption() {
    // The caption is built from the chosen vehicle's text and the current view, and it is copied
    // to the parent widget when there is one.
    m_savedFormCaption = dbcVehicle->shownText().trimmed();
    setWindowTitle(QuoteWindowCaption(m_savedFormCaption, m_view));
    if (parentWidget())
        parentWidget()->setWindowTitle(windowTitle());
}

void frmQuote::SwitchView(int view) {
    // m_view must be set before the lines are reopened, because OpenViewLines passes it as the
    // revision parameter.
    m_view = view;
    SetFormCaption();
    lblViewTotalName->setText(ViewName(view) + QLatin1Char(':'));
    try {
        OpenViewLines();
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("SwitchView:ErrorHandler"));
    }
    SetViewTotalsFrameCaption();
    UpdateTotals();
}

void frmQuote::OpenViewLines() {
    // Lines for this quote whose revision equals the current view, sorted in QuoteGridSection's
    // order. The sort applies to the recordset opened from the sorted one, and that recordset is
    // what the model is given.
    QueryDef q =
        QuoteDB(m_session).QueryDefs(QStringLiteral("QuoteDetailsGivenQuoteIDAndRevision"));
    q.Parameters(QStringLiteral("parQuoteID")).SetValue(QuoteID());
    q.Parameters(QStringLiteral("parRevision")).SetValue(m_view);
    Recordset lines = q.OpenRecordset(RecordsetType::Dynaset);
    lines.SetSort(QuoteGridSection::sortOrder());
    m_viewModel->setRecordset(lines.OpenRecordset(RecordsetType::Dynaset));
}

void frmQuote::SetUpQuoteDetailsGrid() {
    using F = RecordsetModel::Format;
    // Each entry is the field, its heading, its format and whether it can be edited, plus a
    // function for computed columns. Type and Subtotal are computed and read-only.
    m_viewModel->setColumns(
        {{QStringLiteral("Type"), QStringLiteral("Type"), F::Plain, false,
          [this](int row) { return m_viewModel->typeText(row); }},
         {QStringLiteral("Name"), QStringLiteral("Description"), F::Plain, true},
         {QStringLiteral("Units"), QStringLiteral("Quantity / Hours"), F::Plain, true},
         {QStringLiteral("AdjustedCharge"), QStringLiteral("Charge / Rate"), F::Currency, true},
         {QStringLiteral("Markup"), QStringLiteral("Markup"), F::Percent, true},
         {QStringLiteral("Freight"), QStringLiteral("Freight"), F::Percent, true},
         {QStringLiteral("Subtotal"), QStringLiteral("Subtotal"), F::Currency, false,
          [this](int row) {
              // The amount the totals add, worked out as they work it out.
              return QVariant::fromValue(QuoteTotals::lineAmount(LineOfRow(row)));
          }}});
    dbgQuoteDetails->setEnabled(true);
    QHeaderView* header = dbgQuoteDetails->horizontalHeader();
    // Description takes the spare width; every other column fits its contents but is at least 90
    // pixels wide.
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    for (int c = 2; c <= 6; ++c)
        header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    header->setMinimumSectionSize(90);
}

// Stops at the first box that fails its check. ValidateDateField returns 0 on failure.
bool frmQuote::ValidateQuoteFields() {
    if (!ValidateCurrencyField(txtExcess, true))
        return false;
    if (!ValidateCurrencyField(txtDiscount, true))
        return false;
    return ValidateDateField(txtDateRequired) != 0;
}

void frmQuote::UpdateTotals() {
    // While a box fails its check, the totals keep their last values.
    if (m_updatesLocked || !ValidateQuoteFields())
        return;
    try {
        // A blank or unreadable discount or excess counts as zero in the totals.
        const Currency discount =
            QuoteTotals::amountInBox(txtDiscount->text()).value_or(Currency());
        const Currency excess = QuoteTotals::amountInBox(txtExcess->text()).value_or(Currency());
        // The document works out both the job totals and the totals of the selected lines in the
        // current view; any internal faults it finds are reported before the totals are shown.
        m_totals = Document().UpdateTotals(m_view, SelectedQuoteDetailIDs(), discount, excess);
        ReportInternalFaults(m_totals.faults);
        ShowTotals(m_totals);
        // Payments are read from the database on every update, so payments recorded elsewhere show
        // in the balance.
        const Currency paid = QuotePayments(QuoteDB(m_session), QuoteID()).paid();
        txtBalance->setText(FormatCurrency(QuotePayments::balance(m_totals, excess, paid)));
        SetViewTotalsFrameCaption();
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("UpdateTotals:ErrorHandler"));
    }
}

void frmQuote::ShowTotals(const QuoteTotals& t) {
    txtPartsTotal->setText(FormatCurrency(t.viewParts));
    txtLabourTotal->setText(FormatCurrency(t.viewLabour));
    txtViewTotal->setText(FormatCurrency(t.viewTotal));
    txtJobPartsTotal->setText(FormatCurrency(t.jobParts));
    txtJobsLabourTotal->setText(FormatCurrency(t.jobLabour));
    txtMarkupTotal->setText(FormatCurrency(t.markupTotal));
    txtRawSubTotal->setText(FormatCurrency(t.baseTotal));
    txtGST->setText(FormatCurrency(t.gst));
    txtGrandTotal->setText(FormatCurrency(t.grandTotal));
}

int frmQuote::SetViewTotalsFrameCaption() {
    // Returns the selected row count it used, so a caller gets the count and the caption together.
    const int count = SelectedRowCount();
    frmViewTotals->setTitle(QuoteTotals::viewTotalsFrameCaption(m_view, count));
    return count;
}

int frmQuote::ViewLineCount() const {
    return m_viewModel->rowCount();
}

int frmQuote::SelectedRowCount() const {
    // 0 when the view has no selection model yet.
    if (!dbgQuoteDetails->selectionModel())
        return 0;
    return int(dbgQuoteDetails->selectionModel()->selectedRows().size());
}

QList<QByteArray> frmQuote::GetCollectionFromSelBookmarks() const {
    QList<QByteArray> bookmarks;
    if (!dbgQuoteDetails->selectionModel())
        return bookmarks;
    // Bookmarks follow the order of selectedRows; rows without a bookmark are skipped.
    for (const QModelIndex& row : dbgQuoteDetails->selectionModel()->selectedRows()) {
        const QByteArray b = m_viewModel->bookmark(row.row());
        if (!b.isEmpty())
            bookmarks.append(b);
    }
    return bookmarks;
}

QSet<qint32> frmQuote::SelectedQuoteDetailIDs() const {
    QSet<qint32> ids;
    if (!dbgQuoteDetails->selectionModel())
        return ids;
    for (const QModelIndex& row : dbgQuoteDetails->selectionModel()->selectedRows())
        ids.insert(m_viewModel->value(row.row(), QStringLiteral("QuoteDetailID")).toInt());
    return ids;
}

void frmQuote::SelectAllRows() {
    dbgQuoteDetails->selectAll();
}

int frmQuote::DeselectAllRows() {
    // The count is taken before clearing and returned. Setting the current index to the first row
    // can select that row, so the selection is cleared again afterwards.
    const int count = SelectedRowCount();
    dbgQuoteDetails->clearSelection();
    if (ViewLineCount() > 0)
        dbgQuoteDetails->setCurrentIndex(m_viewModel->index(0, 1));
    dbgQuoteDetails->clearSelection();
    return count;
}

bool frmQuote::PartsEnabled() const {
    return m_partsEnabled;
}

bool frmQuote::RatesEnabled() const {
    return m_ratesEnabled;
}

void frmQuote::ClearVehicleLabels() {
    for (QLabel* l :
         {lblChassis, lblBody, lblColour, lblOwner, lblAddress, lblPhoneNumber, lblFaxNumber})
        l->setText(kStars);
    txtInsurance->clear();
}

void frmQuote::dbcVehicle_Click() {
    // With no vehicle chosen the labels and the enabled state are left as they are.
    if (dbcVehicle->currentKey().isNull())
        return;
    // Chassis, body, colour and insurer come from the vehicle list's own row; the client's details
    // are read from the database by ClientID.
    auto field = [&](const QString& name) { return TextOf(dbcVehicle->currentValue(name)); };
    lblChassis->setText(field(QStringLiteral("Chassis")));
    lblBody->setText(field(QStringLiteral("Body")));
    lblColour->setText(field(QStringLiteral("Colour")));
    txtInsurance->setPlainText(field(QStringLiteral("Insurer")));
    const QVariant clientId = dbcVehicle->currentValue(QStringLiteral("ClientID"));
    try {
        Recordset clients;
        if (!clientId.isNull())
            clients = QuoteDB(m_session).OpenRecordset(
                QStringLiteral("SELECT * FROM AllClientDetails2 WHERE ClientID = ?"),
                RecordsetType::Snapshot, {clientId});
        // With no ClientID or no matching client, the client labels are cleared and an internal
        // error is reported, but parts are still enabled below.
        if (!clients.isOpen() || clients.IsEOF()) {
            for (QLabel* l : {lblOwner, lblAddress, lblPhoneNumber, lblFaxNumber})
                l->clear();
            ReportInternalError(kModule, QStringLiteral("dbcVehicle_Click"),
                                QStringLiteral("'FindFirst' on field 'ClientID' failed, value - ") +
                                    TextOf(clientId),
                                InternalError::FINDFIRST_CLIENTID_FAILED);
        } else {
            auto text = [&](const QString& name) { return TextOf(clients.Fields(name).Value()); };
            lblOwner->setText(text(QStringLiteral("FullName")));
            lblAddress->setText(text(QStringLiteral("FullAddress")));
            const QString phone = text(QStringLiteral("PhoneNumber"));
            const QString fax = text(QStringLiteral("FaxNumber"));
            // The prefix is added only when there is a number, so an empty number leaves the label
            // blank.
            lblPhoneNumber->setText(phone.isEmpty() ? QString()
                                                    : QStringLiteral("(Phone) ") + phone);
            lblFaxNumber->setText(fax.isEmpty() ? QString()
                                                : QStringLiteral("(Alt. phone) ") + fax);
        }
        SetFormCaption();
        m_partsEnabled = true;
        cmdParts->setEnabled(true);
        UpdateEntrySources();
        emit commandsChanged();
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("dbcVehicle_Click:ErrorHandler"));
    }
}

// Focus moves to the vehicle box first. An empty prefix or no match clears the choice and returns
// false; a match is chosen as if clicked, and the index change records it in m_chosen.
bool frmQuote::SelectVehicleByPrefix(const QString& text) {
    dbcVehicle->setFocus();
    const int row = text.isEmpty() ? -1 : m_vehicles->firstRowStartingWith(text);
    if (row < 0) {
        ShowChoice(dbcVehicle, QVariant());
        return false;
    }
    dbcVehicle->setCurrentIndex(row);
    dbcVehicle_Click();
    return true;
}

QString frmQuote::QuoteNumberText() const {
    return txtQuoteNumber->text();
}

QString frmQuote::OwnerText() const {
    return lblOwner->text();
}

QString frmQuote::VehicleText() const {
    return dbcVehicle->shownText();
}

void frmQuote::dbcRateClass_Click() {
    // An empty rate class does nothing, so rates stay disabled.
    const QString text = dbcRateClass->currentText();
    if (text.isEmpty())
        return;
    m_ratesEnabled = true;
    cmdRates->setEnabled(true);
    UpdateEntrySources();
    emit commandsChanged();
    try {
        const QVariant stored = FieldOf(m_document, QStringLiteral("RateClass"));
        // The class name is stored in the record only when it differs, so choosing the same class
        // again writes nothing.
        if (stored.isNull() || stored.toString() != text) {
            Document().setFields({{QStringLiteral("RateClass"), text}});
        }
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("dbcRateClass_Click:UpdateError"));
    }
}

// Reads any column of the chosen vehicle's row, such as Make, Model, Year or Body; it is empty
// when nothing is chosen.
QString frmQuote::VehicleMake(const QString& field) const {
    return TextOf(dbcVehicle->currentValue(field));
}

void frmQuote::cmdParts_Click() {
    // One markup dialog is shared by every part dialog in the loop below.
    frmMarkup markup(m_session, this);
    // A new part dialog opens after each part is added, until the dialog refuses its data or the
    // user cancels; each accepted part is written as a new line.
    for (;;) {
        frmPart part(m_session, this, &markup);
        if (!part.SetInterfaceData(QStringLiteral(""), Currency(), 1, 0, 0, 0, 0))
            break;
        part.SetVehicleType(
            VehicleMake(QStringLiteral("Make")), VehicleMake(QStringLiteral("Model")),
            VehicleMake(QStringLiteral("Year")), VehicleMake(QStringLiteral("Body")));
        part.exec();
        const frmPart::InterfaceData d = part.GetInterfaceData();
        if (d.CancelFlag != 0)
            break;
        AddPart(d.ItemID, d.Name, d.Qty, d.CostPerUnit, d.Markup, d.Freight, d.ItemType,
                d.ItemAttrib, true);
    }
    setFocus();
}

void frmQuote::cmdRates_Click() {
    // Like cmdParts_Click, but for labour. The class's rates are read again on each pass, and a
    // read error ends the loop after being reported.
    for (;;) {
        frmLabour labour(m_session, this);
        Recordset rates;
        try {
            rates = frmLabour::RatesOfClass(QuoteDB(m_session), dbcRateClass->currentText());
        } catch (const RuntimeError& err) {
            ReportNonCriticalError(kModule, err, QStringLiteral("cmdRates_Click:ErrorHandler"));
            break;
        }
        if (!labour.SetInterfaceData(
                dbcRateClass->currentText(), rates, VehicleMake(QStringLiteral("Make")),
                VehicleMake(QStringLiteral("Model")), VehicleMake(QStringLiteral("Year")),
                VehicleMake(QStringLiteral("Body")), QStringLiteral(""), Currency(), 0, 0, 0))
            break;
        labour.exec();
        const frmLabour::InterfaceData d = labour.GetInterfaceData();
        if (d.CancelFlag != 0)
            break;
        AddLabour(d.Description, d.Hrs, d.Rate, d.ItemType, d.RateTypeID, d.RateTypeName, true);
    }
    setFocus();
}

// Failures are reported by WriteLine; the new line's id is not used here.
void frmQuote::AddPart(qint32 ItemID, const QString& Name, float Units, Currency CostPerUnit,
                       float Markup, float Freight, int ItemType, int ItemAttrib, bool IsNewLine) {
    QuoteLine line;
    line.itemId = ItemID;
    line.name = Name;
    line.units = Units;
    line.adjustedCharge = CostPerUnit;
    line.markup = Markup;
    line.freight = Freight;
    line.type = ItemType;
    line.attrib = ItemAttrib;
    WriteLine(line, true, IsNewLine);
}

// Labour has no item id; refusal, when given, receives the document's refusal text.
void frmQuote::AddLabour(const QString& Description, float Hours, Currency Rate, int ItemType,
                         qint32 RateTypeID, const QString& RateTypeName, bool IsNewLine,
                         QString* refusal) {
    QuoteLine line;
    line.name = Description;
    line.units = Hours;
    line.adjustedCharge = Rate;
    line.type = ItemType;
    line.rateTypeId = RateTypeID;
    WriteLine(line, false, IsNewLine, RateTypeName, refusal);
}

// Builds a QuoteLine from the grid row's values.
QuoteLine frmQuote::LineOfRow(int row) const {
    return m_viewModel->line(row);
}

QString frmQuote::WriteGridEdit(int row, const QString& field, const QVariant& value) {
    return Document().SetLineField(LineOfRow(row), field, value);
}

qint32 frmQuote::WriteLine(QuoteLine line, bool part, bool isNewLine, const QString& rateTypeName,
                           QString* refusal) {
    // The procedure name is only used to label error reports.
    const QString procedure = part ? QStringLiteral("AddPart") : QStringLiteral("AddLabour");
    if (!isNewLine) {
        // When an existing line is edited, it is the current grid row's line; with no current row,
        // row 0 is used.
        const int row = dbgQuoteDetails->currentIndex().row();
        line.quoteDetailId =
            m_viewModel->value(row < 0 ? 0 : row, QStringLiteral("QuoteDetailID")).toInt();
    }
    // Every line is written to the view on show, because the view number is the revision the lines
    // are read back by.
    line.revision = m_view;
    QuoteDocument::LineWrite result;
    try {
        result = Document().WriteLine(
            line, part ? QuoteDocument::LineKind::Part : QuoteDocument::LineKind::Labour, isNewLine,
            rateTypeName);
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, procedure + QStringLiteral(":ErrorHandler"));
        return 0;
    }
    using Failure = QuoteDocument::LineFailure;
    // A refusal is shown to the user and passed back, so callers can tell a rate type change from
    // other failures; 0 means nothing was written.
    if (result.failure == Failure::Refused) {
        MsgBox(result.refusal, MsgButtons::OK, MsgIcon::Warning, QStringLiteral("Tavrin"));
        if (refusal)
            *refusal = result.refusal;
        return 0;
    }
    if (result.ok())
        return result.id;
    const QString kind = part ? QStringLiteral("part") : QStringLiteral("labour item");
    QString text;
    long code = InternalError::WRITING_QUOTEDETAIL_RECORD;
    // Other failures become internal errors. Adding and editing failures use the write-error code;
    // a corrupted name and a line that cannot be found again each have their own code.
    switch (result.failure) {
    case Failure::Adding:
        text = QStringLiteral("error adding new ") + kind + QStringLiteral(" '") + line.name +
               QLatin1Char('\'');
        break;
    case Failure::Editing:
        text = QStringLiteral("error editing existing ") + kind + QStringLiteral(" '") + line.name +
               QLatin1Char('\'');
        break;
    case Failure::NameCorrupted:
        text =
            QStringLiteral("field 'Name' corrupted after successful addition or update of ") + kind;
        code = InternalError::RECORD_CORRUPTED;
        break;
    default:
        text = QStringLiteral("error finding the last added or edited ") + kind +
               QStringLiteral(" record 'QuoteDetailID' = '") + QString::number(result.id) +
               QLatin1Char('\'');
        code = InternalError::FINDFIRST_QUOTEDETAILID_FAILED;
        break;
    }
    ReportInternalError(kModule, procedure, text, code);
    return 0;
}

void frmQuote::ShowWrittenLines() {
    // Ignored while a record is created or loaded; AddRecord and LoadQuote open the lines
    // themselves afterwards.
    if (m_loading)
        return;
    m_pressTarget = nullptr;
    // Another workstation may have reordered or renamed the rate types.
    try {
        ReadRateTypeNames();
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("ShowWrittenLines:ErrorHandler"));
    }
    // Rereads the grid in place and recomputes the totals, since the lines have changed.
    m_viewModel->reread();
    UpdateTotals();
}

void frmQuote::dbgQuoteDetails_DblClick() {
    if (ViewLineCount() == 0) {
        MsgBox(QStringLiteral("This quote has no charge items to edit."), MsgButtons::OK,
               MsgIcon::Information, QStringLiteral("Tavrin"));
        return;
    }
    try {
        // With no current row, the first line is made current and edited.
        int row = dbgQuoteDetails->currentIndex().row();
        if (row < 0) {
            row = 0;
            dbgQuoteDetails->setCurrentIndex(m_viewModel->index(0, 1));
        }
        auto value = [&](const QString& f) { return m_viewModel->value(row, f); };
        const int type = value(QStringLiteral("Type")).toInt();
        // A part is edited in a single dialog and rewritten as an existing line when the dialog is
        // accepted.
        if (IsPartsItemType(type)) {
            frmMarkup markup(m_session, this);
            frmPart part(m_session, this, &markup);
            if (part.SetInterfaceData(TextOf(value(QStringLiteral("Name"))),
                                      value(QStringLiteral("AdjustedCharge")).value<Currency>(),
                                      value(QStringLiteral("Units")).toFloat(),
                                      value(QStringLiteral("Markup")).toFloat(),
                                      value(QStringLiteral("Freight")).toFloat(), type,
                                      value(QStringLiteral("Attrib")).toInt())) {
                part.SetVehicleType(
                    VehicleMake(QStringLiteral("Make")), VehicleMake(QStringLiteral("Model")),
                    VehicleMake(QStringLiteral("Year")), VehicleMake(QStringLiteral("Body")));
                part.exec();
                const frmPart::InterfaceData d = part.GetInterfaceData();
                if (d.CancelFlag == 0)
                    AddPart(d.ItemID, d.Name, d.Qty, d.CostPerUnit, d.Markup, d.Freight, d.ItemType,
                            d.ItemAttrib, false);
            }
        } else if (IsLabourItemType(type)) {
            // The labour dialog opens again while the document refuses because the rate types have
            // changed. The line is found again by its id because rereading can move it; the loop
            // ends if the line is gone.
            const qint32 id = value(QStringLiteral("QuoteDetailID")).toInt();
            while (EditLabourLine(row)) {
                row = m_viewModel->findRow(QStringLiteral("QuoteDetailID"), id);
                if (row < 0)
                    break;
                dbgQuoteDetails->setCurrentIndex(m_viewModel->index(row, 1));
            }
        } else {
            ReportInternalError(
                kModule, QStringLiteral("dbgQuoteDetails_DblClick"),
                QStringLiteral("argument 'ItemType' refers to a type other than part, "
                               "extra, remove\\replace, repair or paint - value = '") +
                    QString::number(type) + QLatin1Char('\''),
                InternalError::INVALID_ITEMTYPE);
        }
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err,
                               QStringLiteral("dbgQuoteDetails_DblClick:ErrorHandler"));
    }
    setFocus();
}

// Returns true only when the write was refused because the rate types changed. Cancel, a dialog
// that refuses the data, success and other failures all return false. An error reading the rates
// is thrown to dbgQuoteDetails_DblClick, which reports it.
bool frmQuote::EditLabourLine(int row) {
    auto value = [&](const QString& f) { return m_viewModel->value(row, f); };
    frmLabour labour(m_session, this);
    Recordset rates = frmLabour::RatesOfClass(QuoteDB(m_session), dbcRateClass->currentText());
    const qint32 rateTypeId = value(QStringLiteral("RateTypeID")).toInt();
    if (!labour.SetInterfaceData(
            dbcRateClass->currentText(), rates, VehicleMake(QStringLiteral("Make")),
            VehicleMake(QStringLiteral("Model")), VehicleMake(QStringLiteral("Year")),
            VehicleMake(QStringLiteral("Body")), TextOf(value(QStringLiteral("Name"))),
            value(QStringLiteral("AdjustedCharge")).value<Currency>(),
            value(QStringLiteral("Units")).toFloat(), value(QStringLiteral("Type")).toInt(),
            rateTypeId, m_viewModel->rateTypeName(rateTypeId)))
        return false;
    labour.exec();
    const frmLabour::InterfaceData d = labour.GetInterfaceData();
    if (d.CancelFlag != 0)
        return false;
    QString refusal;
    AddLabour(d.Description, d.Hrs, d.Rate, d.ItemType, d.RateTypeID, d.RateTypeName, false,
              &refusal);
    return refusal == QuoteDocument::kRateTypesChanged;
}

void frmQuote::DisplayQuoteProperties() {
    try {
        frmQuoteProperties properties(this);
        // The dialog works on this window's document; the revision is shown again after it closes.
        properties.SetQuoteDocument(&Document());
        properties.PopulateQuotePropertiesUI();
        properties.exec();
        txtQuoteRevision->setText(TextOf(FieldOf(m_document, QStringLiteral("Revision"))));
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("DisplayQuoteProperties:ErrorHandler"));
    }
}

void frmQuote::GridInputRefused(int row, int column, const QString& text) {
    // The message depends on the column's format, for example "'1x' is not a valid number." for
    // Units and "not a valid currency amount" for a currency column.
    const bool money =
        m_viewModel->columns().value(column).format == RecordsetModel::Format::Currency;
    MsgBox(QLatin1Char('\'') + text + QLatin1Char('\'') +
               (money ? QStringLiteral(" is not a valid currency amount.")
                      : QStringLiteral(" is not a valid number.")),
           MsgButtons::OK, MsgIcon::Warning, QStringLiteral("Tavrin"));
    // The grid moves on once the editor closes: bring the user back to the refused cell,
    // leaving the selected rows as they are.
    const QPersistentModelIndex cell = m_viewModel->index(row, column);
    // Queued so that it runs after the editor has closed and the view has moved on. The persistent
    // index is skipped when a reread has removed the cell in the meantime.
    QMetaObject::invokeMethod(
        this,
        [this, cell] {
            if (!cell.isValid())
                return;
            dbgQuoteDetails->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
            dbgQuoteDetails->setFocus();
        },
        Qt::QueuedConnection);
}

void frmQuote::closeEvent(QCloseEvent* event) {
    // During shutdown the window closes without saving.
    if (m_session.IsShuttingDown) {
        event->accept();
        return;
    }
    // Only a window that loaded and is not locked saves on close; a failed field check keeps it
    // open and resets the flag for the next try.
    if (!m_updatesLocked && m_checkUnload) {
        SaveRecord();
        if (m_cancelUnload) {
            m_cancelUnload = false;
            event->ignore();
            return;
        }
    }
    event->accept();
    // Listeners learn whether the window had a record to save.
    emit closing(this, m_checkUnload);
}

void frmQuote::NoteOpenSuggestions() {
    // Passes the note about open suggestions on to the suggested items panel.
    fraSuggested->ShowOpenNote();
}
