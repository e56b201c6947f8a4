/*
 * Collects the details of a new charge item (supplier, name, name code, description, serial code,
 * cost, remove-and-replace hours and, for a part, the vehicle type) in a dialog that the caller
 * primes with SetInterfaceData and reads back with GetInterfaceData. The supplier combo is
 * reloaded from AllSupplierDetails at construction, whenever it gains focus and after the supplier
 * list is shown, and it keeps the chosen supplier if that supplier is still listed. OK checks the
 * boxes, finds or adds a part's vehicle type, may add the name to the standard parts list, and
 * only then marks the dialog accepted. Cancel clears that mark, so GetInterfaceData then returns
 * defaults with CancelFlag -1.
 */
#include "catalogue/frmAddItem.h"

#include "catalogue/MasterPartsList.h"
#include "catalogue/PartSearchBoxes.h"
#include "catalogue/PartsCatalogue.h"
#include "catalogue/frmPartsList.h"
#include "core/RegionalRules.h"
#include "core/TextRules.h"
#include "database/Database.h"
#include "ui/ErrorReporter.h"
#include "ui/FieldChecks.h"
#include "ui/Prompter.h"
#include "ui/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The module name under which every error of this dialog is reported.
const QString kModule = QStringLiteral("frmAddItem");
// Used both as the name code box's maximum length and as the length passed to MakeAbbreviation, so
// the typed and the generated codes share one limit.
constexpr int kAbbrevLength = 10;

// A QPlainTextEdit has no maximum length, so the textChanged handler below cuts the description to
// this many characters.
constexpr int kDescriptionLength = 255;

// Each line edit is made the same way: a named box whose maxLength stops typing past the given
// size, with its text selected on focus so that typing replaces it.
QLineEdit* makeBox(QWidget* parent, const QString& name, int maxLength) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setMaxLength(maxLength);
    PartSearchBoxes::selectAllOnFocus(box);
    return box;
}

} // namespace

