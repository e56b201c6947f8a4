#include "quoteeditor/frmQuote.h"

#include "catalogue/frmLabour.h"
#include "catalogue/frmMarkup.h"
#include "catalogue/frmPart.h"
#include "core/Clock.h"
#include "core/ErrorReporter.h"
#include "core/InternalError.h"
#include "core/Prompter.h"
#include "core/QuoteCodes.h"
#include "core/RegionalRules.h"
#include "database/Database.h"
#include "quoteeditor/frmQuoteProperties.h"
#include "quoteeditor/mdiQuoteEd.h"
#include "shell/AppState.h"
#include "shell/frmGenSetting.h"
#include "ui/AccessibleNames.h"
#include "ui/FieldChecks.h"
#include "ui/RecordsetModel.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kModule = QStringLiteral("frmQuote");
const QString kStars = QStringLiteral("********");

Database& QuoteDB() {
    if (!App().TavrinDB || !App().TavrinDB->isOpen())
        throw RuntimeError(3420, QStringLiteral("Object invalid or no longer set."), kModule);
    return *App().TavrinDB;
}

QVariant FieldOf(const Recordset& rs, const QString& name) {
    if (!rs.isOpen() || rs.IsBOF() || rs.IsEOF())
        return {};
    return rs.Fields(name).Value();
}

QString TextOf(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

QString DateTimeText(const QVariant& v) {
    if (v.isNull())
        return {};
    const QDateTime dt = v.toDateTime();
    return QLocale().toString(dt.date(), QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') +
           QLocale().toString(dt.time(), QStringLiteral("h:mm:ss AP"));
}

QString DateText(const QVariant& v) {
    if (v.isNull())
        return {};
    return QLocale().toString(v.toDateTime().date(), QStringLiteral("dd/MM/yyyy"));
}

QLineEdit* ReadOnlyBox(const QString& name, const QString& tip) {
    auto* box = new QLineEdit;
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setToolTip(tip);
    return box;
}

QLineEdit* TotalBox(const QString& name, const QString& tip) {
    QLineEdit* box = ReadOnlyBox(name, tip);
    box->setAlignment(Qt::AlignRight);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

QLabel* ValueLabel(const QString& name, const QString& tip) {
    auto* label = new QLabel(kStars);
    label->setObjectName(name);
    label->setToolTip(tip);
    label->setAccessibleName(tip);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A name as the Name field stores it: whole when shorter than the field, else cut to size - 1.
QString CutName(const QString& name, int size) {
    if (size <= 0 || name.size() < size)
        return name;
    return name.left(size - 1);
}

} // namespace

frmQuote::frmQuote(mdiQuoteEd* editor, QWidget* parent)
    : QWidget(parent), m_editor(editor), m_viewModel(new RecordsetModel(this)),
      m_vehicles(new RecordsetModel(this)), m_clients(new RecordsetModel(this)),
      m_employees(new RecordsetModel(this)), m_rateClasses(new RecordsetModel(this)) {
    setObjectName(QStringLiteral("frmQuote"));
    BuildLayout();
    SetFormCaption();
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
                              {"txtGrandTotal", "Total Cost"}});
}

frmQuote::~frmQuote() = default;

void frmQuote::BuildLayout() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(10, 8, 10, 8);
    root->setSpacing(8);

    auto* heading = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Quotation Form"));
    QFont titleFont = title->font();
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
    txtDateTime->setMinimumWidth(
        txtDateTime->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000 00:00:00 AM")) +
        16);
    dblEmployee = new QComboBox;
    dblEmployee->setObjectName(QStringLiteral("dblEmployee"));
    dblEmployee->setToolTip(QStringLiteral("Initials of employee who prepared this quote"));
    dblEmployee->setModel(m_employees);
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

    // Vehicle and client.
    auto* vehicle = new QGroupBox(QStringLiteral("Vehicle Details"));
    auto* vl = new QFormLayout(vehicle);
    dbcVehicle = new QComboBox;
    dbcVehicle->setObjectName(QStringLiteral("dbcVehicle"));
    dbcVehicle->setToolTip(QStringLiteral(
        "Vehicle to quote on. To find the vehicle quickly, select this list and type the first "
        "few letters of the vehicle's plate."));
    dbcVehicle->setModel(m_vehicles);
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
    dbcRateClass = new QComboBox;
    dbcRateClass->setObjectName(QStringLiteral("dbcRateClass"));
    dbcRateClass->setToolTip(QStringLiteral("Labour rate class"));
    dbcRateClass->setModel(m_rateClasses);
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
    top->addWidget(details, 0, 0, 2, 1);
    top->addWidget(vehicle, 0, 1);
    top->addWidget(client, 0, 2);
    top->addWidget(insurance, 1, 1, 1, 2);
    top->setColumnStretch(1, 3);
    top->setColumnStretch(2, 2);
    root->addLayout(top);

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
    dbgQuoteDetails->setEditTriggers(QAbstractItemView::AnyKeyPressed |
                                     QAbstractItemView::SelectedClicked);
    dbgQuoteDetails->setAlternatingRowColors(true);
    dbgQuoteDetails->verticalHeader()->setDefaultSectionSize(
        dbgQuoteDetails->fontMetrics().height() + 8);
    dbgQuoteDetails->setEnabled(false);
    wl->addWidget(dbgQuoteDetails);
    root->addWidget(work, 1);

    // Totals.
    frmViewTotals = new QGroupBox;
    frmViewTotals->setObjectName(QStringLiteral("frmViewTotals"));
    auto* vt = new QFormLayout(frmViewTotals);
    lblViewTotalName = new QLabel(frmViewTotals);
    lblViewTotalName->setObjectName(QStringLiteral("lblViewTotalName"));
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
    QFont grandFont = txtGrandTotal->font();
    grandFont.setBold(true);
    txtGrandTotal->setFont(grandFont);
    const QList<std::pair<QString, QLineEdit*>> job = {
        {QStringLiteral("Parts"), txtJobPartsTotal},
        {QStringLiteral("Base Total"), txtRawSubTotal},
        {QStringLiteral("Labour"), txtJobsLabourTotal},
        {QStringLiteral("Total Markup"), txtMarkupTotal},
        {QStringLiteral("Total GST"), txtGST},
        {QStringLiteral("Total Cost"), txtGrandTotal}};
    for (int i = 0; i < job.size(); ++i) {
        jt->addWidget(new QLabel(job[i].first), i / 2, (i % 2) * 2);
        jt->addWidget(job[i].second, i / 2, (i % 2) * 2 + 1);
    }

    cmdClose = new QPushButton(QStringLiteral("&Close"));
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setToolTip(QStringLiteral("Close this form"));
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

    connect(cmdClose, &QPushButton::clicked, this, [this] { m_editor->mnuCloseQuoteEd_Click(); });
    connect(dbcVehicle, QOverload<int>::of(&QComboBox::activated), this,
            [this](int) { dbcVehicle_Click(1); });
    connect(dbcRateClass, QOverload<int>::of(&QComboBox::activated), this,
            [this](int) { dbcRateClass_Click(1); });
    connect(dbgQuoteDetails, &QTableView::doubleClicked, this,
            [this](const QModelIndex&) { dbgQuoteDetails_DblClick(); });
    connect(m_viewModel, &RecordsetModel::inputRefused, this, &frmQuote::GridInputRefused);
    connect(m_viewModel, &RecordsetModel::rowWritten, this, [this](int) { UpdateTotals(); });
    m_viewModel->setEditCheck([this](int row, const QString& field, const QVariant& value) {
        return RefusalOfGridEdit(row, field, value);
    });
    connect(m_viewModel, &RecordsetModel::editRefused, this, [](int, int, const QString& reason) {
        MsgBox(reason, MsgButtons::OK, MsgIcon::Warning, QStringLiteral("Tavrin"));
    });
    m_viewModel->setWriteErrorHandler([](const RuntimeError& err) {
        ReportNonCriticalError(kModule, err,
                               QStringLiteral("dbgQuoteDetails_AfterColEdit:ErrorHandler"));
    });
    connect(dbgQuoteDetails->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] {
                UpdateTotals();
                if (m_editor)
                    m_editor->RefreshMenus();
            });
    for (QComboBox* box : {dbcVehicle, dbcRateClass, dblEmployee})
        box->installEventFilter(this);
}

