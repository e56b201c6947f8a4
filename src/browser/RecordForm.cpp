/*
 * Carries the behaviour shared by the browser's record forms: reading a record by key, checking
 * required fields, comparing stored and typed values, and saving or deleting records inside
 * transactions. Subclasses describe themselves by adding fields and by setting the required list,
 * the stamped amount, the values for added records and the use check. The virtual hooks here
 * return nothing, so forms without those features need not override them. Save refuses a record
 * that was deleted or changed at another workstation since it was read, turns a typed vehicle type
 * into its ID, writes only fields that differ, and then notifies of the change.
 */
#include "browser/RecordForm.h"

#include "browser/BrowseTabs.h"
#include "core/Currency.h"
#include "core/RuntimeError.h"
#include "database/Database.h"
#include "quote/QuoteChangeNotifier.h"

namespace {

// Null and an empty string both count as empty, so SameValue treats the two as equal.
bool isEmptyValue(const QVariant& v) {
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

} // namespace

RecordForm::RecordForm(Database& db, int tab) : m_db(db), m_tab(tab), m_vehicleTypes(db) {}

RecordForm::~RecordForm() = default;

QString RecordForm::Table() const {
    return BrowseTabs::Table(m_tab);
}

QString RecordForm::Source() const {
    return BrowseTabs::Source(m_tab);
}

QString RecordForm::KeyField() const {
    return BrowseTabs::KeyField(m_tab);
}

QString RecordForm::Caption() const {
    return BrowseTabs::Caption(m_tab);
}

const RecordForm::Field* RecordForm::FindField(const QString& name) const {
    for (const Field& field : m_fields)
        if (field.name == name)
            return &field;
    return nullptr;
}

// Returns nothing for a null key or when no row has the key. Otherwise it returns every column of
// the row, keyed by field name.
std::optional<RecordForm::Values> RecordForm::Read(const QVariant& key) const {
    if (key.isNull())
        return std::nullopt;
    Recordset rs =
        m_db.OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(Table(), KeyField()),
                           RecordsetType::ForwardOnly, {key});
    if (rs.IsEOF())
        return std::nullopt;
    Values values;
    for (int i = 0; i < rs.FieldCount(); ++i) {
        const ::Field field = rs.Fields(i);
        values.insert(field.Name(), field.Value());
    }
    return values;
}

// A null VehicleTypeID gives an empty value without a message. An ID that the lookup cannot find
// also gives an empty value, but sets `missing` to a warning for the caller. This method only sets
// `missing` and never clears it.
VehicleTypeValue RecordForm::ShownVehicleType(const Values& record,
                                              std::optional<FormMessage>& missing) {
    const QVariant id = record.value(QStringLiteral("VehicleTypeID"));
    if (id.isNull())
        return {};
    if (const std::optional<VehicleTypeValue> found =
            m_vehicleTypes.LookupVehicleTypeID(id.toInt()))
        return *found;
    missing = FormMessage{QStringLiteral("Warning: vehicle make, model etc. not located"),
                          QStringLiteral("Tavrin"), MsgIcon::Warning, MsgButtons::OKCancel};
    return {};
}

// Required fields are checked in the order they were set, and the first empty one is returned.
// Text made only of spaces counts as empty, and so does a field absent from `texts`.
std::optional<RecordForm::Refusal> RecordForm::Check(const Texts& texts) const {
    for (const QString& field : m_required) {
        if (texts.value(field).trimmed().isEmpty())
            return Refusal{FormMessage{BrowseTabs::CheckMessage(m_tab)}, field};
    }
    return std::nullopt;
}

LookupList* RecordForm::Lookup(const QString&) const {
    return nullptr;
}

std::optional<QString> RecordForm::FillOnEntry(const QString&, const Texts&) const {
    return std::nullopt;
}

QString RecordForm::Picked(const QString&, const QVariant&) {
    return QString();
}

bool RecordForm::HasVehicleType(const Texts&) const {
    return false;
}

QString RecordForm::InvalidOption(int) const {
    return QString();
}

// m_related is keyed by the other form's table name; the result is empty when there is no
// relation.
QString RecordForm::RelatedField(const RecordForm& from) const {
    return m_related.value(from.Table());
}

