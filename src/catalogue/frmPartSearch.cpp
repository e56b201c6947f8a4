/*
 * Lets the user search the parts catalogue and pick one part together with its remove-and-replace
 * hours. SetVehicleType, which SetInterfaceData only forwards to, fills the search boxes and
 * builds the list at once from the session's TavrinDB. Picking a row copies that part's name,
 * vehicle, dates and hours into the boxes and records the row in m_pickedRow. OK checks the hours,
 * fills m_data and, when the typed hours differ from the stored ones, offers to write them back
 * through PartsCatalogue::ChangeItemRRUnits before accepting. GetInterfaceData hands out m_data
 * only after OK or reject() has set m_closedByButton.
 */
#include "catalogue/frmPartSearch.h"

#include "catalogue/PartSearchBoxes.h"
#include "catalogue/PartsCatalogue.h"
#include "core/Clock.h"
#include "core/RegionalRules.h"
#include "database/Database.h"
#include "ui/AccessibleNames.h"
#include "ui/DialogControls.h"
#include "ui/ErrorReporter.h"
#include "ui/FieldChecks.h"
#include "ui/InsertCharacterMenu.h"
#include "ui/Prompter.h"
#include "ui/ReportedDuration.h"
#include "ui/Session.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kModule = QStringLiteral("frmPartSearch");
const QString kNoPart = QStringLiteral("No part selected");

// A null database value becomes a null QString rather than the text of an empty variant, so
// missing values leave their box blank; other values are trimmed.
QString fieldText(const Recordset& rs, const QString& field) {
    const QVariant value = rs.Fields(field).Value();
    return value.isNull() ? QString() : value.toString().trimmed();
}

// Thrown when the session has no open TavrinDB, so that case goes through the same catch and
// report as a failed query.
RuntimeError noDatabase() {
    return RuntimeError(3420, QStringLiteral("Object invalid or no longer set."));
}

} // namespace

