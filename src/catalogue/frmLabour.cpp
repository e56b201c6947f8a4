/*
 * Edits one labour line of a quote. SetInterfaceData binds the rate class's rates to the subclass
 * list and, for an existing line, fills the boxes and reselects that line's rate. Picking a
 * subclass sets the item type, description, rate, last-modified date and age from that rate row;
 * it also enables Select Part for a remove-and-replace rate, which appends the chosen part's name
 * and may take its hours. OK checks the boxes, requires a type from 2 to 4, confirms zero values
 * and copies the current row's rate type. GetInterfaceData returns the settled line only after OK
 * or Close.
 */
#include "catalogue/frmLabour.h"

#include "catalogue/ChargeItemChecks.h"
#include "catalogue/PartSearchBoxes.h"
#include "catalogue/PartsCatalogue.h"
#include "catalogue/frmPartSearch.h"
#include "catalogue/frmPartsList.h"
#include "core/Clock.h"
#include "core/InternalError.h"
#include "core/RegionalRules.h"
#include "database/Database.h"
#include "ui/AccessibleNames.h"
#include "ui/ClipboardToolBar.h"
#include "ui/DialogControls.h"
#include "ui/ErrorReporter.h"
#include "ui/FieldChecks.h"
#include "ui/Prompter.h"
#include "ui/ReportedDuration.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kModule = QStringLiteral("frmLabour");
// The caption of this dialog's message boxes.
const QString kTavrin = QStringLiteral("Tavrin");

} // namespace