frmAddItem::frmAddItem(Session& session, QWidget* parent) : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("frmAddItem"));
    setWindowTitle(QStringLiteral("Charge Items: Parts and Extras"));

    dbcSupplierItem = new QComboBox(this);
    dbcSupplierItem->setObjectName(QStringLiteral("dbcSupplierItem"));
    dbcSupplierItem->installEventFilter(this);
    cmdSuppliers = new QPushButton(QStringLiteral("&Suppliers"), this);
    cmdSuppliers->setObjectName(QStringLiteral("cmdSuppliers"));
    cmdSuppliers->setAutoDefault(false);
    // The supplier list is the session's to open; without one the button stays disabled.
    cmdSuppliers->setEnabled(bool(m_session.ShowSupplierList));
    // The session's callback is read again at click time. After the supplier list closes, the
    // combo is reloaded so that suppliers added or changed there appear at once.
    connect(cmdSuppliers, &QPushButton::clicked, this, [this] {
        if (const auto showSuppliers = m_session.ShowSupplierList) {
            showSuppliers(this);
            refreshSuppliers();
        }
    });
    txtName = makeBox(this, QStringLiteral("txtName"), 255);
    cmdPartsList = new QPushButton(QStringLiteral("..."), this);
    cmdPartsList->setObjectName(QStringLiteral("cmdPartsList"));
    cmdPartsList->setAutoDefault(false);
    cmdPartsList->setToolTip(QStringLiteral("Standard Parts List"));
    // Sized to the width of four dots plus padding, which is just enough for the three-dot
    // caption.
    cmdPartsList->setFixedWidth(
        cmdPartsList->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    txtDescription = new QPlainTextEdit(this);
    txtDescription->setObjectName(QStringLiteral("txtDescription"));
    txtDescription->setTabChangesFocus(true);
    txtDescription->setFixedHeight(txtDescription->fontMetrics().lineSpacing() * 4 + 12);
    // Setting the cut text fires textChanged once more, but the text is then at most 255
    // characters, so the handler stops there. Pasting 300 characters keeps the first 255.
    connect(txtDescription, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = txtDescription->toPlainText();
        if (text.size() > kDescriptionLength)
            txtDescription->setPlainText(text.left(kDescriptionLength));
    });
    txtAbbrev = makeBox(this, QStringLiteral("txtAbbrev"), kAbbrevLength);
    // Watched for focus so that eventFilter can regenerate the name code from the name when the
    // box is entered.
    txtAbbrev->installEventFilter(this);
    txtSerialCode = makeBox(this, QStringLiteral("txtSerialCode"), 20);
    txtCost = makeBox(this, QStringLiteral("txtCost"), 30);
    txtRRUnits = makeBox(this, QStringLiteral("txtRRUnits"), 12);

    fraVehicleType = new QGroupBox(QStringLiteral("Vehicle Type"), this);
    fraVehicleType->setObjectName(QStringLiteral("fraVehicleType"));
    txtMake = makeBox(fraVehicleType, QStringLiteral("txtMake"), 30);
    txtModel = makeBox(fraVehicleType, QStringLiteral("txtModel"), 30);
    txtYear = makeBox(fraVehicleType, QStringLiteral("txtYear"), 10);
    cmbBody = new QComboBox(fraVehicleType);
    cmbBody->setObjectName(QStringLiteral("cmbBody"));
    // Editable with NoInsert, so a body typed by hand stays as the edit text but is never added to
    // the list of body types.
    cmbBody->setEditable(true);
    cmbBody->setInsertPolicy(QComboBox::NoInsert);
    PopulateBodyTypeList(cmbBody);
    // Clears the edit text after the list is filled, so no body type is preselected.
    cmbBody->setEditText(QString());
    auto* vehicle = new QFormLayout(fraVehicleType);
    vehicle->addRow(QStringLiteral("Ma&ke"), txtMake);
    vehicle->addRow(QStringLiteral("Mode&l"), txtModel);
    vehicle->addRow(QStringLiteral("&Year"), txtYear);
    vehicle->addRow(QStringLiteral("&Body"), cmbBody);

    chkAddToPartsList =
        new QCheckBox(QStringLiteral("&Add Part Name to Standard Parts List"), this);
    chkAddToPartsList->setObjectName(QStringLiteral("chkAddToPartsList"));
    // Checked by default, so OK adds the name to the standard parts list unless the user unticks
    // it.
    chkAddToPartsList->setChecked(true);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    connect(cmdOK, &QPushButton::clicked, this, &frmAddItem::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The parts list dialog is made on first use and then reused. The QPointer becomes null if
    // that dialog is destroyed, and it is made again on the next click.
    connect(cmdPartsList, &QPushButton::clicked, this, [this] {
        if (!m_partsList)
            m_partsList = new frmPartsList(this);
        m_partsList->exec();
    });

    auto* supplierRow = new QHBoxLayout;
    supplierRow->addWidget(dbcSupplierItem, 1);
    supplierRow->addWidget(cmdSuppliers);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(txtName, 1);
    nameRow->addWidget(cmdPartsList);
    auto* form = new QFormLayout;
    auto* supplierLabel = new QLabel(QStringLiteral("Su&pplier"), this);
    // The label needs an explicit buddy because the row's field is a layout rather than the combo
    // itself.
    supplierLabel->setBuddy(dbcSupplierItem);
    form->addRow(supplierLabel, supplierRow);
    auto* nameLabel = new QLabel(QStringLiteral("&Name"), this);
    nameLabel->setBuddy(txtName);
    form->addRow(nameLabel, nameRow);
    form->addRow(QStringLiteral("&Description"), txtDescription);
    form->addRow(QStringLiteral("Name Co&de"), txtAbbrev);
    form->addRow(QStringLiteral("Se&rial Code"), txtSerialCode);
    form->addRow(QStringLiteral("Cost &per Unit"), txtCost);
    form->addRow(QStringLiteral("Remove/Repl &Hrs"), txtRRUnits);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(fraVehicleType);
    layout->addWidget(chkAddToPartsList);
    layout->addLayout(buttons);
    // The width is fixed at 460 pixels; the height comes from the laid-out contents.
    resize(460, sizeHint().height());

    // Runs last because it fills the supplier combo and selects an entry in it.
    refreshSuppliers();
}

// If the parts list is already gone, the QPointer is null and the delete does nothing.
frmAddItem::~frmAddItem() {
    delete m_partsList;
}

// Remembers the chosen SupplierID across the reload. A leading blank entry with an invalid
// QVariant stands for no supplier, and GetInterfaceData turns it into -1.
void frmAddItem::refreshSuppliers() {
    const QVariant chosen = dbcSupplierItem->currentData();
    dbcSupplierItem->clear();
    dbcSupplierItem->addItem(QString(), QVariant());
    try {
        // Without a database, only the blank entry is left.
        if (!m_session.TavrinDB)
            return;
        Recordset rs = m_session.TavrinDB->OpenRecordset(QStringLiteral("AllSupplierDetails"),
                                                         RecordsetType::Snapshot);
        for (; !rs.IsEOF(); rs.MoveNext())
            dbcSupplierItem->addItem(rs.Fields(QStringLiteral("Name")).Value().toString(),
                                     rs.Fields(QStringLiteral("SupplierID")).Value());
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("Form_Load:ErrorHandler"));
    }
    // The old choice is looked up by SupplierID. The blank entry's invalid data maps straight to
    // index 0. A supplier no longer listed makes findData return -1, which std::max turns into 0,
    // the blank entry.
    const int index = chosen.isValid() ? dbcSupplierItem->findData(chosen) : 0;
    dbcSupplierItem->setCurrentIndex(std::max(index, 0));
}

