#include "browser/frmBrowse.h"

#include "browser/BrowseTabs.h"
#include "browser/RecordSelection.h"
#include "browser/frmSelectRec.h"
#include "browser/modPostCodeMgr.h"
#include "catalogue/PartsCatalogue.h"
#include "catalogue/frmPartsList.h"
#include "catalogue/frmQueryBuilder.h"
#include "core/Clock.h"
#include "core/Currency.h"
#include "core/ErrorReporter.h"
#include "core/InternalError.h"
#include "core/Prompter.h"
#include "core/RegionalRules.h"
#include "core/TextRules.h"
#include "database/Connection.h"
#include "database/Database.h"
#include "output/PrintCrystalReport.h"
#include "output/ReportEngine.h"
#include "ui/AccessibleNames.h"
#include "ui/ClipboardHelpers.h"
#include "ui/DialogControls.h"
#include "ui/FieldChecks.h"
#include "ui/RecordsetModel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kModule = QStringLiteral("frmBrowse");
const QString kTavrin = QStringLiteral("Tavrin");

// Switching flag: set for the duration of a tab change.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagGuard() { m_flag = false; }

private:
    bool& m_flag;
};

QString TextOrEmpty(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

Currency AsCurrency(const QVariant& v) {
    if (v.typeId() == qMetaTypeId<Currency>())
        return v.value<Currency>();
    return Currency::fromDouble(v.toDouble());
}

// The post code boxes and their suburb boxes, by tab.
struct PostCodeFields {
    const char* suburb;
    const char* postCode;
};
std::optional<PostCodeFields> PostCodeFieldsOf(int tab) {
    switch (tab) {
    case BrowseTabs::Client:
        return PostCodeFields{"City", "PostalCode"};
    case BrowseTabs::Employee:
    case BrowseTabs::Supplier:
    case BrowseTabs::Insurer:
        return PostCodeFields{"City", "PostCode"};
    default:
        return std::nullopt;
    }
}

} // namespace

frmBrowse::frmBrowse(BrowserSession session, QWidget* parent)
    : QMainWindow(parent), m_session(std::move(session)), m_db(*m_session.QuoteDB), m_records(m_db),
      m_vehicleTypes(m_db), m_finder(m_db), m_navigator(m_db) {
    setObjectName(QStringLiteral("frmBrowse"));
    setWindowTitle(QStringLiteral("Database Browser"));
    setAttribute(Qt::WA_DeleteOnClose);
    connect(this, &frmBrowse::MasterDataChanged, this, [this](int tab) {
        if (tab == BrowseTabs::Client)
            m_ownerSignature.clear();
        if (tab == BrowseTabs::Supplier)
            m_supplierSignature.clear();
    });
    Form_Load();
    SetAccessibleNames(this, {{"lstVehicleInsurers", "Insurers"},
                              {"dblRateTypes", "Rate types"},
                              {"dbgVehicleType", "Vehicle types"}});
}

frmBrowse::~frmBrowse() {
    if (m_queryBuilder)
        delete m_queryBuilder.data();
}

// ----------------------------------------------------------------------------------------------
// Building the window

