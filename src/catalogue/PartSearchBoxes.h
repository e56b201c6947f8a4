#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QAbstractItemView;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QWidget;
class frmPartsList;

// The name and vehicle-type boxes of the part dialogs: "Name" with the "..." button of the
// standard parts list, "Name Code", "Make", "Model", "Year" and "Body". Each box selects its
// text when it gets the focus; the name code box first takes the name's code when it is empty.
class PartSearchBoxes : public QObject {
    Q_OBJECT
public:
    explicit PartSearchBoxes(QWidget* parent);
    ~PartSearchBoxes() override;

    // The labelled boxes, two columns wide, from `row` of the grid on.
    void addTo(QGridLayout* grid, int row);
    void setVehicleEnabled(bool enabled);
    // Shows the four vehicle texts trimmed.
    void showVehicle(const QString& make, const QString& model, const QString& year,
                     const QString& body);

    QString name() const;
    QString abbrev() const;
    QString make() const;
    QString model() const;
    QString year() const;
    QString body() const;

    // Selects the whole text of the box when it gets the focus (any line edit or editable combo).
    static void selectAllOnFocus(QWidget* box);
    // Calls `pick` with the row a click or the arrow keys made current in the list.
    static void pickOnClickOrKeys(QAbstractItemView* list, std::function<void(int)> pick);

    QLineEdit* txtName;
    QPushButton* cmdPartsList;
    QLineEdit* txtAbbrev;
    QLineEdit* txtMake;
    QLineEdit* txtModel;
    QLineEdit* txtYear;
    QComboBox* cmbBody;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // "...": the standard parts list; a chosen name replaces the name box's text.
    void chooseStandardName();

    QWidget* m_owner;
    QPointer<frmPartsList> m_partsList;
    QList<QWidget*> m_vehicleWidgets;
};