bool frmQuote::eventFilter(QObject* watched, QEvent* event) {
    // The focus coming back from the box's own drop-down is no reason to read it again: the row
    // clicked or entered in the drop-down is taken after the drop-down has closed.
    if (event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        if (auto* box = qobject_cast<QComboBox*>(watched))
            RefillList(box);
    }
    return QWidget::eventFilter(watched, event);
}

void frmQuote::RefreshLists() {
    for (QComboBox* box : {dbcVehicle, dbcRateClass, dblEmployee})
        RefillList(box);
}

// Re-reads a list's source so that records added meanwhile appear, keeping the choice shown.
void frmQuote::RefillList(QComboBox* box) {
    if (m_filling)
        return;
    auto* model = qobject_cast<RecordsetModel*>(box->model());
    if (!model || !model->isBound())
        return;
    const QString kept = box->currentText();
    m_filling = true;
    try {
        Recordset rows =
            QuoteDB().OpenRecordset(model->recordset().Name(), RecordsetType::Snapshot);
        model->setRecordset(rows);
        box->setCurrentIndex(kept.isEmpty() ? -1 : box->findText(kept));
    } catch (const RuntimeError&) {
        // The list keeps what it showed.
    }
    m_filling = false;
}

bool frmQuote::Form_Load() {
    try {
        Database& db = QuoteDB();
        m_vehicles->setColumns({{QStringLiteral("VehicleDetails"), QStringLiteral("Vehicle")}});
        m_vehicles->setRecordset(
            db.OpenRecordset(QStringLiteral("AllVehicleDetails"), RecordsetType::Snapshot));
        m_clients->setRecordset(
            db.OpenRecordset(QStringLiteral("AllClientDetails2"), RecordsetType::Snapshot));
        m_employees->setColumns({{QStringLiteral("Initials"), QStringLiteral("Initials")}});
        m_employees->setRecordset(
            db.OpenRecordset(QStringLiteral("AllEmployeeDetails"), RecordsetType::Snapshot));
        m_rateClasses->setColumns({{QStringLiteral("Class"), QStringLiteral("Class")}});
        m_rateClasses->setRecordset(
            db.OpenRecordset(QStringLiteral("DistinctRates"), RecordsetType::Snapshot));
        dbcVehicle->setCurrentIndex(-1);
        dblEmployee->setCurrentIndex(-1);
        dbcRateClass->setCurrentIndex(-1);
        if (App().ConfigDB) {
            Recordset config =
                App().ConfigDB->OpenRecordset(QStringLiteral("Config"), RecordsetType::Snapshot);
            const QVariant org = FieldOf(config, QStringLiteral("Organisation"));
            if (!org.isNull())
                lblOrganisation->setText(org.toString());
        }
        CheckUnload = true;
        return true;
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("Form_Load:ErrorHandler"));
        return false;
    }
}

