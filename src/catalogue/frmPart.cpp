/*
 * Collects one charge line of a quote, a part or an extra, with its name, cost, quantity, type,
 * markup and freight. The parts list comes from a database search built from the search boxes, and
 * the extras list holds every extra. Picking a row copies its name, vehicle, cost and dates into
 * the boxes, while UpdateType sets the type buttons and the default markup on a frmMarkup form
 * that the caller shares or this dialog owns. OK checks the boxes, looks the item up in the
 * catalogue, offers to add it or to store a changed cost, and closes. Callers seed the dialog with
 * SetInterfaceData and SetVehicleType, run exec, then read GetInterfaceData.
 */
#include "catalogue/frmPart.h"

#include "catalogue/ChargeItemChecks.h"
#include "catalogue/PartSearchBoxes.h"
#include "catalogue/PartsCatalogue.h"
#include "catalogue/frmAddItem.h"
#include "catalogue/frmMarkup.h"
#include "core/Clock.h"
#include "core/InternalError.h"
#include "core/RegionalRules.h"
#include "database/Database.h"
#include "ui/AccessibleNames.h"
#include "ui/ClipboardToolBar.h"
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
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kModule = QStringLiteral("frmPart");
// Caption of the prompts about adding an item or storing its cost; search messages use
// kQuoteEditor instead.
const QString kTavrin = QStringLiteral("Tavrin");
const QString kQuoteEditor = QStringLiteral("Quote Editor");
// Tooltips of the lists while nothing is picked; a pick replaces them with the row's text.
const QString kNoPart = QStringLiteral("No part selected");
const QString kNoExtra = QStringLiteral("No extra selected");

// Gives an empty string for a missing field or a null value and trimmed text otherwise, so
// optional catalogue columns can be shown without checks.
QString fieldText(const Recordset& rs, const QString& field) {
    if (!rs.HasField(field))
        return QString();
    const QVariant value = rs.Fields(field).Value();
    return value.isNull() ? QString() : value.toString().trimmed();
}

// Builds a read-only list over a recordset model, with a tooltip that starts as the nothing-picked
// text.
QListView* makeList(QWidget* parent, const QString& name, QAbstractItemModel* model,
                    const QString& tip) {
    auto* list = new QListView(parent);
    list->setObjectName(name);
    list->setModel(model);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setUniformItemSizes(true);
    list->setAlternatingRowColors(true);
    list->setToolTip(tip);
    return list;
}

} // namespace

