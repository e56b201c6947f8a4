/*
 * Builds a Qt form for a RecordForm from its field list, shows the records it reads, turns the
 * boxes back into texts and values, and checks, saves and steps through records via the form.
 * Build runs in the constructor and fills m_bindings (each stored field with its control),
 * m_lookups, m_lists, m_options and the vehicle type controls; Load must then fill the choice
 * lists and makes. ReadRecord keeps the record read in m_record and the texts then on screen in
 * m_shown. CheckAndSave compares against m_shown to write only what changed, and Navigate calls it
 * before every move. Focus events reach FocusEntered through eventFilter so lists are refreshed
 * when entered, and m_makeModelRefresh stops make and model updates made by the code from feeding
 * back into each other.
 */
#include "browser/RecordFormView.h"

#include "browser/LookupCombo.h"
#include "browser/LookupList.h"
#include "catalogue/PartsCatalogue.h"
#include "catalogue/frmPartsList.h"
#include "core/Clock.h"
#include "core/Currency.h"
#include "core/InternalError.h"
#include "core/RegionalRules.h"
#include "core/RuntimeError.h"
#include "ui/DatePickerButton.h"
#include "ui/DialogControls.h"
#include "ui/ErrorReporter.h"
#include "ui/FieldChecks.h"
#include "ui/Prompter.h"
#include "ui/RecordsetModel.h"
#include "ui/modPostCodeMgr.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Module name given to the error reporter with every non-critical and internal report from this
// view.
const QString kModule = QStringLiteral("frmBrowse");
// Caption of the post code question and of the post code search warning.
const QString kTavrin = QStringLiteral("Tavrin");
using Kind = RecordForm::Kind;

// A null value shows as empty text whatever the kind; dates and stamps both go through
// LastModifiedText, and Key, Text, Combo and the rest show plain toString.
QString DisplayText(Kind kind, const QVariant& value) {
    if (value.isNull())
        return QString();
    switch (kind) {
    case Kind::Currency:
        return RecordsetModel::displayText(value, RecordsetModel::Format::Currency);
    case Kind::Number:
        return FormatNumber(value.toDouble());
    case Kind::Date:
    case Kind::Stamp:
        return LastModifiedText(value.toDateTime());
    default:
        return value.toString();
    }
}

// Lists, check boxes and radio buttons give empty text here, so Texts reads choices and options in
// their own way.
QString ControlText(const QWidget* widget) {
    if (auto* box = qobject_cast<const QLineEdit*>(widget))
        return box->text();
    if (auto* box = qobject_cast<const QPlainTextEdit*>(widget))
        return box->toPlainText();
    if (auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->currentText();
    return QString();
}

// A box whose text is already the one wanted and holds no edit of the user's is left alone: laying
// out its text again is most of a move's work.
void SetControlText(QWidget* widget, const QString& text) {
    // QLineEdit::setText clears the modified flag, so a box the user edited is rewritten even when
    // its text already matches; the cursor goes to 0 so a long text shows its start.
    if (auto* box = qobject_cast<QLineEdit*>(widget)) {
        if (box->isModified() || box->text() != text)
            box->setText(text);
        box->setCursorPosition(0);
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(widget)) {
        // An available undo step is taken as the sign of a user's edit, since setPlainText also
        // clears the undo history.
        if (box->document()->isUndoAvailable() || box->toPlainText() != text)
            box->setPlainText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // Signals are blocked so setting the text fires no currentTextChanged, which for the make
        // box would mark the models out of date; index -1 detaches the text from any list entry.
        const QSignalBlocker block(combo);
        if (combo->currentIndex() != -1 || (combo->lineEdit() && combo->lineEdit()->isModified()) ||
            combo->currentText() != text) {
            combo->setCurrentIndex(-1);
            combo->setEditText(text);
        }
    }
}

// NoInsert keeps typed text out of the drop-down list.
QComboBox* EditableCombo(const QString& name, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setObjectName(name);
    return combo;
}

// A list entry's key, kept with its name.
QString SelectedKey(const QListWidget* list) {
    // Only the first selected item counts; its key is read from Qt::UserRole as text, so empty
    // text means nothing selected.
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->data(Qt::UserRole).toString();
}

} // namespace

// The navigator works on the form's database; Build runs here, so every control exists before Load
// or any Show call.
RecordFormView::RecordFormView(std::unique_ptr<RecordForm> form, Prompter& prompter,
                               ErrorReporter* reporter, QWidget* parent)
    : QWidget(parent), m_form(std::move(form)), m_prompter(prompter), m_reporter(reporter),
      m_navigator(m_form->Db()) {
    setObjectName(QStringLiteral("tab") + m_form->Table());
    Build();
}

RecordFormView::~RecordFormView() = default;

// ----------------------------------------------------------------------------------------------
// Building

void RecordFormView::AddControl(QWidget* control) {
    // The filter routes FocusIn and ShortcutOverride to eventFilter, and m_controls is the set
    // SetState enables or disables.
    control->installEventFilter(this);
    m_controls.append(control);
}

