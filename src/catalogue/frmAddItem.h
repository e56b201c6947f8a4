#pragma once

#include "core/Currency.h"

#include <QDialog>
#include <QPointer>

struct Session;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class frmPartsList;

// "Charge Items: Parts and Extras" for an item the catalogue does not hold: supplier, name,
// codes, description, cost, remove-and-replace hours and, for a part, the vehicle type, which OK
// finds or adds. OK may also add the name to the standard parts list. The caller writes the
// catalogue row from GetInterfaceData().
class frmAddItem : public QDialog {
    Q_OBJECT
public:
    struct InterfaceData {
        int CancelFlag = -1; // 0 after OK
        qint32 VehicleTypeID = -1;
        QString Name;
        QString Abbrev;
        Currency CostPerUnit;
        qint32 SupplierID = -1; // -1: none chosen
        QString Description;
        QString SerialCode;
        float RRUnits = -1; // -1: the box was empty
    };

    explicit frmAddItem(Session& session, QWidget* parent = nullptr);
    ~frmAddItem() override;

    void SetInterfaceData(int ItemType, const QString& Name, const QString& Make,
                          const QString& Model, const QString& Year, const QString& Body,
                          Currency CostPerUnit);
    InterfaceData GetInterfaceData() const;

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshSuppliers();
    void cmdOK_Click();
    bool addToPartsList(const QString& name);

    Session& m_session;
    int m_itemType = 0;
    qint32 m_vehicleTypeID = -1;
    bool m_accepted = false;
    QPointer<frmPartsList> m_partsList;

    QComboBox* dbcSupplierItem;
    QPushButton* cmdSuppliers;
    QLineEdit* txtName;
    QPushButton* cmdPartsList;
    QPlainTextEdit* txtDescription;
    QLineEdit* txtAbbrev;
    QLineEdit* txtSerialCode;
    QLineEdit* txtCost;
    QLineEdit* txtRRUnits;
    QGroupBox* fraVehicleType;
    QLineEdit* txtMake;
    QLineEdit* txtModel;
    QLineEdit* txtYear;
    QComboBox* cmbBody;
    QCheckBox* chkAddToPartsList;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
};