// The found parts are listed on the left and the part details on the right. The PartSearchBoxes
// rows are placed from grid row 2, and the R/R hours row goes at row 8 below them.
frmPartSearch::frmPartSearch(Session& session, QWidget* parent)
    : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("frmPartSearch"));
    setWindowTitle(QStringLiteral("Part Search"));

    auto* menuBar = new QMenuBar(this);
    menuBar->addMenu(
        CreateInsertSpecialCharacterMenu(this, QStringLiteral("* - match any string"),
                                         QStringLiteral("? - match any single character")));

    m_parts = new RecordsetModel(this);
    m_parts->setColumns({{QStringLiteral("PartDetails"), QStringLiteral("Part")}});
    m_parts->setFetchBatch(PartsCatalogue::kListBatch);
    dblPartSearch = new QListView(this);
    dblPartSearch->setObjectName(QStringLiteral("dblPartSearch"));
    dblPartSearch->setModel(m_parts);
    dblPartSearch->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dblPartSearch->setUniformItemSizes(true);
    dblPartSearch->setAlternatingRowColors(true);
    dblPartSearch->setToolTip(kNoPart);
    // A pick by mouse or keyboard passes the row to dblPartSearch_Click; a negative row means
    // nothing is picked.
    PartSearchBoxes::pickOnClickOrKeys(dblPartSearch,
                                       [this](int row) { dblPartSearch_Click(row); });
    cmdRebuildPartsList = makeButton(this, QStringLiteral("cmdRebuildPartsList"),
                                     QStringLiteral("&Rebuild Parts List"));
    cmdFindAllParts = makeButton(this, QStringLiteral("cmdFindAllParts"),
                                 QStringLiteral("&Find All Parts for Make and Model"));
    // The vehicle boxes are trimmed before the search is read, so stray spaces never become part
    // of the pattern.
    connect(cmdRebuildPartsList, &QPushButton::clicked, this, [this] {
        m_boxes->trimVehicle();
        BuildPartsList(m_boxes->search());
    });
    // Searches on Make and Model alone: the other four criteria are passed empty, so the name,
    // code, year and body boxes do not narrow the result.
    connect(cmdFindAllParts, &QPushButton::clicked, this, [this] {
        const PartsCatalogue::PartSearch boxes = m_boxes->search();
        BuildPartsList({QString(), QString(), boxes.Make, boxes.Model, QString(), QString()});
    });

    auto* partsFrame = new QGroupBox(QStringLiteral("Parts List"), this);
    auto* partsLayout = new QVBoxLayout(partsFrame);
    partsLayout->addWidget(dblPartSearch, 1);
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(cmdRebuildPartsList);
    listButtons->addWidget(cmdFindAllParts);
    partsLayout->addLayout(listButtons);

    txtLastModified = readOnlyBox(this, QStringLiteral("txtLastModified"));
    txtCostDuration = readOnlyBox(this, QStringLiteral("txtCostDuration"));
    m_boxes = new PartSearchBoxes(this);
    // Starts at one hour until a part is picked.
    txtRRUnits = new QLineEdit(QStringLiteral("1"), this);
    txtRRUnits->setObjectName(QStringLiteral("txtRRUnits"));
    PartSearchBoxes::selectAllOnFocus(txtRRUnits);

    auto* details = new QGroupBox(QStringLiteral("Part"), this);
    auto* grid = new QGridLayout(details);
    grid->setColumnStretch(1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Base cost last modified on"), details), 0, 0);
    grid->addWidget(txtLastModified, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Cost Duration"), details), 1, 0);
    grid->addWidget(txtCostDuration, 1, 1);
    m_boxes->addTo(grid, 2);
    auto* hoursLabel = new QLabel(QStringLiteral("R/R &Hours"), details);
    hoursLabel->setBuddy(txtRRUnits);
    grid->addWidget(hoursLabel, 8, 0);
    grid->addWidget(txtRRUnits, 8, 1);

    auto* tip = new QLabel(
        QStringLiteral("Tip: you can use the special characters (* and ? - via the Insert menu) "
                       "in the 'Name', 'Name Code', 'Make', 'Model', 'Year' and 'Body' fields to "
                       "construct complex searches. Click on the 'Rebuild Parts List' button to "
                       "invoke the search."),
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
    connect(cmdOk, &QPushButton::clicked, this, &frmPartSearch::cmdOk_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmPartSearch::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdClose);

    auto* columns = new QHBoxLayout;
    columns->addWidget(partsFrame, 1);
    columns->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);
    resize(820, 480);
    // Focus starts in the name box so the user can type a search straight away.
    m_boxes->txtName->setFocus();
    SetAccessibleNames(this, {{"dblPartSearch", "Parts found"},
                              {"txtLastModified", "Base cost last modified on"},
                              {"txtCostDuration", "Cost Duration"}});
}

// Does exactly what SetVehicleType does.
void frmPartSearch::SetInterfaceData(const QString& Make, const QString& Model, const QString& Year,
                                     const QString& Body) {
    SetVehicleType(Make, Model, Year, Body);
}

// Each call replaces the vehicle boxes and runs a new search, so the list already matches the
// vehicle when the dialog opens.
void frmPartSearch::SetVehicleType(const QString& Make, const QString& Model, const QString& Year,
                                   const QString& Body) {
    m_boxes->showVehicle(Make, Model, Year, Body);
    BuildPartsList(m_boxes->search());
}

void frmPartSearch::BuildPartsList(const PartsCatalogue::PartSearch& search) {
    const QString problem = PartsCatalogue::PartSearchProblem(search);
    if (!problem.isEmpty()) {
        MsgBox(problem, MsgButtons::OK, MsgIcon::Warning);
        return;
    }
    // The pick is forgotten before the recordset is replaced. OK refuses while m_pickedRow is -1,
    // so a row number from the old result is never read from the new one.
    m_pickedRow = -1;
    dblPartSearch->setToolTip(kNoPart);
    try {
        if (!m_session.TavrinDB)
            throw noDatabase();
        m_parts->setRecordset(PartsCatalogue::OpenPartDetails(*m_session.TavrinDB, search));
        dblPartSearch->setEnabled(true);
    } catch (const RuntimeError& err) {
        // On failure the list is emptied rather than left showing the previous result.
        m_parts->clear();
        ReportCriticalError(kModule, err,
                            QStringLiteral("BuildPartsList:BuildPartsListError: building parts "
                                           "list for '") +
                                m_boxes->name() + QLatin1Char('\''));
    }
}

// The part's own Make, Model, Year and Body overwrite the vehicle boxes, so a later Rebuild
// searches on the picked part's vehicle rather than the one first given.
void frmPartSearch::dblPartSearch_Click(int row) {
    if (row < 0) {
        dblPartSearch->setToolTip(kNoPart);
        return;
    }
    // The tooltip carries the row's full text, which may be wider than the list.
    dblPartSearch->setToolTip(m_parts->data(m_parts->index(row, 0)).toString());
    try {
        m_parts->moveTo(row);
        // Set only after moveTo succeeds; if the move throws, the earlier pick stays in force.
        m_pickedRow = row;
        const Recordset& rs = m_parts->recordset();
        m_boxes->showPart(fieldText(rs, QStringLiteral("Name")),
                          fieldText(rs, QStringLiteral("Abbrev")));
        m_boxes->showVehicle(
            fieldText(rs, QStringLiteral("Make")), fieldText(rs, QStringLiteral("Model")),
            fieldText(rs, QStringLiteral("Year")), fieldText(rs, QStringLiteral("Body")));
        const QDateTime modified = rs.Fields(QStringLiteral("LastModified")).Value().toDateTime();
        txtLastModified->setText(LastModifiedText(modified));
        const QVariant hours = rs.Fields(QStringLiteral("RRUnits")).Value();
        // A null hours value leaves the box empty; OK then passes -1 back.
        txtRRUnits->setText(hours.isNull() ? QString() : FormatNumber(hours.toDouble()));
        // With no valid LastModified there is nothing to measure from, so the duration box is
        // cleared. Otherwise the duration runs from the modification time to now.
        txtCostDuration->setText(
            modified.isValid() ? CDateTimeRangeToDuration(modified, Clock::now()) : QString());
    } catch (const RuntimeError& err) {
        ReportCriticalError(kModule, err,
                            QStringLiteral("dblPartSearch_Click:PartSearchError: searching for "
                                           "part '") +
                                m_boxes->name() + QLatin1Char('\''));
    }
}

void frmPartSearch::cmdOk_Click() {
    if (m_pickedRow < 0) {
        MsgBox(QStringLiteral("No record selected."), MsgButtons::OK, MsgIcon::Warning);
        return;
    }
    if (!ValidateNumericField(txtRRUnits))
        return;
    if (!ValidateNotNegativeField(
            txtRRUnits,
            QStringLiteral(" is not a valid number of hours: hours cannot be negative.")))
        return;
    // An empty box reads as no number and is stored as -1. For example, "2.5" gives 2.5.
    const std::optional<double> typed = ReadNumber(txtRRUnits->text());
    m_closedByButton = true;
    m_data.CancelFlag = 0;
    m_data.Name = m_boxes->name();
    m_data.RRUnits = typed ? float(*typed) : -1.0f;

    qint32 itemID = -1;
    QVariant stored;
    try {
        // The recordset is moved back to the picked row because Fields reads the current record.
        m_parts->moveTo(m_pickedRow);
        const Recordset& rs = m_parts->recordset();
        itemID = rs.Fields(QStringLiteral("ItemID")).Value().toInt();
        stored = rs.Fields(QStringLiteral("RRUnits")).Value();
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(
            kModule, err,
            QStringLiteral("cmdOk_Click:SearchErrorHandler: seeking recordItemID=") +
                QString::number(itemID));
        return;
    }
    // The offer is made only when the catalogue holds hours, the typed value differs and it is
    // above zero. The question is asked last, so it appears only when all three hold. For example,
    // stored 1.5 and typed 2 asks; typed 0 or an empty box (-1) closes without asking.
    if (!stored.isNull() && stored.toFloat() != m_data.RRUnits && m_data.RRUnits > 0 &&
        MsgBox(QStringLiteral("During editing, Remove and Replace Hours were changed from '") +
                   FormatNumber(stored.toFloat()) + QStringLiteral("' to '") + txtRRUnits->text() +
                   QStringLiteral("'.\n\nMake this change permanent?"),
               MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("Tavrin")) == MsgAnswer::Yes) {
        try {
            // A false result is reported as critical but the dialog still accepts with the typed
            // hours. A thrown error instead returns and keeps the dialog open.
            if (!PartsCatalogue::ChangeItemRRUnits(*m_session.TavrinDB, itemID, m_data.RRUnits))
                ReportCriticalError(kModule,
                                    RuntimeError(3021, QStringLiteral("No current record.")),
                                    QStringLiteral("Item/ItemDetails (view) inconsistency"));
        } catch (const RuntimeError& err) {
            ReportNonCriticalError(
                kModule, err,
                QStringLiteral("cmdOk_Click:UpdateErrorHandler: updating record: ItemID=") +
                    QString::number(itemID));
            return;
        }
    }
    accept();
}

// Close, Escape and closing the window all come here. The flag lets GetInterfaceData return this
// explicit CancelFlag -1 record.
void frmPartSearch::reject() {
    m_closedByButton = true;
    m_data.CancelFlag = -1;
    QDialog::reject();
}

// Until OK or reject() has run, a default record is returned: CancelFlag -1, empty Name, RRUnits
// -1.
frmPartSearch::InterfaceData frmPartSearch::GetInterfaceData() const {
    if (!m_closedByButton)
        return {};
    return m_data;
}