// markup may be the caller's frmMarkup, so its choices carry over from line to line. When it is
// null, the dialog makes its own.
frmPart::frmPart(Session& session, QWidget* parent, frmMarkup* markup)
    : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("frmPart"));
    setWindowTitle(QStringLiteral("Charge Items: Parts and Extras"));

    auto* menuBar = new QMenuBar(this);
    menuBar->addMenu(CreateInsertSpecialCharacterMenu(this));
    QToolBar* toolBar = CreateClipboardToolBar(this);

    m_parts = new RecordsetModel(this);
    m_parts->setColumns({{QStringLiteral("PartDetails"), QStringLiteral("Part")}});
    m_parts->setFetchBatch(PartsCatalogue::kListBatch);
    m_extras = new RecordsetModel(this);
    m_extras->setColumns({{QStringLiteral("Name"), QStringLiteral("Extra")}});
    dblPart = makeList(this, QStringLiteral("dblPart"), m_parts, kNoPart);
    dblExtra = makeList(this, QStringLiteral("dblExtra"), m_extras, kNoExtra);
    // A click, or moving through a list with the keyboard, picks the entry.
    for (QListView* list : {dblPart, dblExtra})
        PartSearchBoxes::pickOnClickOrKeys(list, [this, list](int row) { AddItem(list, row); });
    cmdRebuildPartsList = makeButton(this, QStringLiteral("cmdRebuildPartsList"),
                                     QStringLiteral("&Rebuild Parts List"));
    cmdFindAllParts = makeButton(this, QStringLiteral("cmdFindAllParts"),
                                 QStringLiteral("&Find All Parts for Make and Model"));
    connect(cmdRebuildPartsList, &QPushButton::clicked, this, &frmPart::cmdRebuildPartsList_Click);
    connect(cmdFindAllParts, &QPushButton::clicked, this, &frmPart::cmdFindAllParts_Click);

    auto* partsFrame = new QGroupBox(QStringLiteral("Parts List"), this);
    auto* partsLayout = new QVBoxLayout(partsFrame);
    partsLayout->addWidget(dblPart, 3);
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(cmdRebuildPartsList);
    listButtons->addWidget(cmdFindAllParts);
    partsLayout->addLayout(listButtons);
    auto* extrasFrame = new QGroupBox(QStringLiteral("Extras List"), this);
    auto* extrasLayout = new QVBoxLayout(extrasFrame);
    extrasLayout->addWidget(dblExtra);
    auto* left = new QVBoxLayout;
    left->addWidget(partsFrame, 3);
    left->addWidget(extrasFrame, 2);

    txtLastModified = readOnlyBox(this, QStringLiteral("txtLastModified"));
    txtCostDuration = readOnlyBox(this, QStringLiteral("txtCostDuration"));
    m_boxes = new PartSearchBoxes(this);
    lblCost = new QLabel(QStringLiteral("Adjusted &Cost"), this);
    lblCost->setObjectName(QStringLiteral("lblCost"));
    // Cost starts as "$0.0" and quantity as 1 until SetInterfaceData or a pick replaces them.
    txtCost = new QLineEdit(QStringLiteral("$0.0"), this);
    txtCost->setObjectName(QStringLiteral("txtCost"));
    lblCost->setBuddy(txtCost);
    txtQty = new QLineEdit(QStringLiteral("1"), this);
    txtQty->setObjectName(QStringLiteral("txtQty"));
    // Focus selects the whole text, so typing replaces the figure.
    PartSearchBoxes::selectAllOnFocus(txtCost);
    PartSearchBoxes::selectAllOnFocus(txtQty);

    auto* details = new QGroupBox(QStringLiteral("Charge Item"), this);
    auto* grid = new QGridLayout(details);
    grid->setColumnStretch(1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Base cost last modified on"), details), 0, 0);
    grid->addWidget(txtLastModified, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Cost Duration"), details), 1, 0);
    grid->addWidget(txtCostDuration, 1, 1);
    m_boxes->addTo(grid, 2);
    grid->addWidget(lblCost, 8, 0);
    grid->addWidget(txtCost, 8, 1);
    auto* qtyLabel = new QLabel(QStringLiteral("&Quantity"), details);
    qtyLabel->setBuddy(txtQty);
    grid->addWidget(qtyLabel, 9, 0);
    grid->addWidget(txtQty, 9, 1);

    auto* typeFrame = new QGroupBox(QStringLiteral("Type"), this);
    typeFrame->setObjectName(QStringLiteral("fraType"));
    auto* typeGrid = new QGridLayout(typeFrame);
    const QString captions[] = {
        QStringLiteral("New Part"), QStringLiteral("Extra"), QStringLiteral("Non-genuine Part"),
        QStringLiteral("Second hand Part"), QStringLiteral("Exchange Part")};
    // For parts the button index is the attribute (0 new, 2 non-genuine, 3 second hand, 4
    // exchange), and 1 means an extra. i / 2 and i % 2 lay the buttons out in two columns, e.g.
    // button 3 at row 1, column 1. Sharing typeFrame as parent makes them exclusive.
    for (int i = 0; i < 5; ++i) {
        optItemGroup[i] = new QRadioButton(captions[i], typeFrame);
        optItemGroup[i]->setObjectName(QStringLiteral("optItemGroup(%1)").arg(i));
        typeGrid->addWidget(optItemGroup[i], i / 2, i % 2);
        connect(optItemGroup[i], &QRadioButton::clicked, this,
                [this, i] { optItemGroup_Click(i); });
    }

    auto* tip = new QLabel(
        QStringLiteral("Tip: you can use the special characters (* and ? - via the Insert menu) "
                       "in the 'Name', 'Name Code', 'Make', 'Model', 'Year' and 'Body' fields to "
                       "construct complex searches. Click on the 'Rebuild Parts List' button to "
                       "invoke the search."),
        this);
    tip->setObjectName(QStringLiteral("lblTip"));
    tip->setWordWrap(true);
    // Disabled only to grey the hint text.
    tip->setEnabled(false);

    auto* right = new QVBoxLayout;
    right->addWidget(details);
    right->addWidget(typeFrame);
    right->addWidget(tip);
    right->addStretch();

    cmdOk = makeButton(this, QStringLiteral("cmdOk"), QStringLiteral("&OK"));
    cmdOk->setDefault(true);
    cmdMarkup = makeButton(this, QStringLiteral("cmdMarkup"), QStringLiteral("&Markup"));
    cmdClose = makeButton(this, QStringLiteral("cmdClose"), QStringLiteral("&Close"));
    connect(cmdOk, &QPushButton::clicked, this, &frmPart::cmdOk_Click);
    connect(cmdMarkup, &QPushButton::clicked, this, &frmPart::cmdMarkup_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmPart::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdMarkup);
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdClose);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(toolBar);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);
    resize(860, 600);
    m_boxes->txtName->setFocus();

    m_markup = markup;
    if (!m_markup) {
        // The owned form is kept in m_ownMarkup and parented to this dialog.
        m_ownMarkup = std::make_unique<frmMarkup>(m_session, this);
        m_markup = m_ownMarkup.get();
    }
    // m_loaded becomes true only once the extras list opens. A missing database is thrown as error
    // 3420 so it takes the same report path, and exec then declines to show the dialog.
    try {
        if (!m_session.TavrinDB)
            throw RuntimeError(3420, QStringLiteral("Object invalid or no longer set."));
        m_extras->setRecordset(PartsCatalogue::OpenExtraDetails(*m_session.TavrinDB));
        m_loaded = true;
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("Form_Load:ErrorHandler"));
    }
    SetAccessibleNames(this, {{"dblPart", "Parts found"},
                              {"dblExtra", "Extras"},
                              {"txtLastModified", "Base cost last modified on"},
                              {"txtCostDuration", "Cost Duration"}});
}