frmLabour::frmLabour(Session& session, QWidget* parent) : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("frmLabour"));
    setWindowTitle(QStringLiteral("Charge Items: Labour"));
    QToolBar* toolBar = CreateClipboardToolBar(this);

    txtRateClass = readOnlyBox(this, QStringLiteral("txtRateClass"));
    txtLastModified = readOnlyBox(this, QStringLiteral("txtLastModified"));
    txtRateDuration = readOnlyBox(this, QStringLiteral("txtRateDuration"));

    // The list shows only the SubClass column, captioned "Subclass". Every other field is read
    // from the bound rates' current record.
    m_rates = new RecordsetModel(this);
    m_rates->setColumns({{QStringLiteral("SubClass"), QStringLiteral("Subclass")}});
    dblRateSubClass = new QListView(this);
    dblRateSubClass->setObjectName(QStringLiteral("dblRateSubClass"));
    dblRateSubClass->setModel(m_rates);
    dblRateSubClass->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dblRateSubClass->setAlternatingRowColors(true);
    dblRateSubClass->setToolTip(QStringLiteral("List of available rates (subclasses)"));
    // A click or key pick calls dblRateSubClass_Click with the row, which makes that row the
    // current record.
    PartSearchBoxes::pickOnClickOrKeys(dblRateSubClass,
                                       [this](int row) { dblRateSubClass_Click(row); });
    cmdSelectPart =
        makeButton(this, QStringLiteral("cmdSelectPart"), QStringLiteral("&Select Part"));
    // Disabled until a remove-and-replace rate (type 2) is picked.
    cmdSelectPart->setEnabled(false);
    connect(cmdSelectPart, &QPushButton::clicked, this, &frmLabour::cmdSelectPart_Click);

    txtDescription = new QLineEdit(this);
    txtDescription->setObjectName(QStringLiteral("txtDescription"));
    txtDescription->setMaxLength(255);
    cmdPartsList = makeButton(this, QStringLiteral("cmdPartsList"), QStringLiteral("..."));
    cmdPartsList->setToolTip(QStringLiteral("Standard Parts List"));
    cmdPartsList->setFixedWidth(
        cmdPartsList->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    connect(cmdPartsList, &QPushButton::clicked, this, [this] {
        if (!m_partsList)
            m_partsList = new frmPartsList(this);
        m_partsList->exec();
    });
    // A new line starts with a zero rate and zero hours. SetInterfaceData overwrites these only
    // for an existing line.
    txtRate = new QLineEdit(QStringLiteral("$0.0"), this);
    txtRate->setObjectName(QStringLiteral("txtRate"));
    txtHours = new QLineEdit(QStringLiteral("0"), this);
    txtHours->setObjectName(QStringLiteral("txtHours"));
    for (QWidget* box : {txtDescription, txtRate, txtHours})
        PartSearchBoxes::selectAllOnFocus(box);

    auto* ratesFrame = new QGroupBox(QStringLiteral("Rates List - Subclasses"), this);
    auto* ratesLayout = new QVBoxLayout(ratesFrame);
    ratesLayout->addWidget(dblRateSubClass, 1);
    ratesLayout->addWidget(cmdSelectPart, 0, Qt::AlignLeft);

    auto* details = new QGroupBox(QStringLiteral("Labour"), this);
    auto* grid = new QGridLayout(details);
    grid->setColumnStretch(1, 1);
    // The label's buddy is the box even when the row holds a layout, so the Description mnemonic
    // focuses the text box rather than the button beside it.
    auto addRow = [&](int row, const QString& caption, QWidget* box, QLayout* boxLayout = nullptr) {
        auto* label = new QLabel(caption, details);
        label->setBuddy(box);
        grid->addWidget(label, row, 0);
        if (boxLayout)
            grid->addLayout(boxLayout, row, 1);
        else
            grid->addWidget(box, row, 1);
    };
    addRow(0, QStringLiteral("Rate Class"), txtRateClass);
    addRow(1, QStringLiteral("Rate last modified on"), txtLastModified);
    addRow(2, QStringLiteral("Rate Duration"), txtRateDuration);
    auto* descriptionRow = new QHBoxLayout;
    descriptionRow->setSpacing(4);
    descriptionRow->addWidget(txtDescription, 1);
    descriptionRow->addWidget(cmdPartsList);
    addRow(3, QStringLiteral("&Description"), txtDescription, descriptionRow);
    addRow(4, QStringLiteral("Adjusted &Rate"), txtRate);
    addRow(5, QStringLiteral("&Hours"), txtHours);

    auto* tip = new QLabel(QStringLiteral("Tip: you can select from the list of available parts "
                                          "when adding 'Remove and Replace' charge items, rather "
                                          "than entering the information manually."),
                           this);
    tip->setWordWrap(true);
    tip->setEnabled(false);

    auto* right = new QVBoxLayout;
    right->addWidget(details);
    right->addWidget(tip);
    right->addStretch();

    cmdOk = makeButton(this, QStringLiteral("cmdOk"), QStringLiteral("&OK"));
    cmdOk->setDefault(true);
    cmdClose = makeButton(this, QStringLiteral("cmdClose"), QStringLiteral("&Close"));
    connect(cmdOk, &QPushButton::clicked, this, &frmLabour::cmdOk_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmLabour::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdClose);

    auto* columns = new QHBoxLayout;
    // The rates list takes two fifths of the width and the details three fifths.
    columns->addWidget(ratesFrame, 2);
    columns->addLayout(right, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);
    resize(760, 420);
    // Gives the list an accessible name matching its frame's caption.
    SetAccessibleNames(this, {{"dblRateSubClass", "Rates List - Subclasses"}});
}

frmLabour::~frmLabour() {
    // If the parts list is already gone, the QPointer is null and the delete does nothing.
    delete m_partsList;
}

// Returns every rate of the class together with its type's name from RateType. The LEFT JOIN keeps
// a rate whose RateTypeID matches no type, with a null RateTypeName. Rows are sorted by SubClass
// descending, and the class is bound as a parameter.
Recordset frmLabour::RatesOfClass(Database& db, const QString& rateClass) {
    return db.OpenRecordset(
        QStringLiteral("SELECT SubClass, Rate, Type, LastModified, Rate.RateTypeID, RateType.Name "
                       "AS RateTypeName FROM Rate LEFT JOIN RateType ON Rate.RateTypeID = "
                       "RateType.RateTypeID WHERE Class = ? ORDER BY SubClass DESC"),
        RecordsetType::Snapshot, {rateClass});
}