// The checks run in order: emptiness, amounts, dates, floating numbers, flags, then text. So null
// equals "", and 5 equals "5". Floating values are compared at single precision, so a stored float
// 0.1 read back as 0.100000001 equals a typed 0.1. When one side is an amount, the other is
// converted to one. A double out of the amount range becomes no amount and so differs from every
// real amount.
bool RecordForm::SameValue(const QVariant& a, const QVariant& b) {
    if (isEmptyValue(a) || isEmptyValue(b))
        return isEmptyValue(a) && isEmptyValue(b);
    const int currency = qMetaTypeId<Currency>();
    if (a.typeId() == currency || b.typeId() == currency) {
        // A number past the amounts' range is no amount, so it differs from every amount.
        const auto amount = [currency](const QVariant& v) -> std::optional<Currency> {
            return v.typeId() == currency ? v.value<Currency>()
                                          : Currency::checkedFromDouble(v.toDouble());
        };
        return amount(a) == amount(b);
    }
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime();
    if (a.typeId() == QMetaType::Float || b.typeId() == QMetaType::Float ||
        a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double)
        return float(a.toDouble()) == float(b.toDouble());
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool)
        return a.toBool() == b.toBool();
    return a.toString() == b.toString();
}

RecordForm::SaveResult
RecordForm::Save(const QVariant& key, const Values& values,
                 const std::optional<VehicleTypeValue>& typed, const QDateTime& now,
                 const std::function<void(const RuntimeError&)>& vehicleTypeLost,
                 const std::optional<Values>& read) {
    // A null key means the record is being added.
    const bool adding = key.isNull();
    SaveResult result;
    Transaction transaction = m_db.BeginTransaction();
    if (!adding && read)
        // Another workstation's save of the record waits from here until this one ends.
        m_db.Execute(QStringLiteral("UPDATE %1 SET %2 = %2 WHERE %2 = ?").arg(Table(), KeyField()),
                     {key});
    Recordset records =
        adding ? m_db.OpenRecordset(Table(), RecordsetType::Table)
               : m_db.OpenRecordset(
                     QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(Table(), KeyField()),
                     RecordsetType::Dynaset, {key});
    // Without a `read` snapshot, a missing record is an error (3021). With one, it is reported as
    // a Deleted conflict and nothing is written.
    if (!adding && records.IsEOF()) {
        if (!read)
            throw RuntimeError(3021, QStringLiteral("No current record."));
        result.conflict = Conflict::Deleted;
        return result;
    }
    // A Changed conflict returns before any field is touched, so the typed values are dropped.
    if (!adding && read && ChangedSince(records, *read)) {
        result.conflict = Conflict::Changed;
        return result;
    }
    Values changes = values;
    // A failed vehicle type lookup goes to vehicleTypeLost when one is given. The save then goes
    // on with VehicleTypeID left as typed or stored; without a handler, the error propagates.
    if (typed && !typed->IsEmpty()) {
        result.vehicleTypeChecked = true;
        try {
            const QVariant stored =
                adding ? QVariant() : records.Fields(QStringLiteral("VehicleTypeID")).Value();
            if (const std::optional<qint32> id = m_vehicleTypes.ProcessVehicleType(stored, *typed))
                changes.insert(QStringLiteral("VehicleTypeID"), *id);
        } catch (const RuntimeError& err) {
            if (!vehicleTypeLost)
                throw;
            vehicleTypeLost(err);
        }
    }
    try {
        if (adding)
            records.AddNew();
        else
            records.Edit();
        // The stamp is set when adding, or when the amount is among the changes and differs from
        // the stored one. For example, a stored 45.00 with 45.00 typed leaves LastModified alone,
        // while 50.00 sets it to `now`.
        const bool stamp = !m_stampedAmount.isEmpty() &&
                           (adding || (changes.contains(m_stampedAmount) &&
                                       !SameValue(records.Fields(m_stampedAmount).Value(),
                                                  changes.value(m_stampedAmount))));
        bool changed = adding;
        for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
            ::Field field = records.Fields(it.key());
            QVariant value = it.value();
            // Text is cut to the field's size before the comparison. With a size of 20, a
            // 25-character entry whose first 20 characters match the stored text counts as
            // unchanged.
            if (value.typeId() == QMetaType::QString && field.Size() > 0)
                value = value.toString().left(field.Size());
            if (adding || !SameValue(field.Value(), value)) {
                field.SetValue(value);
                changed = true;
            }
        }
        if (stamp)
            records.Fields(QStringLiteral("LastModified")).SetValue(now);
        // The added values are applied after the typed ones, so they override a typed value for
        // the same field.
        if (adding)
            for (auto it = m_addedValues.cbegin(); it != m_addedValues.cend(); ++it)
                records.Fields(it.key()).SetValue(it.value());
        // When nothing differs, the pending edit is dropped and the same key is returned.
        // `written` stays false and no notification is sent.
        if (!changed) {
            records.CancelUpdate();
            result.key = key;
            transaction.Commit();
            return result;
        }
        records.Update();
        // After an add, the bookmark moves the recordset onto the new row, so the key read next is
        // the new record's key.
        if (adding)
            records.SetBookmark(records.LastModified());
        result.key = records.Fields(KeyField()).Value();
        transaction.Commit();
    } catch (...) {
        if (records.EditMode() != EditModeType::None)
            records.CancelUpdate();
        throw;
    }
    result.written = true;
    // Sent only after a record has actually been written.
    QuoteChangeNotifier::of(m_db).notifyRecordsChanged();
    return result;
}