int frmPart::exec() {
    // Returns Rejected without showing the dialog. m_closedByButton stays false, so
    // GetInterfaceData returns default data.
    if (!m_loaded)
        return QDialog::Rejected;
    return QDialog::exec();
}

bool frmPart::SetInterfaceData(const QString& Name, Currency CostPerUnit, float Qty, float Markup,
                               float Freight, int ItemType, int ItemAttrib) {
    // A null Name is an internal error: the method returns false and nothing is stored.
    if (Name.isNull()) {
        ReportInternalError(kModule, QStringLiteral("SetInterfaceData"),
                            QStringLiteral("argument 'Name' is NULL"), InternalError::NULL_NAME);
        return false;
    }
    m_data.Name = Name;
    m_data.CostPerUnit = CostPerUnit;
    m_data.Qty = Qty;
    m_data.Markup = Markup;
    m_data.Freight = Freight;
    m_data.ItemType = ItemType;
    m_data.ItemAttrib = ItemAttrib;
    // An empty Name marks a new line, so the abbreviation from the last pick is cleared.
    if (Name.isEmpty())
        m_boxes->txtAbbrev->clear();
    m_markup->SetInterfaceData(Markup, Freight);
    m_boxes->showName(Name.trimmed());
    txtCost->setText(FormatCurrency(CostPerUnit));
    txtQty->setText(FormatNumber(Qty));
    UpdateType(ItemType, 2);
    // For a new line, mode 0 replaces the seeded markup with the type's default rate and checks
    // that option on the markup form, which empties the custom markup box filled just before.
    if (Name.isEmpty())
        UpdateType(ItemType, 0);
    return true;
}