// Control name: the field's objectName when given, otherwise "cmb" for a combo or "txt" for any
// other box, then table and field name; e.g. a Combo field Kind on table Parts becomes
// "cmbPartsKind".
QWidget* RecordFormView::AddBox(const RecordForm::Field& field, QWidget* parent) {
    const QString table = m_form->Table();
    const QString name =
        !field.objectName.isEmpty()
            ? field.objectName
            : (field.kind == Kind::Combo ? QStringLiteral("cmb") : QStringLiteral("txt")) + table +
                  field.name;
    switch (field.kind) {
    case Kind::Multi: {
        auto* box = new QPlainTextEdit(parent);
        // Tab moves to the next control instead of typing a tab; the height fits three lines plus
        // a margin.
        box->setTabChangesFocus(true);
        box->setFixedHeight(box->fontMetrics().lineSpacing() * 3 + 12);
        box->setObjectName(name);
        if (field.length > 0)
            limitLength(box, field.length);
        return box;
    }
    case Kind::Combo: {
        QComboBox* combo = EditableCombo(name, parent);
        // The length limit goes on the combo's line edit, since the combo itself has none.
        if (field.length > 0)
            combo->lineEdit()->setMaxLength(field.length);
        combo->addItems(field.items);
        return combo;
    }
    default: {
        auto* box = new QLineEdit(parent);
        box->setObjectName(name);
        if (field.length > 0)
            box->setMaxLength(field.length);
        // Key and Stamp boxes are never edited by the user, and click focus keeps them out of the
        // Tab order.
        if (field.kind == Kind::Key || field.kind == Kind::Stamp) {
            box->setReadOnly(true);
            box->setFocusPolicy(Qt::ClickFocus);
        }
        return box;
    }
    }
}

void RecordFormView::BuildVehicleType(const RecordForm::Field& field, QWidget* parent) {
    // Relies on the parent's layout being a QFormLayout, as Build creates it.
    auto* form = static_cast<QFormLayout*>(parent->layout());
    const QString table = m_form->Table();
    VehicleTypeControls controls;
    QList<QWidget*> shown;
    // Each row's label is the control's buddy; the control goes into m_controls and the pair into
    // `shown` for part-only hiding.
    const auto addRow = [&](QWidget* control, const QString& caption) {
        auto* label = new QLabel(caption, parent);
        label->setBuddy(control);
        form->addRow(label, control);
        AddControl(control);
        shown << label << control;
    };
    controls.make = EditableCombo(QStringLiteral("cmb") + table + QStringLiteral("Make"), parent);
    addRow(controls.make, QStringLiteral("Make"));
    controls.model = EditableCombo(QStringLiteral("cmb") + table + QStringLiteral("Model"), parent);
    addRow(controls.model, QStringLiteral("Model"));
    controls.year = new QLineEdit(parent);
    controls.year->setObjectName(QStringLiteral("txt") + table + QStringLiteral("Year"));
    // Year takes at most 10 characters, make and model 30 each.
    controls.year->setMaxLength(10);
    addRow(controls.year, QStringLiteral("Year"));
    controls.body = EditableCombo(QStringLiteral("cmb") + table + QStringLiteral("Body"), parent);
    addRow(controls.body, QStringLiteral("Body"));
    PopulateBodyTypeList(controls.body);
    controls.make->lineEdit()->setMaxLength(30);
    controls.model->lineEdit()->setMaxLength(30);
    // A make change typed by the user marks the models out of date; changes the code makes while
    // m_makeModelRefresh is set do not.
    connect(controls.make, &QComboBox::currentTextChanged, this, [this] {
        if (!m_makeModelRefresh)
            ModelsOutOfDate();
    });
    // Part-only rows are shown only while the option value is 0 (see ShowOption).
    if (field.partOnly)
        m_partOnly.append(shown);
    // Setting m_vehicleType makes Texts, Clear and the refresh methods handle the four vehicle
    // controls.
    m_vehicleType = controls;
}

