#pragma once

#include "catalogue/PartsCatalogue.h"
#include "ui/RecordsetModel.h"

#include <QDialog>
#include <QPointer>

class PartSearchBoxes;
struct Session;
class QLineEdit;
class QListView;
class QPushButton;

// "Part Search": picks the part a remove-and-replace labour line concerns, with its R/R hours;
// changed hours can be stored back into the catalogue.
class frmPartSearch : public QDialog {
    Q_OBJECT
public:
    struct InterfaceData {
        int CancelFlag = -1;
        QString Name;
        float RRUnits = -1; // -1: the hours box was empty
    };

    explicit frmPartSearch(Session& session, QWidget* parent = nullptr);

    void SetInterfaceData(const QString& Make, const QString& Model, const QString& Year,
                          const QString& Body);
    void SetVehicleType(const QString& Make, const QString& Model, const QString& Year,
                        const QString& Body);
    InterfaceData GetInterfaceData() const;

public slots:
    void reject() override;

private:
    // Lists the parts the search finds; a pattern that cannot be searched for is pointed out
    // to the user and the list stays as it was.
    void BuildPartsList(const PartsCatalogue::PartSearch& search);
    void dblPartSearch_Click(int row);
    void cmdOk_Click();

    Session& m_session;
    InterfaceData m_data;
    bool m_closedByButton = false;
    int m_pickedRow = -1;

    RecordsetModel* m_parts;
    QListView* dblPartSearch;
    QPushButton* cmdRebuildPartsList;
    QPushButton* cmdFindAllParts;
    QLineEdit* txtLastModified;
    QLineEdit* txtCostDuration;
    PartSearchBoxes* m_boxes;
    QLineEdit* txtRRUnits;
    QPushButton* cmdOk;
    QPushButton* cmdClose;
};