bool frmLabour::SetInterfaceData(const QString& RatesBase, const Recordset& Rates,
                                 const QString& Make, const QString& Model, const QString& Year,
                                 const QString& Body, const QString& Description, Currency Rate,
                                 float Hrs, int ItemType, qint32 RateTypeID,
                                 const QString& RateTypeName) {
    // A null QString is refused, but an empty one is accepted, which is how a new line is passed.
    if (Description.isNull()) {
        ReportInternalError(kModule, QStringLiteral("SetInterfaceData"),
                            QStringLiteral("'Description' argument is NULL"),
                            InternalError::NULL_DESCRIPTION);
        return false;
    }
    // Kept for the part search that Select Part opens.
    m_make = Make;
    m_model = Model;
    m_year = Year;
    m_body = Body;
    // Stored up front so that a line closed without a rate pick still returns the caller's values,
    // including RateTypeID and RateTypeName.
    m_data.Description = Description;
    m_data.Rate = Rate;
    m_data.Hrs = Hrs;
    m_data.ItemType = ItemType;
    m_data.RateTypeID = RateTypeID;
    m_data.RateTypeName = RateTypeName;
    try {
        m_rates->setRecordset(Rates);
        dblRateSubClass->setEnabled(true);
        txtRateClass->setText(RatesBase);
        // Type 0 is a new line, whose boxes keep their defaults. An existing line shows its
        // trimmed class, description, rate and hours.
        if (ItemType != 0) {
            txtRateClass->setText(RatesBase.trimmed());
            txtDescription->setText(Description.trimmed());
            txtRate->setText(FormatCurrency(Rate));
            txtHours->setText(FormatNumber(Hrs));
        }
        // Reselects the edited line's rate by RateTypeID without going through
        // dblRateSubClass_Click, so the boxes keep the line's own values. m_ratePicked makes OK
        // reread the type ID and name from that row. When no rate matches, nothing is selected and
        // the caller's type stays.
        if (RateTypeID > 0 && m_rates->isBound()) {
            Recordset& rows = m_rates->recordset();
            rows.FindFirst(QStringLiteral("RateTypeID = ?"), {RateTypeID});
            if (!rows.NoMatch()) {
                dblRateSubClass->setCurrentIndex(m_rates->index(m_rates->currentRow(), 0));
                m_ratePicked = true;
            }
        }
    } catch (const RuntimeError& err) {
        // A failure is reported, but the call still returns true; only a null Description makes it
        // false.
        ReportNonCriticalError(kModule, err, QStringLiteral("SetInterfaceData:ErrorHandler"));
    }
    return true;
}

void frmLabour::dblRateSubClass_Click(int row) {
    // Negative rows, and rows the model cannot move to, are ignored and leave the boxes as they
    // were.
    if (row < 0)
        return;
    try {
        if (!m_rates->moveTo(row))
            return;
        m_ratePicked = true;
        const Recordset& rs = m_rates->recordset();
        const int type = rs.Fields(QStringLiteral("Type")).Value().toInt();
        // SetType also replaces the description with this rate's subclass text. A type outside 2
        // to 4 is reported and leaves the item type unchanged, while the rate and dates below are
        // still shown.
        SetType(type);
        const QVariant rate = rs.Fields(QStringLiteral("Rate")).Value();
        // A null rate shows as zero.
        txtRate->setText(FormatCurrency(rate.isNull() ? Currency() : rate.value<Currency>()));
        const QDateTime modified = rs.Fields(QStringLiteral("LastModified")).Value().toDateTime();
        txtLastModified->setText(LastModifiedText(modified));
        // The age is shown only for a valid LastModified; otherwise the box is cleared.
        txtRateDuration->setText(
            modified.isValid() ? CDateTimeRangeToDuration(modified, Clock::now()) : QString());
        // Re-evaluated on every pick, so picking a repair or paint rate disables Select Part
        // again.
        cmdSelectPart->setEnabled(type == 2);
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err,
                               QStringLiteral("dblRateSubClass_Click:RateClassClickError"));
    }
}