void frmBrowse::Form_Load() {
    try {
        m_formHidden = false;
        m_qbDisplayMode = 1;
        BuildMenus();
        BuildToolbar();
        BuildTabs();
        OpenSources();
        m_queryBuilder = new frmQueryBuilder(m_session.QuoteDB, this);
        m_mode = -1;
        m_validation = false;
        m_unloadState = true;
        m_loaded = true;
        if (m_session.SetBrowserActive)
            m_session.SetBrowserActive(true);
        sstBrowse_Click(0);
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("Form_Load:LoadError"));
        m_loaded = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

void frmBrowse::BuildMenus() {
    const auto add = [this](QMenu* menu, const char* name, const QString& caption,
                            const QKeySequence& key = {}) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            action->setShortcut(key);
            action->setShortcutContext(Qt::WindowShortcut);
        }
        m_actions.insert(QString::fromLatin1(name), action);
        return action;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFileBrowse"));
    connect(add(file, "mnuNewBrowse", QStringLiteral("&New"), QKeySequence(Qt::CTRL | Qt::Key_N)),
            &QAction::triggered, this, &frmBrowse::mnuNewBrowse_Click);
    connect(add(file, "mnuCancelNewBrowse", QStringLiteral("Cance&l New")), &QAction::triggered,
            this, &frmBrowse::mnuCancelNewBrowse_Click);
    connect(add(file, "mnuSaveBrowse", QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S)),
            &QAction::triggered, this, &frmBrowse::mnuSaveBrowse_Click);
    connect(add(file, "mnuDeleteBrowse", QStringLiteral("&Delete")), &QAction::triggered, this,
            &frmBrowse::mnuDeleteBrowse_Click);
    file->addSeparator();
    connect(
        add(file, "mnuPrintBrowse", QStringLiteral("&Print"), QKeySequence(Qt::CTRL | Qt::Key_P)),
        &QAction::triggered, this, [this] { PrintRecords(false); });
    connect(add(file, "mnuPrintPreviewBrowse", QStringLiteral("Print Previe&w"),
                QKeySequence(Qt::CTRL | Qt::Key_W)),
            &QAction::triggered, this, [this] { PrintRecords(true); });
    file->addSeparator();
    connect(add(file, "mnuExitBrowse", QStringLiteral("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_E)),
            &QAction::triggered, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("mnuEditBrowse"));
    QAction* cut =
        add(edit, "mnuCutBrowse", QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X));
    QAction* copy =
        add(edit, "mnuCopyBrowse", QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    QAction* paste =
        add(edit, "mnuPasteBrowse", QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
    QAction* del = add(edit, "mnuDeleteTextBrowse", QStringLiteral("&Delete"),
                       QKeySequence(Qt::CTRL | Qt::Key_D));
    edit->addSeparator();
    connect(add(edit, "mnuSelectAllBrowse", QStringLiteral("&Select All"),
                QKeySequence(Qt::CTRL | Qt::Key_A)),
            &QAction::triggered, this, [this] { SelectAll(true); });
    connect(add(edit, "mnuDeselectAllBrowse", QStringLiteral("D&eselect All"),
                QKeySequence(Qt::CTRL | Qt::Key_L)),
            &QAction::triggered, this, [this] { SelectAll(false); });
    connect(cut, &QAction::triggered, this, [] { Clip_CutToClipboard(true); });
    connect(copy, &QAction::triggered, this, [] { Clip_Copy(true); });
    connect(paste, &QAction::triggered, this, [] { Clip_Paste(true); });
    connect(del, &QAction::triggered, this, [] { Clip_Cut(true); });
    connect(edit, &QMenu::aboutToShow, this, [this, cut, copy, paste, del] {
        EnableEditMenuItems(cut, copy, paste, del);
        UpdateCommandStates();
    });

    QMenu* find = menuBar()->addMenu(QStringLiteral("Fin&d"));
    find->setObjectName(QStringLiteral("mnuFindMenuBrowse"));
    connect(add(find, "mnuFindBrowse", QStringLiteral("&Find Record"),
                QKeySequence(Qt::CTRL | Qt::Key_F)),
            &QAction::triggered, this, &frmBrowse::mnuFindBrowse_Click);
    connect(add(find, "mnuFindNextBrowse", QStringLiteral("Find &Next Matching Record"),
                QKeySequence(Qt::Key_F2)),
            &QAction::triggered, this, [this] { FindAgain(2); });
    connect(add(find, "mnuFindPreviousBrowse", QStringLiteral("Find P&revious Matching Record"),
                QKeySequence(Qt::Key_F3)),
            &QAction::triggered, this, [this] { FindAgain(3); });
    connect(add(find, "mnuFindFirstBrowse", QStringLiteral("&Go To First Matching Record")),
            &QAction::triggered, this, [this] { FindAgain(1); });

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("mnuToolsBrowse"));
    QAction* calculator = add(tools, "mnuCalculatorBrowse", QStringLiteral("C&alculator"));
    calculator->setEnabled(bool(m_session.ShowCalculator));
    connect(calculator, &QAction::triggered, this, [this] {
        if (m_session.ShowCalculator)
            m_session.ShowCalculator(this);
    });

    // Not shown: reached by its keys only.
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelpBrowse"));
    const std::pair<const char*, QString> helpEntries[] = {
        {"mnuHelpContentsBrowse", QStringLiteral("&Contents")},
        {"mnuHelpSearchBrowse", QStringLiteral("&Search For Help On...")}};
    for (const auto& [name, caption] : helpEntries) {
        QAction* entry = add(help, name, caption);
        entry->setEnabled(bool(m_session.ShowHelp));
        connect(entry, &QAction::triggered, this, [this] {
            if (m_session.ShowHelp)
                m_session.ShowHelp();
        });
    }
    help->menuAction()->setVisible(false);

    for (const char* name :
         {"mnuNewBrowse", "mnuCancelNewBrowse", "mnuSaveBrowse", "mnuDeleteBrowse",
          "mnuPrintBrowse", "mnuPrintPreviewBrowse", "mnuFindBrowse", "mnuFindNextBrowse",
          "mnuFindPreviousBrowse", "mnuFindFirstBrowse"})
        m_actions.value(QString::fromLatin1(name))->setEnabled(false);
}

void frmBrowse::BuildToolbar() {
    QToolBar* bar = addToolBar(QStringLiteral("Toolbar"));
    bar->setObjectName(QStringLiteral("tbrToolbar"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const auto button = [bar, this](const char* key, const QString& text, const QString& tip,
                                    const char* icon,
                                    std::optional<QStyle::StandardPixmap> fallback) {
        QAction* a = bar->addAction(
            fallback ? QIcon::fromTheme(QString::fromLatin1(icon), style()->standardIcon(*fallback))
                     : QIcon::fromTheme(QString::fromLatin1(icon)),
            text);
        a->setObjectName(QStringLiteral("tbr") + QString::fromLatin1(key));
        a->setToolTip(tip);
        return a;
    };
    tbrNew = button("New", QStringLiteral("New"), QStringLiteral("New record"), "document-new",
                    QStyle::SP_FileIcon);
    tbrCancel = button("Cancel", QStringLiteral("Cancel"), QStringLiteral("Cancel new record"),
                       "edit-undo", QStyle::SP_DialogCancelButton);
    tbrSave = button("Save", QStringLiteral("Save"), QStringLiteral("Save record"), "document-save",
                     QStyle::SP_DialogSaveButton);
    tbrPrint = button("Print", QStringLiteral("Print"), QStringLiteral("Print record"),
                      "document-print", QStyle::SP_DriveNetIcon);
    tbrFind = button("Find", QStringLiteral("Find"), QStringLiteral("Find record"), "edit-find",
                     QStyle::SP_FileDialogContentsView);
    bar->addSeparator();
    QAction* cut =
        button("Cut", QStringLiteral("Cut"), QStringLiteral("Cut"), "edit-cut", std::nullopt);
    QAction* copy =
        button("Copy", QStringLiteral("Copy"), QStringLiteral("Copy"), "edit-copy", std::nullopt);
    QAction* paste = button("Paste", QStringLiteral("Paste"), QStringLiteral("Paste"), "edit-paste",
                            std::nullopt);
    connect(tbrNew, &QAction::triggered, this, &frmBrowse::mnuNewBrowse_Click);
    connect(tbrCancel, &QAction::triggered, this, &frmBrowse::mnuCancelNewBrowse_Click);
    connect(tbrSave, &QAction::triggered, this, &frmBrowse::mnuSaveBrowse_Click);
    connect(tbrPrint, &QAction::triggered, this, [this] { PrintRecords(false); });
    connect(tbrFind, &QAction::triggered, this, &frmBrowse::mnuFindBrowse_Click);
    connect(cut, &QAction::triggered, this, [] { Clip_CutToClipboard(true); });
    connect(copy, &QAction::triggered, this, [] { Clip_Copy(true); });
    connect(paste, &QAction::triggered, this, [] { Clip_Paste(true); });
    // The toolbar never takes the focus from the field being edited.
    for (QAction* a : bar->actions())
        if (QWidget* w = bar->widgetForAction(a))
            w->setFocusPolicy(Qt::NoFocus);
}

void frmBrowse::AddControl(int tab, QWidget* control) {
    control->installEventFilter(this);
    if (tab >= 0 && tab < BrowseTabs::kRecordTabs)
        m_tabs[size_t(tab)].controls.append(control);
}

QWidget* frmBrowse::AddField(int tab, QWidget* page, const QString& field, const QString& caption,
                             Kind kind, int maxLength) {
    auto* form = static_cast<QFormLayout*>(page->layout());
    const QString table = BrowseTabs::Table(tab);
    QWidget* widget = nullptr;
    switch (kind) {
    case Kind::Multi: {
        auto* box = new QPlainTextEdit(page);
        box->setTabChangesFocus(true);
        box->setFixedHeight(box->fontMetrics().lineSpacing() * 3 + 12);
        box->setObjectName(QStringLiteral("txt") + table + field);
        if (maxLength > 0)
            limitLength(box, maxLength);
        widget = box;
        break;
    }
    case Kind::Combo: {
        auto* combo = new QComboBox(page);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setObjectName(QStringLiteral("cmb") + table + field);
        if (maxLength > 0)
            combo->lineEdit()->setMaxLength(maxLength);
        widget = combo;
        break;
    }
    default: {
        auto* box = new QLineEdit(page);
        box->setObjectName(QStringLiteral("txt") + table + field);
        if (maxLength > 0)
            box->setMaxLength(maxLength);
        if (kind == Kind::Key || kind == Kind::Stamp) {
            box->setReadOnly(true);
            box->setFocusPolicy(Qt::ClickFocus);
        }
        widget = box;
        break;
    }
    }
    auto* label = new QLabel(caption, page);
    label->setBuddy(widget);
    form->addRow(label, widget);
    if (!field.isEmpty())
        m_tabs[size_t(tab)].bindings.append({field, kind, widget});
    if (kind != Kind::Key && kind != Kind::Stamp)
        AddControl(tab, widget);
    return widget;
}

void frmBrowse::BuildTabs() {
    sstBrowse = new QTabWidget(this);
    sstBrowse->setObjectName(QStringLiteral("sstBrowse"));
    for (int tab = 0; tab < BrowseTabs::kRecordTabs; ++tab)
        sstBrowse->addTab(BuildRecordPage(tab), BrowseTabs::Caption(tab));
    BuildVehicleTypePage();
    connect(sstBrowse, &QTabWidget::currentChanged, this, &frmBrowse::sstBrowse_Click);

    cmdExit = new QPushButton(QStringLiteral("E&xit"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setAutoDefault(false);
    connect(cmdExit, &QPushButton::clicked, this, &QWidget::close);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(sstBrowse, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmdExit);
    layout->addLayout(bottom);
    setCentralWidget(central);
    auto* status = new QLabel(QStringLiteral("Ready"), this);
    status->setObjectName(QStringLiteral("StatusBarPanel1"));
    statusBar()->addWidget(status, 1);
    resize(760, 640);
}

QWidget* frmBrowse::BuildRecordPage(int tab) {
    Tab& t = m_tabs[size_t(tab)];
    const QString table = BrowseTabs::Table(tab);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tab") + table);
    auto* outer = new QVBoxLayout(page);
    auto* fields = new QWidget(page);
    auto* form = new QFormLayout(fields);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    outer->addWidget(fields);

    const auto makeCombo = [&](const QString& name, const QString& caption) {
        auto* combo = new QComboBox(fields);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setObjectName(name);
        auto* label = new QLabel(caption, fields);
        label->setBuddy(combo);
        form->addRow(label, combo);
        AddControl(tab, combo);
        return std::make_pair(label, combo);
    };
    const auto vehicleTypeFields = [&](int slot) {
        auto make = makeCombo(QStringLiteral("cmb") + table + QStringLiteral("Make"),
                              QStringLiteral("Make"));
        auto model = makeCombo(QStringLiteral("cmb") + table + QStringLiteral("Model"),
                               QStringLiteral("Model"));
        auto* year = new QLineEdit(fields);
        year->setObjectName(QStringLiteral("txt") + table + QStringLiteral("Year"));
        year->setMaxLength(10);
        auto* yearLabel = new QLabel(QStringLiteral("Year"), fields);
        yearLabel->setBuddy(year);
        form->addRow(yearLabel, year);
        AddControl(tab, year);
        auto body = makeCombo(QStringLiteral("cmb") + table + QStringLiteral("Body"),
                              QStringLiteral("Body"));
        PopulateBodyTypeList(body.second);
        cmbMake[size_t(slot)] = make.second;
        cmbModel[size_t(slot)] = model.second;
        txtYear[size_t(slot)] = year;
        cmbBody[size_t(slot)] = body.second;
        make.second->lineEdit()->setMaxLength(30);
        model.second->lineEdit()->setMaxLength(30);
        connect(make.second, &QComboBox::currentTextChanged, this, [this, slot] {
            if (!m_makeModelRefresh)
                RefreshModels(slot == 0 ? BrowseTabs::Vehicle : BrowseTabs::Item);
        });
        return QList<QWidget*>{make.first, make.second, model.first, model.second,
                               yearLabel,  year,        body.first,  body.second};
    };

    switch (tab) {
    case BrowseTabs::Client: {
        AddField(tab, fields, QStringLiteral("ClientID"), QStringLiteral("ClientID"), Kind::Key);
        auto* title = static_cast<QComboBox*>(
            AddField(tab, fields, QStringLiteral("Title"), QStringLiteral("Title"), Kind::Combo));
        title->addItems({QStringLiteral("Mr"), QStringLiteral("Miss"), QStringLiteral("Mrs"),
                         QStringLiteral("Ms"), QStringLiteral("Dr")});
        AddField(tab, fields, QStringLiteral("ContactFirstName"), QStringLiteral("First Name"),
                 Kind::Text, 30);
        AddField(tab, fields, QStringLiteral("ContactLastName"), QStringLiteral("Last Name"),
                 Kind::Text, 50);
        AddField(tab, fields, QStringLiteral("BillingAddress"), QStringLiteral("Address"),
                 Kind::Text, 255);
        AddField(tab, fields, QStringLiteral("City"), QStringLiteral("City/Suburb"), Kind::Text,
                 30);
        AddField(tab, fields, QStringLiteral("PostalCode"), QStringLiteral("Post Code"), Kind::Text,
                 20);
        AddField(tab, fields, QStringLiteral("PhoneNumber"), QStringLiteral("Phone Number"),
                 Kind::Text, 30);
        AddField(tab, fields, QStringLiteral("FaxNumber"),
                 QStringLiteral("Alternate Phone Number (e.g. mobile)"), Kind::Text, 30);
        AddField(tab, fields, QStringLiteral("Notes"), QStringLiteral("Notes"), Kind::Multi, 255);
        AddField(tab, fields, QStringLiteral("EmailAddress"), QStringLiteral("Email Address"),
                 Kind::Text, 255);
        break;
    }
    case BrowseTabs::Vehicle: {
        AddField(tab, fields, QStringLiteral("VehicleID"), QStringLiteral("VehicleID"), Kind::Key);
        auto owner = makeCombo(QStringLiteral("dbcVehicleOwner"), QStringLiteral("Owner"));
        dbcVehicleOwner = owner.second;
        dbcVehicleOwner->setToolTip(QStringLiteral(
            "Name of vehicle owner. To find the client quickly, select this list and type the "
            "first few characters of the client's last name."));
        connect(dbcVehicleOwner, qOverload<int>(&QComboBox::activated), this, [this](int row) {
            if (!m_ownerModel || row < 0)
                return;
            m_ownerID = m_ownerModel->value(row, QStringLiteral("ClientID")).toInt();
            m_ownerText = dbcVehicleOwner->itemText(row);
        });
        AddField(tab, fields, QStringLiteral("Plate"), QStringLiteral("Plate"), Kind::Text, 15);
        vehicleTypeFields(0);
        auto* colour = static_cast<QComboBox*>(
            AddField(tab, fields, QStringLiteral("Colour"), QStringLiteral("Colour"), Kind::Combo));
        colour->addItems({QStringLiteral("Black"), QStringLiteral("Blue"), QStringLiteral("Green"),
                          QStringLiteral("Red"), QStringLiteral("Yellow"), QStringLiteral("White"),
                          QStringLiteral("Dk Blue"), QStringLiteral("Dk Green"),
                          QStringLiteral("Dk Red"), QStringLiteral("Dk Yellow"),
                          QStringLiteral("Dk Gray"), QStringLiteral("Lt Gray")});
        AddField(tab, fields, QStringLiteral("Chassis"), QStringLiteral("Chassis Number"),
                 Kind::Text, 30);
        lstVehicleInsurers = new QListWidget(fields);
        lstVehicleInsurers->setObjectName(QStringLiteral("lstVehicleInsurers"));
        lstVehicleInsurers->setFixedHeight(lstVehicleInsurers->fontMetrics().lineSpacing() * 4 + 8);
        auto* insurersLabel = new QLabel(QStringLiteral("Insurance Provider (optional)"), fields);
        insurersLabel->setBuddy(lstVehicleInsurers);
        form->addRow(insurersLabel, lstVehicleInsurers);
        AddControl(tab, lstVehicleInsurers);
        // A click, the arrows or typing the first letters choose an insurer.
        connect(lstVehicleInsurers, &QListWidget::itemSelectionChanged, this,
                &frmBrowse::lstVehicleInsurers_Click);
        txtVehicleInsurer = static_cast<QPlainTextEdit*>(
            AddField(tab, fields, QStringLiteral("Insurer"), QStringLiteral("Insurance Details"),
                     Kind::Multi, 255));
        AddField(tab, fields, QStringLiteral("Notes"), QStringLiteral("Notes"), Kind::Text, 255);
        break;
    }
    case BrowseTabs::Employee:
        AddField(tab, fields, QStringLiteral("EmployeeID"), QStringLiteral("EmployeeID"),
                 Kind::Key);
        AddField(tab, fields, QStringLiteral("FirstName"), QStringLiteral("First Name"), Kind::Text,
                 30);
        AddField(tab, fields, QStringLiteral("LastName"), QStringLiteral("Last Name"), Kind::Text,
                 50);
        AddField(tab, fields, QStringLiteral("Initials"), QStringLiteral("Initials"), Kind::Text,
                 4);
        AddField(tab, fields, QStringLiteral("Address"), QStringLiteral("Address"), Kind::Text,
                 255);
        AddField(tab, fields, QStringLiteral("City"), QStringLiteral("City/Suburb"), Kind::Text,
                 50);
        AddField(tab, fields, QStringLiteral("PostCode"), QStringLiteral("Post Code"), Kind::Text,
                 20);
        AddField(tab, fields, QStringLiteral("PhoneNumber"), QStringLiteral("Phone Number"),
                 Kind::Text, 30);
        AddField(tab, fields, QStringLiteral("DateHired"), QStringLiteral("Date Hired"),
                 Kind::Date);
        AddField(tab, fields, QStringLiteral("Notes"), QStringLiteral("Notes"), Kind::Multi, 255);
        break;
    case BrowseTabs::Rate: {
        AddField(tab, fields, QStringLiteral("LastModified"),
                 QStringLiteral("Rate last modified on"), Kind::Stamp);
        AddField(tab, fields, QStringLiteral("Class"), QStringLiteral("Class"), Kind::Text, 20)
            ->setToolTip(QStringLiteral("Rate class (eg. insurer name)"));
        AddField(tab, fields, QStringLiteral("SubClass"), QStringLiteral("Subclass"), Kind::Text,
                 20)
            ->setToolTip(
                QStringLiteral("Rate sub-class (eg. labour type, such as remove and replace)"));
        AddField(tab, fields, QStringLiteral("Rate"), QStringLiteral("Rate"), Kind::Currency)
            ->setToolTip(QStringLiteral("Rate (dollars/hr)"));
        dblRateTypes = new QListWidget(fields);
        dblRateTypes->setObjectName(QStringLiteral("dblRateTypes"));
        auto* label = new QLabel(QStringLiteral("Rate Type"), fields);
        label->setBuddy(dblRateTypes);
        form->addRow(label, dblRateTypes);
        AddControl(tab, dblRateTypes);
        connect(dblRateTypes, &QListWidget::itemSelectionChanged, this,
                &frmBrowse::dblRateTypes_Click);
        break;
    }
    case BrowseTabs::Item: {
        AddField(tab, fields, QStringLiteral("ItemID"), QStringLiteral("ItemID"), Kind::Key);
        AddField(tab, fields, QStringLiteral("LastModified"),
                 QStringLiteral("Item cost last modified on"), Kind::Stamp);
        auto* type = new QGroupBox(QStringLiteral("Type"), fields);
        type->setObjectName(QStringLiteral("fraItemType"));
        optItemPart = new QRadioButton(QStringLiteral("Part"), type);
        optItemPart->setObjectName(QStringLiteral("optItemPart"));
        optItemExtra = new QRadioButton(QStringLiteral("Extra"), type);
        optItemExtra->setObjectName(QStringLiteral("optItemExtra"));
        auto* typeLayout = new QHBoxLayout(type);
        typeLayout->addWidget(optItemPart);
        typeLayout->addWidget(optItemExtra);
        typeLayout->addStretch();
        form->addRow(type);
        AddControl(tab, optItemPart);
        AddControl(tab, optItemExtra);
        connect(optItemPart, &QRadioButton::clicked, this, [this] { UpdateItem(0, true); });
        connect(optItemExtra, &QRadioButton::clicked, this, [this] { UpdateItem(1, true); });
        auto supplier = makeCombo(QStringLiteral("dbcItemSupplier"), QStringLiteral("Supplier"));
        dbcItemSupplier = supplier.second;
        connect(dbcItemSupplier, qOverload<int>(&QComboBox::activated), this, [this](int row) {
            if (!m_supplierModel || row < 0)
                return;
            m_supplierID = m_supplierModel->value(row, QStringLiteral("SupplierID")).toInt();
            m_supplierText = dbcItemSupplier->itemText(row);
        });
        m_partOnly = vehicleTypeFields(1);
        auto* name = new QLineEdit(fields);
        name->setObjectName(QStringLiteral("txtItemName"));
        name->setMaxLength(255);
        auto* partsList = new QPushButton(QStringLiteral("..."), fields);
        partsList->setObjectName(QStringLiteral("cmdItemPartsList"));
        partsList->setToolTip(QStringLiteral("Standard parts list"));
        partsList->setAutoDefault(false);
        auto* nameRow = new QHBoxLayout;
        nameRow->addWidget(name, 1);
        nameRow->addWidget(partsList);
        auto* nameLabel = new QLabel(QStringLiteral("Name"), fields);
        nameLabel->setBuddy(name);
        form->addRow(nameLabel, nameRow);
        t.bindings.append({QStringLiteral("Name"), Kind::Text, name});
        AddControl(tab, name);
        AddControl(tab, partsList);
        connect(partsList, &QPushButton::clicked, this, [this, name] {
            frmPartsList list(this);
            list.exec();
            const QString text = QApplication::clipboard()->text();
            if (!text.isEmpty() && QApplication::focusWidget() != name) {
                name->setFocus();
                name->insert(text);
            }
        });
        AddField(tab, fields, QStringLiteral("Abbrev"), QStringLiteral("Name Code"), Kind::Text,
                 10);
        AddField(tab, fields, QStringLiteral("SerialNumber"), QStringLiteral("Serial Code"),
                 Kind::Text, 20);
        AddField(tab, fields, QStringLiteral("Description"), QStringLiteral("Description"),
                 Kind::Multi, 255);
        AddField(tab, fields, QStringLiteral("CostPerUnit"), QStringLiteral("Cost per Unit"),
                 Kind::Currency);
        QWidget* rr = AddField(tab, fields, QStringLiteral("RRUnits"), QStringLiteral("R/R Hours"),
                               Kind::Number);
        m_partOnly.append(form->labelForField(rr));
        m_partOnly.append(rr);
        break;
    }
    case BrowseTabs::Supplier:
        AddField(tab, fields, QStringLiteral("SupplierID"), QStringLiteral("SupplierID"),
                 Kind::Key);
        AddField(tab, fields, QStringLiteral("Name"), QStringLiteral("Name"), Kind::Text, 50);
        AddField(tab, fields, QStringLiteral("Contact"), QStringLiteral("Contact Details"),
                 Kind::Text, 50);
        AddField(tab, fields, QStringLiteral("Address"), QStringLiteral("Address"), Kind::Text,
                 255);
        AddField(tab, fields, QStringLiteral("City"), QStringLiteral("City/Suburb"), Kind::Text,
                 50);
        AddField(tab, fields, QStringLiteral("PostCode"), QStringLiteral("Post Code"), Kind::Text,
                 20);
        AddField(tab, fields, QStringLiteral("PhoneNumber"), QStringLiteral("Phone Number"),
                 Kind::Text, 30);
        AddField(tab, fields, QStringLiteral("FaxNumber"), QStringLiteral("Fax Number"), Kind::Text,
                 30);
        AddField(tab, fields, QStringLiteral("Notes"), QStringLiteral("Notes"), Kind::Text, 255);
        AddField(tab, fields, QStringLiteral("EmailAddress"), QStringLiteral("Email Address"),
                 Kind::Text, 255);
        break;
    case BrowseTabs::Insurer:
        AddField(tab, fields, QStringLiteral("InsurerID"), QStringLiteral("InsurerID"), Kind::Key);
        AddField(tab, fields, QStringLiteral("Name"), QStringLiteral("Name"), Kind::Text, 50);
        AddField(tab, fields, QStringLiteral("ABN"), QStringLiteral("ABN"), Kind::Text, 50);
        AddField(tab, fields, QStringLiteral("PostalAddress"), QStringLiteral("Postal Address"),
                 Kind::Text, 255);
        AddField(tab, fields, QStringLiteral("City"), QStringLiteral("City/Suburb"), Kind::Text,
                 50);
        AddField(tab, fields, QStringLiteral("PostCode"), QStringLiteral("Post Code"), Kind::Text,
                 20);
        AddField(tab, fields, QStringLiteral("PhoneNumber"), QStringLiteral("Phone Number"),
                 Kind::Text, 30);
        AddField(tab, fields, QStringLiteral("FaxNumber"), QStringLiteral("Fax Number"), Kind::Text,
                 30);
        AddField(tab, fields, QStringLiteral("Notes"), QStringLiteral("Notes"), Kind::Text, 255);
        AddField(tab, fields, QStringLiteral("EmailAddress"), QStringLiteral("Email Address"),
                 Kind::Text, 255);
        break;
    }

    // Select box and the navigation arrows.
    t.select = new QCheckBox(QStringLiteral("Select"), page);
    t.select->setObjectName(QStringLiteral("chk") + table + QStringLiteral("Select"));
    t.select->setToolTip(QStringLiteral("Select this record"));
    AddControl(tab, t.select);
    connect(t.select, &QCheckBox::clicked, this, [this, tab](bool checked) {
        if (!m_tabs[size_t(tab)].adding)
            WriteNow(tab, {{QStringLiteral("Selected"), checked}},
                     QStringLiteral("chkSelect_Click:ErrorHandler"));
    });
    auto* nav = new QWidget(page);
    nav->setObjectName(QStringLiteral("dta") + table);
    nav->setToolTip(QStringLiteral("Navigate backwards and forwards through records"));
    auto* navLayout = new QHBoxLayout(nav);
    navLayout->setContentsMargins(0, 0, 0, 0);
    const struct {
        const char* name;
        const char* text;
        int direction;
    } arrows[] = {{"First", "|<", -2}, {"Previous", "<", -1}, {"Next", ">", 1}, {"Last", ">|", 2}};
    for (int i = 0; i < 4; ++i) {
        if (i == 2) {
            t.position = new QLabel(table, nav);
            t.position->setObjectName(QStringLiteral("lbl") + table + QStringLiteral("Position"));
            t.position->setAlignment(Qt::AlignCenter);
            t.position->setMinimumWidth(160);
            t.position->setFrameShape(QFrame::Panel);
            t.position->setFrameShadow(QFrame::Sunken);
            navLayout->addWidget(t.position);
        }
        auto* arrow = new QToolButton(nav);
        arrow->setObjectName(QStringLiteral("cmd") + table + QString::fromLatin1(arrows[i].name));
        arrow->setText(QString::fromLatin1(arrows[i].text));
        arrow->setToolTip(nav->toolTip());
        arrow->setFocusPolicy(Qt::TabFocus);
        const int direction = arrows[i].direction;
        connect(arrow, &QToolButton::clicked, this,
                [this, tab, direction] { Navigate(tab, direction); });
        navLayout->addWidget(arrow);
    }
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(t.select);
    bottom->addStretch();
    bottom->addWidget(nav);
    outer->addStretch();
    outer->addLayout(bottom);
    return page;
}

void frmBrowse::BuildVehicleTypePage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabVehicleType"));
    auto* layout = new QVBoxLayout(page);
    auto* caption = new QLabel(QStringLiteral("All Vehicle Types Recorded by the System"), page);
    layout->addWidget(caption);
    dbgVehicleType = new QTableView(page);
    dbgVehicleType->setObjectName(QStringLiteral("dbgVehicleType"));
    m_vehicleTypeModel = new RecordsetModel(this);
    m_vehicleTypeModel->setColumns(
        {{QStringLiteral("VehicleTypeID"), QStringLiteral("VehicleTypeID")},
         {QStringLiteral("Make"), QStringLiteral("Make"), RecordsetModel::Format::Plain, true},
         {QStringLiteral("Model"), QStringLiteral("Model"), RecordsetModel::Format::Plain, true},
         {QStringLiteral("Year"), QStringLiteral("Year"), RecordsetModel::Format::Plain, true},
         {QStringLiteral("Body"), QStringLiteral("Body"), RecordsetModel::Format::Plain, true}});
    dbgVehicleType->setModel(m_vehicleTypeModel);
    dbgVehicleType->setColumnHidden(0, true);
    dbgVehicleType->setEditTriggers(QAbstractItemView::DoubleClicked |
                                    QAbstractItemView::EditKeyPressed |
                                    QAbstractItemView::AnyKeyPressed);
    dbgVehicleType->horizontalHeader()->setStretchLastSection(true);
    dbgVehicleType->setToolTip(QStringLiteral(
        "Insert adds a vehicle type; Delete deletes the selected one when nothing uses it."));
    dbgVehicleType->installEventFilter(this);
    connect(m_vehicleTypeModel, &RecordsetModel::rowWritten, this, [this] {
        UpdateAllMakeAndModelControls();
        emit MasterDataChanged(BrowseTabs::VehicleType);
    });
    layout->addWidget(dbgVehicleType, 1);
    auto* tip = new QLabel(
        QStringLiteral("Tip: you can use this grid to modify a vehicle type. The changes you make "
                       "here will be applied to all vehicles of that type stored in your "
                       "database. This is a simple way to correct any mistakes in the vehicle "
                       "types you have previously entered."),
        page);
    tip->setObjectName(QStringLiteral("lblVehicleTypeTip"));
    tip->setWordWrap(true);
    layout->addWidget(tip);
    sstBrowse->addTab(page, BrowseTabs::Caption(BrowseTabs::VehicleType));
}

void frmBrowse::OpenSources() {
    for (int tab = 0; tab < BrowseTabs::kRecordTabs; ++tab)
        m_tabs[size_t(tab)].records = m_navigator.Open(tab, m_navigator.First(tab));
    if (!m_db.connection()->query(BrowseTabs::Source(BrowseTabs::VehicleType)))
        m_db.CreateQueryDef(
            BrowseTabs::Source(BrowseTabs::VehicleType),
            QStringLiteral("SELECT * FROM VehicleType ORDER BY Make, Model, Year, Body"));
    RefreshMakes(BrowseTabs::Vehicle);
    RefreshMakes(BrowseTabs::Item);
    RefreshRateTypes();
    if (m_session.ConfigDB) {
        try {
            m_insuranceFields = ConfigStore(*m_session.ConfigDB).AdditionalInsuranceFields();
        } catch (const RuntimeError& err) {
            Report(err, QStringLiteral("Form_Load:LoadError"));
        }
    }
}

// ----------------------------------------------------------------------------------------------
// Messages and errors

void frmBrowse::Report(const RuntimeError& err, const QString& handler, const QString& info) const {
    if (m_session.reporter)
        m_session.reporter->nonCritical(kModule, err, handler, info);
}

int frmBrowse::Message(const QString& text, int icon, int buttons, const QString& caption) const {
    MessageRequest request;
    request.text = text;
    request.caption = caption.isEmpty() ? kProgramCaption : caption;
    request.icon = MsgIcon(icon);
    request.buttons = MsgButtons(buttons);
    Prompter& prompter = m_session.prompter ? *m_session.prompter : Prompter::instance();
    return int(prompter.message(request));
}

// ----------------------------------------------------------------------------------------------
// Showing records

QString frmBrowse::ControlText(QWidget* widget) const {
    if (auto* box = qobject_cast<QLineEdit*>(widget))
        return box->text();
    if (auto* box = qobject_cast<QPlainTextEdit*>(widget))
        return box->toPlainText();
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->currentText();
    return QString();
}

void frmBrowse::SetControlText(QWidget* widget, const QString& text) {
    if (auto* box = qobject_cast<QLineEdit*>(widget)) {
        box->setText(text);
        box->setCursorPosition(0);
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(widget)) {
        box->setPlainText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(-1);
        combo->setEditText(text);
    }
}

QString frmBrowse::DisplayText(Kind kind, const QVariant& value) const {
    if (value.isNull())
        return QString();
    switch (kind) {
    case Kind::Currency:
        return FormatCurrency(AsCurrency(value));
    case Kind::Number:
        return FormatNumber(value.toDouble());
    case Kind::Date:
    case Kind::Stamp:
        return LastModifiedText(value.toDateTime());
    default:
        return value.toString();
    }
}

QVariant frmBrowse::StoredValue(const Binding& binding, int tab) const {
    const QString text = ControlText(binding.widget);
    if (text.trimmed().isEmpty())
        return QVariant();
    switch (binding.kind) {
    case Kind::Currency:
        if (const auto amount = ReadCurrencyAmount(text))
            return QVariant::fromValue(*amount);
        return QVariant();
    case Kind::Number:
        if (const auto number = ReadNumber(text))
            return float(*number);
        return QVariant();
    case Kind::Date:
        if (const auto date = ReadDate(text))
            return *date;
        return QVariant();
    default: {
        int size = 255;
        try {
            size = m_db.TableDefs(BrowseTabs::Table(tab)).Field(binding.field).Size;
        } catch (const RuntimeError&) {
        }
        return size > 0 ? text.left(size) : text;
    }
    }
}

QHash<QString, QString> frmBrowse::CurrentTexts(int tab) const {
    QHash<QString, QString> texts;
    for (const Binding& b : m_tabs[size_t(tab)].bindings)
        texts.insert(b.field, ControlText(b.widget));
    if (tab == BrowseTabs::Vehicle) {
        texts.insert(QStringLiteral("Owner"), dbcVehicleOwner->currentText());
    } else if (tab == BrowseTabs::Rate) {
        texts.insert(QStringLiteral("RateTypeID"), SelectedRateType());
    } else if (tab == BrowseTabs::Item) {
        texts.insert(QStringLiteral("Supplier"), dbcItemSupplier->currentText());
        texts.insert(QStringLiteral("Type"),
                     optItemExtra->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    }
    if (tab == BrowseTabs::Vehicle || tab == BrowseTabs::Item) {
        const size_t slot = tab == BrowseTabs::Vehicle ? 0 : 1;
        texts.insert(QStringLiteral("Make"), cmbMake[slot]->currentText());
        texts.insert(QStringLiteral("Model"), cmbModel[slot]->currentText());
        texts.insert(QStringLiteral("Year"), txtYear[slot]->text());
        texts.insert(QStringLiteral("Body"), cmbBody[slot]->currentText());
    }
    return texts;
}

bool frmBrowse::IsChanged(int tab) const {
    return CurrentTexts(tab) != m_tabs[size_t(tab)].shown;
}

void frmBrowse::ClearRecord(int tab) {
    Tab& t = m_tabs[size_t(tab)];
    for (const Binding& b : t.bindings)
        SetControlText(b.widget, QString());
    t.select->setChecked(false);
    if (tab == BrowseTabs::Vehicle) {
        SetControlText(dbcVehicleOwner, QString());
        m_ownerID.reset();
        m_ownerText.clear();
    }
    if (tab == BrowseTabs::Item) {
        SetControlText(dbcItemSupplier, QString());
        m_supplierID.reset();
        m_supplierText.clear();
    }
    if (tab == BrowseTabs::Vehicle || tab == BrowseTabs::Item) {
        const size_t slot = tab == BrowseTabs::Vehicle ? 0 : 1;
        SetControlText(cmbMake[slot], QString());
        SetControlText(cmbModel[slot], QString());
        txtYear[slot]->clear();
        SetControlText(cmbBody[slot], QString());
    }
    if (tab == BrowseTabs::Rate)
        dblRateTypes->clearSelection();
    t.shown = CurrentTexts(tab);
}

void frmBrowse::ShowVehicleType(int tab, const QVariant& vehicleTypeID) {
    const size_t slot = tab == BrowseTabs::Vehicle ? 0 : 1;
    VehicleTypeValue value;
    if (!vehicleTypeID.isNull()) {
        try {
            if (const auto found = m_vehicleTypes.LookupVehicleTypeID(vehicleTypeID.toInt()))
                value = *found;
            else
                Message(QStringLiteral("Warning: vehicle make, model etc. not located"),
                        int(MsgIcon::Warning), int(MsgButtons::OKCancel), kTavrin);
        } catch (const RuntimeError& err) {
            Report(err, QStringLiteral("LookupVehicleTypeID:ErrorHandler"));
        }
    }
    const bool refresh = m_makeModelRefresh;
    m_makeModelRefresh = true;
    SetControlText(cmbMake[slot], value.Make);
    m_makeModelRefresh = refresh;
    RefreshModels(tab);
    SetControlText(cmbModel[slot], value.Model);
    txtYear[slot]->setText(value.Year);
    SetControlText(cmbBody[slot], value.Body);
}

void frmBrowse::ShowRecord(int tab) {
    Tab& t = m_tabs[size_t(tab)];
    try {
        if (!t.records.isOpen() || t.records.IsBOF() || t.records.IsEOF()) {
            ClearRecord(tab);
            t.recordShown = false;
            SetRecordState(tab, 0);
            return;
        }
        for (const Binding& b : t.bindings)
            SetControlText(b.widget, DisplayText(b.kind, t.records.Fields(b.field).Value()));
        t.select->setChecked(t.records.Fields(QStringLiteral("Selected")).Value().toBool());
        if (tab == BrowseTabs::Vehicle) {
            const QVariant client = t.records.Fields(QStringLiteral("ClientID")).Value();
            m_ownerID.reset();
            m_ownerText.clear();
            if (!client.isNull()) {
                Recordset name = m_db.OpenRecordset(
                    QStringLiteral(
                        "SELECT ContactLastName & IIf(IsNull(ContactFirstName) Or "
                        "ContactFirstName = '', '', ', ' & ContactFirstName) AS FullName "
                        "FROM Client WHERE ClientID = ?"),
                    RecordsetType::ForwardOnly, {client});
                if (!name.IsEOF()) {
                    m_ownerID = client.toInt();
                    m_ownerText = TextOrEmpty(name.Fields(0).Value());
                }
            }
            SetControlText(dbcVehicleOwner, m_ownerText);
            ShowVehicleType(tab, t.records.Fields(QStringLiteral("VehicleTypeID")).Value());
        } else if (tab == BrowseTabs::Item) {
            const int type = t.records.Fields(QStringLiteral("Type")).Value().toInt();
            const QVariant supplier = t.records.Fields(QStringLiteral("SupplierID")).Value();
            m_supplierID.reset();
            m_supplierText.clear();
            if (!supplier.isNull()) {
                Recordset name = m_db.OpenRecordset(
                    QStringLiteral("SELECT Name FROM Supplier WHERE SupplierID = ?"),
                    RecordsetType::ForwardOnly, {supplier});
                if (!name.IsEOF()) {
                    m_supplierID = supplier.toInt();
                    m_supplierText = TextOrEmpty(name.Fields(0).Value());
                }
            }
            SetControlText(dbcItemSupplier, m_supplierText);
            ShowVehicleType(tab, type == 0
                                     ? t.records.Fields(QStringLiteral("VehicleTypeID")).Value()
                                     : QVariant());
            if (!m_makeModelRefresh) {
                (type == 1 ? optItemExtra : optItemPart)->setChecked(true);
                UpdateItem(type, false);
            }
        } else if (tab == BrowseTabs::Rate) {
            SetRate();
        }
        t.shown = CurrentTexts(tab);
        t.recordShown = true;
        if (!m_makeModelRefresh)
            SetRecordState(tab, 1);
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("ShowRecord:ErrorHandler"));
    }
}

void frmBrowse::SetRate() {
    Tab& t = m_tabs[BrowseTabs::Rate];
    m_rateTypeFlag = true;
    dblRateTypes->clearSelection();
    dblRateTypes->setCurrentRow(-1);
    const QVariant id = t.records.Fields(QStringLiteral("RateTypeID")).Value();
    if (!id.isNull() && id.toInt() > 0) {
        for (int row = 0; row < dblRateTypes->count(); ++row)
            if (dblRateTypes->item(row)->data(Qt::UserRole).toInt() == id.toInt())
                dblRateTypes->setCurrentRow(row);
    }
    m_rateTypeFlag = false;
}

void frmBrowse::UpdateItem(int itemType, bool write) {
    bool show = itemType == 0;
    if (itemType != 0 && itemType != 1) {
        if (m_session.reporter)
            m_session.reporter->internal(
                kModule, QStringLiteral("UpdateItem"),
                QStringLiteral(
                    "argument 'ItemType' refers to a type other than part or extra - value = ") +
                    QString::number(itemType),
                InternalError::INVALID_ITEMTYPE);
        show = false;
    }
    for (QWidget* w : m_partOnly)
        w->setVisible(show);
    Tab& t = m_tabs[BrowseTabs::Item];
    if (!write || t.adding || !t.recordShown)
        return;
    if (t.records.Fields(QStringLiteral("Type")).Value().toInt() != itemType) {
        WriteNow(BrowseTabs::Item, {{QStringLiteral("Type"), itemType}},
                 QStringLiteral("UpdateItem:EditErrorHandler"));
        t.shown.insert(QStringLiteral("Type"), QString::number(itemType));
    }
}

int frmBrowse::RecordState() const {
    if (m_mode < 0 || m_mode >= BrowseTabs::kRecordTabs)
        return 0;
    return m_tabs[size_t(m_mode)].state;
}

void frmBrowse::SetRecordState(int tab, int state) {
    Tab& t = m_tabs[size_t(tab)];
    t.state = state;
    for (QWidget* w : t.controls)
        w->setEnabled(state != 0);
    if (tab == BrowseTabs::Vehicle)
        txtVehicleInsurer->setEnabled(state != 0);
    UpdateCommandStates();
}

void frmBrowse::UpdateCommandStates() {
    const bool recordTab = BrowseTabs::IsRecordTab(m_mode);
    const int state = recordTab ? m_tabs[size_t(m_mode)].state : 0;
    const bool adding = state == 2;
    const auto set = [this](const char* name, bool on) {
        m_actions.value(QString::fromLatin1(name))->setEnabled(on);
    };
    set("mnuSaveBrowse", recordTab && state != 0);
    tbrSave->setEnabled(recordTab && state != 0);
    set("mnuCancelNewBrowse", recordTab && adding);
    for (const char* name : {"mnuDeleteBrowse", "mnuPrintBrowse", "mnuPrintPreviewBrowse",
                             "mnuFindBrowse", "mnuSelectAllBrowse", "mnuDeselectAllBrowse"})
        set(name, recordTab && state == 1);
    tbrPrint->setEnabled(recordTab && state == 1);
    tbrFind->setEnabled(recordTab && state == 1);
    set("mnuNewBrowse", recordTab && !adding);
    tbrNew->setEnabled(recordTab && !adding);
    tbrCancel->setEnabled(recordTab && adding);
    if (!recordTab) {
        for (const char* name :
             {"mnuFindNextBrowse", "mnuFindPreviousBrowse", "mnuFindFirstBrowse"})
            set(name, false);
    }
}

void frmBrowse::EnableOtherTabs(bool enabled) {
    for (int i = 0; i < sstBrowse->count(); ++i)
        if (i != m_mode)
            sstBrowse->setTabEnabled(i, enabled);
}

// ----------------------------------------------------------------------------------------------
// Editing

std::optional<qint32> frmBrowse::OwnerID() {
    const QString text = dbcVehicleOwner->currentText();
    if (text.trimmed().isEmpty())
        return std::nullopt;
    if (m_ownerID && text == m_ownerText)
        return m_ownerID;
    Recordset rs = m_db.OpenRecordset(
        QStringLiteral("SELECT ClientID FROM AllClientDetails WHERE FullName = ?"),
        RecordsetType::ForwardOnly, {text});
    if (rs.IsEOF())
        return std::nullopt;
    m_ownerID = rs.Fields(0).Value().toInt();
    m_ownerText = text;
    return m_ownerID;
}

std::optional<qint32> frmBrowse::SupplierID() {
    const QString text = dbcItemSupplier->currentText();
    if (text.trimmed().isEmpty())
        return std::nullopt;
    if (m_supplierID && text == m_supplierText)
        return m_supplierID;
    Recordset rs =
        m_db.OpenRecordset(QStringLiteral("SELECT SupplierID FROM Supplier WHERE Name = ?"),
                           RecordsetType::ForwardOnly, {text});
    if (rs.IsEOF())
        return std::nullopt;
    m_supplierID = rs.Fields(0).Value().toInt();
    m_supplierText = text;
    return m_supplierID;
}

bool frmBrowse::PostCodeStep(int tab) {
    const auto fields = PostCodeFieldsOf(tab);
    if (!fields)
        return true;
    Tab& t = m_tabs[size_t(tab)];
    QLineEdit* suburb = nullptr;
    QLineEdit* postCode = nullptr;
    for (const Binding& b : t.bindings) {
        if (b.field == QLatin1String(fields->suburb))
            suburb = qobject_cast<QLineEdit*>(b.widget);
        if (b.field == QLatin1String(fields->postCode))
            postCode = qobject_cast<QLineEdit*>(b.widget);
    }
    if (!suburb || !postCode)
        return true;
    if (!ValidatePostCodeField(postCode))
        return false;
    if (postCode->text() == t.shown.value(QString::fromLatin1(fields->postCode)))
        return true;
    const QString typedSuburb = suburb->text();
    const QString typed = postCode->text();
    postCode->setText(modPostCodeMgr(m_db).LookupPostCode(
        typedSuburb, typed, false,
        [this, &typedSuburb, &typed](const QString& stored) {
            return Message(modPostCodeMgr::ChangeQuestionText(typedSuburb, stored, typed),
                           int(MsgIcon::Question), int(MsgButtons::YesNo),
                           kTavrin) == int(MsgAnswer::Yes);
        },
        PostCodeFailure()));
    return true;
}

modPostCodeMgr::Failure frmBrowse::PostCodeFailure() const {
    return [this](const QString& handler, const RuntimeError& err) {
        if (handler == QLatin1String("FindSuburb")) {
            Message(QStringLiteral("Error seeking record: ") + err.description(),
                    int(MsgIcon::Warning), int(MsgButtons::OK), kTavrin);
        } else if (m_session.reporter) {
            m_session.reporter->nonCritical(QStringLiteral("modPostCodeMgr"), err, handler,
                                            QString());
        }
    };
}

bool frmBrowse::CheckAndSave(int tab) {
    if (!BrowseTabs::IsRecordTab(tab) || !m_validation)
        return true;
    Tab& t = m_tabs[size_t(tab)];
    if (!t.adding && (!t.recordShown || t.records.IsBOF() || t.records.IsEOF()))
        return true;
    if (!t.adding && !IsChanged(tab))
        return true;

    QHash<QString, QString> texts = CurrentTexts(tab);
    std::optional<qint32> owner;
    if (tab == BrowseTabs::Vehicle) {
        owner = OwnerID();
        texts.insert(QStringLiteral("ClientID"), owner ? QString::number(*owner) : QString());
    }
    if (const auto message = MasterRecords::MissingRequired(tab, texts)) {
        Message(*message, int(MsgIcon::Information));
        // Back to the box to fill in (the vehicle's owner is its owner list).
        const QString field = MasterRecords::FirstMissingField(tab, texts);
        QWidget* missing = field == QLatin1String("ClientID") ? dbcVehicleOwner : nullptr;
        for (const Binding& b : t.bindings)
            if (!missing && b.field == field)
                missing = b.widget;
        if (missing)
            missing->setFocus();
        return false;
    }
    const auto box = [&t](const char* field) -> QLineEdit* {
        for (const Binding& b : t.bindings)
            if (b.field == QLatin1String(field))
                return qobject_cast<QLineEdit*>(b.widget);
        return nullptr;
    };
    if (tab == BrowseTabs::Employee && !ValidateDateField(box("DateHired")))
        return false;
    if (tab == BrowseTabs::Rate && !ValidateCurrencyField(box("Rate"), false))
        return false;
    if (tab == BrowseTabs::Item && !ValidateCurrencyField(box("CostPerUnit"), false))
        return false;
    if (tab == BrowseTabs::Item && !ValidateNumericField(box("RRUnits")))
        return false;
    if (!PostCodeStep(tab))
        return false;

    QHash<QString, QVariant> values;
    const QHash<QString, QString> after = CurrentTexts(tab);
    for (const Binding& b : t.bindings) {
        if (b.kind == Kind::Key || b.kind == Kind::Stamp)
            continue;
        if (t.adding || after.value(b.field) != t.shown.value(b.field))
            values.insert(b.field, StoredValue(b, tab));
    }
    if (t.adding)
        values.insert(QStringLiteral("Selected"), t.select->isChecked());
    if (tab == BrowseTabs::Vehicle && (t.adding || after.value(QStringLiteral("Owner")) !=
                                                       t.shown.value(QStringLiteral("Owner"))))
        values.insert(QStringLiteral("ClientID"), *owner);
    if (tab == BrowseTabs::Item) {
        if (t.adding ||
            after.value(QStringLiteral("Supplier")) != t.shown.value(QStringLiteral("Supplier"))) {
            const auto supplier = SupplierID();
            values.insert(QStringLiteral("SupplierID"),
                          supplier ? QVariant(*supplier) : QVariant());
        }
        if (t.adding)
            values.insert(QStringLiteral("Type"), optItemExtra->isChecked() ? 1 : 0);
    }
    if (tab == BrowseTabs::Rate) {
        const QString picked = after.value(QStringLiteral("RateTypeID"));
        if (!picked.isEmpty() &&
            (t.adding || picked != t.shown.value(QStringLiteral("RateTypeID")))) {
            values.insert(QStringLiteral("Type"), 2);
            values.insert(QStringLiteral("RateTypeID"), picked.toInt());
        }
    }
    const bool hasVehicleType =
        tab == BrowseTabs::Vehicle || (tab == BrowseTabs::Item && !optItemExtra->isChecked());
    if (hasVehicleType) {
        const size_t slot = tab == BrowseTabs::Vehicle ? 0 : 1;
        VehicleTypeValue typed;
        typed.Make = cmbMake[slot]->currentText();
        typed.Model = cmbModel[slot]->currentText();
        typed.Year = txtYear[slot]->text();
        typed.Body = cmbBody[slot]->currentText();
        if (!typed.IsEmpty()) {
            try {
                const QVariant stored =
                    t.adding ? QVariant()
                             : t.records.Fields(QStringLiteral("VehicleTypeID")).Value();
                const int before = cmbMake[slot]->count();
                if (const auto id = m_vehicleTypes.ProcessVehicleType(stored, typed))
                    values.insert(QStringLiteral("VehicleTypeID"), *id);
                if (m_vehicleTypes.Makes().size() != before) {
                    RefreshMakes(BrowseTabs::Vehicle);
                    RefreshMakes(BrowseTabs::Item);
                }
            } catch (const RuntimeError& err) {
                if (m_session.reporter)
                    m_session.reporter->critical(
                        kModule, err, QStringLiteral("ProcessVehicleType:EditErrorHandler"));
            }
        }
    }

    const bool adding = t.adding;
    try {
        // A new record is added through the whole table, then shown alone like any other.
        Recordset target =
            adding ? m_db.OpenRecordset(BrowseTabs::Table(tab), RecordsetType::Table) : t.records;
        const bool written = m_records.Save(target, tab, adding, values, Clock::now());
        if (adding)
            t.records = m_navigator.Open(tab, target.Fields(BrowseTabs::KeyField(tab)).Value());
        if (written)
            emit MasterDataChanged(tab);
    } catch (const RuntimeError& err) {
        Report(err, adding ? QStringLiteral("imgSaveAddBrowse_MouseUp:AddErrorHandler")
                           : QStringLiteral("imgSaveAddBrowse_MouseUp:EditErrorHandler"));
        return false;
    }
    if (adding) {
        t.adding = false;
        EnableOtherTabs(true);
    }
    ShowRecord(tab);
    return true;
}

bool frmBrowse::WriteNow(int tab, const QHash<QString, QVariant>& values, const QString& handler) {
    Tab& t = m_tabs[size_t(tab)];
    if (!t.recordShown || t.records.IsBOF() || t.records.IsEOF())
        return false;
    try {
        if (m_records.Save(t.records, tab, false, values, Clock::now()))
            emit MasterDataChanged(tab);
    } catch (const RuntimeError& err) {
        Report(err, handler);
        return false;
    }
    return true;
}

void frmBrowse::mnuNewBrowse_Click() {
    if (!BrowseTabs::IsRecordTab(m_mode))
        return;
    try {
        if (!CheckAndSave(m_mode))
            return;
        Tab& t = current();
        if (m_mode == BrowseTabs::Vehicle) {
            RefreshOwnerList();
            RefreshInsurerList();
            RefreshMakes(BrowseTabs::Vehicle);
        } else if (m_mode == BrowseTabs::Item) {
            RefreshSupplierList();
            RefreshMakes(BrowseTabs::Item);
        }
        t.adding = true;
        ClearRecord(m_mode);
        if (m_mode == BrowseTabs::Item) {
            optItemPart->setChecked(true);
            UpdateItem(0, false);
        }
        if (m_mode == BrowseTabs::Insurer) {
            // The insurer's Notes start with the field's default.
            for (const Binding& b : t.bindings)
                if (b.field == QLatin1String("Notes"))
                    SetControlText(b.widget, QStringLiteral("(none)"));
        }
        SetRecordState(m_mode, 2);
        EnableOtherTabs(false);
        for (QWidget* w : t.controls)
            if (w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus) {
                w->setFocus();
                break;
            }
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("AddRecord:ErrorHandler"));
    }
}

void frmBrowse::mnuSaveBrowse_Click() {
    if (!BrowseTabs::IsRecordTab(m_mode))
        return;
    CheckAndSave(m_mode);
}

void frmBrowse::mnuCancelNewBrowse_Click() {
    if (!BrowseTabs::IsRecordTab(m_mode) || !current().adding)
        return;
    if (Message(QStringLiteral("Are you sure you want to abandon this record?"),
                int(MsgIcon::Question), int(MsgButtons::YesNo)) != int(MsgAnswer::Yes))
        return;
    Tab& t = current();
    t.adding = false;
    t.recordShown = false;
    EnableOtherTabs(true);
    ShowRecord(m_mode);
}

QVariant frmBrowse::CurrentKey(int tab) const {
    const Tab& t = m_tabs[size_t(tab)];
    if (!t.records.isOpen() || t.records.IsBOF() || t.records.IsEOF())
        return QVariant();
    return t.records.Fields(BrowseTabs::KeyField(tab)).Value();
}

void frmBrowse::MoveToKey(int tab, const QVariant& key) {
    m_tabs[size_t(tab)].records = m_navigator.Open(tab, key);
    ShowRecord(tab);
}

void frmBrowse::mnuDeleteBrowse_Click() {
    if (!BrowseTabs::IsRecordTab(m_mode) || current().state != 1)
        return;
    const int tab = m_mode;
    Tab& t = current();
    int code = frmSelectRec::Cancelled;
    {
        frmSelectRec choice(this);
        choice.SetUp(kProgramCaption,
                     QStringLiteral(
                         "Delete selected records, current record only, or cancel the operation."),
                     frmSelectRec::Trash);
        choice.exec();
        code = choice.SelCode();
    }
    if (code == frmSelectRec::Cancelled)
        return;
    try {
        ShowRecord(tab); // drops any pending edit
        const QVariant key = t.records.Fields(BrowseTabs::KeyField(tab)).Value();
        QVariant next = m_navigator.Next(tab, key);
        if (next.isNull())
            next = m_navigator.Previous(tab, key);
        const MasterRecords::DeleteResult result =
            m_records.Delete(tab, code == frmSelectRec::SelectedRecords, key);
        if (!result.refusal.isEmpty())
            Message(result.refusal, int(MsgIcon::Warning));
        if (result.deleted > 0) {
            t.records = m_navigator.Open(tab, next);
            if (t.records.IsEOF())
                t.records = m_navigator.Open(tab, m_navigator.First(tab));
            ShowRecord(tab);
            emit MasterDataChanged(tab);
        }
        Message(QString::number(result.deleted) + QStringLiteral(" record(s) deleted."),
                int(MsgIcon::Information));
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("mnuDeleteBrowse_Click:ErrorHandler"));
    }
}

void frmBrowse::PrintRecords(bool preview) {
    if (!BrowseTabs::IsRecordTab(m_mode) || current().state != 1)
        return;
    if (!CheckAndSave(m_mode))
        return;
    const int tab = m_mode;
    int code = frmSelectRec::Cancelled;
    {
        frmSelectRec choice(this);
        choice.SetUp(kProgramCaption,
                     (preview ? QStringLiteral("Preview") : QStringLiteral("Print")) +
                         QStringLiteral(" selected records, current record only, or cancel the "
                                        "operation."),
                     preview ? frmSelectRec::Monitor : frmSelectRec::Printer);
        choice.exec();
        code = choice.SelCode();
    }
    if (code == frmSelectRec::Cancelled)
        return;
    try {
        const QString table = BrowseTabs::Table(tab);
        const QString selection = code == frmSelectRec::SelectedRecords
                                      ? QLatin1Char('{') + table + QStringLiteral(".Selected}=True")
                                      : QLatin1Char('{') + table + QLatin1Char('.') +
                                            BrowseTabs::KeyField(tab) + QStringLiteral("}=") +
                                            m_tabs[size_t(tab)]
                                                .records.Fields(BrowseTabs::KeyField(tab))
                                                .Value()
                                                .toString();
        ReportEngine rptBrowse;
        rptBrowse.AddOpenDatabase(m_db);
        if (m_session.ConfigDB)
            rptBrowse.AddOpenDatabase(*m_session.ConfigDB);
        PrintReportTemplate(this, rptBrowse, table.toUpper() + QStringLiteral(".RPT"),
                            preview ? ReportEngine::ToWindow : ReportEngine::ToPrinter, selection,
                            m_db.Name(),
                            m_session.ConfigDB ? m_session.ConfigDB->Name() : QString());
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("PrintRecords:ErrorHandler"));
    }
}

void frmBrowse::Navigate(int tab, int direction) {
    Tab& t = m_tabs[size_t(tab)];
    if (!CheckAndSave(tab))
        return;
    try {
        if (t.records.IsBOF() && t.records.IsEOF())
            return;
        const QVariant key = CurrentKey(tab);
        QVariant target;
        switch (direction) {
        case -2:
            target = m_navigator.First(tab);
            break;
        case -1:
            target = m_navigator.Previous(tab, key);
            if (target.isNull())
                target = m_navigator.First(tab);
            break;
        case 1:
            target = m_navigator.Next(tab, key);
            if (target.isNull())
                target = m_navigator.Last(tab);
            break;
        default:
            target = m_navigator.Last(tab);
            break;
        }
        MoveToKey(tab, target);
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("Navigate:ErrorHandler"));
    }
}