void RecordFormView::Build() {
    const QString table = m_form->Table();
    auto* outer = new QVBoxLayout(this);
    auto* fields = new QWidget(this);
    auto* form = new QFormLayout(fields);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    outer->addWidget(fields);

    // Bindings and the lambdas below keep pointers to the form's Field entries, so the form's
    // field list must not change while this view lives.
    for (const RecordForm::Field& field : m_form->Fields()) {
        switch (field.kind) {
        case Kind::VehicleType:
            BuildVehicleType(field, fields);
            continue;
        case Kind::Lookup: {
            // The form must return a list for every Lookup field; a null here would be
            // dereferenced.
            auto* combo = new LookupCombo(*m_form->Lookup(field.name), fields);
            combo->setObjectName(field.objectName);
            combo->setToolTip(field.toolTip);
            auto* label = new QLabel(field.caption, fields);
            label->setBuddy(combo);
            form->addRow(label, combo);
            AddControl(combo);
            m_lookups.insert(field.name, combo);
            // Lookups are bound too, so Texts gives the shown name, which CheckAndSave later
            // replaces with the chosen key.
            m_bindings.append({&field, combo});
            continue;
        }
        case Kind::Choice:
        case Kind::Picker: {
            auto* list = new QListWidget(fields);
            list->setObjectName(field.objectName);
            // A picker's list is four lines high; a choice list keeps its default height.
            if (field.kind == Kind::Picker)
                list->setFixedHeight(list->fontMetrics().lineSpacing() * 4 + 8);
            auto* label = new QLabel(field.caption, fields);
            label->setBuddy(list);
            form->addRow(label, list);
            AddControl(list);
            m_lists.insert(field.name, list);
            // A click, the arrows or typing the first letters choose an entry.
            if (field.kind == Kind::Choice) {
                // Only choices are bound: their selected key is a stored value, while a picker
                // stores nothing and only writes text into its target.
                m_bindings.append({&field, list});
                connect(list, &QListWidget::itemSelectionChanged, this,
                        [this, &field, list] { ChoiceClicked(field, list); });
            } else {
                connect(list, &QListWidget::itemSelectionChanged, this,
                        [this, &field, list] { PickerClicked(field, list); });
            }
            continue;
        }
        // One radio button per caption in `items`; the button's position is the stored value.
        // Options are not bound and are kept in m_options.
        case Kind::Option: {
            auto* group = new QGroupBox(field.caption, fields);
            group->setObjectName(field.objectName);
            auto* layout = new QHBoxLayout(group);
            QList<QRadioButton*> buttons;
            for (int i = 0; i < field.items.size(); ++i) {
                auto* button = new QRadioButton(field.items.at(i), group);
                // QStringList::value gives an empty name when there are fewer names than captions.
                button->setObjectName(field.optionNames.value(i));
                layout->addWidget(button);
                AddControl(button);
                connect(button, &QRadioButton::clicked, this,
                        [this, &field, i] { OptionClicked(field, i); });
                buttons.append(button);
            }
            layout->addStretch();
            form->addRow(group);
            m_options.insert(field.name, buttons);
            continue;
        }
        case Kind::PartName: {
            // AddBox makes a QLineEdit for PartName, as PartName falls to its default branch.
            auto* name = static_cast<QLineEdit*>(AddBox(field, fields));
            auto* partsList = new QPushButton(QStringLiteral("..."), fields);
            partsList->setObjectName(QStringLiteral("cmd") + table + QStringLiteral("PartsList"));
            partsList->setToolTip(QStringLiteral("Standard parts list"));
            partsList->setAutoDefault(false);
            auto* row = new QHBoxLayout;
            row->addWidget(name, 1);
            row->addWidget(partsList);
            auto* label = new QLabel(field.caption, fields);
            label->setBuddy(name);
            form->addRow(label, row);
            m_bindings.append({&field, name});
            AddControl(name);
            AddControl(partsList);
            // The button opens the standard parts list and inserts what it copied into this box.
            connect(partsList, &QPushButton::clicked, this, [this, name] { ShowPartsList(name); });
            continue;
        }
        default:
            break;
        }
        // Key, Text, Combo, Multi, Date, Currency, Number and Stamp fields reach this point.
        QWidget* box = AddBox(field, fields);
        box->setToolTip(field.toolTip);
        auto* label = new QLabel(field.caption, fields);
        label->setBuddy(box);
        form->addRow(label, box);
        if (field.kind == Kind::Date)
            DatePickerButton::Attach(static_cast<QLineEdit*>(box), form);
        m_bindings.append({&field, box});
        // Key and Stamp boxes stay out of m_controls, so SetState never enables them and their
        // focus is not watched.
        if (field.kind != Kind::Key && field.kind != Kind::Stamp)
            AddControl(box);
        if (field.partOnly)
            m_partOnly << label << box;
    }

    // Ticking writes Selected at once for an existing record; for a new one CheckAndSave writes
    // the box's state with the record.
    m_select = new QCheckBox(QStringLiteral("Select"), this);
    m_select->setObjectName(QStringLiteral("chk") + table + QStringLiteral("Select"));
    m_select->setToolTip(QStringLiteral("Select this record"));
    AddControl(m_select);
    connect(m_select, &QCheckBox::clicked, this, [this](bool checked) {
        if (!m_adding)
            WriteNow({{QStringLiteral("Selected"), checked}},
                     QStringLiteral("chkSelect_Click:ErrorHandler"));
    });
    BuildNavigation();
}

// Builds the record arrows: First, Previous, the position label, Next, Last, with the directions
// -2, -1, 1 and 2 that Navigate takes.
void RecordFormView::BuildNavigation() {
    const QString table = m_form->Table();
    auto* nav = new QWidget(this);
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
        // The position label goes between Previous and Next, before the third arrow.
        if (i == 2) {
            auto* position = new QLabel(table, nav);
            position->setObjectName(QStringLiteral("lbl") + table + QStringLiteral("Position"));
            position->setAlignment(Qt::AlignCenter);
            position->setMinimumWidth(160);
            position->setFrameShape(QFrame::Panel);
            position->setFrameShadow(QFrame::Sunken);
            navLayout->addWidget(position);
        }
        auto* arrow = new QToolButton(nav);
        arrow->setObjectName(QStringLiteral("cmd") + table + QString::fromLatin1(arrows[i].name));
        arrow->setText(QString::fromLatin1(arrows[i].text));
        arrow->setToolTip(nav->toolTip());
        arrow->setFocusPolicy(Qt::TabFocus);
        const int direction = arrows[i].direction;
        connect(arrow, &QToolButton::clicked, this, [this, direction] { Navigate(direction); });
        navLayout->addWidget(arrow);
    }
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_select);
    bottom->addStretch();
    bottom->addWidget(nav);
    // layout() is the QVBoxLayout Build made, so this must run after Build has created it and
    // m_select.
    auto* outer = static_cast<QVBoxLayout*>(layout());
    outer->addStretch();
    outer->addLayout(bottom);
}

// Fills each choice list from its lookup list, key in Qt::UserRole; pickers are filled when
// entered. Then reloads the makes.
void RecordFormView::Load() {
    for (const RecordForm::Field& field : m_form->Fields()) {
        if (field.kind != Kind::Choice)
            continue;
        QListWidget* list = m_lists.value(field.name);
        list->clear();
        for (const LookupList::Entry& entry : m_form->Lookup(field.name)->Entries()) {
            auto* item = new QListWidgetItem(entry.name, list);
            item->setData(Qt::UserRole, entry.key);
        }
    }
    RefreshMakes();
}

// ----------------------------------------------------------------------------------------------
// Messages and errors

int RecordFormView::Message(const FormMessage& message) const {
    // Returns the prompter's answer as an int, compared with MsgAnswer values by callers.
    MessageRequest request;
    request.text = message.text;
    request.caption = message.caption;
    request.icon = message.icon;
    request.buttons = message.buttons;
    return int(m_prompter.message(request));
}

void RecordFormView::Report(const RuntimeError& err, const QString& handler) const {
    // Without a reporter errors are dropped silently.
    if (m_reporter)
        m_reporter->nonCritical(kModule, err, handler, QString());
}

// ----------------------------------------------------------------------------------------------
// Showing

