/*
 * Saves, compares and deletes the browser's master records by tab number. Save writes only the
 * values that differ from the stored ones, inside a transaction, and stamps LastModified when the
 * tab's amount changes on an edit, and on every add. Delete removes the current record or every
 * ticked one, and refuses each that another table still references. The per-tab rules live here as
 * functions of the tab number: required fields, the stamped amount and the use checks.
 */
#include "browser/MasterRecords.h"

#include "browser/BrowseTabs.h"
#include "core/Currency.h"
#include "database/Database.h"

#include <QStringList>

namespace {

// The fields a tab's record needs before it can be saved; tabs outside the list, and unknown
// numbers, require none.
QStringList requiredFields(int tab) {
    switch (tab) {
    case BrowseTabs::Client:
        return {QStringLiteral("ContactLastName")};
    case BrowseTabs::Vehicle:
        return {QStringLiteral("ClientID"), QStringLiteral("Plate")};
    case BrowseTabs::Employee:
        return {QStringLiteral("LastName")};
    case BrowseTabs::Rate:
        return {QStringLiteral("Class"), QStringLiteral("SubClass"), QStringLiteral("Rate")};
    case BrowseTabs::Item:
        return {QStringLiteral("Name"), QStringLiteral("CostPerUnit")};
    case BrowseTabs::Supplier:
    case BrowseTabs::Insurer:
        return {QStringLiteral("Name")};
    default:
        return {};
    }
}

// The field whose change stamps LastModified, empty for tabs without a stamp.
QString stampedAmount(int tab) {
    if (tab == BrowseTabs::Rate)
        return QStringLiteral("Rate");
    if (tab == BrowseTabs::Item)
        return QStringLiteral("CostPerUnit");
    return QString();
}

struct UseCheck {
    const char* sql;
    const char* message; // %1: the referencing row's key
};

// Only client, vehicle, employee and supplier have a check; rates, items and insurers are deleted
// without looking for references.
std::optional<UseCheck> useCheck(int tab) {
    switch (tab) {
    case BrowseTabs::Client:
        return UseCheck{"SELECT VehicleID FROM Vehicle WHERE ClientID = ?",
                        "Delete client: there are vehicles associated with this client "
                        "(VehicleID=%1).\nDelete these, then delete the client."};
    case BrowseTabs::Vehicle:
        return UseCheck{"SELECT QuoteID FROM Quote WHERE VehicleID = ?",
                        "Delete vehicle: there are quotes associated with this vehicle  "
                        "(QuoteID=%1).\nDelete these, then delete the vehicle."};
    case BrowseTabs::Employee:
        return UseCheck{"SELECT QuoteID FROM Quote WHERE EmployeeID = ?",
                        "Delete employee: there are quotes associated with this employee  "
                        "(QuoteID=%1).\nDelete these, then delete the employee."};
    case BrowseTabs::Supplier:
        return UseCheck{"SELECT ItemID FROM Item WHERE SupplierID = ?",
                        "Delete supplier: there are charge items associated with this supplier  "
                        "(ItemID=%1).\nDelete these, then delete the supplier."};
    default:
        return std::nullopt;
    }
}

// A null value and an empty string both count as no value, so clearing a field that was null is no
// change.
bool isEmptyValue(const QVariant& v) {
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

} // namespace

std::optional<QString> MasterRecords::MissingRequired(int tab,
                                                      const QHash<QString, QString>& texts) {
    if (FirstMissingField(tab, texts).isEmpty())
        return std::nullopt;
    // The caller gets the tab's general check message, not the name of the field that is missing.
    return BrowseTabs::CheckMessage(tab);
}

QString MasterRecords::FirstMissingField(int tab, const QHash<QString, QString>& texts) {
    for (const QString& field : requiredFields(tab)) {
        // The text is trimmed first, so a text of only spaces counts as missing.
        if (texts.value(field).trimmed().isEmpty())
            return field;
    }
    return {};
}

bool MasterRecords::SameValue(const QVariant& a, const QVariant& b) {
    // An empty value equals only another empty value: null against "" is the same, but null
    // against 0 differs.
    if (isEmptyValue(a) || isEmptyValue(b))
        return isEmptyValue(a) && isEmptyValue(b);
    const int currency = qMetaTypeId<Currency>();
    if (a.typeId() == currency || b.typeId() == currency) {
        // A number past the amounts' range is no amount, so it differs from every amount.
        const auto amount = [currency](const QVariant& v) -> std::optional<Currency> {
            return v.typeId() == currency ? v.value<Currency>()
                                          : Currency::checkedFromDouble(v.toDouble());
        };
        // For example, the double 1.5 equals the Currency 1.50.
        return amount(a) == amount(b);
    }
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime();
    if (a.typeId() == QMetaType::Float || b.typeId() == QMetaType::Float ||
        a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double)
        return float(a.toDouble()) == float(b.toDouble());
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool)
        return a.toBool() == b.toBool();
    // Otherwise the values are compared as text, so the number 5 and the string "5" are the same.
    return a.toString() == b.toString();
}