// Every event is passed on to QDialog, so the watched widgets still receive focus normally.
bool frmAddItem::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == dbcSupplierItem) {
            refreshSuppliers();
        } else if (watched == txtAbbrev &&
                   (!txtName->text().isEmpty() || !txtAbbrev->text().isEmpty())) {
            // The code is rebuilt from the name whenever either box holds text, which replaces a
            // code typed by hand each time the box is entered again.
            txtAbbrev->setText(MakeAbbreviation(txtName->text(), kAbbrevLength));
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmAddItem::SetInterfaceData(int ItemType, const QString& Name, const QString& Make,
                                  const QString& Model, const QString& Year, const QString& Body,
                                  Currency CostPerUnit) {
    txtName->setText(Name);
    txtAbbrev->setText(MakeAbbreviation(Name, kAbbrevLength));
    txtMake->setText(Make);
    txtModel->setText(Model);
    txtYear->setText(Year);
    cmbBody->setEditText(Body);
    txtCost->setText(FormatCurrency(CostPerUnit));
    m_itemType = ItemType;
    // Only ItemType 1 counts as an extra here; extras have no remove-and-replace hours or vehicle
    // type, so those controls are disabled. OK itself refuses any type other than 0 or 1.
    const bool part = ItemType != 1;
    txtRRUnits->setEnabled(part);
    fraVehicleType->setEnabled(part);
}

void frmAddItem::cmdOK_Click() {
    // The checks run in order: name, cost and a known item type, then the cost and hours formats,
    // then non-negative hours. The first failure keeps the dialog open.
    if (txtName->text().isEmpty() || txtCost->text().isEmpty() ||
        (m_itemType != 0 && m_itemType != 1)) {
        MsgBox(QStringLiteral("Add item: you must enter a name and cost."), MsgButtons::OK,
               MsgIcon::Information, QStringLiteral("Charge Items"));
        return;
    }
    // Both validators run before either result is tested, so one click checks both boxes.
    const bool costValid = ValidateCurrencyField(txtCost, false);
    const bool hoursValid = ValidateNumericField(txtRRUnits);
    if (!costValid || !hoursValid)
        return;
    if (!ValidateNotNegativeField(
            txtRRUnits,
            QStringLiteral(" is not a valid number of hours: hours cannot be negative.")))
        return;
    // Only a part has a vehicle type. Its ID is kept for GetInterfaceData; a failure is reported
    // and leaves the dialog open without accepting.
    if (m_itemType == 0) {
        try {
            // A missing database is turned into a RuntimeError so it is reported like any other
            // failure below.
            if (!m_session.TavrinDB)
                throw RuntimeError(3420, QStringLiteral("Object invalid or no longer set."));
            m_vehicleTypeID = PartsCatalogue::FindOrAddVehicleType(
                *m_session.TavrinDB, txtMake->text(), txtModel->text(), txtYear->text(),
                cmbBody->currentText());
        } catch (const RuntimeError& err) {
            ReportNonCriticalError(kModule, err, QStringLiteral("cmdOK_Click:ErrorHandler"));
            return;
        }
    }
    // Whether the name was added is not used, and a failure there is reported without stopping the
    // item from being accepted.
    if (chkAddToPartsList->isChecked())
        addToPartsList(txtName->text());
    // Set before accept() so that GetInterfaceData returns the boxes' contents.
    m_accepted = true;
    accept();
}

// Adds the name unless the list is empty or holds it already.
bool frmAddItem::addToPartsList(const QString& name) {
    try {
        MasterPartsList list;
        if (list.Names().isEmpty() || list.Contains(name))
            return false;
        // A name as long as the field width or longer is cut to one character less than the width.
        // With a width of 30, a 35-character name is stored as its first 29.
        const int width = list.FieldWidth();
        list.Add(name.size() >= width ? name.left(width - 1) : name);
        return true;
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("cmdOK_Click:ErrorHandler"));
        return false;
    }
}

void frmAddItem::reject() {
    // Clearing the flag makes GetInterfaceData return only defaults, CancelFlag -1 among them,
    // after Cancel, Escape or closing the window.
    m_accepted = false;
    QDialog::reject();
}

frmAddItem::InterfaceData frmAddItem::GetInterfaceData() const {
    InterfaceData data;
    // Until OK has accepted the dialog, the result is default data with CancelFlag -1.
    if (!m_accepted)
        return data;
    data.CancelFlag = 0;
    // For an extra this stays at its initial -1, since only a part looks up a vehicle type.
    data.VehicleTypeID = m_vehicleTypeID;
    data.Name = txtName->text();
    data.Abbrev = txtAbbrev->text();
    // OK has already validated the cost; text that still fails to parse gives a zero cost.
    data.CostPerUnit = ReadCurrencyAmount(txtCost->text()).value_or(Currency());
    const QVariant supplier = dbcSupplierItem->currentData();
    // The blank entry's invalid data, or a null SupplierID, gives -1.
    data.SupplierID = supplier.isValid() && !supplier.isNull() ? supplier.toInt() : -1;
    data.Description = txtDescription->toPlainText();
    data.SerialCode = txtSerialCode->text();
    // An empty box gives -1, meaning no hours; text that does not parse as a number gives 0.
    data.RRUnits =
        txtRRUnits->text().isEmpty() ? -1.0f : float(ReadNumber(txtRRUnits->text()).value_or(0));
    return data;
}
