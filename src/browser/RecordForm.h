#pragma once

#include "browser/VehicleTypes.h"
#include "ui/Prompter.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class Database;
class LookupList;
class Recordset;
class RuntimeError;

// A message a record form hands back for the window to show.
struct FormMessage {
    QString text;
    QString caption = kProgramCaption;
    MsgIcon icon = MsgIcon::Information;
    MsgButtons buttons = MsgButtons::OK;
};

// One master-data table (client, vehicle, insurer ...) described as a record form: its fields
// with their captions, kinds and lengths, the check before a record is written and its message,
// the values a new record starts with, the tables it is related to and what refuses its
// deletion; and reading a record by its key, saving one (one transaction) and deleting. No
// widgets and no prompts: messages are returned for the window to show. Values are always
// bound. Failures throw RuntimeError.
class RecordForm {
public:
    enum class Kind {
        Key,      // the table's key, read-only
        Text,     // one line
        Multi,    // several lines
        Combo,    // text with a fixed list to choose from (`items`)
        Date,     // a date, checked as a date
        Currency, // an amount, checked and shown as currency
        Number,   // a number, checked as a number
        Stamp,    // a date and time the form writes, read-only
        Lookup,   // the key of a record of another table, chosen by its name (`Lookup()`)
        Choice,   // the key of a record of another table, picked in a list written at once
        Option,   // a small whole number picked among `items` (value = position), written at once
        VehicleType, // make, model, year and body: the VehicleTypeID they denote
        Picker,      // not stored: a list whose pick writes a text into the field `target`
        PartName,    // text with the standard parts list beside it
    };
    struct Field {
        QString name{}; // the stored field; for an unbound control the control's own name
        QString caption{};
        Kind kind = Kind::Text;
        int length = 0;      // most characters the box takes; 0: no limit of its own
        QStringList items{}; // a combo's list; an option's captions
        QString toolTip{};
        QString objectName{};      // the control's name when it is not derived from table and field
        QString target{};          // the field a picker writes into
        bool partOnly = false;     // shown only while the record's option is 0 (parts)
        QStringList optionNames{}; // the option buttons' names
    };
    using Texts = QHash<QString, QString>;
    using Values = QHash<QString, QVariant>;

    // A record check that refused: the message and the field to correct.
    struct Refusal {
        FormMessage message;
        QString field;
    };
    // How the stored record stood against the one the form read before a save.
    enum class Conflict {
        None,
        Changed, // another workstation changed a field of the form since it was read
        Deleted, // another workstation deleted it
    };
    struct SaveResult {
        bool written = false;
        Conflict conflict = Conflict::None; // nothing was written
        QVariant key;                       // the record's key (the new one after adding)
        bool vehicleTypeChecked = false;    // make, model, year and body were looked up or added
    };
    struct DeleteResult {
        int deleted = 0;
        QString refusal; // empty when nothing refused
    };

    RecordForm(Database& db, int tab);
    virtual ~RecordForm();
    RecordForm(const RecordForm&) = delete;
    RecordForm& operator=(const RecordForm&) = delete;

    int Tab() const { return m_tab; }
    QString Table() const;
    QString Source() const;
    QString KeyField() const;
    QString Caption() const;
    const QList<Field>& Fields() const { return m_fields; }
    const Field* FindField(const QString& name) const;

    // The record with the key (every field by name), nothing when there is none.
    std::optional<Values> Read(const QVariant& key) const;
    // The make, model, year and body the record shows; `missing` is set when its type is gone.
    VehicleTypeValue ShownVehicleType(const Values& record, std::optional<FormMessage>& missing);