// ----------------------------------------------------------------------------------------------
// Tabs

QString frmBrowse::RelatedCriterionField(int previous, int next, QVariant& value) const {
    if (!BrowseTabs::IsRecordTab(previous))
        return QString();
    const Tab& from = m_tabs[size_t(previous)];
    if (!from.recordShown || from.records.IsBOF() || from.records.IsEOF())
        return QString();
    QString sourceField;
    QString targetField;
    if (previous == BrowseTabs::Client && next == BrowseTabs::Vehicle) {
        sourceField = targetField = QStringLiteral("ClientID");
    } else if (previous == BrowseTabs::Vehicle && next == BrowseTabs::Client) {
        sourceField = targetField = QStringLiteral("ClientID");
    } else if (previous == BrowseTabs::Item && next == BrowseTabs::Supplier) {
        sourceField = targetField = QStringLiteral("SupplierID");
    } else if (previous == BrowseTabs::Supplier && next == BrowseTabs::Item) {
        sourceField = targetField = QStringLiteral("SupplierID");
    } else {
        return QString();
    }
    value = from.records.Fields(sourceField).Value();
    if (value.isNull() || value.toString().isEmpty())
        return QString();
    return targetField;
}

void frmBrowse::sstBrowse_Click(int newTab) {
    if (m_switching)
        return;
    const FlagGuard guard(m_switching);
    const int previous = m_mode;
    try {
        if (BrowseTabs::IsRecordTab(previous) && previous != newTab) {
            if (!CheckAndSave(previous)) {
                sstBrowse->setCurrentIndex(previous);
                return;
            }
        }
        QVariant relatedValue;
        const QString relatedField = RelatedCriterionField(previous, newTab, relatedValue);
        m_mode = newTab;
        if (sstBrowse->currentIndex() != newTab)
            sstBrowse->setCurrentIndex(newTab);
        if (newTab == BrowseTabs::VehicleType) {
            m_vehicleTypeModel->setRecordset(m_db.OpenRecordset(
                BrowseTabs::Source(BrowseTabs::VehicleType), RecordsetType::Dynaset));
            dbgVehicleType->setColumnHidden(0, true);
            UpdateCommandStates();
            return;
        }
        Tab& t = current();
        if (newTab == BrowseTabs::Vehicle)
            RefreshInsurerList();
        m_validation = true;
        m_matches.clear();
        m_matchIndex = -1;
        for (const char* name :
             {"mnuFindNextBrowse", "mnuFindPreviousBrowse", "mnuFindFirstBrowse"})
            m_actions.value(QString::fromLatin1(name))->setEnabled(false);
        if (m_queryBuilder)
            m_queryBuilder->QueryBuilderClear();
        if (t.records.IsBOF() && t.records.IsEOF()) {
            ShowRecord(newTab);
            return;
        }
        QVariant key;
        if (!relatedField.isEmpty()) {
            key = m_navigator.FirstWhere(newTab, relatedField, relatedValue);
            if (key.isNull())
                key = CurrentKey(newTab);
        }
        if (key.isNull())
            key = m_navigator.First(newTab);
        MoveToKey(newTab, key);
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("sstBrowse_Click:TabClickError"));
    }
}