// Mode 2 only sets the type buttons, mode 0 only the default markup, and mode 1 does both after
// resetting a part to New. itemType 0 is a part and 1 an extra; any other value is reported and
// changes nothing. While this runs, m_updatingType makes optItemGroup_Click ignore calls.
void frmPart::UpdateType(int itemType, int mode) {
    m_updatingType = true;
    if (itemType == 1) {
        lblCost->setText(QStringLiteral("Char&ge"));
    } else if (itemType == 0) {
        lblCost->setText(QStringLiteral("&Cost per Part"));
    } else {
        ReportInternalError(kModule, QStringLiteral("UpdateType"),
                            QStringLiteral("argument 'ItemType' refers to an item other than a "
                                           "part or extra - value = ") +
                                QString::number(itemType),
                            InternalError::INVALID_ITEMTYPE);
        m_updatingType = false;
        return;
    }
    m_data.ItemType = itemType;
    // Vehicle boxes are editable only for parts.
    m_boxes->setVehicleEnabled(itemType == 0);

    if (mode == 1 || mode == 2) {
        if (itemType == 1) {
            optItemGroup[1]->setChecked(true);
        } else {
            // Mode 1 follows a list pick, whose row carries no attribute, so the part starts as
            // New.
            if (mode == 1)
                m_data.ItemAttrib = 0;
            const int attrib = m_data.ItemAttrib;
            // Attributes 2 to 4 check their own button and anything else falls back to New Part,
            // e.g. 3 checks Second hand Part and 7 checks New Part.
            optItemGroup[(attrib >= 2 && attrib <= 4) ? attrib : 0]->setChecked(true);
        }
    }
    // Rates are percentages, so a NewMarkup of 30 gives 0.3. Extras carry no markup, and second
    // hand and exchange parts share the second hand rate and option.
    if (mode == 0 || mode == 1) {
        const MarkupRates& rates = m_markup->Rates();
        if (itemType == 1) {
            m_data.Markup = 0;
            m_markup->CheckMarkupOption(0);
        } else if (m_data.ItemAttrib == 2) {
            m_data.Markup = float(rates.NonGenuineMarkup / 100.0);
            m_markup->CheckMarkupOption(1);
        } else if (m_data.ItemAttrib == 3 || m_data.ItemAttrib == 4) {
            m_data.Markup = float(rates.SHandMarkup / 100.0);
            m_markup->CheckMarkupOption(2);
        } else {
            m_data.Markup = float(rates.NewMarkup / 100.0);
            m_markup->CheckMarkupOption(3);
        }
    }
    m_updatingType = false;
}

// Button 1 makes the line an extra and keeps its attribute; any other button makes it a part with
// that index as attribute. Mode 0 then applies the default markup without touching the buttons the
// user just set.
void frmPart::optItemGroup_Click(int index) {
    if (m_updatingType)
        return;
    if (index == 1) {
        m_data.ItemType = 1;
    } else {
        m_data.ItemType = 0;
        m_data.ItemAttrib = index;
    }
    UpdateType(m_data.ItemType, 0);
}

void frmPart::SetVehicleType(const QString& Make, const QString& Model, const QString& Year,
                             const QString& Body) {
    m_make = Make;
    m_model = Model;
    m_year = Year;
    m_body = Body;
    m_boxes->showVehicle(Make, Model, Year, Body);
    // Searches at once but shows no message when nothing matches.
    BuildPartsList(m_boxes->search(), false);
}