QWidget* RecordFormView::Control(const QString& field) const {
    // Linear search in binding order; the first binding with the name wins. Lookup fields return
    // their LookupCombo.
    for (const Binding& b : m_bindings)
        if (b.field->name == field)
            return b.widget;
    return nullptr;
}

QLineEdit* RecordFormView::Box(const QString& field) const {
    // Null when the field is unbound or its control is not a QLineEdit.
    return qobject_cast<QLineEdit*>(Control(field));
}

// Collects every bound control's text (a choice gives its selected key), each option's checked
// position, and the four vehicle type texts under Make, Model, Year and Body.
RecordForm::Texts RecordFormView::Texts() const {
    RecordForm::Texts texts;
    for (const Binding& b : m_bindings) {
        if (b.field->kind == Kind::Choice)
            texts.insert(b.field->name, SelectedKey(static_cast<QListWidget*>(b.widget)));
        else
            texts.insert(b.field->name, ControlText(b.widget));
    }
    for (auto it = m_options.cbegin(); it != m_options.cend(); ++it) {
        // With no button checked the option reads as 0; with several, the last checked wins.
        int value = 0;
        for (int i = 0; i < it.value().size(); ++i)
            if (it.value().at(i)->isChecked())
                value = i;
        texts.insert(it.key(), QString::number(value));
    }
    if (m_vehicleType) {
        texts.insert(QStringLiteral("Make"), m_vehicleType->make->currentText());
        texts.insert(QStringLiteral("Model"), m_vehicleType->model->currentText());
        texts.insert(QStringLiteral("Year"), m_vehicleType->year->text());
        texts.insert(QStringLiteral("Body"), m_vehicleType->body->currentText());
    }
    return texts;
}

QVariant RecordFormView::CurrentKey() const {
    // Null while no record is read, even though m_key may still hold the last key asked for.
    return m_record ? m_key : QVariant();
}

// Blanks every bound control, lookup, check box and vehicle type.
void RecordFormView::Clear() {
    for (const Binding& b : m_bindings) {
        if (auto* list = qobject_cast<QListWidget*>(b.widget))
            list->clearSelection();
        else
            SetControlText(b.widget, QString());
    }
    for (LookupCombo* combo : std::as_const(m_lookups))
        combo->ClearChoice();
    m_select->setChecked(false);
    if (m_vehicleType)
        ShowVehicleType(*m_vehicleType, {});
    // Later changes are measured against the blank texts.
    m_shown = Texts();
}

void RecordFormView::ShowKey(const QVariant& key) {
    m_key = key;
    ShowRecord();
}

void RecordFormView::ShowOption(const RecordForm::Field& field, int value) {
    // Part-only controls show only for value 0; an unknown value is reported as an internal error
    // and hides them.
    bool show = value == 0;
    const QString invalid = m_form->InvalidOption(value);
    if (!invalid.isEmpty()) {
        if (m_reporter)
            m_reporter->internal(kModule, QStringLiteral("UpdateItem"), invalid,
                                 InternalError::INVALID_ITEMTYPE);
        show = false;
    }
    const QList<QRadioButton*> buttons = m_options.value(field.name);
    // An out-of-range value checks no button and leaves the previous one checked.
    if (value >= 0 && value < buttons.size())
        buttons.at(value)->setChecked(true);
    for (QWidget* w : std::as_const(m_partOnly))
        w->setVisible(show);
}

// The make is set under m_makeModelRefresh so its change handler does not refresh models
// mid-update; ModelsOutOfDate then runs once, after the model text is in place.
void RecordFormView::ShowVehicleType(const VehicleTypeControls& controls,
                                     const VehicleTypeValue& value) {
    // The flag is saved and restored rather than cleared, so a caller that already set it keeps it
    // set.
    const bool refresh = m_makeModelRefresh;
    m_makeModelRefresh = true;
    SetControlText(controls.make, value.Make);
    m_makeModelRefresh = refresh;
    SetControlText(controls.model, value.Model);
    ModelsOutOfDate();
    SetControlText(controls.year, value.Year);
    SetControlText(controls.body, value.Body);
}

void RecordFormView::ShowRecord() {
    ReadRecord();
    emit RecordShown(CurrentKey());
}

// Shows the record given by Navigate, or reads it by m_key. With no record the form is cleared and
// disabled (state 0).
void RecordFormView::ReadRecord(const std::optional<RecordForm::Values>* read) {
    try {
        m_record = read ? *read : m_form->Read(m_key);
        if (!m_record) {
            Clear();
            m_recordShown = false;
            SetState(0);
            return;
        }
        const RecordForm::Values& record = *m_record;
        // Option values are collected in field order, so an option field must come before the
        // vehicle type field for HasVehicleType to see it.
        RecordForm::Texts options;
        for (const RecordForm::Field& field : m_form->Fields()) {
            const QVariant value = record.value(field.name);
            switch (field.kind) {
            case Kind::Lookup:
                m_lookups.value(field.name)
                    ->ShowChoice(value, m_form->Lookup(field.name)->NameFor(value));
                break;
            case Kind::Choice: {
                QListWidget* list = m_lists.value(field.name);
                // m_choiceFlag stops ChoiceClicked from writing the selection made here back to
                // the record.
                m_choiceFlag = true;
                list->clearSelection();
                list->setCurrentRow(-1);
                // A null key or one of 0 or less selects no row; every row with the key is made
                // current in turn, so the last match wins.
                if (!value.isNull() && value.toInt() > 0)
                    for (int row = 0; row < list->count(); ++row)
                        if (list->item(row)->data(Qt::UserRole).toInt() == value.toInt())
                            list->setCurrentRow(row);
                m_choiceFlag = false;
                break;
            }
            case Kind::Option:
                options.insert(field.name, QString::number(value.toInt()));
                // While makes and models are being refreshed the option buttons are not redrawn.
                if (!m_makeModelRefresh)
                    ShowOption(field, value.toInt());
                break;
            case Kind::VehicleType: {
                std::optional<FormMessage> missing;
                VehicleTypeValue shown;
                // The type is looked up only when the form says the record has one; a lookup
                // failure is reported and blank fields are shown.
                if (m_form->HasVehicleType(options)) {
                    try {
                        shown = m_form->ShownVehicleType(record, missing);
                    } catch (const RuntimeError& err) {
                        Report(err, QStringLiteral("LookupVehicleTypeID:ErrorHandler"));
                    }
                }
                // The form's message about a vehicle type that no longer exists is shown before
                // the blank or partial type.
                if (missing)
                    Message(*missing);
                ShowVehicleType(*m_vehicleType, shown);
                break;
            }
            case Kind::Picker:
                break;
            default:
                // Fields with no bound control are skipped.
                if (QWidget* control = Control(field.name))
                    SetControlText(control, DisplayText(field.kind, value));
                break;
            }
        }
        m_select->setChecked(record.value(QStringLiteral("Selected")).toBool());
        // Snapshot of what is now on screen, so formatting such as a currency's display text never
        // counts as a change.
        m_shown = Texts();
        m_recordShown = true;
        // State 1 enables the controls; during a make and model refresh the state is left alone.
        if (!m_makeModelRefresh)
            SetState(1);
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("ShowRecord:ErrorHandler"));
    }
}