// Compares the fields the form shows, except key, stamp and picker fields. A vehicle type field is
// compared through VehicleTypeID. Only names present in the snapshot are checked.
bool RecordForm::ChangedSince(Recordset& stored, const Values& read) const {
    QStringList names;
    for (const Field& field : m_fields)
        if (field.kind == Kind::VehicleType)
            names.append(QStringLiteral("VehicleTypeID"));
        else if (field.kind != Kind::Key && field.kind != Kind::Stamp && field.kind != Kind::Picker)
            names.append(field.name);
    for (const QString& name : std::as_const(names))
        if (read.contains(name) && !SameValue(stored.Fields(name).Value(), read.value(name)))
            return true;
    return false;
}

FormMessage RecordForm::ConflictMessage(Conflict conflict, const QVariant& key) const {
    // The caption loses its '&' and is lowercased. For example, a caption "&Client" and key 12
    // give "This client (number 12)".
    const QString record = QStringLiteral("This %1 (number %2)")
                               .arg(Caption().remove(QLatin1Char('&')).toLower(), key.toString());
    if (conflict == Conflict::Deleted)
        return {record + QStringLiteral(" was deleted at another workstation after it was shown "
                                        "here, so your changes were not saved."),
                kProgramCaption, MsgIcon::Warning};
    return {record + QStringLiteral(" was changed at another workstation after it was shown here, "
                                    "so your changes were not saved. The form now shows its "
                                    "current values."),
            kProgramCaption, MsgIcon::Warning};
}

// A form without use-check SQL never refuses a deletion. Otherwise the SQL runs with the key
// bound, and the first column of its first row, read as an integer, fills %1 of the message.
std::optional<QString> RecordForm::DeleteRefusal(const QVariant& key) const {
    if (m_useCheckSql.isEmpty())
        return std::nullopt;
    Recordset users = m_db.OpenRecordset(m_useCheckSql, RecordsetType::ForwardOnly, {key});
    if (users.IsEOF())
        return std::nullopt;
    return m_useCheckMessage.arg(users.Fields(0).Value().toLongLong());
}

// The use check and the delete share one transaction. On a refusal the method returns without
// committing, and the message is kept in `result`.
bool RecordForm::DeleteOne(const QVariant& key, DeleteResult& result) {
    Transaction transaction = m_db.BeginTransaction();
    if (const std::optional<QString> refusal = DeleteRefusal(key)) {
        result.refusal = *refusal;
        return false;
    }
    m_db.Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(Table(), KeyField()), {key});
    transaction.Commit();
    ++result.deleted;
    return true;
}

// A null current key deletes nothing, so `deleted` stays 0.
RecordForm::DeleteResult RecordForm::Delete(bool selectedRecords, const QVariant& currentKey) {
    DeleteResult result;
    if (!selectedRecords) {
        if (!currentKey.isNull())
            DeleteOne(currentKey, result);
        return result;
    }
    QList<QVariant> keys;
    {
        Recordset ticked =
            m_db.OpenRecordset(QStringLiteral("SELECT %1 FROM %2 WHERE %3.Selected = True")
                                   .arg(KeyField(), Source(), Table()),
                               RecordsetType::ForwardOnly);
        for (; !ticked.IsEOF(); ticked.MoveNext())
            keys.append(ticked.Fields(0).Value());
    }
    // Deletion stops at the first refusal, and the deletions before it stay committed. For
    // example, with ticked records 1, 2 and 3 where 2 is still in use, `deleted` is 1, `refusal`
    // is set, and record 3 is left alone.
    for (const QVariant& key : keys) {
        if (!DeleteOne(key, result))
            break;
    }
    return result;
}

// Adds City with the given length and a post code field of length 20 under the given name, and
// records both names as the form's suburb and post code fields.
void RecordForm::AddSuburbAndPostCode(int suburbLength, const QString& postCodeField) {
    AddField({.name = QStringLiteral("City"),
              .caption = QStringLiteral("City/Suburb"),
              .length = suburbLength});
    AddField({.name = postCodeField, .caption = QStringLiteral("Post Code"), .length = 20});
    m_suburbField = QStringLiteral("City");
    m_postCodeField = postCodeField;
}