void frmPart::BuildPartsList(const PartsCatalogue::PartSearch& search, bool reportNone,
                             const QStringList& vehicleShown) {
    // An unusable search only warns and leaves the current list as it is.
    const QString problem = PartsCatalogue::PartSearchProblem(search);
    if (!problem.isEmpty()) {
        MsgBox(problem, MsgButtons::OK, MsgIcon::Warning, kQuoteEditor);
        return;
    }
    try {
        if (!m_session.TavrinDB)
            throw RuntimeError(3420, QStringLiteral("Object invalid or no longer set."));
        m_parts->setRecordset(PartsCatalogue::OpenPartDetails(*m_session.TavrinDB, search));
        dblPart->setEnabled(true);
        dblPart->setToolTip(kNoPart);
        // The last pick from the parts list referred to the old rows, so it is forgotten.
        if (m_lastPicked == dblPart)
            m_lastPicked = nullptr;
        // vehicleShown is joined with spaces, so {"*", make, model, "*"} gives "* make model *".
        if (reportNone && m_parts->rowCount() == 0)
            MsgBox(QStringLiteral("No parts were found for '") +
                       vehicleShown.join(QLatin1Char(' ')) + QStringLiteral("'."),
                   MsgButtons::OK, MsgIcon::Information, kQuoteEditor);
    } catch (const RuntimeError& err) {
        // On a failed query the parts list is emptied and the error is shown in a message rather
        // than reported.
        m_parts->clear();
        MsgBox(QStringLiteral("Error seeking record: ") + err.description(), MsgButtons::OK,
               MsgIcon::Warning, kQuoteEditor);
    }
}

void frmPart::cmdRebuildPartsList_Click() {
    // The vehicle boxes are trimmed before the search is read from them, and the cost box is
    // emptied afterwards.
    m_boxes->trimVehicle();
    BuildPartsList(m_boxes->search(), false);
    txtCost->clear();
}

void frmPart::cmdFindAllParts_Click() {
    const QString any = QStringLiteral("*");
    const PartsCatalogue::PartSearch boxes = m_boxes->search();
    // Only the make and model from the boxes are kept and the other criteria are empty, so every
    // part for that make and model is listed, and an empty result is announced.
    BuildPartsList({QString(), QString(), boxes.Make, boxes.Model, QString(), QString()}, true,
                   {any, m_boxes->make(), m_boxes->model(), any});
}

// Runs on a pick from either list. A row below 0 means no entry and only restores the list's
// nothing-picked tooltip.
void frmPart::AddItem(QListView* list, int row) {
    RecordsetModel* model = list == dblPart ? m_parts : m_extras;
    const QString text = model->data(model->index(row, 0)).toString();
    list->setToolTip(row >= 0 ? text : (list == dblPart ? kNoPart : kNoExtra));
    if (row < 0)
        return;
    try {
        // The recordset moves to the picked row before its fields are read, and the list is
        // remembered as the last one picked from.
        model->moveTo(row);
        m_lastPicked = list;
        const Recordset& rs = model->recordset();
        m_boxes->showPart(fieldText(rs, QStringLiteral("Name")),
                          fieldText(rs, QStringLiteral("Abbrev")));
        const int type = rs.Fields(QStringLiteral("Type")).Value().toInt();
        // Type 0 is a part and shows its vehicle, and 1 is an extra and clears the vehicle. Any
        // other value is reported and leaves cost, type and dates as they were.
        if (type == 0) {
            m_boxes->showVehicle(
                fieldText(rs, QStringLiteral("Make")), fieldText(rs, QStringLiteral("Model")),
                fieldText(rs, QStringLiteral("Year")), fieldText(rs, QStringLiteral("Body")));
        } else if (type == 1) {
            m_boxes->showVehicle(QString(), QString(), QString(), QString());
        } else {
            ReportInternalError(kModule, QStringLiteral("AddItem"),
                                QStringLiteral("field 'Type' refers to a type other than part or "
                                               "extra - value = ") +
                                    QString::number(type),
                                InternalError::INVALID_ITEMTYPE);
            return;
        }
        const QVariant cost = rs.Fields(QStringLiteral("CostPerUnit")).Value();
        // A null cost shows as a zero amount.
        txtCost->setText(FormatCurrency(cost.isNull() ? Currency() : cost.value<Currency>()));
        // Mode 1 resets the buttons to New Part or Extra and applies that type's default markup.
        UpdateType(type, 1);
        const QDateTime modified = rs.Fields(QStringLiteral("LastModified")).Value().toDateTime();
        txtLastModified->setText(LastModifiedText(modified));
        // A null or invalid date leaves the duration empty.
        txtCostDuration->setText(
            modified.isValid() ? CDateTimeRangeToDuration(modified, Clock::now()) : QString());
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("AddItem:ErrorHandler"));
    }
}