// ----------------------------------------------------------------------------------------------
// Find and selection

void frmBrowse::mnuFindBrowse_Click() {
    if (!BrowseTabs::IsRecordTab(m_mode) || current().state != 1)
        return;
    const int tab = m_mode;
    QString query;
    bool select = false;
    try {
        if (!CheckAndSave(tab))
            return;
        frmQueryBuilder* builder = m_queryBuilder.data();
        builder->SelectRecordsBox()->setEnabled(true);
        builder->SelectRecordsBox()->setChecked(false);
        builder->SetSearchRecordset(
            m_db.OpenRecordset(RecordFinder::SearchSource(tab), RecordsetType::Dynaset));
        builder->QueryBuilderClear();
        for (const RecordFinder::FieldEntry& entry : m_finder.FieldList(tab))
            builder->AddField(entry.entry, entry.type);
        builder->SetIsHidden(false);
        if (m_qbDisplayMode == 1) {
            builder->exec();
        } else {
            builder->setModal(false);
            builder->show();
            while (!builder->IsHidden() && builder->isVisible())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        query = builder->QueryStr();
        select = builder->SelectRecordsBox()->isChecked();
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("mnuFindBrowse_Click:ErrorHandler"));
        return;
    }
    if (query.isEmpty())
        return;
    try {
        if (FindRecord(query, 1, select, false)) {
            for (const char* name :
                 {"mnuFindNextBrowse", "mnuFindPreviousBrowse", "mnuFindFirstBrowse"})
                m_actions.value(QString::fromLatin1(name))->setEnabled(true);
        } else {
            Message(QStringLiteral("No records found matching the query string '") + query +
                        QStringLiteral("'."),
                    int(MsgIcon::Information));
        }
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("mnuFindBrowse_Click:ErrorHandler: the query string built in "
                                   "the QueryBuilder ('") +
                        query + QStringLiteral("') contains an error and cannot be processed."));
    }
}