// State 0 disables every watched control; any other state enables them. StartNew uses 2 for
// adding.
void RecordFormView::SetState(int state) {
    m_state = state;
    for (QWidget* w : std::as_const(m_controls))
        w->setEnabled(state != 0);
    emit StateChanged(state);
}

// ----------------------------------------------------------------------------------------------
// Editing

QVariant RecordFormView::StoredValue(const Binding& binding) const {
    // Blank or whitespace-only text is stored as null; other text is stored untrimmed for text
    // kinds.
    const QString text = ControlText(binding.widget);
    if (text.trimmed().isEmpty())
        return QVariant();
    switch (binding.field->kind) {
    case Kind::Currency:
        // Text that does not read as an amount, number or date also becomes null; numbers are
        // stored as float, e.g. "12.5" becomes 12.5f.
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
    default:
        return text;
    }
}

// Returns false only when the post code fails validation; a form without suburb and post code
// boxes passes.
bool RecordFormView::PostCodeStep() {
    const QString suburbField = m_form->SuburbField();
    const QString postCodeField = m_form->PostCodeField();
    QLineEdit* suburb = Box(suburbField);
    QLineEdit* postCode = Box(postCodeField);
    if (!suburb || !postCode)
        return true;
    if (!ValidatePostCodeField(postCode))
        return false;
    // A post code unchanged since shown skips the lookup.
    if (postCode->text() == m_shown.value(postCodeField))
        return true;
    const QString typedSuburb = suburb->text();
    const QString typed = postCode->text();
    postCode->setText(
        modPostCodeMgr(m_form->Db())
            .LookupPostCode(
                typedSuburb, typed, false,
                [this, &typedSuburb, &typed](const QString& stored) {
                    // The question names the typed suburb, the stored post code and the typed one;
                    // only a Yes answer counts as agreement.
                    return Message({modPostCodeMgr::ChangeQuestionText(typedSuburb, stored, typed),
                                    kTavrin, MsgIcon::Question, MsgButtons::YesNo}) ==
                           int(MsgAnswer::Yes);
                },
                PostCodeFailure()));
    return true;
}

// Failures of the search for a suburb are shown as a warning with the error's description;
// failures in other post code handlers go to the reporter under modPostCodeMgr.
std::function<void(const QString&, const RuntimeError&)> RecordFormView::PostCodeFailure() const {
    return [this](const QString& handler, const RuntimeError& err) {
        if (handler == QLatin1String("FindSuburb"))
            Message({QStringLiteral("Error seeking record: ") + err.description(), kTavrin,
                     MsgIcon::Warning, MsgButtons::OK});
        else if (m_reporter)
            m_reporter->nonCritical(QStringLiteral("modPostCodeMgr"), err, handler, QString());
    };
}

void RecordFormView::FocusField(const QString& field) {
    // A lookup field is focused through its LookupCombo first, then through its bound control.
    QWidget* control = m_lookups.value(field);
    if (!control)
        control = Control(field);
    if (control)
        control->setFocus();
}

