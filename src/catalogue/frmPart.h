#pragma once

#include "catalogue/PartsCatalogue.h"
#include "core/Currency.h"
#include "ui/RecordsetModel.h"

#include <QDialog>
#include <QPointer>
#include <array>

class PartSearchBoxes;
struct Session;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;
class frmMarkup;

// "Charge Items: Parts and Extras": a part or extra line of a quote. The caller loads it, gives
// the line's values (SetInterfaceData) and the vehicle's type (SetVehicleType), runs exec() and
// reads GetInterfaceData(); OK and Close only hide it. The user picks a catalogue item or types
// one; an item missing from the catalogue may be added, a changed cost made permanent.
class frmPart : public QDialog {
    Q_OBJECT
public:
    struct InterfaceData {
        int CancelFlag = -1; // 0 after OK, -1 otherwise
        qint32 ItemID = -1;  // -1: not in the catalogue
        QString Name;
        Currency CostPerUnit;
        float Qty = 0;
        float Markup = 0;
        float Freight = 0;
        int ItemType = 0;   // 0 part, 1 extra
        int ItemAttrib = 0; // 0 new, 2 non-genuine, 3 second hand, 4 exchange
    };

    // `markup` is the caller's markup dialog, kept across a series of lines; without one the
    // dialog keeps its own. Reads the open quote database; when that fails the error is reported
    // and exec() returns at once.
    explicit frmPart(Session& session, QWidget* parent = nullptr, frmMarkup* markup = nullptr);

    bool isLoaded() const { return m_loaded; }

    // A null Name (no name at all) is refused (false); a new line passes "".
    bool SetInterfaceData(const QString& Name, Currency CostPerUnit, float Qty, float Markup,
                          float Freight, int ItemType, int ItemAttrib);
    void SetVehicleType(const QString& Make, const QString& Model, const QString& Year,
                        const QString& Body);
    // The settled line when OK or Close closed the dialog, else only CancelFlag -1.
    InterfaceData GetInterfaceData() const;

    int exec() override;

public slots:
    void reject() override;

private:
    void UpdateType(int itemType, int mode);
    // With `reportNone`, an empty result is reported for the vehicle type the texts name.
    void BuildPartsList(const PartsCatalogue::PartSearch& search, bool reportNone,
                        const QStringList& vehicleShown = {});
    void AddItem(QListView* list, int row);
    void optItemGroup_Click(int index);
    void cmdRebuildPartsList_Click();
    void cmdFindAllParts_Click();
    void cmdMarkup_Click();
    void cmdOk_Click();
    bool findOrAddItem(bool isPart);
    void requeryExtras();

    Session& m_session;
    bool m_loaded = false;
    QString m_make, m_model, m_year, m_body;
    InterfaceData m_data;
    bool m_closedByButton = false;
    bool m_updatingType = false;

    frmMarkup* m_markup = nullptr;
    std::unique_ptr<frmMarkup> m_ownMarkup;

    RecordsetModel* m_parts;
    RecordsetModel* m_extras;
    QListView* m_lastPicked = nullptr;

    QListView* dblPart;
    QListView* dblExtra;
    QPushButton* cmdRebuildPartsList;
    QPushButton* cmdFindAllParts;
    QLineEdit* txtLastModified;
    QLineEdit* txtCostDuration;
    PartSearchBoxes* m_boxes;
    QLabel* lblCost;
    QLineEdit* txtCost;
    QLineEdit* txtQty;
    std::array<QRadioButton*, 5> optItemGroup;
    QPushButton* cmdOk;
    QPushButton* cmdMarkup;
    QPushButton* cmdClose;
};