bool frmBrowse::FindRecord(const QString& criterion, int mode, bool select, bool quiet) {
    if (criterion.isEmpty() || !BrowseTabs::IsRecordTab(m_mode))
        return false;
    const int tab = m_mode;
    Tab& t = current();
    if (!CheckAndSave(tab))
        return false;
    if (mode == 1) {
        try {
            m_matches = m_finder.MatchingKeys(tab, criterion);
            m_findCriterion = criterion;
        } catch (const RuntimeError& err) {
            m_matches.clear();
            Report(err, QStringLiteral("FindRecord:FindErrorHandler: the query string built in the "
                                       "QueryBuilder ('") +
                            criterion +
                            QStringLiteral("') contains an error and cannot be processed."));
            return false;
        }
        if (select && !m_matches.isEmpty()) {
            try {
                const qint64 ticked = RecordSelection(m_db).SelectMatches(tab, criterion);
                if (t.recordShown) {
                    t.records.Move(0);
                    ShowRecord(tab);
                }
                Message(QString::number(ticked) + QStringLiteral(" record(s) selected."),
                        int(MsgIcon::Information));
            } catch (const RuntimeError& err) {
                Report(err, QStringLiteral("FindRecord:ErrorHandler"));
            }
        }
    }
    if (m_matches.isEmpty())
        return false;
    int index = m_matchIndex;
    switch (mode) {
    case 2:
        index = m_matchIndex + 1;
        break;
    case 3:
        index = m_matchIndex - 1;
        break;
    default:
        index = 0;
        break;
    }
    if (index < 0 || index >= m_matches.size())
        return false;
    try {
        if (t.records.IsBOF() && t.records.IsEOF()) {
            Message(QStringLiteral("Dataset '") + BrowseTabs::Source(tab) +
                        QStringLiteral("' does not contain any records."),
                    int(MsgIcon::Information));
            return false;
        }
        if (mode == 1 && !quiet && !select)
            Message(QString::number(m_matches.size()) + QStringLiteral(" record(s) returned."),
                    int(MsgIcon::Information));
        m_matchIndex = index;
        MoveToKey(tab, m_matches.at(index));
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("FindRecord:ErrorHandler"));
        return false;
    }
    return true;
}