// Returns true when there is nothing to save (checks off, no record shown and not adding, or
// nothing changed) or the save worked; false stops Navigate.
bool RecordFormView::CheckAndSave() {
    if (!m_checking)
        return true;
    if (!m_adding && (!m_recordShown || !m_record))
        return true;
    if (!m_adding && !IsChanged())
        return true;

    // The form checks the lookups by the keys their names stand for.
    RecordForm::Texts checked = Texts();
    // Keys are resolved once, so the values written are the same keys the check saw; ChosenKey may
    // throw, which aborts the save.
    QHash<QString, std::optional<qint32>> chosen;
    try {
        for (auto it = m_lookups.cbegin(); it != m_lookups.cend(); ++it) {
            const std::optional<qint32> key = it.value()->ChosenKey();
            chosen.insert(it.key(), key);
            checked.insert(it.key(), key ? QString::number(*key) : QString());
        }
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("CheckAndSave:ErrorHandler"));
        return false;
    }
    if (const std::optional<RecordForm::Refusal> refusal = m_form->Check(checked)) {
        Message(refusal->message);
        // Back to the box to fill in.
        FocusField(refusal->field);
        return false;
    }
    for (const Binding& b : m_bindings) {
        // Date, currency and number fields are bound to QLineEdits from AddBox, so the cast is not
        // null for them.
        auto* box = qobject_cast<QLineEdit*>(b.widget);
        if (b.field->kind == Kind::Date && !ValidateDateField(box))
            return false;
        if (b.field->kind == Kind::Currency && !ValidateCurrencyField(box, false))
            return false;
        if (b.field->kind == Kind::Number && !ValidateNumericField(box))
            return false;
    }
    // Runs after the field checks, since it may replace the post code text.
    if (!PostCodeStep())
        return false;

    RecordForm::Values values;
    // Texts are read again because the post code lookup may have changed a box.
    const RecordForm::Texts after = Texts();
    for (const Binding& b : m_bindings) {
        const QString& name = b.field->name;
        // While adding every field counts as changed; otherwise a field counts when its text
        // differs from m_shown, e.g. "12.50" shown and still "12.50" is not written.
        const bool changed = m_adding || after.value(name) != m_shown.value(name);
        switch (b.field->kind) {
        // Key and stamp values are never written from here.
        case Kind::Key:
        case Kind::Stamp:
            break;
        case Kind::Lookup:
            if (changed) {
                const std::optional<qint32> key = chosen.value(name);
                values.insert(name, key ? QVariant(*key) : QVariant());
            }
            break;
        case Kind::Choice: {
            const QString picked = after.value(name);
            // An empty pick is never written; a pick carries the form's added values with it.
            if (!picked.isEmpty() && changed) {
                values.insert(m_form->AddedValues());
                values.insert(name, picked.toInt());
            }
            break;
        }
        default:
            if (changed)
                values.insert(name, StoredValue(b));
            break;
        }
    }
    // Selected and the options are written at once for existing records, so only a new record
    // takes them here.
    if (m_adding) {
        values.insert(QStringLiteral("Selected"), m_select->isChecked());
        for (auto it = m_options.cbegin(); it != m_options.cend(); ++it)
            values.insert(it.key(), after.value(it.key()).toInt());
    }
    std::optional<VehicleTypeValue> typed;
    // The typed vehicle type is passed only when the form says the record has one; the 0 key lets
    // Save find or add it.
    if (m_vehicleType && m_form->HasVehicleType(after)) {
        typed = VehicleTypeValue{
            0, after.value(QStringLiteral("Make")), after.value(QStringLiteral("Model")),
            after.value(QStringLiteral("Body")), after.value(QStringLiteral("Year"))};
    }

    // Copied because m_adding is cleared below, before the reports and emits that depend on it.
    const bool adding = m_adding;
    RecordForm::SaveResult result;
    try {
        result = m_form->Save(
            adding ? QVariant() : m_key, values, typed, Clock::now(),
            [this](const RuntimeError& err) {
                if (m_reporter)
                    m_reporter->critical(kModule, err,
                                         QStringLiteral("ProcessVehicleType:EditErrorHandler"));
            },
            adding ? std::nullopt : m_record);
    } catch (const RuntimeError& err) {
        Report(err, adding ? QStringLiteral("imgSaveAddBrowse_MouseUp:AddErrorHandler")
                           : QStringLiteral("imgSaveAddBrowse_MouseUp:EditErrorHandler"));
        return false;
    }
    // On a conflict nothing was written: the window is told why and the stored record replaces the
    // user's edits.
    if (result.conflict != RecordForm::Conflict::None) {
        Message(m_form->ConflictMessage(result.conflict, m_key));
        ShowRecord();
        return false;
    }
    if (result.vehicleTypeChecked)
        emit VehicleTypesChecked();
    // After an add this is the new record's key.
    m_key = result.key;
    if (adding) {
        m_adding = false;
        emit AddingChanged(false);
    }
    if (result.written)
        emit Written();
    if (adding && result.written)
        emit Added(m_key);
    // The record is always read again, so the screen shows what was stored.
    ShowRecord();
    return true;
}

// Writes the values to the shown record straight away, without the checks or a conflict test;
// returns false only with no record or on an error.
bool RecordFormView::WriteNow(const RecordForm::Values& values, const QString& handler) {
    if (!m_recordShown || !m_record)
        return false;
    try {
        if (m_form->Save(m_key, values, std::nullopt, Clock::now()).written) {
            // The record held as read is updated with what was written, so a later Save comparing
            // against it does not take this write as another workstation's change.
            m_record->insert(values);
            emit Written();
        }
    } catch (const RuntimeError& err) {
        Report(err, handler);
        return false;
    }
    return true;
}

void RecordFormView::Navigate(int direction) {
    // A failed or refused save leaves the record where it is.
    if (!CheckAndSave())
        return;
    try {
        if (!m_record)
            return;
        const int tab = m_form->Tab();
        // A stepper, when set, gets the first go: nothing means it did not handle the move, a null
        // key means it handled it and stays put.
        if (m_stepper) {
            if (const std::optional<QVariant> step = m_stepper(direction, m_key)) {
                if (!step->isNull())
                    ShowKey(*step);
                return;
            }
        }
        // The step reads the record it reaches whole, so it is shown without reading it again.
        std::optional<RecordForm::Values> target;
        // -2 first, -1 previous (first when none), 1 next (last when none), anything else last.
        switch (direction) {
        case -2:
            target = m_navigator.FirstRow(tab);
            break;
        case -1:
            target = m_navigator.PreviousRow(tab, *m_record);
            if (!target)
                target = m_navigator.FirstRow(tab);
            break;
        case 1:
            target = m_navigator.NextRow(tab, *m_record);
            if (!target)
                target = m_navigator.LastRow(tab);
            break;
        default:
            target = m_navigator.LastRow(tab);
            break;
        }
        // With no row at all the key becomes null and ReadRecord clears and disables the form.
        m_key = target ? target->value(m_form->KeyField()) : QVariant();
        ReadRecord(&target);
        emit RecordShown(CurrentKey());
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("Navigate:ErrorHandler"));
    }
}