void frmQuote::OpenQuoteSource(qint32 quoteId) {
    m_quote = QuoteDB().OpenRecordset(QStringLiteral("SELECT * FROM Quote WHERE QuoteID = ?"),
                                      RecordsetType::Dynaset, {quoteId});
}

bool frmQuote::AddRecord() {
    for (int attempt = 1; attempt <= 2; ++attempt) {
        try {
            QString invoiceText;
            if (App().ConfigDB) {
                Recordset config = App().ConfigDB->OpenRecordset(QStringLiteral("Config"),
                                                                 RecordsetType::Snapshot);
                invoiceText = TextOf(FieldOf(config, QStringLiteral("InvoiceText")));
            }
            Recordset table =
                QuoteDB().OpenRecordset(QStringLiteral("Quote"), RecordsetType::Table);
            const QDateTime now = Clock::now();
            table.AddNew();
            table.Fields(QStringLiteral("Status")).SetValue(JobStatus::Quoted);
            table.Fields(QStringLiteral("InvoiceNotes")).SetValue(invoiceText);
            table.Fields(QStringLiteral("Date")).SetValue(now);
            table.Fields(QStringLiteral("LastModifiedDate")).SetValue(now);
            table.Update();
            table.SetBookmark(table.LastModified());
            const qint32 id = table.Fields(QStringLiteral("QuoteID")).Value().toInt();
            table.Close();
            OpenQuoteSource(id);
            RefreshDataSources();
            SwitchView(QuoteView::Estimate);
            SetUpQuoteDetailsGrid();
            UpdatesLocked = false;
            InitUnboundControls();
            return true;
        } catch (const RuntimeError& err) {
            UpdatesLocked = true;
            if (attempt == 2) {
                CheckUnload = false;
                ReportNonCriticalError(QStringLiteral("mdiQuoteEd"), err,
                                       QStringLiteral("AddRecord:AddRecordRetryErrorHandler"));
            }
        }
    }
    return false;
}

bool frmQuote::LoadQuote(qint32 quoteId) {
    if (m_quote.isOpen() && m_quote.EditMode() != EditModeType::None)
        m_quote.CancelUpdate();
    OpenQuoteSource(quoteId);
    if (m_quote.IsEOF())
        return false;
    RefreshDataSources();
    SwitchView(QuoteView::Estimate);
    SetUpQuoteDetailsGrid();
    UpdatesLocked = false;
    InitUnboundControls();
    return true;
}

qint32 frmQuote::QuoteID() const {
    return FieldOf(m_quote, QStringLiteral("QuoteID")).toInt();
}

int frmQuote::Status() const {
    return FieldOf(m_quote, QStringLiteral("Status")).toInt();
}

int frmQuote::QuoteRevisionNumber() const {
    return FieldOf(m_quote, QStringLiteral("Revision")).toInt();
}

std::optional<float> frmQuote::ConfigGST() {
    if (!App().ConfigDB)
        return std::nullopt;
    try {
        Recordset config =
            App().ConfigDB->OpenRecordset(QStringLiteral("Config"), RecordsetType::Snapshot);
        if (!config.HasField(QStringLiteral("GST")))
            return std::nullopt;
        const QVariant gst = FieldOf(config, QStringLiteral("GST"));
        if (gst.isNull())
            return std::nullopt;
        return gst.toFloat();
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

void frmQuote::RefreshDataSources() {
    try {
        const qint32 id = QuoteID();
        m_allLines = QuoteDB().OpenRecordset(QStringLiteral("QuoteDetailsGivenQuoteID"),
                                             RecordsetType::Dynaset, {id});
        QueryDef q = QuoteDB().QueryDefs(QStringLiteral("QuoteDetailsGivenQuoteIDAndRevision"));
        q.Parameters(QStringLiteral("parQuoteID")).SetValue(id);
        q.Parameters(QStringLiteral("parRevision")).SetValue(Revision);
        m_viewModel->setRecordset(q.OpenRecordset(RecordsetType::Dynaset));
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err,
                               QStringLiteral("RefreshDataSources:RefreshDataSourcesError"));
    }
}

void frmQuote::ReloadQuoteRecord() {
    try {
        const qint32 id = QuoteID();
        if (m_quote.isOpen() && m_quote.EditMode() != EditModeType::None)
            m_quote.CancelUpdate();
        OpenQuoteSource(id);
        txtQuoteRevision->setText(TextOf(FieldOf(m_quote, QStringLiteral("Revision"))));
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("ReloadQuoteRecord:ErrorHandler"));
    }
}

