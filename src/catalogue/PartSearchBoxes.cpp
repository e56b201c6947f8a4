/*
 * Builds the six part search boxes on the parent widget and turns what they hold into a parts
 * search. Each show call goes through showValue, which records the text in m_values. A textEdited
 * signal drops that record. This lets holdsValue tell text the program put there from text the
 * user typed, and lets pattern escape only the former with LikePattern::Literal. Focus behaviour
 * runs in event filters: one shared SelectAllOnFocus watches most boxes, while this object's own
 * filter watches the name code box, filling an empty code from the name before selecting it. addTo
 * fills m_vehicleWidgets, so setVehicleEnabled only has an effect after it.
 */
#include "catalogue/PartSearchBoxes.h"

#include "catalogue/frmPartsList.h"
#include "core/TextRules.h"
#include "database/LikePattern.h"
#include "ui/FieldChecks.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

// The same number is the name code box's maximum length and the length asked of MakeAbbreviation,
// so a generated code is made to the box's limit.
constexpr int kAbbrevLength = 10;

QLineEdit* makeBox(QWidget* parent, const QString& name, int maxLength) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setMaxLength(maxLength);
    return box;
}

// Selects the text once the click that gave the focus has been handled.
class SelectAllOnFocus : public QObject {
public:
    using QObject::QObject;
    // The selection is put off with a zero-length timer so it runs after the mouse press that gave
    // the focus has placed the cursor. The QPointer makes the lambda see null if the widget is
    // gone, and empty boxes are left alone. Returning false lets the focus event go on as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            QPointer<QObject> guarded(watched);
            QTimer::singleShot(0, watched, [guarded] {
                if (auto* edit = qobject_cast<QLineEdit*>(guarded.data());
                    edit && !edit->text().isEmpty())
                    edit->selectAll();
                else if (auto* combo = qobject_cast<QComboBox*>(guarded.data());
                         combo && combo->lineEdit() && !combo->currentText().isEmpty())
                    combo->lineEdit()->selectAll();
            });
        }
        return false;
    }
};

// Picks the current row after a key that moves through the list.
class PickOnKeys : public QObject {
public:
    // The filter is a child of the list, so it is deleted with it.
    PickOnKeys(QAbstractItemView* list, std::function<void(int)> pick)
        : QObject(list), m_list(list), m_pick(std::move(pick)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        // Acting on key release means the list has already moved its current index, so Down from
        // row 3 picks row 4.
        if (event->type() == QEvent::KeyRelease) {
            switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_Home:
            case Qt::Key_End:
                if (m_list->currentIndex().isValid())
                    m_pick(m_list->currentIndex().row());
                break;
            default:
                break;
            }
        }
        return false;
    }

private:
    QAbstractItemView* m_list;
    std::function<void(int)> m_pick;
};

} // namespace

// A click reports the clicked row, and the navigation keys report the new current row, so both
// mouse and keyboard choose through the same pick.
void PartSearchBoxes::pickOnClickOrKeys(QAbstractItemView* list, std::function<void(int)> pick) {
    QObject::connect(list, &QAbstractItemView::clicked, list,
                     [pick](const QModelIndex& index) { pick(index.row()); });
    list->installEventFilter(new PickOnKeys(list, pick));
}