// Refreshes the lists, clears the form for a new record, fills the form's starting texts, sets
// each option to 0 and enables editing in state 2.
void RecordFormView::StartNew() {
    RefreshLists();
    m_adding = true;
    Clear();
    const RecordForm::Texts start = m_form->NewRecordTexts();
    for (auto it = start.cbegin(); it != start.cend(); ++it)
        SetControlText(Control(it.key()), it.value());
    for (const RecordForm::Field& field : m_form->Fields())
        if (field.kind == Kind::Option)
            ShowOption(field, 0);
    SetState(2);
    emit AddingChanged(true);
    // Focus goes to the first visible, enabled, focusable control in build order.
    for (QWidget* w : std::as_const(m_controls))
        if (w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus) {
            w->setFocus();
            break;
        }
}

void RecordFormView::ChooseLookup(const QString& field, const QVariant& key) {
    LookupCombo* combo = m_lookups.value(field);
    // Only while adding, and only with a real key; otherwise nothing happens.
    if (!combo || !m_adding || key.isNull())
        return;
    try {
        combo->ShowChoice(key, m_form->Lookup(field)->NameFor(key));
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("AddRecord:ErrorHandler"));
    }
}

// Leaves adding and shows the record with m_key again, the one shown before the add started.
void RecordFormView::CancelNew() {
    m_adding = false;
    m_recordShown = false;
    emit AddingChanged(false);
    ShowRecord();
}

// Ends adding without showing any record; nothing happens when not adding.
void RecordFormView::DropNew() {
    if (!m_adding)
        return;
    m_adding = false;
    emit AddingChanged(false);
}

// ----------------------------------------------------------------------------------------------
// Lists, choices and options

void RecordFormView::RefreshMakes() {
    if (!m_vehicleType)
        return;
    QComboBox* combo = m_vehicleType->make;
    const QString text = combo->currentText();
    const bool refresh = m_makeModelRefresh;
    m_makeModelRefresh = true;
    {
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItems(m_form->Types().Makes());
        combo->setCurrentIndex(-1);
        combo->setEditText(text);
    }
    m_makeModelRefresh = refresh;
}

void RecordFormView::ModelsOutOfDate() {
    if (!m_vehicleType)
        return;
    // The models list is rebuilt when the model box is next entered (see FocusEntered).
    m_modelsFilled = false;
    // A box being typed into gets its list at once; any other when it is entered.
    QComboBox* model = m_vehicleType->model;
    if (model->hasFocus() || model->lineEdit()->hasFocus())
        RefreshModels();
}

// Reloads the models for the current make, keeping the typed text and its modified flag so a
// user's edit still counts as one for SetControlText.
void RecordFormView::RefreshModels() {
    if (!m_vehicleType)
        return;
    QComboBox* combo = m_vehicleType->model;
    const QString text = combo->currentText();
    const bool modified = combo->lineEdit()->isModified();
    try {
        const QStringList models =
            m_form->Types().ModelsGivenMake(m_vehicleType->make->currentText());
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItems(models);
        // The model shown is the list's current entry, so the list opens on it.
        const int shown = combo->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        combo->setCurrentIndex(shown);
        if (shown < 0)
            combo->setEditText(text);
        combo->lineEdit()->setModified(modified);
        // Set only on success, so a failed load is retried the next time the box is entered.
        m_modelsFilled = true;
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("RefreshModels:ErrorHandler"));
    }
}

// The flag stays set across the whole refresh, so the vehicle type shown again does not trigger a
// models refresh; it ends cleared rather than restored.
void RecordFormView::RefreshVehicleTypes(bool reshow) {
    if (!m_vehicleType)
        return;
    m_makeModelRefresh = true;
    try {
        RefreshMakes();
        // Shows the stored type again only for an existing record being viewed; options come from
        // the record as read, not from the buttons.
        if (reshow && m_recordShown && !m_adding && m_record) {
            std::optional<FormMessage> missing;
            RecordForm::Texts options;
            for (auto it = m_options.cbegin(); it != m_options.cend(); ++it)
                options.insert(it.key(), QString::number(m_record->value(it.key()).toInt()));
            if (m_form->HasVehicleType(options))
                ShowVehicleType(*m_vehicleType, m_form->ShownVehicleType(*m_record, missing));
            if (missing)
                Message(*missing);
            // Retaken so the type shown again does not count as a user's change.
            m_shown = Texts();
        }
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("UpdateAllMakeAndModelControls:UpdateMakeModelError"));
    }
    m_makeModelRefresh = false;
}

// Refills a picker from its lookup list, key in Qt::UserRole; errors are reported under the
// picker's name.
void RecordFormView::RefreshPicker(const RecordForm::Field& field, QListWidget* list) {
    try {
        list->clear();
        for (const LookupList::Entry& entry : m_form->Lookup(field.name)->Entries()) {
            auto* item = new QListWidgetItem(entry.name, list);
            item->setData(Qt::UserRole, entry.key);
        }
    } catch (const RuntimeError& err) {
        Report(err, field.objectName + QStringLiteral("_GotFocus:ErrorHandler"));
    }
}

void RecordFormView::RefreshPickers() {
    for (const RecordForm::Field& field : m_form->Fields())
        if (field.kind == Kind::Picker)
            RefreshPicker(field, m_lists.value(field.name));
}

// Each lookup's error is reported on its own, so the remaining lists, pickers and makes are still
// refreshed.
void RecordFormView::RefreshLists() {
    for (LookupCombo* combo : std::as_const(m_lookups)) {
        try {
            combo->Refresh();
        } catch (const RuntimeError& err) {
            Report(err, combo->objectName() + QStringLiteral("_GotFocus:ErrorHandler"));
        }
    }
    RefreshPickers();
    RefreshMakes();
}