void frmQuote::InitUnboundControls() {
    try {
        if (m_quote.isOpen() && !m_quote.IsEOF())
            m_quote.Move(0);
    } catch (const RuntimeError&) {
    }
    ReadRecordIntoControls();
    if (!FieldOf(m_quote, QStringLiteral("VehicleID")).isNull())
        dbcVehicle_Click(1);
    if (!FieldOf(m_quote, QStringLiteral("RateClass")).isNull())
        dbcRateClass_Click(1);
    lblJobStatus->setText(ReturnJobStatus(Status()));
    UpdateTotals();
}

void frmQuote::ReadRecordIntoControls() {
    m_filling = true;
    txtQuoteNumber->setText(TextOf(FieldOf(m_quote, QStringLiteral("QuoteID"))));
    txtQuoteRevision->setText(TextOf(FieldOf(m_quote, QStringLiteral("Revision"))));
    txtDateTime->setText(DateTimeText(FieldOf(m_quote, QStringLiteral("Date"))));
    txtDateRequired->setText(DateText(FieldOf(m_quote, QStringLiteral("RequestedCompletionDate"))));
    txtClaimNo->setText(TextOf(FieldOf(m_quote, QStringLiteral("ClaimNo"))));
    txtAssessor->setText(TextOf(FieldOf(m_quote, QStringLiteral("Assessor"))));
    for (auto [box, field] : {std::pair{txtExcess, QStringLiteral("Excess")},
                              std::pair{txtDiscount, QStringLiteral("Discount")}}) {
        const QVariant v = FieldOf(m_quote, field);
        box->setText(v.isNull() ? QString() : FormatCurrency(v.value<Currency>()));
    }
    const QVariant vehicle = FieldOf(m_quote, QStringLiteral("VehicleID"));
    dbcVehicle->setCurrentIndex(
        vehicle.isNull() ? -1 : m_vehicles->findRow(QStringLiteral("VehicleID"), vehicle));
    const QVariant employee = FieldOf(m_quote, QStringLiteral("EmployeeID"));
    dblEmployee->setCurrentIndex(
        employee.isNull() ? -1 : m_employees->findRow(QStringLiteral("EmployeeID"), employee));
    QuoteRepositioned();
    m_filling = false;
}

void frmQuote::QuoteRepositioned() {
    if (UpdatesLocked)
        return;
    const QVariant rateClass = FieldOf(m_quote, QStringLiteral("RateClass"));
    if (!rateClass.isNull() && dbcRateClass->currentText() != rateClass.toString())
        dbcRateClass->setCurrentIndex(dbcRateClass->findText(rateClass.toString()));
    ValidateCurrencyField(txtExcess, true);
    ValidateCurrencyField(txtDiscount, true);
}

void frmQuote::WriteControlsIntoRecord() {
    if (!m_quote.isOpen() || m_quote.IsEOF())
        return;
    QList<std::pair<QString, QVariant>> changes;
    auto differs = [&](const QString& field, const QVariant& value) {
        const QVariant old = FieldOf(m_quote, field);
        if (old.isNull() != value.isNull() || (!old.isNull() && old != value))
            changes.append({field, value});
    };
    const int vehicleRow = dbcVehicle->currentIndex();
    differs(QStringLiteral("VehicleID"),
            vehicleRow < 0 ? QVariant()
                           : m_vehicles->value(vehicleRow, QStringLiteral("VehicleID")));
    const int employeeRow = dblEmployee->currentIndex();
    differs(QStringLiteral("EmployeeID"),
            employeeRow < 0 ? QVariant()
                            : m_employees->value(employeeRow, QStringLiteral("EmployeeID")));
    const auto required = ReadDate(txtDateRequired->text());
    differs(QStringLiteral("RequestedCompletionDate"),
            required ? QVariant(QDateTime(required->date(), QTime(0, 0))) : QVariant());
    for (auto [box, field] : {std::pair{txtClaimNo, QStringLiteral("ClaimNo")},
                              std::pair{txtAssessor, QStringLiteral("Assessor")}}) {
        const QVariant old = FieldOf(m_quote, field);
        if (box->text() != TextOf(old))
            changes.append({field, box->text().isEmpty() && old.isNull() ? QVariant()
                                                                         : QVariant(box->text())});
    }
    for (auto [box, field] : {std::pair{txtExcess, QStringLiteral("Excess")},
                              std::pair{txtDiscount, QStringLiteral("Discount")}}) {
        const Currency amount = QuoteTotals::amountInBox(box->text()).value_or(Currency());
        differs(field, QVariant::fromValue(amount));
    }
    if (!changes.isEmpty())
        StoreQuoteFields(changes);
}

bool frmQuote::SaveRecord() {
    if (UpdatesLocked)
        return true;
    CancelUnload = false;
    if (!ValidateQuoteFields()) {
        CancelUnload = true;
        return false;
    }
    try {
        WriteControlsIntoRecord();
        return true;
    } catch (const RuntimeError& err) {
        try {
            if (m_quote.EditMode() != EditModeType::None)
                m_quote.CancelUpdate();
        } catch (const RuntimeError&) {
        }
        ReportNonCriticalError(kModule, err, QStringLiteral("SaveRecord:ErrorHandler"));
        return false;
    }
}

void frmQuote::SetFormCaption() {
    SavedFormCaption = dbcVehicle->currentText().trimmed();
    setWindowTitle(QuoteWindowCaption(SavedFormCaption, Revision));
    if (parentWidget())
        parentWidget()->setWindowTitle(windowTitle());
}

