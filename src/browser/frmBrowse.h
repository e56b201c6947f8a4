#pragma once

#include "browser/BrowserSession.h"
#include "browser/MasterRecords.h"
#include "browser/RecordFinder.h"
#include "browser/RecordNavigator.h"
#include "browser/VehicleTypes.h"
#include "browser/modPostCodeMgr.h"
#include "core/RuntimeError.h"
#include "database/ConfigStore.h"
#include "database/Recordset.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QVariant>
#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QToolButton;
class RecordsetModel;
class frmQueryBuilder;

// "Database Browser": the workshop's master data (clients, vehicles, employees, rates, catalogue
// items, suppliers, insurers, vehicle types), one record at a time per tab, with navigation,
// adding, saving with the record checks, deleting, finding, selecting and the vehicle type
// grid. Other windows open it to let the user pick or create a record and read it back.
class frmBrowse : public QMainWindow {
    Q_OBJECT
public:
    explicit frmBrowse(BrowserSession session, QWidget* parent = nullptr);
    ~frmBrowse() override;

    // False when loading failed (reported); the window then closes itself.
    bool IsLoaded() const { return m_loaded; }

    int QBDisplayMode() const { return m_qbDisplayMode; }
    void SetQBDisplayMode(int mode) { m_qbDisplayMode = mode; }
    bool FormHidden() const { return m_formHidden; }
    void SetFormHidden(bool hidden) { m_formHidden = hidden; }
    bool UnloadState() const { return m_unloadState; }
    void SetUnloadState(bool unload) { m_unloadState = unload; }
    // The current tab, -1 before the first one is shown.
    int Mode() const { return m_mode; }
    // Record state of the current tab: 0 no record, 1 record shown, 2 adding.
    int RecordState() const;

    bool SetInitialTab(int iTabNumber);
    void SetOwnerVehicleValue(const QString& sValue) { m_ownerKeys = sValue; }
    void ClickNewButton();
    // Closes the browser for the window that opened it, whatever UnloadState says; a record
    // still being added or edited is dropped.
    void Unload();

    QString GetClientFirstName() const;
    QString GetClientLastName() const;
    QString GetClientNameFormatted() const;
    QString GetVehiclePlateFormatted() const;
    QString GetEmailAddress() const;

signals:
    // Records of the tab were added, changed or deleted (the quote windows refresh their lists).
    void MasterDataChanged(int tab);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class Kind { Key, Text, Multi, Combo, Date, Currency, Number, Stamp };
    struct Binding {
        QString field;
        Kind kind;
        QWidget* widget;
    };
    struct Tab {
        Recordset records;
        QList<Binding> bindings;
        QList<QWidget*> controls; // enabled only while a record is shown or being added
        QCheckBox* select = nullptr;
        QLabel* position = nullptr;
        QHash<QString, QString> shown; // the texts as displayed, to see what the user changed
        int state = 0;
        bool adding = false;
        bool recordShown = false;
    };

    void Form_Load();
    void BuildMenus();
    void BuildToolbar();
    void BuildTabs();
    QWidget* BuildRecordPage(int tab);
    void BuildVehicleTypePage();
    QWidget* AddField(int tab, QWidget* page, const QString& field, const QString& caption,
                      Kind kind, int maxLength = 0);
    void AddControl(int tab, QWidget* control);
    void OpenSources();

    // Display.
    void ShowRecord(int tab);
    void ClearRecord(int tab);
    void ShowVehicleType(int tab, const QVariant& vehicleTypeID);
    void SetRate();
    void UpdateItem(int itemType, bool write);
    void SetRecordState(int tab, int state);
    void UpdateCommandStates();
    void EnableOtherTabs(bool enabled);
    QString ControlText(QWidget* widget) const;
    void SetControlText(QWidget* widget, const QString& text);
    QString DisplayText(Kind kind, const QVariant& value) const;
    QVariant StoredValue(const Binding& binding, int tab) const;
    QHash<QString, QString> CurrentTexts(int tab) const;
    bool IsChanged(int tab) const;