void frmPart::cmdMarkup_Click() {
    // The markup form runs modally, and its fractions are taken whether it ended with OK or
    // Cancel. A Cancel there sets both to zero, so the line loses its markup and freight.
    m_markup->exec();
    m_data.Markup = m_markup->Markup;
    m_data.Freight = m_markup->Freight;
}

void frmPart::reject() {
    // The flag lets GetInterfaceData return data at all; -1 marks the line as cancelled.
    m_closedByButton = true;
    m_data.CancelFlag = -1;
    QDialog::reject();
}

void frmPart::cmdOk_Click() {
    // A failed check keeps the dialog open.
    if (!ChargeItemChecks::PartBoxesAccepted(m_boxes->name(), txtCost, txtQty))
        return;
    // Figures that cannot be read fall back to 0 and to a zero amount.
    const double quantity = ReadNumber(txtQty->text()).value_or(0);
    const Currency cost = ReadCurrencyAmount(txtCost->text()).value_or(Currency());

    // The flags are set before the catalogue step. If that step fails the dialog stays open, and a
    // later Close sets CancelFlag back to -1.
    m_closedByButton = true;
    m_data.CancelFlag = 0;
    m_data.Name = m_boxes->name();
    m_data.CostPerUnit = cost;
    m_data.Qty = float(quantity);

    const bool isPart = m_data.ItemType == 0;
    if (!findOrAddItem(isPart))
        return;
    // An extra just added must appear in the extras list, so the list is reloaded.
    if (!isPart)
        requeryExtras();
    accept();
}

