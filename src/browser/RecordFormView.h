#pragma once

#include "browser/RecordForm.h"
#include "browser/RecordNavigator.h"

#include <QHash>
#include <QList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class ErrorReporter;
class LookupCombo;
class Prompter;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class RuntimeError;

// One record of a record form at a time: the form's fields as controls, the Select box and the
// navigation arrows; showing the record with a key, adding, checking and saving it (the form's
// check, the boxes' own checks, the post code learnt), writing a choice at once. Messages go
// through the prompter, failures to the error reporter.
class RecordFormView : public QWidget {
    Q_OBJECT
public:
    RecordFormView(std::unique_ptr<RecordForm> form, Prompter& prompter, ErrorReporter* reporter,
                   QWidget* parent = nullptr);
    ~RecordFormView() override;

    RecordForm& Form() const { return *m_form; }
    // Reads the choice lists and the makes. Throws RuntimeError.
    void Load();

    // Record state: 0 no record, 1 record shown, 2 adding.
    int State() const { return m_state; }
    bool IsAdding() const { return m_adding; }
    // The key of the record shown, null when none is.
    QVariant CurrentKey() const;
    // The record shown as last read or written, nothing when none is.
    const std::optional<RecordForm::Values>& Record() const { return m_record; }
    // The boxes' texts by field (a lookup's shown name, a choice's key, an option's number, the
    // vehicle type's Make, Model, Year and Body).
    RecordForm::Texts Texts() const;

    // Record checks run only once this is set (not while the window loads).
    void SetChecking(bool checking) { m_checking = checking; }
    // Shows the record with the key (none: no record).
    void ShowKey(const QVariant& key);
    // Shows the current record again as stored.
    void ShowRecord();
    // Moves to the first (-2), previous (-1), next (1) or last (2) record after saving the one
    // shown.
    void Navigate(int direction);
    // Where a move goes when the caller orders the records its own way: the key for a direction
    // of Navigate() from the key shown, nothing to move in the tab's order.
    using Stepper = std::function<std::optional<QVariant>(int direction, const QVariant& key)>;
    void SetStepper(Stepper stepper) { m_stepper = std::move(stepper); }
    // Starts a new record, its boxes empty.
    void StartNew();
    // Shows the record with the key as chosen in a lookup list of the record being added.
    void ChooseLookup(const QString& field, const QVariant& key);
    // Abandons the record being added and shows the current one again.
    void CancelNew();
    // Forgets a record being added without showing anything (the window is closing).
    void DropNew();
    // Checks and writes the record being added or edited; false when the check refused it or
    // the write failed (the user stays on it).
    bool CheckAndSave();
    // Writes the values into the record shown at once; false when nothing was written.
    bool WriteNow(const RecordForm::Values& values, const QString& handler);

    // Reads the pickers' lists again (entering the tab).
    void RefreshPickers();
    // Reads the lookup lists, pickers and makes again (a new record).
    void RefreshLists();
    // The records of a table changed: lookup lists over it are read again when next entered.
    void ForgetLists(const QString& table);
    // Reads the makes again; with `reshow` the vehicle type of the record is shown again.
    void RefreshVehicleTypes(bool reshow);
    // Puts the focus into the first lookup list.
    void FocusLookup();
    // Types keys into the first lookup list (the owner keys of another window).
    void TypeIntoLookup(const QString& keys);
    // Drops the lists' rows (the window is closing).
    void Close();

signals:
    // The record state changed.
    void StateChanged(int state);
    // Adding started (true) or ended (false).
    void AddingChanged(bool adding);
    // A record was added, changed or deleted.
    void Written();
    // A new record was saved under the key.
    void Added(const QVariant& key);
    // A vehicle type may have been added.
    void VehicleTypesChecked();
    // A record was shown (null: none); after a save too.
    void RecordShown(const QVariant& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Binding {
        const RecordForm::Field* field;
        QWidget* widget;
    };
    struct VehicleTypeControls {
        QComboBox* make = nullptr;
        QComboBox* model = nullptr;
        QLineEdit* year = nullptr;
        QComboBox* body = nullptr;
    };

    void Build();
    QWidget* AddBox(const RecordForm::Field& field, QWidget* parent);
    void AddControl(QWidget* control);
    void BuildVehicleType(const RecordForm::Field& field, QWidget* parent);
    void BuildNavigation();

    QWidget* Control(const QString& field) const;
    QLineEdit* Box(const QString& field) const;
    QVariant StoredValue(const Binding& binding) const;
    bool IsChanged() const { return Texts() != m_shown; }
    void Clear();
    // Shows the record with the key as stored, or as already `read` with it.
    void ReadRecord(const std::optional<RecordForm::Values>* read = nullptr);
    void SetState(int state);
    void ShowOption(const RecordForm::Field& field, int value);
    void ShowVehicleType(const VehicleTypeControls& controls, const VehicleTypeValue& value);
    void RefreshMakes();
    // The models list no longer matches the make shown: it is read again when the box is entered.
    void ModelsOutOfDate();
    void RefreshModels();
    void OptionClicked(const RecordForm::Field& field, int value);
    void ChoiceClicked(const RecordForm::Field& field, QListWidget* list);
    void PickerClicked(const RecordForm::Field& field, QListWidget* list);
    void RefreshPicker(const RecordForm::Field& field, QListWidget* list);
    void ShowPartsList(QLineEdit* name);
    bool PostCodeStep();
    // Shows a failed post code search, reports a failed post code write.
    std::function<void(const QString& handler, const RuntimeError& err)> PostCodeFailure() const;
    void FocusEntered(QWidget* widget);
    void FocusField(const QString& field);
    LookupCombo* FirstLookup() const;

    int Message(const FormMessage& message) const;
    void Report(const RuntimeError& err, const QString& handler) const;

    std::unique_ptr<RecordForm> m_form;
    Prompter& m_prompter;
    ErrorReporter* m_reporter;
    RecordNavigator m_navigator;
    Stepper m_stepper;

    QList<Binding> m_bindings;  // the controls by field, in the form's order
    QList<QWidget*> m_controls; // enabled only while a record is shown or being added
    QList<QWidget*> m_partOnly; // labels and controls shown for parts only
    QHash<QString, LookupCombo*> m_lookups;
    QHash<QString, QListWidget*> m_lists; // choices and pickers by field
    QHash<QString, QList<QRadioButton*>> m_options;
    std::optional<VehicleTypeControls> m_vehicleType;
    QCheckBox* m_select = nullptr;

    QVariant m_key;
    std::optional<RecordForm::Values> m_record;
    RecordForm::Texts m_shown; // the texts as shown, to see what the user changed
    int m_state = 0;
    bool m_adding = false;
    bool m_recordShown = false;
    bool m_checking = false;
    bool m_makeModelRefresh = false;
    bool m_modelsFilled = false; // the models list is that of the make shown
    bool m_choiceFlag = false;   // set while a choice list is positioned
};