void frmBrowse::FindAgain(int mode) {
    const QString criterion = m_queryBuilder ? m_queryBuilder->QueryStr() : m_findCriterion;
    if (FindRecord(criterion.isEmpty() ? m_findCriterion : criterion, mode, false, mode == 1))
        return;
    Message(mode == 2   ? QStringLiteral("Next match not found.")
            : mode == 3 ? QStringLiteral("Previous match not found.")
                        : QStringLiteral("First match not found."),
            int(MsgIcon::Information));
}

void frmBrowse::SelectAll(bool selected) {
    if (!BrowseTabs::IsRecordTab(m_mode) || current().state != 1)
        return;
    const int tab = m_mode;
    if (!CheckAndSave(tab))
        return;
    try {
        const QString message = RecordSelection(m_db).SelectAll(tab, selected);
        current().records.Move(0); // reads the ticks again
        ShowRecord(tab);
        Message(message, int(MsgIcon::Information));
    } catch (const RuntimeError& err) {
        if (m_session.reporter)
            m_session.reporter->nonCritical(QStringLiteral("modTavrinProcs"), err,
                                            QStringLiteral("SetRecordsSelectState:ErrorHandler"),
                                            QString());
    }
}

// ----------------------------------------------------------------------------------------------
// Vehicle types and lists