void frmQuote::SwitchView(int view) {
    Revision = view;
    SetFormCaption();
    lblViewTotalName->setText(ViewName(view) + QLatin1Char(':'));
    try {
        QueryDef q = QuoteDB().QueryDefs(QStringLiteral("QuoteDetailsGivenQuoteIDAndRevision"));
        q.Parameters(QStringLiteral("parQuoteID")).SetValue(QuoteID());
        q.Parameters(QStringLiteral("parRevision")).SetValue(view);
        m_viewModel->setRecordset(q.OpenRecordset(RecordsetType::Dynaset));
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("SwitchView:ErrorHandler"));
    }
    SetViewTotalsFrameCaption();
    UpdateTotals();
}

void frmQuote::SetUpQuoteDetailsGrid() {
    using F = RecordsetModel::Format;
    m_viewModel->setColumns(
        {{QStringLiteral("Type"), QString()},
         {QStringLiteral("Name"), QStringLiteral("Description"), F::Plain, true},
         {QStringLiteral("Units"), QStringLiteral("Quantity / Hours"), F::Plain, true},
         {QStringLiteral("AdjustedCharge"), QStringLiteral("Charge / Rate"), F::Currency, true},
         {QStringLiteral("Markup"), QStringLiteral("Markup"), F::Percent, true},
         {QStringLiteral("Freight"), QStringLiteral("Freight"), F::Percent, true},
         {QStringLiteral("Subtotal"), QStringLiteral("Subtotal"), F::Currency, false}});
    dbgQuoteDetails->setEnabled(true);
    dbgQuoteDetails->setColumnHidden(0, true);
    QHeaderView* header = dbgQuoteDetails->horizontalHeader();
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    for (int c = 2; c <= 6; ++c)
        header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    header->setMinimumSectionSize(90);
}

bool frmQuote::ValidateQuoteFields() {
    if (!ValidateCurrencyField(txtExcess, true))
        return false;
    if (!ValidateCurrencyField(txtDiscount, true))
        return false;
    return ValidateDateField(txtDateRequired) != 0;
}

QList<QuoteLine> frmQuote::ReadQuoteLines() {
    // The line's id only when rows are selected.
    return ReadLines(SelectedRowCount() > 0);
}

QList<QuoteLine> frmQuote::ReadLines(bool withIds) {
    // Type and view travel as one number.
    QList<QuoteLine> lines;
    Recordset rs = QuoteDB().OpenRecordset(
        QStringLiteral("SELECT Type * 256 + Revision AS Kind, AdjustedCharge, Units, Markup, "
                       "Freight") +
            (withIds ? QStringLiteral(", QuoteDetailID") : QString()) +
            QStringLiteral(" FROM QuoteDetail WHERE QuoteID = ?"),
        RecordsetType::ForwardOnly, {QuoteID()});
    const ::Field kind = rs.Fields(0), charge = rs.Fields(1), units = rs.Fields(2),
                  markup = rs.Fields(3), freight = rs.Fields(4);
    while (!rs.IsEOF()) {
        QuoteLine line;
        const int k = kind.Value().toInt();
        line.type = k >> 8;
        line.revision = k & 0xFF;
        line.adjustedCharge = charge.Value().value<Currency>();
        line.units = units.Value().toFloat();
        line.markup = markup.Value().toFloat();
        line.freight = freight.Value().toFloat();
        if (withIds)
            line.quoteDetailId = rs.Fields(5).Value().toInt();
        lines.append(line);
        rs.MoveNext();
    }
    return lines;
}

