#pragma once

#include "catalogue/PartsCatalogue.h"

#include <QHash>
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
//
// The boxes are the parts search: text the user typed is a pattern (* ? # [...]); text the
// program put there (the vehicle's type, a part picked from a list, a standard name, a name code
// made from such a name) is searched for as it stands, whatever characters it holds.
class PartSearchBoxes : public QObject {
    Q_OBJECT
public:
    explicit PartSearchBoxes(QWidget* parent);
    ~PartSearchBoxes() override;

    // The labelled boxes, two columns wide, from `row` of the grid on.
    void addTo(QGridLayout* grid, int row);
    void setVehicleEnabled(bool enabled);
    // Shows the four vehicle values trimmed.
    void showVehicle(const QString& make, const QString& model, const QString& year,
                     const QString& body);
    // Shows the name of the line being edited.
    void showName(const QString& name);
    // Shows a picked part's name and name code.
    void showPart(const QString& name, const QString& abbrev);
    // Trims what the vehicle boxes hold, typed text staying a pattern.
    void trimVehicle();
    // The search the six boxes make.
    PartsCatalogue::PartSearch search() const;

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

    // Puts a value into a line edit, or into the body box's edit field.
    void showValue(QLineEdit* box, const QString& value);
    // The box's text as a pattern: a value the program put there is matched as it stands.
    QString pattern(const QLineEdit* box) const;
    // True while the box shows the value the program put there.
    bool holdsValue(const QLineEdit* box) const;

    QWidget* m_owner;
    // Per box, the value the program put there, until the user edits the box.
    QHash<const QLineEdit*, QString> m_values;
    QPointer<frmPartsList> m_partsList;
    QList<QWidget*> m_vehicleWidgets;
};