void frmBrowse::RefreshMakes(int tab) {
    const size_t slot = tab == BrowseTabs::Vehicle ? 0 : 1;
    QComboBox* combo = cmbMake[slot];
    const QString text = combo->currentText();
    const bool refresh = m_makeModelRefresh;
    m_makeModelRefresh = true;
    {
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItems(m_vehicleTypes.Makes());
        combo->setCurrentIndex(-1);
        combo->setEditText(text);
    }
    m_makeModelRefresh = refresh;
}

void frmBrowse::RefreshModels(int tab) {
    const size_t slot = tab == BrowseTabs::Vehicle ? 0 : 1;
    QComboBox* combo = cmbModel[slot];
    const QString text = combo->currentText();
    try {
        const QStringList models = m_vehicleTypes.ModelsGivenMake(cmbMake[slot]->currentText());
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItems(models);
        combo->setCurrentIndex(-1);
        combo->setEditText(text);
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("RefreshModels:ErrorHandler"));
    }
}

void frmBrowse::UpdateAllMakeAndModelControls() {
    m_makeModelRefresh = true;
    try {
        RefreshMakes(BrowseTabs::Vehicle);
        RefreshMakes(BrowseTabs::Item);
        for (int tab : {int(BrowseTabs::Vehicle), int(BrowseTabs::Item)}) {
            Tab& t = m_tabs[size_t(tab)];
            if (t.recordShown && !t.adding && !t.records.IsBOF() && !t.records.IsEOF()) {
                const QVariant id = t.records.Fields(QStringLiteral("VehicleTypeID")).Value();
                if (tab == BrowseTabs::Vehicle ||
                    t.records.Fields(QStringLiteral("Type")).Value().toInt() == 0)
                    ShowVehicleType(tab, id);
                t.shown = CurrentTexts(tab);
            }
        }
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("UpdateAllMakeAndModelControls:UpdateMakeModelError"));
    }
    m_makeModelRefresh = false;
}

void frmBrowse::DeleteVehicleTypeRow() {
    const QModelIndex index = dbgVehicleType->currentIndex();
    if (!index.isValid() || m_vehicleTypeModel->rowCount() == 0)
        return;
    const QVariant id = m_vehicleTypeModel->value(index.row(), QStringLiteral("VehicleTypeID"));
    try {
        if (const auto refusal = m_vehicleTypes.DeleteRefusal(id.toInt())) {
            Message(*refusal, int(MsgIcon::Warning));
            return;
        }
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("dbgVehicleType_BeforeDelete:SearchErrorHandler"));
        return;
    }
    try {
        Transaction transaction = m_db.BeginTransaction();
        m_db.Execute(QStringLiteral("DELETE FROM VehicleType WHERE VehicleTypeID = ?"), {id});
        transaction.Commit();
        m_vehicleTypeModel->setRecordset(m_db.OpenRecordset(
            BrowseTabs::Source(BrowseTabs::VehicleType), RecordsetType::Dynaset));
        dbgVehicleType->setColumnHidden(0, true);
        UpdateAllMakeAndModelControls();
        emit MasterDataChanged(BrowseTabs::VehicleType);
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("dbgVehicleType_BeforeDelete:CloneErrorHandler"));
    }
}

void frmBrowse::InsertVehicleTypeRow() {
    try {
        Transaction transaction = m_db.BeginTransaction();
        m_db.Execute(QStringLiteral(
            "INSERT INTO VehicleType (Make, Model, [Year], Body) VALUES ('', '', '', '')"));
        Recordset added = m_db.OpenRecordset(
            QStringLiteral("SELECT Max(VehicleTypeID) FROM VehicleType"), RecordsetType::Snapshot);
        const QVariant id = added.Fields(0).Value();
        added.Close();
        transaction.Commit();
        m_vehicleTypeModel->setRecordset(m_db.OpenRecordset(
            BrowseTabs::Source(BrowseTabs::VehicleType), RecordsetType::Dynaset));
        dbgVehicleType->setColumnHidden(0, true);
        const int row = m_vehicleTypeModel->findRow(QStringLiteral("VehicleTypeID"), id);
        if (row >= 0) {
            const QModelIndex make = m_vehicleTypeModel->index(row, 1);
            dbgVehicleType->setCurrentIndex(make);
            dbgVehicleType->edit(make);
        }
        UpdateAllMakeAndModelControls();
        emit MasterDataChanged(BrowseTabs::VehicleType);
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("dbgVehicleType_AfterInsert:ErrorHandler"));
    }
}

QString frmBrowse::ListSignature(const QString& table) {
    Recordset rs =
        m_db.OpenRecordset(QStringLiteral("SELECT Count(*), Max(%1ID) FROM %1").arg(table),
                           RecordsetType::ForwardOnly);
    return rs.Fields(0).Value().toString() + QLatin1Char('/') + rs.Fields(1).Value().toString();
}

void frmBrowse::RefreshOwnerList() {
    const QString text = dbcVehicleOwner->currentText();
    try {
        // Reading every client again is slow for a large list: it is read when clients were
        // added, deleted or changed since.
        const QString signature = ListSignature(QStringLiteral("Client"));
        if (m_ownerModel && signature == m_ownerSignature)
            return;
        m_ownerSignature = signature;
        if (!m_ownerModel) {
            m_ownerModel = new RecordsetModel(this);
            m_ownerModel->setColumns({{QStringLiteral("FullName"), QStringLiteral("Owner")}});
        }
        m_ownerModel->setRecordset(
            m_db.OpenRecordset(QStringLiteral("AllClientDetails"), RecordsetType::Snapshot));
        const QSignalBlocker block(dbcVehicleOwner);
        if (dbcVehicleOwner->model() != m_ownerModel)
            dbcVehicleOwner->setModel(m_ownerModel);
        dbcVehicleOwner->setCurrentIndex(-1);
        dbcVehicleOwner->setEditText(text);
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("RefreshOwnerList:ErrorHandler"));
    }
}

void frmBrowse::RefreshSupplierList() {
    const QString text = dbcItemSupplier->currentText();
    try {
        const QString signature = ListSignature(QStringLiteral("Supplier"));
        if (m_supplierModel && signature == m_supplierSignature)
            return;
        m_supplierSignature = signature;
        if (!m_supplierModel) {
            m_supplierModel = new RecordsetModel(this);
            m_supplierModel->setColumns({{QStringLiteral("Name"), QStringLiteral("Supplier")}});
        }
        m_supplierModel->setRecordset(
            m_db.OpenRecordset(QStringLiteral("AllSupplierDetails"), RecordsetType::Snapshot));
        const QSignalBlocker block(dbcItemSupplier);
        if (dbcItemSupplier->model() != m_supplierModel)
            dbcItemSupplier->setModel(m_supplierModel);
        dbcItemSupplier->setCurrentIndex(-1);
        dbcItemSupplier->setEditText(text);
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("RefreshSupplierList:ErrorHandler"));
    }
}