void RecordFormView::ForgetLists(const QString& table) {
    // Only lookups whose list reads the named table forget their entries.
    for (LookupCombo* combo : std::as_const(m_lookups))
        if (combo->List().Table() == table)
            combo->Forget();
}

LookupCombo* RecordFormView::FirstLookup() const {
    // Field order decides which lookup is first, not the hash's order.
    for (const RecordForm::Field& field : m_form->Fields())
        if (field.kind == Kind::Lookup)
            return m_lookups.value(field.name);
    return nullptr;
}

void RecordFormView::FocusLookup() {
    if (LookupCombo* combo = FirstLookup())
        combo->setFocus();
}

// Focuses the first lookup, refreshes it and passes the keys to it; a refresh error is reported
// and the keys are still typed.
void RecordFormView::TypeIntoLookup(const QString& keys) {
    LookupCombo* combo = FirstLookup();
    if (!combo)
        return;
    combo->setFocus();
    try {
        combo->Refresh();
    } catch (const RuntimeError& err) {
        Report(err, combo->objectName() + QStringLiteral("_GotFocus:ErrorHandler"));
    }
    combo->TypeKeys(keys);
}

void RecordFormView::Close() {
    for (LookupCombo* combo : std::as_const(m_lookups))
        combo->Close();
}

// The buttons and part-only controls always follow the click; an existing record is written at
// once, and only when the value differs from the one read.
void RecordFormView::OptionClicked(const RecordForm::Field& field, int value) {
    ShowOption(field, value);
    if (m_adding || !m_recordShown || !m_record)
        return;
    if (m_record->value(field.name).toInt() != value) {
        WriteNow({{field.name, value}}, QStringLiteral("UpdateItem:EditErrorHandler"));
        // Recorded as shown so CheckAndSave does not write the same option again.
        m_shown.insert(field.name, QString::number(value));
    }
}

void RecordFormView::ChoiceClicked(const RecordForm::Field& field, QListWidget* list) {
    // Ignores selections made by ReadRecord and those of an empty list.
    if (m_choiceFlag || list->count() == 0)
        return;
    const QString picked = SelectedKey(list);
    if (picked.isEmpty() || m_adding)
        return; // a new record is written with its choice
    // The form's added values go with the choice, as in CheckAndSave.
    RecordForm::Values values = m_form->AddedValues();
    values.insert(field.name, picked.toInt());
    if (WriteNow(values, field.objectName + QStringLiteral("_Click:ErrorHandler")))
        m_shown.insert(field.name, picked);
}

// Asks the form for the text of the record picked; an empty text leaves the target box alone.
void RecordFormView::PickerClicked(const RecordForm::Field& field, QListWidget* list) {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty())
        return;
    try {
        const QString text = m_form->Picked(field.name, selected.first()->data(Qt::UserRole));
        if (!text.isEmpty())
            SetControlText(Control(field.target), text);
    } catch (const RuntimeError& err) {
        Report(err, field.objectName + QStringLiteral("_Click:ErrorHandler"));
    }
}

void RecordFormView::ShowPartsList(QLineEdit* name) {
    // The parts list is modal; what it leaves on the clipboard is inserted at the box's cursor
    // once it closes.
    frmPartsList list(this);
    list.exec();
    const QString text = QApplication::clipboard()->text();
    // Nothing is inserted when the clipboard is empty or focus is already on the box.
    if (!text.isEmpty() && QApplication::focusWidget() != name) {
        name->setFocus();
        name->insert(text);
    }
}

// ----------------------------------------------------------------------------------------------
// Focus

void RecordFormView::FocusEntered(QWidget* widget) {
    if (m_vehicleType && widget == m_vehicleType->model) {
        if (!m_modelsFilled)
            RefreshModels();
        return;
    }
    if (auto* combo = qobject_cast<LookupCombo*>(widget)) {
        try {
            combo->Refresh();
        } catch (const RuntimeError& err) {
            Report(err, combo->objectName() + QStringLiteral("_GotFocus:ErrorHandler"));
        }
        return;
    }
    for (const RecordForm::Field& field : m_form->Fields())
        if (field.kind == Kind::Picker && m_lists.value(field.name) == widget) {
            RefreshPicker(field, m_lists.value(field.name));
            return;
        }
    for (const Binding& b : m_bindings) {
        if (b.widget != widget)
            continue;
        const QString& name = b.field->name;
        // The form's fill wins; only when it has none is an empty post code box filled from the
        // suburb's post code, with no question asked.
        if (const std::optional<QString> filled = m_form->FillOnEntry(name, Texts())) {
            SetControlText(widget, *filled);
        } else if (name == m_form->PostCodeField() && ControlText(widget).isEmpty()) {
            SetControlText(widget, modPostCodeMgr(m_form->Db())
                                       .LookupPostCode(ControlText(Control(m_form->SuburbField())),
                                                       QString(), true, {}, PostCodeFailure()));
        }
        return;
    }
}

bool RecordFormView::eventFilter(QObject* watched, QEvent* event) {
    // Focus-in on any watched control goes to FocusEntered; the event then continues as usual.
    if (event->type() == QEvent::FocusIn) {
        if (auto* w = qobject_cast<QWidget*>(watched))
            FocusEntered(w);
    } else if (event->type() == QEvent::ShortcutOverride) {
        // The window's own accelerators win over the text boxes' (Select All, Deselect All,
        // Delete).
        auto* key = static_cast<QKeyEvent*>(event);
        // Consuming the override stops the focused box from taking Ctrl+A, Ctrl+L and Ctrl+D, so
        // they reach the window's shortcuts.
        if (key->modifiers() == Qt::ControlModifier &&
            (key->key() == Qt::Key_A || key->key() == Qt::Key_L || key->key() == Qt::Key_D))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}