// Steps 5 to 7 of OK: the catalogue row of the line, added when the user wishes, its cost
// changed when he wishes. False when the dialog stays open.
bool frmPart::findOrAddItem(bool isPart) {
    // Returns true also when the user declines to add the item or to store its cost. The line then
    // closes with ItemID -1 or with the old catalogue cost kept.
    Database& db = *m_session.TavrinDB;
    Recordset rows;
    bool found = false;
    try {
        if (isPart) {
            // Parts are looked for in a clone of the listed rows, so a part outside the current
            // list counts as not found. With no list bound, the empty recordset finds nothing.
            rows = m_parts->isBound() ? m_parts->recordset().Clone() : Recordset();
        } else {
            // Extras are looked for among all extras, and the vehicle boxes are cleared because an
            // extra has none.
            rows = PartsCatalogue::OpenExtraDetails(db);
            m_boxes->showVehicle(QString(), QString(), QString(), QString());
        }
        // The ItemID and CostPerUnit reads below rely on rows standing on the matched row after
        // FindCatalogueRow.
        found = rows.isOpen() && PartsCatalogue::FindCatalogueRow(rows, m_data.Name, isPart,
                                                                  m_boxes->make(), m_boxes->model(),
                                                                  m_boxes->year(), m_boxes->body());
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("cmdOk_Click:SearchErrorHandler"));
        return false;
    }

    if (!found) {
        // ItemID -1 marks a line with no catalogue row. It stays so if the user says no or cancels
        // the add form, and true lets OK close the dialog.
        m_data.ItemID = -1;
        if (MsgBox(QStringLiteral("This charge item does not exist in your database.\n\nWould "
                                  "you like to add it?"),
                   MsgButtons::YesNo, MsgIcon::Question, kTavrin) != MsgAnswer::Yes)
            return true;
        // The add form starts from the line's type, name, vehicle and cost. Its name and cost then
        // replace the line's, since the user may change them there.
        frmAddItem add(m_session, this);
        add.SetInterfaceData(m_data.ItemType, m_boxes->name(), m_boxes->make(), m_boxes->model(),
                             m_boxes->year(), m_boxes->body(), m_data.CostPerUnit);
        add.exec();
        const frmAddItem::InterfaceData item = add.GetInterfaceData();
        if (item.CancelFlag != 0)
            return true;
        try {
            NewCatalogueItem row;
            row.Type = m_data.ItemType;
            row.VehicleTypeID = item.VehicleTypeID;
            row.Name = item.Name;
            row.Abbrev = item.Abbrev;
            row.CostPerUnit = item.CostPerUnit;
            row.SupplierID = item.SupplierID;
            row.Description = item.Description;
            row.SerialNumber = item.SerialCode;
            row.RRUnits = item.RRUnits;
            m_data.ItemID = PartsCatalogue::AddItem(db, row, Clock::now());
            m_data.Name = item.Name;
            m_data.CostPerUnit = item.CostPerUnit;
        } catch (const RuntimeError& err) {
            ReportNonCriticalError(kModule, err, QStringLiteral("cmdOk_Click:AddErrorHandler"));
            // A failed insert keeps the dialog open.
            return false;
        }
        return true;
    }

    try {
        m_data.ItemID = rows.Fields(QStringLiteral("ItemID")).Value().toInt();
        const QVariant stored = rows.Fields(QStringLiteral("CostPerUnit")).Value();
        // A null or unchanged stored cost needs no question.
        if (stored.isNull() || stored.value<Currency>() == m_data.CostPerUnit)
            return true;
        if (MsgBox(QStringLiteral("The cost for this charge item was changed from '") +
                       FormatCurrency(stored.value<Currency>()) + QStringLiteral("' to '") +
                       txtCost->text() + QStringLiteral("'.\n\nMake this change permanent?"),
                   MsgButtons::YesNo, MsgIcon::Question, kTavrin) != MsgAnswer::Yes)
            return true;
        // Extras pass vehicle type -1; parts pass the matched row's VehicleTypeID.
        const qint32 vehicleTypeID =
            isPart ? rows.Fields(QStringLiteral("VehicleTypeID")).Value().toInt() : -1;
        // A false result is reported as a view inconsistency, and the line still closes.
        if (!PartsCatalogue::ChangeItemCost(db, m_data.Name, vehicleTypeID, m_data.CostPerUnit,
                                            Clock::now()))
            ReportCriticalError(kModule, RuntimeError(3021, QStringLiteral("No current record.")),
                                QStringLiteral("Item/PartDetails (or) ExtraDetails (view) "
                                               "inconsistency"));
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("cmdOk_Click:EditErrorHandler"));
        return false;
    }
    return true;
}

void frmPart::requeryExtras() {
    try {
        // Errors here are only reported and do not stop OK from closing.
        m_extras->setRecordset(PartsCatalogue::OpenExtraDetails(*m_session.TavrinDB));
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("cmdOk_Click:SearchErrorHandler"));
    }
}

frmPart::InterfaceData frmPart::GetInterfaceData() const {
    // Default data unless a button closed the dialog; any non-zero CancelFlag comes back as -1.
    if (!m_closedByButton)
        return {};
    InterfaceData data = m_data;
    if (data.CancelFlag != 0)
        data.CancelFlag = -1;
    return data;
}
