/*
 * Reads and updates the single-record Config table of the configuration database, and brings older
 * configuration files up to the current layout. Upgrade works inside one transaction: it creates
 * the table if missing, adds a record when there is none, appends each AddedFields field the file
 * lacks, and changes Text path fields to Memo. Reads and writes use the table's first record, and
 * writes run inside a transaction. Markup for a quote database is first stored in PendingMarkup
 * under that database's key, then copied into its Markup table and the pending row deleted.
 */
#include "database/ConfigStore.h"

#include "core/RuntimeError.h"
#include "database/Database.h"
#include "database/Recordset.h"
#include "database/RowReader.h"
#include "database/ServerConnection.h"
#include "database/Transaction.h"

#include <QFileInfo>

namespace {

const QString kTable = QStringLiteral("Config");
const QString kPending = QStringLiteral("PendingMarkup");
// Order matters: the INSERT in Save names these five fields in this order, one placeholder each
// after the key.
const QStringList kMarkupFields = {QStringLiteral("NewMarkup"), QStringLiteral("NonGenuineMarkup"),
                                   QStringLiteral("SHandMarkup"), QStringLiteral("StandardFreight"),
                                   QStringLiteral("InterStateFreight")};
constexpr int kRecentPlaces = 4;
const QString kInsuranceFields = QStringLiteral("AdditionalVehicleInsuranceFields");
const QString kPlainLogons = QStringLiteral("PlainLogonAccounts");

// A field that newer releases add: its definition and the value written when it is added (an
// invalid QVariant: none written).
struct AddedField {
    const char* name;
    FieldType type;
    int size;
    // The text of the field's default expression. A text default carries its own quotes, as in
    // "\"SMTP\"".
    const char* defaultValue;
    bool allowZeroLength;
    bool required;
    int attributes;
    QVariant firstValue;
};

constexpr int kUpdatable = FieldDef::kUpdatable;

const QList<AddedField>& AddedFields() {
    // Wraps a zero-length string in a valid QVariant. A field given it is therefore written as
    // empty text rather than skipped or set to Null.
    static const QString empty = QStringLiteral("");
    // Missing fields are appended in this order.
    static const QList<AddedField> fields = {
        {"GST", FieldType::Single, 0, "", false, false, 0, {}},
        {"ABN", FieldType::Text, 20, "", true, false, 0, {}},
        {"QuoteExportFormat", FieldType::Integer, 0, "", false, false, 0, {}},
        {"PaymentThankyouText", FieldType::Memo, 0, "", true, false, 0, {}},
        {"DisplayEmailSendDialog", FieldType::Boolean, 0, "True", false, false, kUpdatable, true},
        {"CompactDatabaseOnStartup", FieldType::Boolean, 0, "False", false, true, kUpdatable, {}},
        {"LastBackupDateTime", FieldType::DateTime, 0, "0", false, false, kUpdatable, {}},
        {"ShowAutoCompactDialog", FieldType::Boolean, 0, "False", false, false, kUpdatable, true},
        {"ShowMultiSelectDialog", FieldType::Boolean, 0, "False", false, true, kUpdatable, true},
        {"DisplayRecordsReturned", FieldType::Boolean, 0, "True", false, true, kUpdatable, true},
        {"PromptAdjAndSubs", FieldType::Boolean, 0, "True", false, true, kUpdatable, true},
        {"DisplayWarningBeforeQuoteDetailDelete", FieldType::Boolean, 0, "True", false, true,
         kUpdatable, true},
        {"LastArchivedDatabaseName", FieldType::Memo, 0, "\"\"", true, true, kUpdatable, empty},
        {"DisplayHeadingUnitsInReports", FieldType::Boolean, 0, "True", false, true, kUpdatable,
         false},
        {"AdditionalVehicleInsuranceFields", FieldType::Integer, 0, "0", false, true, kUpdatable,
         3},
        {"RBNHeading", FieldType::Text, 32, "\"\"", true, true, kUpdatable, QStringLiteral("ABN")},
        {"Protocol", FieldType::Text, 255, "\"SMTP\"", true, true, kUpdatable,
         QStringLiteral("SMTP")},
        {"UserName", FieldType::Text, 255, "\"\"", true, true, kUpdatable, empty},
        {"EmailAddress", FieldType::Text, 255, "\"\"", true, true, kUpdatable, empty},
        {"DisplayName", FieldType::Text, 255, "\"\"", true, true, kUpdatable, empty},
        {"ServerName", FieldType::Text, 255, "\"\"", true, true, kUpdatable, empty},
        {"PortNumber", FieldType::Text, 255, "\"465\"", true, true, kUpdatable,
         QStringLiteral("465")},
        {"UseSSL", FieldType::Boolean, 0, "True", false, true, kUpdatable, true},
        {"UseTLS", FieldType::Boolean, 0, "True", false, true, kUpdatable, true},
        {"EmailServiceType", FieldType::Integer, 0, "2", false, true, kUpdatable, 2},
        {"AuthenticationMode", FieldType::Text, 255, "\"NONE\"", true, true, kUpdatable,
         QStringLiteral("NONE")},
        {"TrustedCertificateFile", FieldType::Memo, 0, "\"\"", true, true, kUpdatable, empty},
        {"EmailTimeLimit", FieldType::Integer, 0, "120", false, true, kUpdatable, 120},
        {"PlainLogonAccounts", FieldType::Memo, 0, "\"\"", true, true, kUpdatable, empty},
        {"QuoteValidDays", FieldType::Integer, 0, "30", false, true, kUpdatable, 30},
        {"SuggestionShare", FieldType::Integer, 0, "60", false, true, kUpdatable, 60},
        {"SuggestionMinQuotes", FieldType::Integer, 0, "5", false, true, kUpdatable, 5},
        {"QuoteLostDays", FieldType::Integer, 0, "30", false, true, kUpdatable, 30},
    };
    return fields;
}

FieldDef TextField(const QString& name, int size) {
    FieldDef field = TableDef::CreateField(name, FieldType::Text, size);
    field.AllowZeroLength = true;
    return field;
}

// A path of any length the file system allows.
FieldDef PathField(const QString& name) {
    FieldDef field = TableDef::CreateField(name, FieldType::Memo);
    field.AllowZeroLength = true;
    return field;
}

// The fields that hold paths, written as Text 255 by older releases: made Memo, keeping their
// values (each moves to the end of the table; no field is found by its place but Quote1 to 4).
const char* const kPathFields[] = {"DatabaseName", "LastArchivedDatabaseName"};

// The table definition is read again on each pass because the previous pass changed it.
// DatabaseName as Text 255, for example, gains DatabaseNameWide as Memo; the values are copied
// across, the old field is dropped, and the new one is renamed.
void WidenPathFields(Database& config) {
    for (const char* path : kPathFields) {
        const QString name = QString::fromLatin1(path);
        TableDef table = config.TableDefs(kTable);
        // A field that is missing or already not Text is skipped, so a second run changes nothing.
        if (!table.HasField(name) || table.Field(name).Type != FieldType::Text)
            continue;
        const FieldDef old = table.Field(name);
        const QString wideName = name + QStringLiteral("Wide");
        FieldDef wide = PathField(wideName);
        wide.Required = old.Required;
        wide.AllowZeroLength = old.AllowZeroLength;
        wide.DefaultValue = old.DefaultValue;
        // Of the old attributes, only the updatable bit is carried over.
        wide.Attributes |= old.Attributes & FieldDef::kUpdatable;
        table.AppendField(wide);
        config.Execute(QStringLiteral("UPDATE Config SET [%1] = [%2]").arg(wideName, name));
        table.DeleteField(name);
        table.RenameField(wideName, name);
        // Refreshed so the next pass and later reads see the new layout.
        config.Refresh();
    }
}

// The Config table as the configuration file is delivered.
TableDef DeliveredTable(const Database& config) {
    TableDef table = config.CreateTableDef(kTable);
    table.AppendField(TextField(QStringLiteral("Organisation"), 50));
    table.AppendField(TextField(QStringLiteral("Address"), 255));
    table.AppendField(TextField(QStringLiteral("City"), 50));
    table.AppendField(TextField(QStringLiteral("PostCode"), 20));
    table.AppendField(TextField(QStringLiteral("PhoneNumber"), 30));
    table.AppendField(TextField(QStringLiteral("FaxNumber"), 30));
    table.AppendField(TextField(QStringLiteral("QuoteHeader"), 255));
    table.AppendField(TextField(QStringLiteral("QuoteFooter"), 255));
    table.AppendField(TextField(QStringLiteral("InvoiceText"), 255));
    table.AppendField(PathField(QStringLiteral("DatabaseName")));
    // Quote1 to Quote4 are appended last and in a row; FirstRecentPlace relies on them being
    // consecutive.
    for (const char* name : {"Quote1", "Quote2", "Quote3", "Quote4"})
        table.AppendField(TableDef::CreateField(QString::fromLatin1(name), FieldType::Long));
    return table;
}

// Table names are compared without regard to case.
bool HasTable(const Database& db, const QString& name) {
    for (const TableDef& table : db.TableDefs())
        if (table.Name().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Writes fields of the record, inside the caller's transaction.
void WriteFields(Database& config, const QHash<QString, QVariant>& values) {
    Recordset record = config.OpenRecordset(kTable, RecordsetType::Table);
    // An empty table is an error here, not a reason to add a record.
    if (record.IsEOF())
        throw RuntimeError(3021, QStringLiteral("No current record."), kTable);
    record.Edit();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        record.Fields(it.key()).SetValue(it.value());
    record.Update();
    record.Close();
}

void AddMissingFields(Database& config) {
    for (const AddedField& added : AddedFields()) {
        const QString name = QString::fromLatin1(added.name);
        // Re-read for each field because the Refresh below changes the definitions.
        TableDef table = config.TableDefs(kTable);
        if (table.HasField(name))
            continue;
        FieldDef field = TableDef::CreateField(name, added.type, added.size);
        field.AllowZeroLength = added.allowZeroLength;
        field.Required = added.required;
        field.DefaultValue = QString::fromLatin1(added.defaultValue);
        // For example, DisplayEmailSendDialog gets True in the existing record.
        // CompactDatabaseOnStartup is required and has no first value, so nothing is written and
        // it keeps its default.
        field.Attributes = added.attributes;
        table.AppendField(field);
        // Refreshed before writing so the recordset opened by WriteFields sees the new field.
        config.Refresh();
        // A record that was there before the field keeps no value unless one is given; a
        // required field keeps its default so that the record can still be saved.
        if (added.firstValue.isValid())
            WriteFields(config, {{name, added.firstValue}});
        else if (!added.required)
            WriteFields(config, {{name, QVariant()}});
    }
}

// The position of field Quote1 in the record, -1 when it is missing or not followed by the
// other three.
int FirstRecentPlace(const Recordset& config) {
    for (int i = 0; i < config.FieldCount(); ++i)
        if (config.Fields(i).Name().compare(QLatin1String("Quote1"), Qt::CaseInsensitive) == 0)
            return i + kRecentPlaces <= config.FieldCount() ? i : -1;
    return -1;
}

QString QuoteKey(const Database& quote) {
    // A server database is known by its connection string, a file by its full path.
    if (ServerConnection::isServerAddress(quote.Name()))
        return quote.Name();
    const QFileInfo file(quote.Name());
    // canonicalFilePath is empty for a path that does not exist, so the absolute path is used
    // instead. Existing files reached by different relative paths or links share one key.
    const QString canonical = file.canonicalFilePath();
    return canonical.isEmpty() ? file.absoluteFilePath() : canonical;
}

} // namespace

// Creates a new configuration file with the delivered table and one record whose four recent
// places are 0. On failure, error receives the description, so it must not be null.
bool ConfigStore::CreateDelivered(const QString& path, QString* error) {
    try {
        Database config = Database::Create(path);
        config.AppendTableDef(DeliveredTable(config));
        Recordset record = config.OpenRecordset(kTable, RecordsetType::Table);
        record.AddNew();
        for (const char* name : {"Quote1", "Quote2", "Quote3", "Quote4"})
            record.Fields(QString::fromLatin1(name)).SetValue(0);
        record.Update();
        record.Close();
        config.Close();
        return true;
    } catch (const RuntimeError& err) {
        *error = err.description();
        return false;
    }
}

void ConfigStore::Upgrade() {
    try {
        Transaction transaction = m_config.BeginTransaction();
        if (!HasTable(m_config, kTable))
            m_config.AppendTableDef(DeliveredTable(m_config));
        Recordset record = m_config.OpenRecordset(kTable, RecordsetType::Table);
        // An empty table gets a blank record, so later writes and reads find one.
        if (record.IsEOF()) {
            record.AddNew();
            record.Update();
        }
        record.Close();
        // Fields are added before paths are widened. LastArchivedDatabaseName, when added here, is
        // already Memo and is skipped; only a Text field from an older file is converted.
        AddMissingFields(m_config);
        WidenPathFields(m_config);
        transaction.Commit();
    } catch (const RuntimeError&) {
        // The table definitions read inside the rolled-back transaction are stale.
        try {
            // A failure to refresh is ignored so the original error is the one rethrown.
            m_config.Refresh();
        } catch (const RuntimeError&) {
        }
        throw;
    }
}

bool ConfigStore::HasRecord() const {
    return !m_config.OpenRecordset(kTable, RecordsetType::Snapshot).IsEOF();
}

QVariant ConfigStore::Value(const QString& field) const {
    Recordset record = m_config.OpenRecordset(kTable, RecordsetType::Snapshot);
    // With no record or an unknown field the result is invalid, so Text gives an empty string and
    // Flag gives false.
    if (record.IsEOF() || !record.HasField(field))
        return {};
    return record.Fields(field).Value();
}

QString ConfigStore::Text(const QString& field) const {
    return Value(field).toString();
}

bool ConfigStore::Flag(const QString& field) const {
    return Value(field).toBool();
}

std::optional<float> ConfigStore::Gst() const {
    // Read on every total: one value, not the record.
    try {
        RowReader row = m_config.ReadRows(QStringLiteral("SELECT GST FROM Config"));
        // No record or a Null value gives no rate.
        if (!row.next() || row.isNull(0))
            return std::nullopt;
        return float(row.real(0));
    } catch (const RuntimeError&) {
        // A configuration without the field.
        return std::nullopt;
    }
}

int ConfigStore::QuoteLostDays() const {
    bool ok = false;
    const int days = Value(QStringLiteral("QuoteLostDays")).toInt(&ok);
    // Only whole numbers from 1 to 365 are used. For example, 0, 400, Null or text all give
    // kDefaultQuoteLostDays.
    return ok && days >= 1 && days <= 365 ? days : kDefaultQuoteLostDays;
}

// Maps each field name to its value in the first record; the hash is empty when there is no
// record.
QHash<QString, QVariant> ConfigStore::Values() const {
    QHash<QString, QVariant> values;
    Recordset record = m_config.OpenRecordset(kTable, RecordsetType::Snapshot);
    if (record.IsEOF())
        return values;
    for (int i = 0; i < record.FieldCount(); ++i)
        values.insert(record.Fields(i).Name(), record.Fields(i).Value());
    return values;
}

void ConfigStore::Save(const QString& field, const QVariant& value) {
    Save(QHash<QString, QVariant>{{field, value}});
}

void ConfigStore::Save(const QHash<QString, QVariant>& values) {
    Transaction transaction = m_config.BeginTransaction();
    // Throws when the table has no record; the transaction is then left uncommitted.
    WriteFields(m_config, values);
    transaction.Commit();
}

void ConfigStore::Save(const QHash<QString, QVariant>& values, Database& quote,
                       const QHash<QString, QVariant>& markup) {
    // The pending table is created before the transaction and only when there is markup to store.
    if (!markup.isEmpty() && !HasTable(m_config, kPending)) {
        m_config.Execute(QStringLiteral("CREATE TABLE PendingMarkup (DatabaseName MEMO, "
                                        "NewMarkup SINGLE, NonGenuineMarkup SINGLE, "
                                        "SHandMarkup SINGLE, StandardFreight SINGLE, "
                                        "InterStateFreight SINGLE)"));
        m_config.Refresh();
    }
    {
        Transaction transaction = m_config.BeginTransaction();
        if (!values.isEmpty())
            WriteFields(m_config, values);
        if (!markup.isEmpty()) {
            const QString key = QuoteKey(quote);
            // Deleting before inserting keeps at most one pending row per quote database.
            m_config.Execute(QStringLiteral("DELETE FROM PendingMarkup WHERE DatabaseName = ?"),
                             {key});
            QVariantList row{key};
            for (const QString& field : kMarkupFields)
                row << markup.value(field);
            m_config.Execute(QStringLiteral("INSERT INTO PendingMarkup (DatabaseName, %1) VALUES "
                                            "(?, ?, ?, ?, ?, ?)")
                                 .arg(kMarkupFields.join(QStringLiteral(", "))),
                             row);
        }
        transaction.Commit();
    }
    // The copy into the quote database runs only after the pending row is committed.
    if (!markup.isEmpty())
        FinishPendingMarkup(quote);
}

bool ConfigStore::FinishPendingMarkup(Database& quote) {
    // Returns false when nothing is pending for this quote database.
    if (!HasTable(m_config, kPending))
        return false;
    const QString key = QuoteKey(quote);
    QHash<QString, QVariant> markup;
    {
        Recordset pending = m_config.OpenRecordset(
            QStringLiteral("SELECT * FROM PendingMarkup WHERE DatabaseName = ?"),
            RecordsetType::Snapshot, {key});
        if (pending.IsEOF())
            return false;
        // The values are taken before the snapshot is closed at the end of this block.
        for (const QString& field : kMarkupFields)
            markup.insert(field, pending.Fields(field).Value());
    }
    {
        Transaction transaction = quote.BeginTransaction();
        Recordset rs = quote.OpenRecordset(QStringLiteral("Markup"), RecordsetType::Table);
        // An empty Markup table gets a new record; otherwise its first record is edited.
        if (rs.IsEOF())
            rs.AddNew();
        else
            rs.Edit();
        for (auto it = markup.cbegin(); it != markup.cend(); ++it)
            rs.Fields(it.key()).SetValue(it.value());
        rs.Update();
        rs.Close();
        transaction.Commit();
    }
    // Written again after a kill before this point: the same values, the same result.
    m_config.Execute(QStringLiteral("DELETE FROM PendingMarkup WHERE DatabaseName = ?"), {key});
    // True once the markup is in the quote database and the pending row is removed.
    return true;
}

std::optional<QList<qint32>> ConfigStore::RecentQuoteIds() const {
    Recordset record = m_config.OpenRecordset(kTable, RecordsetType::Snapshot);
    const int first = FirstRecentPlace(record);
    // No recent places, or no record to read them from, gives no list.
    if (first < 0 || record.IsEOF())
        return std::nullopt;
    QList<qint32> ids;
    for (int i = first; i < first + kRecentPlaces; ++i)
        ids.append(record.Fields(i).Value().toInt());
    return ids;
}

void ConfigStore::SaveRecentQuoteIds(const QList<qint32>& ids) {
    Transaction transaction = m_config.BeginTransaction();
    Recordset record = m_config.OpenRecordset(kTable, RecordsetType::Table);
    const int first = FirstRecentPlace(record);
    // A table without four consecutive places from Quote1 is reported before a missing record.
    if (first < 0)
        throw RuntimeError(3265, QStringLiteral("Item not found in this collection."), kTable);
    if (record.IsEOF())
        throw RuntimeError(3021, QStringLiteral("No current record."), kTable);
    record.Edit();
    for (int place = 0; place < kRecentPlaces; ++place)
        record.Fields(first + place).SetValue(ids.value(place, 0));
    record.Update();
    record.Close();
    transaction.Commit();
}

ConfigStore::InsuranceFields ConfigStore::AdditionalInsuranceFields() const {
    return Unpack(Value(kInsuranceFields).toInt());
}

// Bit 1 is always set by a save; bit 2 adds the insurer's ABN, bit 4 its postal address.
int ConfigStore::Pack(InsuranceFields fields) {
    // For example, an ABN but no postal address gives 1 + 2 = 3.
    return 1 + (fields.abn ? 2 : 0) + (fields.postalAddress ? 4 : 0);
}

ConfigStore::InsuranceFields ConfigStore::Unpack(int stored) {
    // Bit 1 is ignored on reading. For example, 5 gives no ABN and a postal address, and 0 or Null
    // gives neither.
    return {(stored & 2) != 0, (stored & 4) != 0};
}

void ConfigStore::AddPlainLogonAccount(const QString& account) {
    Transaction transaction = m_config.BeginTransaction();
    Recordset record = m_config.OpenRecordset(kTable, RecordsetType::Table);
    if (record.IsEOF())
        throw RuntimeError(3021, QStringLiteral("No current record."), kTable);
    // Accounts are stored one per line; empty lines are dropped.
    QStringList accounts =
        record.Fields(kPlainLogons).Value().toString().split(u'\n', Qt::SkipEmptyParts);
    // An account already listed returns before any edit, so the transaction commits nothing.
    if (accounts.contains(account))
        return;
    accounts << account;
    record.Edit();
    record.Fields(kPlainLogons).SetValue(accounts.join(u'\n'));
    record.Update();
    record.Close();
    transaction.Commit();
}