void frmBrowse::RefreshInsurerList() {
    try {
        lstVehicleInsurers->clear();
        Recordset rs =
            m_db.OpenRecordset(QStringLiteral("SELECT InsurerID, Name FROM Insurer ORDER BY Name"),
                               RecordsetType::ForwardOnly);
        for (; !rs.IsEOF(); rs.MoveNext()) {
            auto* item = new QListWidgetItem(TextOrEmpty(rs.Fields(1).Value()), lstVehicleInsurers);
            item->setData(Qt::UserRole, rs.Fields(0).Value());
        }
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("lstVehicleInsurers_GotFocus:ErrorHandler"));
    }
}

void frmBrowse::RefreshRateTypes() {
    dblRateTypes->clear();
    Recordset rs = m_db.OpenRecordset(QStringLiteral("AllRateTypes"), RecordsetType::Snapshot);
    for (; !rs.IsEOF(); rs.MoveNext()) {
        auto* item = new QListWidgetItem(TextOrEmpty(rs.Fields(QStringLiteral("Name")).Value()),
                                         dblRateTypes);
        item->setData(Qt::UserRole, rs.Fields(QStringLiteral("RateTypeID")).Value());
    }
}

void frmBrowse::lstVehicleInsurers_Click() {
    const QList<QListWidgetItem*> selected = lstVehicleInsurers->selectedItems();
    if (selected.isEmpty())
        return;
    QListWidgetItem* picked = selected.first();
    try {
        Recordset rs =
            m_db.OpenRecordset(QStringLiteral("SELECT * FROM Insurer WHERE InsurerID = ?"),
                               RecordsetType::ForwardOnly, {picked->data(Qt::UserRole)});
        if (rs.IsEOF())
            return;
        QString text = TextOrEmpty(rs.Fields(QStringLiteral("Name")).Value()) + QLatin1Char('.');
        const QString abn = TextOrEmpty(rs.Fields(QStringLiteral("ABN")).Value());
        if (m_insuranceFields.abn && !abn.isEmpty())
            text += QStringLiteral(" ABN: ") + abn + QLatin1Char('.');
        const QString postal = TextOrEmpty(rs.Fields(QStringLiteral("PostalAddress")).Value());
        if (m_insuranceFields.postalAddress && !postal.isEmpty())
            text += QStringLiteral(" Postal Address: ") + postal + QStringLiteral(", ") +
                    TextOrEmpty(rs.Fields(QStringLiteral("City")).Value()) + QLatin1Char(' ') +
                    TextOrEmpty(rs.Fields(QStringLiteral("PostCode")).Value()) + QLatin1Char('.');
        txtVehicleInsurer->setPlainText(text);
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("lstVehicleInsurers_Click:ErrorHandler"));
    }
}

void frmBrowse::dblRateTypes_Click() {
    if (m_rateTypeFlag || dblRateTypes->count() == 0)
        return;
    const QString picked = SelectedRateType();
    if (picked.isEmpty())
        return;
    Tab& t = m_tabs[BrowseTabs::Rate];
    if (t.adding)
        return; // written with the new rate
    if (WriteNow(BrowseTabs::Rate,
                 {{QStringLiteral("Type"), 2}, {QStringLiteral("RateTypeID"), picked.toInt()}},
                 QStringLiteral("dblRateTypes_Click:ErrorHandler")))
        t.shown.insert(QStringLiteral("RateTypeID"), picked);
}

QString frmBrowse::SelectedRateType() const {
    const QList<QListWidgetItem*> selected = dblRateTypes->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->data(Qt::UserRole).toString();
}

void frmBrowse::FocusEntered(QWidget* widget) {
    if (!BrowseTabs::IsRecordTab(m_mode))
        return;
    const int tab = m_mode;
    Tab& t = current();
    const auto bound = [&t](const QString& field) -> QWidget* {
        for (const Binding& b : t.bindings)
            if (b.field == field)
                return b.widget;
        return nullptr;
    };
    if (widget == dbcVehicleOwner) {
        RefreshOwnerList();
    } else if (widget == dbcItemSupplier) {
        RefreshSupplierList();
    } else if (widget == lstVehicleInsurers) {
        RefreshInsurerList();
    } else if (tab == BrowseTabs::Item && widget == bound(QStringLiteral("Abbrev"))) {
        const QString name = ControlText(bound(QStringLiteral("Name")));
        if (!name.isEmpty() && ControlText(widget).isEmpty())
            SetControlText(widget, MakeAbbreviation(name, 10));
    } else if (tab == BrowseTabs::Employee && widget == bound(QStringLiteral("Initials"))) {
        const QString first = ControlText(bound(QStringLiteral("FirstName")));
        const QString last = ControlText(bound(QStringLiteral("LastName")));
        if (ControlText(widget).isEmpty() && (!first.isEmpty() || !last.isEmpty()))
            SetControlText(widget, MakeAbbreviation(first + QLatin1Char(' ') + last, 4));
    } else if (const auto fields = PostCodeFieldsOf(tab)) {
        if (widget == bound(QString::fromLatin1(fields->postCode)) &&
            ControlText(widget).isEmpty()) {
            SetControlText(widget, modPostCodeMgr(m_db).LookupPostCode(
                                       ControlText(bound(QString::fromLatin1(fields->suburb))),
                                       QString(), true, {}, PostCodeFailure()));
        }
    }
}

void frmBrowse::TypeOwnerKeys() {
    if (m_ownerKeys.isEmpty() || m_mode != BrowseTabs::Vehicle)
        return;
    const QString keys = m_ownerKeys;
    m_ownerKeys.clear();
    dbcVehicleOwner->setFocus();
    RefreshOwnerList();
    // As typed into the list: each key that still leads to an owner takes the first one whose
    // name starts with the keys so far; a key that leads to none is passed over.
    QString typed;
    int row = -1;
    for (const QChar key : keys) {
        const int found = dbcVehicleOwner->findText(typed + key, Qt::MatchStartsWith);
        if (found < 0)
            continue;
        typed += key;
        row = found;
    }
    if (row < 0 || !m_ownerModel)
        return;
    {
        const QSignalBlocker block(dbcVehicleOwner);
        dbcVehicleOwner->setCurrentIndex(row);
    }
    m_ownerID = m_ownerModel->value(row, QStringLiteral("ClientID")).toInt();
    m_ownerText = dbcVehicleOwner->itemText(row);
}

void frmBrowse::Unload() {
    m_unloadState = true;
    if (BrowseTabs::IsRecordTab(m_mode) && m_tabs[size_t(m_mode)].adding) {
        m_tabs[size_t(m_mode)].adding = false;
        EnableOtherTabs(true);
    }
    m_closing = true;
    close();
}

// ----------------------------------------------------------------------------------------------
// Events

bool frmBrowse::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (auto* w = qobject_cast<QWidget*>(watched))
            FocusEntered(w);
    } else if (event->type() == QEvent::ShortcutOverride) {
        // The window's own accelerators win over the text boxes' (Select All, Deselect All,
        // Delete).
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::ControlModifier &&
            (key->key() == Qt::Key_A || key->key() == Qt::Key_L || key->key() == Qt::Key_D))
            return true;
    } else if (event->type() == QEvent::KeyPress && watched == dbgVehicleType) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete) {
            DeleteVehicleTypeRow();
            return true;
        }
        if (key->key() == Qt::Key_Insert) {
            InsertVehicleTypeRow();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Escape is the E&xit button's key, as a dialog's cancel button.
void frmBrowse::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdExit->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void frmBrowse::showEvent(QShowEvent* event) {
    m_formHidden = false;
    QMainWindow::showEvent(event);
}

void frmBrowse::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
        m_mode == BrowseTabs::Vehicle && !m_ownerKeys.isEmpty()) {
        dbcVehicleOwner->setFocus();
        QTimer::singleShot(1000, this, &frmBrowse::TypeOwnerKeys);
    }
    QMainWindow::changeEvent(event);
}

void frmBrowse::closeEvent(QCloseEvent* event) {
    // The record being edited is saved first; a refused check keeps the browser open on it, so
    // it is never left hidden with a record it cannot save.
    if (m_loaded && BrowseTabs::IsRecordTab(m_mode) && !m_closing && !CheckAndSave(m_mode)) {
        event->ignore();
        return;
    }
    m_formHidden = true;
    if (!m_unloadState) {
        event->ignore();
        hide();
        return;
    }
    m_closing = true;
    if (m_loaded && m_session.SetBrowserActive)
        m_session.SetBrowserActive(false);
    try {
        if (m_queryBuilder)
            m_queryBuilder->close();
        m_vehicleTypeModel->clear();
        if (m_ownerModel)
            m_ownerModel->clear();
        if (m_supplierModel)
            m_supplierModel->clear();
        for (Tab& t : m_tabs)
            if (t.records.isOpen())
                t.records.Close();
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("Form_Unload:CloseRecorsetErrorHandler"));
    }
    m_loaded = false;
    event->accept();
}

// ----------------------------------------------------------------------------------------------
// For other windows

bool frmBrowse::SetInitialTab(int iTabNumber) {
    if (!m_loaded || iTabNumber < 0 || iTabNumber > 7)
        return false;
    sstBrowse->setCurrentIndex(iTabNumber);
    return m_mode == iTabNumber;
}

void frmBrowse::ClickNewButton() {
    mnuNewBrowse_Click();
}

QString frmBrowse::GetClientFirstName() const {
    if (m_mode != BrowseTabs::Client)
        return QString();
    return CurrentTexts(BrowseTabs::Client).value(QStringLiteral("ContactFirstName"));
}

QString frmBrowse::GetClientLastName() const {
    if (m_mode != BrowseTabs::Client)
        return QString();
    return CurrentTexts(BrowseTabs::Client).value(QStringLiteral("ContactLastName"));
}

QString frmBrowse::GetClientNameFormatted() const {
    if (m_mode != BrowseTabs::Client)
        return QString();
    const QHash<QString, QString> texts = CurrentTexts(BrowseTabs::Client);
    QString name = texts.value(QStringLiteral("ContactLastName")) + QStringLiteral(", ") +
                   texts.value(QStringLiteral("ContactFirstName"));
    const QString title = texts.value(QStringLiteral("Title"));
    if (!title.isEmpty())
        name += QLatin1Char(' ') + title;
    return name;
}

QString frmBrowse::GetVehiclePlateFormatted() const {
    if (m_mode != BrowseTabs::Vehicle)
        return QString();
    // Only a stored vehicle: the plate as saved, never one being added.
    const Tab& t = m_tabs[BrowseTabs::Vehicle];
    if (t.adding || !t.recordShown || t.records.IsBOF() || t.records.IsEOF())
        return QString();
    return TextOrEmpty(t.records.Fields(QStringLiteral("Plate")).Value());
}

QString frmBrowse::GetEmailAddress() const {
    if (m_mode != BrowseTabs::Client && m_mode != BrowseTabs::Supplier &&
        m_mode != BrowseTabs::Insurer)
        return QString();
    return CurrentTexts(m_mode).value(QStringLiteral("EmailAddress"));
}