    // Editing.
    bool CheckAndSave(int tab);
    bool PostCodeStep(int tab);
    // Shows a failed post code search, reports a failed post code write.
    modPostCodeMgr::Failure PostCodeFailure() const;
    std::optional<qint32> OwnerID();
    std::optional<qint32> SupplierID();
    void mnuNewBrowse_Click();
    void mnuSaveBrowse_Click();
    void mnuCancelNewBrowse_Click();
    void mnuDeleteBrowse_Click();
    void PrintRecords(bool preview);
    void Navigate(int tab, int direction);
    // Shows the record with the key (none when it is null or gone).
    void MoveToKey(int tab, const QVariant& key);
    // The key of the tab's current record, null when there is none.
    QVariant CurrentKey(int tab) const;
    // Writes the fields of the shown record at once; false when nothing was written.
    bool WriteNow(int tab, const QHash<QString, QVariant>& values, const QString& handler);

    // Tabs.
    void sstBrowse_Click(int newTab);
    QString RelatedCriterionField(int previous, int next, QVariant& value) const;

    // Find and selection.
    void mnuFindBrowse_Click();
    bool FindRecord(const QString& criterion, int mode, bool select, bool quiet);
    void FindAgain(int mode);
    void SelectAll(bool selected);

    // Vehicle types.
    void RefreshMakes(int tab);
    void RefreshModels(int tab);
    void UpdateAllMakeAndModelControls();
    void DeleteVehicleTypeRow();
    // Adds an empty vehicle type and starts editing its make.
    void InsertVehicleTypeRow();

    // Lists.
    // Count and last key of a table: the owner and supplier lists are read again when it changed.
    QString ListSignature(const QString& table);
    void RefreshOwnerList();
    void RefreshSupplierList();
    void RefreshInsurerList();
    void RefreshRateTypes();
    void lstVehicleInsurers_Click();
    void dblRateTypes_Click();
    // The RateTypeID chosen in the rate type list, empty when none is.
    QString SelectedRateType() const;
    void FocusEntered(QWidget* widget);
    void TypeOwnerKeys();

    void Report(const RuntimeError& err, const QString& handler,
                const QString& info = QString()) const;
    int Message(const QString& text, int icon, int buttons = 0,
                const QString& caption = QString()) const;
    Tab& current() { return m_tabs[size_t(m_mode)]; }

    BrowserSession m_session;
    Database& m_db;
    MasterRecords m_records;
    VehicleTypes m_vehicleTypes;
    RecordFinder m_finder;
    RecordNavigator m_navigator;
    bool m_loaded = false;
    int m_qbDisplayMode = 1;
    bool m_formHidden = false;
    bool m_unloadState = true;
    int m_mode = -1;
    QString m_ownerKeys;
    bool m_validation = false;
    bool m_switching = false;
    bool m_makeModelRefresh = false;
    bool m_rateTypeFlag = false;
    bool m_closing = false;
    std::array<Tab, 7> m_tabs;

    // Find.
    QString m_findCriterion;
    QList<QVariant> m_matches;
    int m_matchIndex = -1;
    QPointer<frmQueryBuilder> m_queryBuilder;

    // Owner, supplier: the ID chosen for the text the combo shows.
    std::optional<qint32> m_ownerID;
    QString m_ownerText;
    std::optional<qint32> m_supplierID;
    QString m_supplierText;
    QString m_ownerSignature;
    QString m_supplierSignature;
    ConfigStore::InsuranceFields m_insuranceFields;

    QTabWidget* sstBrowse = nullptr;
    QHash<QString, QAction*> m_actions;
    QAction* tbrNew = nullptr;
    QAction* tbrCancel = nullptr;
    QAction* tbrSave = nullptr;
    QAction* tbrPrint = nullptr;
    QAction* tbrFind = nullptr;
    QPushButton* cmdExit = nullptr;

    QComboBox* dbcVehicleOwner = nullptr;
    std::array<QComboBox*, 2> cmbMake{};
    std::array<QComboBox*, 2> cmbModel{};
    std::array<QLineEdit*, 2> txtYear{};
    std::array<QComboBox*, 2> cmbBody{};
    QListWidget* lstVehicleInsurers = nullptr;
    QPlainTextEdit* txtVehicleInsurer = nullptr;
    QListWidget* dblRateTypes = nullptr;
    QRadioButton* optItemPart = nullptr;
    QRadioButton* optItemExtra = nullptr;
    QComboBox* dbcItemSupplier = nullptr;
    QList<QWidget*> m_partOnly; // labels and fields shown for parts only
    QTableView* dbgVehicleType = nullptr;
    RecordsetModel* m_vehicleTypeModel = nullptr;
    RecordsetModel* m_ownerModel = nullptr;
    RecordsetModel* m_supplierModel = nullptr;
};