void frmLabour::SetType(int ItemType) {
    // Only 2 (remove and replace), 3 (repair) and 4 (paint) are accepted. The description comes
    // from the SubClass of the rates' current record, so the rates must stand on the row whose
    // type is given. The text is selected so that typing replaces it.
    if (ItemType < 2 || ItemType > 4) {
        ReportInternalError(kModule, QStringLiteral("SetType"),
                            QStringLiteral("argument 'ItemType' refers to a type other than "
                                           "remove\\replace, repair or paint - value = ") +
                                QString::number(ItemType),
                            InternalError::INVALID_RATETYPE);
        return;
    }
    m_data.ItemType = ItemType;
    const QVariant subClass = m_rates->recordset().Fields(QStringLiteral("SubClass")).Value();
    // A null SubClass clears the description.
    txtDescription->setText(subClass.isNull() ? QString() : subClass.toString().trimmed());
    txtDescription->selectAll();
}

void frmLabour::cmdSelectPart_Click() {
    frmPartSearch search(m_session, this);
    // The search starts from the line's vehicle as SetInterfaceData gave it; cancelling the search
    // changes nothing.
    search.SetInterfaceData(m_make, m_model, m_year, m_body);
    search.exec();
    const frmPartSearch::InterfaceData part = search.GetInterfaceData();
    if (part.CancelFlag != 0)
        return;
    // Hours are taken only when the part has more than zero remove-and-replace hours. A part with
    // -1 or 0 leaves the hours already entered.
    if (part.RRUnits > 0)
        txtHours->setText(FormatNumber(part.RRUnits));
    // The part's name is appended in parentheses, so "Bumper" with the part "Front bar" becomes
    // "Bumper (Front bar)". Each further pick appends another.
    txtDescription->setText(txtDescription->text() + QStringLiteral(" (") + part.Name +
                            QLatin1Char(')'));
    txtDescription->setFocus();
    txtDescription->selectAll();
}

void frmLabour::cmdOk_Click() {
    // The boxes are checked first and the rate pick only after them. Zero values are confirmed
    // last, so no prompt appears for a line that would be refused anyway.
    if (!ChargeItemChecks::LabourBoxesValid(txtDescription->text(), txtRate, txtHours))
        return;
    // LabourBoxesValid has already checked the hours; text that fails to parse falls back to 0.
    const double hours = ReadNumber(txtHours->text()).value_or(0);
    if (m_data.ItemType < 2 || m_data.ItemType > 4) {
        MsgBox(QStringLiteral("Please pick a rate from the 'Rates List - Subclasses' list."),
               MsgButtons::OK, MsgIcon::Information, kTavrin);
        dblRateSubClass->setFocus();
        return;
    }
    if (!ChargeItemChecks::LabourZeroesConfirmed(txtRate, txtHours))
        return;
    const Currency rate = ReadCurrencyAmount(txtRate->text()).value_or(Currency());

    // Set before copying, so GetInterfaceData returns m_data once the dialog closes.
    m_closedByButton = true;
    m_data.CancelFlag = 0;
    m_data.Description = txtDescription->text();
    m_data.Hrs = float(hours);
    m_data.Rate = rate;
    try {
        // The rate type is reread only when a rate was picked or reselected; otherwise the
        // caller's RateTypeID and RateTypeName stay. The name is empty when the rates have no
        // RateTypeName field.
        if (m_ratePicked && m_rates->currentRow() >= 0) {
            const Recordset& rs = m_rates->recordset();
            m_data.RateTypeID = rs.Fields(QStringLiteral("RateTypeID")).Value().toInt();
            m_data.RateTypeName = rs.HasField(QStringLiteral("RateTypeName"))
                                      ? rs.Fields(QStringLiteral("RateTypeName")).Value().toString()
                                      : QString();
        }
    } catch (const RuntimeError& err) {
        // A failure while reading the row leaves the dialog open.
        ReportNonCriticalError(kModule, err, QStringLiteral("cmdOk_Click:ErrorHandler"));
        return;
    }
    accept();
}

void frmLabour::reject() {
    // Close, Escape and closing the window all come here. CancelFlag -1 marks the line as not
    // settled, while the other fields keep what was stored.
    m_closedByButton = true;
    m_data.CancelFlag = -1;
    QDialog::reject();
}

frmLabour::InterfaceData frmLabour::GetInterfaceData() const {
    // Until a button has closed the dialog, only a default InterfaceData with CancelFlag -1 comes
    // back.
    if (!m_closedByButton)
        return {};
    return m_data;
}