void frmQuote::UpdateTotals() {
    if (UpdatesLocked || !ValidateQuoteFields())
        return;
    try {
        const QList<QuoteLine> lines = ReadQuoteLines();
        const Currency discount =
            QuoteTotals::amountInBox(txtDiscount->text()).value_or(Currency());
        const Currency excess = QuoteTotals::amountInBox(txtExcess->text()).value_or(Currency());
        m_totals = QuoteTotals::calculate(lines, Revision, SelectedQuoteDetailIDs(), ConfigGST(),
                                          discount, excess);
        ShowTotals(m_totals);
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
    const int count = SelectedRowCount();
    frmViewTotals->setTitle(QuoteTotals::viewTotalsFrameCaption(Revision, count));
    return count;
}

int frmQuote::ViewLineCount() const {
    return m_viewModel->rowCount();
}

int frmQuote::SelectedRowCount() const {
    if (!dbgQuoteDetails->selectionModel())
        return 0;
    return int(dbgQuoteDetails->selectionModel()->selectedRows().size());
}

QList<QByteArray> frmQuote::GetCollectionFromSelBookmarks() const {
    QList<QByteArray> bookmarks;
    if (!dbgQuoteDetails->selectionModel())
        return bookmarks;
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

void frmQuote::dbcVehicle_Click(int Area) {
    const int row = dbcVehicle->currentIndex();
    if (Area == 0 || row < 0)
        return;
    auto field = [&](const QString& name) { return TextOf(m_vehicles->value(row, name)); };
    lblChassis->setText(field(QStringLiteral("Chassis")));
    lblBody->setText(field(QStringLiteral("Body")));
    lblColour->setText(field(QStringLiteral("Colour")));
    txtInsurance->setPlainText(field(QStringLiteral("Insurer")));
    const QVariant clientId = m_vehicles->value(row, QStringLiteral("ClientID"));
    try {
        Recordset& clients = m_clients->recordset();
        bool found = false;
        if (clients.isOpen() && !clientId.isNull() && !(clients.IsBOF() && clients.IsEOF())) {
            clients.FindFirst(QStringLiteral("ClientID = ?"), {clientId});
            found = !clients.NoMatch();
        }
        if (!found) {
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
            lblPhoneNumber->setText(phone.isEmpty() ? QString()
                                                    : QStringLiteral("(Phone) ") + phone);
            lblFaxNumber->setText(fax.isEmpty() ? QString()
                                                : QStringLiteral("(Alt. phone) ") + fax);
        }
        SetFormCaption();
        m_partsEnabled = true;
        cmdParts->setEnabled(true);
        if (m_editor)
            m_editor->RefreshMenus();
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("dbcVehicle_Click:ErrorHandler"));
    }
}

bool frmQuote::SelectVehicleByPrefix(const QString& text) {
    for (int row = 0; row < m_vehicles->rowCount(); ++row) {
        if (TextOf(m_vehicles->value(row, QStringLiteral("VehicleDetails")))
                .startsWith(text, Qt::CaseInsensitive)) {
            dbcVehicle->setCurrentIndex(row);
            return true;
        }
    }
    dbcVehicle->setCurrentIndex(-1);
    return false;
}

void frmQuote::dbcRateClass_Click(int Area) {
    const QString text = dbcRateClass->currentText();
    if (Area == 0 || text.isEmpty())
        return;
    m_ratesEnabled = true;
    cmdRates->setEnabled(true);
    if (m_editor)
        m_editor->RefreshMenus();
    try {
        const QVariant stored = FieldOf(m_quote, QStringLiteral("RateClass"));
        if (stored.isNull() || stored.toString() != text) {
            StoreQuoteFields({{QStringLiteral("RateClass"), text}});
        }
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("dbcRateClass_Click:UpdateError"));
    }
}

QString frmQuote::VehicleMake(const QString& field) const {
    const int row = dbcVehicle->currentIndex();
    return row < 0 ? QString() : TextOf(m_vehicles->value(row, field));
}

void frmQuote::cmdParts_Click() {
    frmMarkup markup(App(), this);
    for (;;) {
        frmPart part(App(), this, &markup);
        if (!part.SetInterfaceData(QStringLiteral(""), Currency(), 1, 0, 0, 0, 0))
            break;
        part.SetVehicleType(
            VehicleMake(QStringLiteral("Make")), VehicleMake(QStringLiteral("Model")),
            VehicleMake(QStringLiteral("Year")), VehicleMake(QStringLiteral("Body")));
        part.exec();
        const frmPart::InterfaceData d = part.GetInterfaceData();
        if (d.CancelFlag == 0)
            AddPart(d.ItemID, d.Name, d.Qty, d.CostPerUnit, d.Markup, d.Freight, d.ItemType,
                    d.ItemAttrib, true);
        UpdateTotals();
        if (d.CancelFlag != 0)
            break;
    }
    setFocus();
}