    // The texts a new record starts with.
    virtual Texts NewRecordTexts() const { return {}; }
    // The check before a record with the texts is written: its refusal, or nothing.
    std::optional<Refusal> Check(const Texts& texts) const;
    // The list that names the records a lookup or choice field refers to; null for other fields.
    virtual LookupList* Lookup(const QString& field) const;
    // The text to put into a box when it is entered empty; nothing leaves it alone.
    virtual std::optional<QString> FillOnEntry(const QString& field, const Texts& texts) const;
    // The text a picker writes into its target for the record picked.
    virtual QString Picked(const QString& field, const QVariant& key);
    // Whether the record with the texts has a vehicle type (make, model, year and body).
    virtual bool HasVehicleType(const Texts& texts) const;
    // The message reporting an option value the form does not know, empty when it knows it.
    virtual QString InvalidOption(int value) const;
    // The suburb and post code fields learnt in the post code table, empty when none.
    QString SuburbField() const { return m_suburbField; }
    QString PostCodeField() const { return m_postCodeField; }
    // The field a record of this form shares with the current record of `from`, whose record
    // to show first; empty when the tables are not related.
    QString RelatedField(const RecordForm& from) const;

    // Adds a record (null key) or changes the one with the key to the values (a null value for
    // an empty box), finding or adding the vehicle type typed when there is one, in one
    // transaction. An unchanged record is not written. `vehicleTypeLost` is told when the
    // record's stored vehicle type no longer exists; the record is saved without changing it.
    // With `read` (the record as Read gave it when it was shown) nothing is written when a field
    // of the form or the vehicle type was changed since, or the record was deleted: the result
    // says which. The record is held from the check to the write.
    SaveResult Save(const QVariant& key, const Values& values,
                    const std::optional<VehicleTypeValue>& typed, const QDateTime& now,
                    const std::function<void(const RuntimeError&)>& vehicleTypeLost = {},
                    const std::optional<Values>& read = std::nullopt);
    // What the window says of a save refused by a conflict on the record with the key.
    FormMessage ConflictMessage(Conflict conflict, const QVariant& key) const;
    // What still uses the record: the message that refuses its deletion, or nothing.
    std::optional<QString> DeleteRefusal(const QVariant& key) const;
    // Deletes the record with the key, or each ticked record in the order of the form's source,
    // stopping at the first one that something still uses.
    DeleteResult Delete(bool selectedRecords, const QVariant& currentKey);

    // Two stored values are the same (null and empty text alike; amounts exactly).
    static bool SameValue(const QVariant& a, const QVariant& b);

    // Values every new record is given (a rate's Type); a choice written at once writes them too.
    const Values& AddedValues() const { return m_addedValues; }
    VehicleTypes& Types() { return m_vehicleTypes; }
    Database& Db() const { return m_db; }

protected:
    void AddField(Field field) { m_fields.append(std::move(field)); }
    void SetRequired(const QStringList& fields) { m_required = fields; }
    // The "City/Suburb" box (field City) and its "Post Code" box, looked up together.
    void AddSuburbAndPostCode(int suburbLength, const QString& postCodeField);
    // The field whose change stamps LastModified.
    void SetStampedAmount(const QString& field) { m_stampedAmount = field; }
    // Values every new record is given.
    void SetAddedValues(const Values& values) { m_addedValues = values; }
    void AddRelated(const QString& table, const QString& field) { m_related.insert(table, field); }
    // What refuses a deletion: a query of the first row using the key, and the message (%1 its
    // key).
    void SetUseCheck(const QString& sql, const QString& message) {
        m_useCheckSql = sql;
        m_useCheckMessage = message;
    }

    Database& m_db;

private:
    bool DeleteOne(const QVariant& key, DeleteResult& result);
    // Whether a field of the form stored in the current record differs from the record read.
    bool ChangedSince(Recordset& stored, const Values& read) const;

    int m_tab;
    QList<Field> m_fields;
    QStringList m_required;
    QString m_suburbField;
    QString m_postCodeField;
    QString m_stampedAmount;
    Values m_addedValues;
    QHash<QString, QString> m_related;
    QString m_useCheckSql;
    QString m_useCheckMessage;
    VehicleTypes m_vehicleTypes;
};