// The boxes and the button are children of parent, not of this object, so the parent's widget tree
// owns and deletes them.
PartSearchBoxes::PartSearchBoxes(QWidget* parent) : QObject(parent), m_owner(parent) {
    txtName = makeBox(parent, QStringLiteral("txtName"), 255);
    cmdPartsList = new QPushButton(QStringLiteral("..."), parent);
    cmdPartsList->setObjectName(QStringLiteral("cmdPartsList"));
    cmdPartsList->setAutoDefault(false);
    cmdPartsList->setToolTip(QStringLiteral("Standard Parts List"));
    // Wide enough for four dots plus 16 pixels of margin.
    cmdPartsList->setFixedWidth(
        cmdPartsList->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    connect(cmdPartsList, &QPushButton::clicked, this, &PartSearchBoxes::chooseStandardName);
    txtAbbrev = makeBox(parent, QStringLiteral("txtAbbrev"), kAbbrevLength);
    txtMake = makeBox(parent, QStringLiteral("txtMake"), 30);
    txtModel = makeBox(parent, QStringLiteral("txtModel"), 30);
    txtYear = makeBox(parent, QStringLiteral("txtYear"), 10);
    cmbBody = new QComboBox(parent);
    cmbBody->setObjectName(QStringLiteral("cmbBody"));
    cmbBody->setEditable(true);
    cmbBody->setInsertPolicy(QComboBox::NoInsert);
    PopulateBodyTypeList(cmbBody);
    // Clearing after filling the list makes Body start empty instead of showing the first body
    // type.
    cmbBody->setEditText(QString());

    // txtAbbrev is left out here because its own filter below selects its text after possibly
    // filling it.
    for (QWidget* box : {static_cast<QWidget*>(txtName), static_cast<QWidget*>(txtMake),
                         static_cast<QWidget*>(txtModel), static_cast<QWidget*>(txtYear),
                         static_cast<QWidget*>(cmbBody)})
        selectAllOnFocus(box);
    txtAbbrev->installEventFilter(this);
    // textEdited fires only for the user's edits, not for setText, so a value the program showed
    // stays recorded until the user changes that box.
    for (QLineEdit* box : {txtName, txtAbbrev, txtMake, txtModel, txtYear, cmbBody->lineEdit()})
        connect(box, &QLineEdit::textEdited, this, [this, box] { m_values.remove(box); });
}

// m_partsList is a QPointer, so it is null if the owner already deleted the dialog, and deleting
// null does nothing.
PartSearchBoxes::~PartSearchBoxes() {
    delete m_partsList;
}

// The dialog is made on first use and reused afterwards. Nothing changes when no name was chosen
// or the name box already has the focus.
void PartSearchBoxes::chooseStandardName() {
    if (!m_partsList)
        m_partsList = new frmPartsList(m_owner);
    m_partsList->exec();
    const QString chosen = m_partsList->ChosenName();
    if (chosen.isEmpty() || txtName->hasFocus())
        return;
    // The name box selects its text on getting the focus: the chosen name replaces it.
    txtName->setFocus();
    // The focus filter's selection waits for the event loop, so it would come after the insert;
    // selecting here first lets insert replace the whole text.
    txtName->selectAll();
    txtName->insert(chosen);
    m_values.insert(txtName, txtName->text());
}

// One filter object serves every box. It is made on the first call and parented to the
// application, so it lives until the application ends.
void PartSearchBoxes::selectAllOnFocus(QWidget* box) {
    static SelectAllOnFocus* filter = nullptr;
    if (!filter)
        filter = new SelectAllOnFocus(qApp);
    box->installEventFilter(filter);
}

// An empty name empties the code, and an empty code takes the name's code. A code already in the
// box is kept. The selection is deferred for the same reason as in SelectAllOnFocus.
bool PartSearchBoxes::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtAbbrev && event->type() == QEvent::FocusIn) {
        if (txtName->text().isEmpty())
            txtAbbrev->clear();
        else if (txtAbbrev->text().isEmpty()) {
            const QString code = MakeAbbreviation(txtName->text(), kAbbrevLength);
            // The code of a value is a value; the code of a typed name is typed text.
            if (holdsValue(txtName))
                showValue(txtAbbrev, code);
            else
                txtAbbrev->setText(code);
        }
        QPointer<QLineEdit> box(txtAbbrev);
        QTimer::singleShot(0, txtAbbrev, [box] {
            if (box)
                box->selectAll();
        });
    }
    return false;
}