void frmQuote::cmdRates_Click() {
    for (;;) {
        frmLabour labour(App(), this);
        Recordset rates;
        try {
            QueryDef q = QuoteDB().QueryDefs(QStringLiteral("RateDetailsGivenClass"));
            q.Parameters(QStringLiteral("parClass")).SetValue(dbcRateClass->currentText());
            rates = q.OpenRecordset(RecordsetType::Snapshot);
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
        if (d.CancelFlag == 0)
            AddLabour(d.Description, d.Hrs, d.Rate, d.ItemType, d.RateTypeID, true);
        UpdateTotals();
        if (d.CancelFlag != 0)
            break;
    }
    setFocus();
}

void frmQuote::AddPart(qint32 ItemID, const QString& Name, float Units, Currency CostPerUnit,
                       float Markup, float Freight, int ItemType, int ItemAttrib, bool IsNewLine) {
    LineValues line{LineKind::Part, ItemID,  Name,     Units,      CostPerUnit,
                    Markup,         Freight, ItemType, ItemAttrib, 0};
    WriteLine(line, IsNewLine);
}

void frmQuote::AddLabour(const QString& Description, float Hours, Currency Rate, int ItemType,
                         qint32 RateTypeID, bool IsNewLine) {
    LineValues line{LineKind::Labour, -1, Description, Hours, Rate, 0, 0, ItemType, 0, RateTypeID};
    WriteLine(line, IsNewLine);
}

int frmQuote::TryWriteLine(const LineValues& line, bool addNew, qint32& id) {
    Recordset& view = m_viewModel->recordset();
    int size = 255;
    try {
        if (addNew) {
            Recordset max = QuoteDB().OpenRecordset(
                QStringLiteral("SELECT Max(QuoteDetailID) AS LastID FROM QuoteDetail"),
                RecordsetType::Snapshot);
            id = max.IsEOF() || max.Fields(0).IsNull() ? 1 : max.Fields(0).Value().toInt() + 1;
            view.AddNew();
            view.Fields(QStringLiteral("QuoteDetailID")).SetValue(id);
        } else {
            view.FindFirst(QStringLiteral("QuoteDetailID = ?"), {id});
            if (view.NoMatch())
                return 4;
            view.Edit();
        }
        size = view.Fields(QStringLiteral("Name")).Size();
        view.Fields(QStringLiteral("QuoteID")).SetValue(QuoteID());
        if (line.kind == LineKind::Part && line.itemId >= 0)
            view.Fields(QStringLiteral("ItemID")).SetValue(line.itemId);
        view.Fields(QStringLiteral("Name")).SetValue(CutName(line.name, size));
        view.Fields(QStringLiteral("Units")).SetValue(line.units);
        view.Fields(QStringLiteral("AdjustedCharge")).SetValue(QVariant::fromValue(line.charge));
        view.Fields(QStringLiteral("Type")).SetValue(line.type);
        view.Fields(QStringLiteral("Markup")).SetValue(line.markup);
        view.Fields(QStringLiteral("Freight")).SetValue(line.freight);
        view.Fields(QStringLiteral("Revision")).SetValue(Revision);
        if (line.kind == LineKind::Part)
            view.Fields(QStringLiteral("Attrib")).SetValue(line.attrib);
        else
            view.Fields(QStringLiteral("RateTypeID")).SetValue(line.rateTypeId);
        view.Update();
    } catch (const RuntimeError&) {
        try {
            if (view.EditMode() != EditModeType::None)
                view.CancelUpdate();
        } catch (const RuntimeError&) {
        }
        return addNew ? 1 : 2;
    }
    try {
        Recordset check = QuoteDB().OpenRecordset(
            QStringLiteral("SELECT Name FROM QuoteDetail WHERE QuoteDetailID = ?"),
            RecordsetType::Snapshot, {id});
        if (check.IsEOF())
            return 4;
        return check.Fields(0).Value().toString() == CutName(line.name, size) ? 0 : 3;
    } catch (const RuntimeError&) {
        return 4;
    }
}

QString frmQuote::RefusalOfLine(const QuoteLine& line) {
    return QuoteTotals::lineRefusal(ReadLines(true), line, ConfigGST());
}

QString frmQuote::RefusalOfGridEdit(int row, const QString& field, const QVariant& value) {
    const auto cell = [&](const QString& name) {
        return name == field ? value : m_viewModel->value(row, name);
    };
    QuoteLine line;
    line.quoteDetailId = cell(QStringLiteral("QuoteDetailID")).toInt();
    line.type = cell(QStringLiteral("Type")).toInt();
    line.revision = cell(QStringLiteral("Revision")).toInt();
    line.adjustedCharge = cell(QStringLiteral("AdjustedCharge")).value<Currency>();
    line.units = cell(QStringLiteral("Units")).toFloat();
    line.markup = cell(QStringLiteral("Markup")).toFloat();
    line.freight = cell(QStringLiteral("Freight")).toFloat();
    return RefusalOfLine(line);
}

void frmQuote::WriteLine(const LineValues& line, bool isNewLine) {
    const bool part = line.kind == LineKind::Part;
    const QString procedure = part ? QStringLiteral("AddPart") : QStringLiteral("AddLabour");
    qint32 id = 0;
    if (!isNewLine) {
        const int row = dbgQuoteDetails->currentIndex().row();
        id = m_viewModel->value(row < 0 ? 0 : row, QStringLiteral("QuoteDetailID")).toInt();
    }
    QuoteLine candidate;
    candidate.quoteDetailId = id;
    candidate.type = line.type;
    candidate.revision = Revision;
    candidate.adjustedCharge = line.charge;
    candidate.units = line.units;
    candidate.markup = line.markup;
    candidate.freight = line.freight;
    try {
        if (const QString refusal = RefusalOfLine(candidate); !refusal.isEmpty()) {
            MsgBox(refusal, MsgButtons::OK, MsgIcon::Warning, QStringLiteral("Tavrin"));
            return;
        }
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, procedure + QStringLiteral(":ErrorHandler"));
        return;
    }
    bool addNew = isNewLine;
    int failure = 0;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        failure = TryWriteLine(line, addNew, id);
        if (failure == 0)
            break;
        if (attempt == 1) {
            RefreshDataSources();
            // A new line whose name came back wrong is edited, not added again.
            if (isNewLine && failure == 3)
                addNew = false;
        }
    }
    if (failure == 0) {
        IncrementQuoteRevisionNumber();
        SetQuoteLastModifiedDateToNow();
        m_viewModel->refresh();
        return;
    }
    const QString kind = part ? QStringLiteral("part") : QStringLiteral("labour item");
    QString text;
    long code = InternalError::WRITING_QUOTEDETAIL_RECORD;
    switch (failure) {
    case 1:
        text = QStringLiteral("error adding new ") + kind + QStringLiteral(" '") + line.name +
               QLatin1Char('\'');
        break;
    case 2:
        text = QStringLiteral("error editing existing ") + kind + QStringLiteral(" '") + line.name +
               QLatin1Char('\'');
        break;
    case 3:
        text =
            QStringLiteral("field 'Name' corrupted after successful addition or update of ") + kind;
        code = InternalError::RECORD_CORRUPTED;
        break;
    default:
        text = QStringLiteral("error finding the last added or edited ") + kind +
               QStringLiteral(" record 'QuoteDetailID' = '") + QString::number(id) +
               QLatin1Char('\'');
        code = InternalError::FINDFIRST_QUOTEDETAILID_FAILED;
        break;
    }
    ReportInternalError(kModule, procedure, text, code);
    m_viewModel->refresh();
}

