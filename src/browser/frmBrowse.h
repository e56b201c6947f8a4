#pragma once

#include "browser/BrowserSession.h"
#include "browser/RecordFinder.h"
#include "browser/RecordNavigator.h"
#include "browser/VehicleTypes.h"
#include "core/RuntimeError.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QVariant>
#include <array>
#include <optional>

class BrowseListModel;
class QAction;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class Prompter;
class RecordFormView;
class RecordsetModel;
class frmQueryBuilder;

// "Database Browser": the workshop's master data (clients, vehicles, employees, rates, catalogue
// items, suppliers, insurers, vehicle types), each record tab a sortable, filterable list of its
// records beside the form of the one chosen, with navigation,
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
    // Shows the record with the key on a record tab, after saving the one being edited; false
    // when the browser stayed where it was (a refused save, a failure reported).
    bool ShowRecord(int tab, const QVariant& key);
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
    void Form_Load();
    void BuildMenus();
    void BuildToolbar();
    void BuildTabs();
    void BuildVehicleTypePage();
    // The tab's page: the filter box and list beside the form.
    QWidget* BuildListPage(int tab, RecordFormView* form);

    void UpdateCommandStates();
    void EnableOtherTabs(bool enabled);
    // The record tab's check and save; true when there is nothing to check or it passed.
    bool CheckAndSave(int tab);
    // Records of the tab were written or deleted: the lists over its table are read again and
    // the other windows are told.
    void Changed(int tab);

    void mnuNewBrowse_Click();
    void mnuSaveBrowse_Click();
    void mnuCancelNewBrowse_Click();
    void mnuDeleteBrowse_Click();
    void PrintRecords(bool preview);

    // Tabs.
    void sstBrowse_Click(int newTab);

    // The lists: a row chosen shows its record after the one shown is checked and saved; a record
    // shown selects its row.
    void ListRowChosen(int tab, const QModelIndex& index);
    void SelectListRow(int tab, const QVariant& key);
    // Reads the tab's list again when its records changed since it was read.
    void RefreshList(int tab, bool always = false);
    void FilterList(int tab);
    // Moves in the list's order while it is sorted or filtered otherwise than the tab's order.
    std::optional<QVariant> ListStep(int tab, int direction, const QVariant& key) const;

    // Find and selection.
    void mnuFindBrowse_Click();
    bool FindRecord(const QString& criterion, int mode, bool select, bool quiet);
    void FindAgain(int mode);
    void SelectAll(bool selected);

    // Vehicle types.
    void ShowVehicleTypeGrid();
    void UpdateAllMakeAndModelControls();
    void DeleteVehicleTypeRow();
    // Adds an empty vehicle type and starts editing its make.
    void InsertVehicleTypeRow();
    void TypeOwnerKeys();

    void Report(const RuntimeError& err, const QString& handler,
                const QString& info = QString()) const;
    int Message(const QString& text, int icon, int buttons = 0,
                const QString& caption = QString()) const;
    Prompter& prompter() const;
    // The view of a record tab (0 to 6); the current one.
    RecordFormView* view(int tab) const { return m_views[size_t(tab)]; }
    RecordFormView* current() const { return view(m_mode); }

    BrowserSession m_session;
    Database& m_db;
    VehicleTypes m_vehicleTypes;
    RecordFinder m_finder;
    RecordNavigator m_navigator;
    bool m_loaded = false;
    int m_qbDisplayMode = 1;
    bool m_formHidden = false;
    bool m_unloadState = true;
    int m_mode = -1;
    QString m_ownerKeys;
    bool m_switching = false;
    bool m_closing = false;
    std::array<RecordFormView*, 7> m_views{};
    std::array<BrowseListModel*, 7> m_lists{};
    std::array<QTableView*, 7> m_listViews{};
    std::array<QLineEdit*, 7> m_filters{};
    std::array<bool, 7> m_listStale{};
    bool m_listSyncing = false;
    // The client last added here: a vehicle added next is given it as its owner.
    QVariant m_newClient;

    // Find.
    QString m_findCriterion;
    QList<QVariant> m_matches;
    int m_matchIndex = -1;
    QPointer<frmQueryBuilder> m_queryBuilder;

    QTabWidget* sstBrowse = nullptr;
    QHash<QString, QAction*> m_actions;
    QAction* tbrNew = nullptr;
    QAction* tbrCancel = nullptr;
    QAction* tbrSave = nullptr;
    QAction* tbrPrint = nullptr;
    QAction* tbrFind = nullptr;
    QPushButton* cmdExit = nullptr;
    QTableView* dbgVehicleType = nullptr;
    RecordsetModel* m_vehicleTypeModel = nullptr;
};
