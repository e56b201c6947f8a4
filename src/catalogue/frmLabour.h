#pragma once

#include "core/Currency.h"
#include "ui/RecordsetModel.h"

#include <QDialog>
#include <QPointer>

class Database;
struct Session;
class QLineEdit;
class QListView;
class QPushButton;
class frmPartsList;

// "Charge Items: Labour": a labour line of a quote. The caller hands in the rates of the quote's
// rate class; the user picks a subclass (its kind of work and hourly rate) and settles the
// description, rate and hours. A remove-and-replace line may name its part through the part
// search. OK and Close only hide the dialog.
class frmLabour : public QDialog {
    Q_OBJECT
public:
    struct InterfaceData {
        int CancelFlag = -1;
        QString Description;
        Currency Rate;
        float Hrs = 0;
        int ItemType = 0; // 2 remove and replace, 3 repair, 4 paint
        qint32 RateTypeID = 0;
        // The name of that rate type as read with the rates (the edited line's as the caller
        // gave it when no rate was picked); the save checks it still names that type.
        QString RateTypeName;
    };

    explicit frmLabour(Session& session, QWidget* parent = nullptr);

    // The rates of a rate class as SetInterfaceData takes them, each with its type's name read
    // in the same statement (a reorder at another workstation moves both together).
    static Recordset RatesOfClass(Database& db, const QString& rateClass);
    ~frmLabour() override;

    // Rates: the rate class's rates (SubClass, Type, Rate, LastModified, RateTypeID, and the
    // name of the rate type as RateTypeName); the caller keeps them open while the dialog runs.
    // A null Description is refused (false); a new line passes "" with type 0 and RateTypeID 0.
    // RateTypeName: the name the edited line's rate type is shown by.
    bool SetInterfaceData(const QString& RatesBase, const Recordset& Rates, const QString& Make,
                          const QString& Model, const QString& Year, const QString& Body,
                          const QString& Description, Currency Rate, float Hrs, int ItemType,
                          qint32 RateTypeID, const QString& RateTypeName = QString());
    // The settled line when OK or Close closed the dialog, else only CancelFlag -1.
    InterfaceData GetInterfaceData() const;
    void SetType(int ItemType);

public slots:
    void reject() override;

private:
    void dblRateSubClass_Click(int row);
    void cmdSelectPart_Click();
    void cmdOk_Click();

    Session& m_session;
    QString m_make, m_model, m_year, m_body;
    InterfaceData m_data;
    bool m_closedByButton = false;
    bool m_ratePicked = false; // the rates stand on a row picked or of the edited line
    QPointer<frmPartsList> m_partsList;

    RecordsetModel* m_rates;
    QLineEdit* txtRateClass;
    QLineEdit* txtLastModified;
    QLineEdit* txtRateDuration;
    QListView* dblRateSubClass;
    QPushButton* cmdSelectPart;
    QLineEdit* txtDescription;
    QPushButton* cmdPartsList;
    QLineEdit* txtRate;
    QLineEdit* txtHours;
    QPushButton* cmdOk;
    QPushButton* cmdClose;
};