void frmQuote::dbgQuoteDetails_DblClick() {
    if (ViewLineCount() == 0) {
        MsgBox(QStringLiteral("This quote has no charge items to edit."), MsgButtons::OK,
               MsgIcon::Information, QStringLiteral("Tavrin"));
        return;
    }
    try {
        int row = dbgQuoteDetails->currentIndex().row();
        if (row < 0) {
            row = 0;
            dbgQuoteDetails->setCurrentIndex(m_viewModel->index(0, 1));
        }
        auto value = [&](const QString& f) { return m_viewModel->value(row, f); };
        const int type = value(QStringLiteral("Type")).toInt();
        if (IsPartsItemType(type)) {
            frmMarkup markup(App(), this);
            frmPart part(App(), this, &markup);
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
            frmLabour labour(App(), this);
            QueryDef q = QuoteDB().QueryDefs(QStringLiteral("RateDetailsGivenClass"));
            q.Parameters(QStringLiteral("parClass")).SetValue(dbcRateClass->currentText());
            Recordset rates = q.OpenRecordset(RecordsetType::Snapshot);
            if (labour.SetInterfaceData(
                    dbcRateClass->currentText(), rates, VehicleMake(QStringLiteral("Make")),
                    VehicleMake(QStringLiteral("Model")), VehicleMake(QStringLiteral("Year")),
                    VehicleMake(QStringLiteral("Body")), TextOf(value(QStringLiteral("Name"))),
                    value(QStringLiteral("AdjustedCharge")).value<Currency>(),
                    value(QStringLiteral("Units")).toFloat(), type,
                    value(QStringLiteral("RateTypeID")).toInt())) {
                labour.exec();
                const frmLabour::InterfaceData d = labour.GetInterfaceData();
                if (d.CancelFlag == 0)
                    AddLabour(d.Description, d.Hrs, d.Rate, d.ItemType, d.RateTypeID, false);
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
    UpdateTotals();
}

void frmQuote::StoreQuoteFields(const QList<std::pair<QString, QVariant>>& values) {
    if (m_quote.EditMode() == EditModeType::None)
        m_quote.Edit();
    for (const auto& [field, value] : values)
        m_quote.Fields(field).SetValue(value);
    m_quote.Update();
}

void frmQuote::SetQuoteLastModifiedDateToNow() {
    try {
        StoreQuoteFields({{QStringLiteral("LastModifiedDate"), Clock::now()}});
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err,
                               QStringLiteral("SetQuoteLastModifiedDateToNow:ErrorHandler"));
    }
}

void frmQuote::IncrementQuoteRevisionNumber() {
    try {
        const qint32 id = QuoteID();
        RevisionPromptList& list = m_editor->RevisionPrompts();
        if (!list.promptNeeded(id, Status()))
            return;
        const int revision = QuoteRevisionNumber();
        frmGenSetting prompt(this);
        prompt.SetupCheckBox(QString(), false, 0);
        prompt.SetupCommandButton(0, QStringLiteral("&Yes"), true, true, false);
        prompt.SetupCommandButton(1, QStringLiteral("&No"), true, false, true);
        prompt.SetHideOnUnload();
        prompt.SetupMainCaption(RevisionPromptList::promptText(id, Status(), revision));
        prompt.exec();
        if (!prompt.GetCancelledState()) {
            if (prompt.GetCommandButtonValue() == 0) {
                StoreQuoteFields({{QStringLiteral("Revision"), revision + 1}});
                txtQuoteRevision->setText(QString::number(revision + 1));
            }
            list.MarkQuoteAsRevisionIncremented(id);
        }
        prompt.ResetHideOnUnload();
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err,
                               QStringLiteral("IncrementQuoteRevisionNumber:ErrorHandler"));
    }
}

void frmQuote::DisplayQuoteProperties() {
    try {
        frmQuoteProperties properties(this);
        properties.SetQuoteRecordset(&m_quote);
        properties.PopulateQuotePropertiesUI();
        properties.exec();
        txtQuoteRevision->setText(TextOf(FieldOf(m_quote, QStringLiteral("Revision"))));
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("DisplayQuoteProperties:ErrorHandler"));
    }
}

void frmQuote::GridInputRefused(int, int column, const QString& text) {
    const bool money =
        m_viewModel->columns().value(column).format == RecordsetModel::Format::Currency;
    MsgBox(QLatin1Char('\'') + text + QLatin1Char('\'') +
               (money ? QStringLiteral(" is not a valid currency amount.")
                      : QStringLiteral(" is not a valid number.")),
           MsgButtons::OK, MsgIcon::Warning, QStringLiteral("Tavrin"));
}

void frmQuote::closeEvent(QCloseEvent* event) {
    if (App().IsShuttingDown) {
        event->accept();
        return;
    }
    if (!UpdatesLocked && CheckUnload) {
        SaveRecord();
        if (CancelUnload) {
            CancelUnload = false;
            event->ignore();
            return;
        }
    }
    if (CheckUnload && m_editor)
        m_editor->BuildQuoteList();
    event->accept();
    if (m_editor)
        m_editor->QuoteClosed(this);
}