void PartSearchBoxes::addTo(QGridLayout* grid, int row) {
    // row is captured by reference, so each call moves the caller's row down one. The buddy lets
    // the label's & key move the focus to the box. The label is returned so the vehicle labels can
    // be disabled with their boxes.
    auto addRow = [&](const QString& caption, QWidget* box, QLayout* boxLayout = nullptr) {
        auto* label = new QLabel(caption, box->parentWidget());
        label->setBuddy(box);
        grid->addWidget(label, row, 0);
        if (boxLayout)
            grid->addLayout(boxLayout, row, 1);
        else
            grid->addWidget(box, row, 1);
        ++row;
        return label;
    };
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(4);
    nameRow->addWidget(txtName, 1);
    nameRow->addWidget(cmdPartsList);
    addRow(QStringLiteral("&Name"), txtName, nameRow);
    addRow(QStringLiteral("Name Co&de"), txtAbbrev);
    // After the next four lines this holds the four vehicle boxes and their four labels. The name
    // and name code rows stay enabled.
    m_vehicleWidgets = {txtMake, txtModel, txtYear, cmbBody};
    m_vehicleWidgets.append(addRow(QStringLiteral("Ma&ke"), txtMake));
    m_vehicleWidgets.append(addRow(QStringLiteral("Mode&l"), txtModel));
    m_vehicleWidgets.append(addRow(QStringLiteral("&Year"), txtYear));
    m_vehicleWidgets.append(addRow(QStringLiteral("&Body"), cmbBody));
}

void PartSearchBoxes::setVehicleEnabled(bool enabled) {
    for (QWidget* widget : m_vehicleWidgets)
        widget->setEnabled(enabled);
}

// The body box is set through setEditText so the combo's current text follows. The recorded text
// is read back from the box, so a value cut short by maxLength still counts as held.
void PartSearchBoxes::showValue(QLineEdit* box, const QString& value) {
    if (box == cmbBody->lineEdit())
        cmbBody->setEditText(value);
    else
        box->setText(value);
    m_values.insert(box, box->text());
}

void PartSearchBoxes::showVehicle(const QString& make, const QString& model, const QString& year,
                                  const QString& body) {
    showValue(txtMake, make.trimmed());
    showValue(txtModel, model.trimmed());
    showValue(txtYear, year.trimmed());
    showValue(cmbBody->lineEdit(), body.trimmed());
}

void PartSearchBoxes::showName(const QString& name) {
    showValue(txtName, name);
}

void PartSearchBoxes::showPart(const QString& name, const QString& abbrev) {
    showValue(txtName, name);
    showValue(txtAbbrev, abbrev);
}

// Only the text is trimmed; m_values is untouched. A recorded value stays held only if it was
// already trimmed, which showVehicle ensures. Typed text was never recorded, so it remains a
// pattern.
void PartSearchBoxes::trimVehicle() {
    for (QLineEdit* box : {txtMake, txtModel, txtYear, cmbBody->lineEdit()}) {
        if (box->text() == box->text().trimmed())
            continue;
        if (box == cmbBody->lineEdit())
            cmbBody->setEditText(box->text().trimmed());
        else
            box->setText(box->text().trimmed());
    }
}

// A held "A*B" is escaped to match those three characters, while a typed "A*B" keeps * as a
// wildcard.
QString PartSearchBoxes::pattern(const QLineEdit* box) const {
    return holdsValue(box) ? LikePattern::Literal(box->text()) : box->text();
}

// False when the box has no record or its text has since changed, for example by trimVehicle.
bool PartSearchBoxes::holdsValue(const QLineEdit* box) const {
    const auto value = m_values.constFind(box);
    return value != m_values.constEnd() && *value == box->text();
}

// The six patterns are given in PartSearch's field order: name, name code, make, model, year,
// body.
PartsCatalogue::PartSearch PartSearchBoxes::search() const {
    return {pattern(txtName),  pattern(txtAbbrev), pattern(txtMake),
            pattern(txtModel), pattern(txtYear),   pattern(cmbBody->lineEdit())};
}

QString PartSearchBoxes::name() const {
    return txtName->text();
}
QString PartSearchBoxes::abbrev() const {
    return txtAbbrev->text();
}
QString PartSearchBoxes::make() const {
    return txtMake->text();
}
QString PartSearchBoxes::model() const {
    return txtModel->text();
}
QString PartSearchBoxes::year() const {
    return txtYear->text();
}
QString PartSearchBoxes::body() const {
    return cmbBody->currentText();
}