bool MasterRecords::Save(Recordset& records, int tab, bool adding,
                         const QHash<QString, QVariant>& values, const QDateTime& now) {
    Transaction transaction = m_db.BeginTransaction();
    try {
        if (adding)
            records.AddNew();
        else
            records.Edit();
        const QString amount = stampedAmount(tab);
        // The stamp is set on every add, and on an edit only when the amount is among the values
        // and differs from the stored one.
        const bool stamp =
            !amount.isEmpty() &&
            (adding || (values.contains(amount) &&
                        !SameValue(records.Fields(amount).Value(), values.value(amount))));
        bool changed = adding;
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            ::Field field = records.Fields(it.key());
            // Only fields that differ are written, so saving unchanged data leaves changed false.
            if (adding || !SameValue(field.Value(), it.value())) {
                field.SetValue(it.value());
                changed = true;
            }
        }
        if (stamp)
            records.Fields(QStringLiteral("LastModified")).SetValue(now);
        // New rates always get Type 2; this runs after the values are written, so it overrides any
        // Type among them.
        if (adding && tab == BrowseTabs::Rate)
            records.Fields(QStringLiteral("Type")).SetValue(2);
        // With nothing changed, the edit is cancelled and false reports that nothing was saved;
        // the transaction is not committed.
        if (!changed) {
            records.CancelUpdate();
            return false;
        }
        records.Update();
        transaction.Commit();
    } catch (...) {
        // Drops the half-made add or edit before rethrowing, so the recordset is left in no edit
        // mode.
        if (records.EditMode() != EditModeType::None)
            records.CancelUpdate();
        throw;
    }
    // After an add, the recordset moves to the new record.
    if (adding)
        records.SetBookmark(records.LastModified());
    return true;
}

std::optional<QString> MasterRecords::DeleteRefusal(int tab, const QVariant& key) {
    const std::optional<UseCheck> check = useCheck(tab);
    if (!check)
        return std::nullopt;
    Recordset users =
        m_db.OpenRecordset(QString::fromLatin1(check->sql), RecordsetType::ForwardOnly, {key});
    if (users.IsEOF())
        return std::nullopt;
    // For example, a referencing VehicleID of 17 gives "(VehicleID=17)".
    return QString::fromLatin1(check->message).arg(users.Fields(0).Value().toLongLong());
}

bool MasterRecords::DeleteOne(int tab, const QVariant& key, DeleteResult& result) {
    Transaction transaction = m_db.BeginTransaction();
    // The check runs inside the same transaction as the delete, and a refusal returns before
    // Commit.
    if (const std::optional<QString> refusal = DeleteRefusal(tab, key)) {
        result.refusal = *refusal;
        return false;
    }
    // The table and key field come from BrowseTabs for the tab; only the key is bound.
    m_db.Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                     .arg(BrowseTabs::Table(tab), BrowseTabs::KeyField(tab)),
                 {key});
    transaction.Commit();
    ++result.deleted;
    return true;
}

MasterRecords::DeleteResult MasterRecords::Delete(int tab, bool selectedRecords,
                                                  const QVariant& currentKey) {
    DeleteResult result;
    if (!selectedRecords) {
        // With no current key, nothing is deleted and the result stays at zero deletions with no
        // refusal.
        if (!currentKey.isNull())
            DeleteOne(tab, currentKey, result);
        return result;
    }
    QList<QVariant> keys;
    {
        Recordset ticked = m_db.OpenRecordset(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3.Selected = True")
                .arg(BrowseTabs::KeyField(tab), BrowseTabs::Source(tab), BrowseTabs::Table(tab)),
            RecordsetType::ForwardOnly);
        for (; !ticked.IsEOF(); ticked.MoveNext())
            keys.append(ticked.Fields(0).Value());
    }
    for (const QVariant& key : keys) {
        // The first refusal stops the loop. With ticked keys A, B and C read in that order and B
        // referenced, only A is deleted, and B's refusal is reported.
        if (!DeleteOne(tab, key, result))
            break;
    }
    return result;
}
