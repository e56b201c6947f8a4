#include "shell/ConfigDatabase.h"

#include "core/Clock.h"
#include "core/ErrorReporter.h"
#include "core/Prompter.h"
#include "core/RuntimeError.h"
#include "database/Database.h"

#include <QVariant>

namespace {

// A field that newer releases add: its definition and the value written when it is added (an
// invalid QVariant: none written).
struct AddedField {
    const char* name;
    FieldType type;
    int size;
    const char* defaultValue;
    bool allowZeroLength;
    bool required;
    int attributes;
    QVariant firstValue;
};

constexpr int kUpdatable = FieldDef::kUpdatable;

const QList<AddedField>& AddedFields() {
    static const QString empty = QStringLiteral("");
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

void WidenPathFields(Database& config) {
    for (const char* path : kPathFields) {
        const QString name = QString::fromLatin1(path);
        TableDef table = config.TableDefs(kConfigTable);
        if (!table.HasField(name) || table.Field(name).Type != FieldType::Text)
            continue;
        const FieldDef old = table.Field(name);
        const QString wideName = name + QStringLiteral("Wide");
        FieldDef wide = PathField(wideName);
        wide.Required = old.Required;
        wide.AllowZeroLength = old.AllowZeroLength;
        wide.DefaultValue = old.DefaultValue;
        wide.Attributes |= old.Attributes & FieldDef::kUpdatable;
        table.AppendField(wide);
        config.Execute(QStringLiteral("UPDATE Config SET [%1] = [%2]").arg(wideName, name));
        table.DeleteField(name);
        table.RenameField(wideName, name);
        config.Refresh();
    }
}

// The Config table as the configuration file is delivered.
TableDef DeliveredConfigTable(const Database& config) {
    TableDef table = config.CreateTableDef(kConfigTable);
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
    for (const char* name : {"Quote1", "Quote2", "Quote3", "Quote4"})
        table.AppendField(TableDef::CreateField(QString::fromLatin1(name), FieldType::Long));
    return table;
}

bool HasConfigTable(const Database& config) {
    for (const TableDef& table : config.TableDefs())
        if (table.Name().compare(kConfigTable, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Stores a value in the single record.
void SetConfigValue(Database& config, const QString& field, const QVariant& value) {
    Recordset record = config.OpenRecordset(kConfigTable, RecordsetType::Table);
    if (record.IsEOF())
        throw RuntimeError(3021, QStringLiteral("No current record."), kConfigTable);
    record.Edit();
    record.Fields(field).SetValue(value);
    record.Update();
    record.Close();
}

void AddMissingFields(Database& config) {
    for (const AddedField& added : AddedFields()) {
        const QString name = QString::fromLatin1(added.name);
        TableDef table = config.TableDefs(kConfigTable);
        if (table.HasField(name))
            continue;
        FieldDef field = TableDef::CreateField(name, added.type, added.size);
        field.AllowZeroLength = added.allowZeroLength;
        field.Required = added.required;
        field.DefaultValue = QString::fromLatin1(added.defaultValue);
        field.Attributes = added.attributes;
        table.AppendField(field);
        config.Refresh();
        // A record that was there before the field keeps no value unless one is given; a
        // required field keeps its default so that the record can still be saved.
        if (added.firstValue.isValid())
            SetConfigValue(config, name, added.firstValue);
        else if (!added.required)
            SetConfigValue(config, name, QVariant());
    }
}

OpenOptionsTab& OptionsOpener() {
    static OpenOptionsTab open;
    return open;
}

bool IsEmptyOrNull(const Recordset& config, const QString& field) {
    const QVariant value = config.Fields(field).Value();
    return value.isNull() || value.toString().isEmpty();
}

const QString kBypassBusiness =
    QStringLiteral("Configure Business Details now (recommended)? Click Cancel to bypass further "
                   "checks.");
const QString kBypassGst = QStringLiteral(
    "Configure GST and Markups now (recommended)? Click Cancel to bypass further checks.");

// Asks one question; Yes opens the options on the tab.
// Yes opens the options on the tab; the record is read again, so settings saved there count.
MsgAnswer AskAboutSetting(Recordset& config, const QString& problem, const QString& offer,
                          int tab) {
    const MsgAnswer answer = MsgBox(problem + QStringLiteral("\r\n\r\n") + offer,
                                    MsgButtons::YesNoCancel, MsgIcon::Question);
    if (answer == MsgAnswer::Yes && OptionsOpener()) {
        OptionsOpener()(tab);
        config.Requery();
    }
    return answer;
}

} // namespace

bool CreateDeliveredConfigDatabase(const QString& path, QString* error) {
    try {
        Database config = Database::Create(path);
        config.AppendTableDef(DeliveredConfigTable(config));
        Recordset record = config.OpenRecordset(kConfigTable, RecordsetType::Table);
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

bool UpdateConfigTable(Database& config) {
    try {
        Transaction transaction = config.BeginTransaction();
        if (!HasConfigTable(config))
            config.AppendTableDef(DeliveredConfigTable(config));
        Recordset record = config.OpenRecordset(kConfigTable, RecordsetType::Table);
        if (record.IsEOF()) {
            record.AddNew();
            record.Update();
        }
        record.Close();
        AddMissingFields(config);
        WidenPathFields(config);
        transaction.Commit();
        return true;
    } catch (const RuntimeError&) {
        try {
            config.Refresh();
        } catch (const RuntimeError&) {
        }
        ReportStartupError(QStringLiteral("Error modifying structure of the 'Config' database."),
                           QStringLiteral("Startup Error"), false);
        return false;
    }
}

void SetOpenOptionsTab(OpenOptionsTab open) {
    OptionsOpener() = std::move(open);
}

bool ShowOptionsTab(int tab) {
    if (!OptionsOpener())
        return false;
    OptionsOpener()(tab);
    return true;
}

void PromptForKeyConfigValues(Recordset& config) {
    MsgAnswer answer = MsgAnswer::OK;
    if (IsEmptyOrNull(config, QStringLiteral("Organisation")))
        answer = AskAboutSetting(
            config,
            QStringLiteral("You do not have details set for your organisation. These are used on "
                           "Tavrin reports and will currently be printed blank."),
            kBypassBusiness, 0);
    if (answer != MsgAnswer::Cancel && IsEmptyOrNull(config, QStringLiteral("ABN")))
        answer = AskAboutSetting(
            config,
            QStringLiteral("You do not yet have an RBN (Registered Business Number) set. This is "
                           "used on Tavrin reports and will currently be printed blank."),
            kBypassBusiness, 0);
    if (answer != MsgAnswer::Cancel && config.Fields(QStringLiteral("GST")).IsNull())
        AskAboutSetting(config,
                        QStringLiteral("You do not yet have a GST (Goods and Services Tax) "
                                       "percentage set. This is used in calculating taxation "
                                       "amounts and will currently be treated as 0%."),
                        kBypassGst, 1);
}

void CheckAndUpdateLastBackupDateTime(Database& config, bool backupDone) {
    if (!backupDone)
        return;
    try {
        SetConfigValue(config, QStringLiteral("LastBackupDateTime"), Clock::now());
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(QStringLiteral("frmQMain"), err,
                               QStringLiteral("CheckAndUpdateLastBackupDateTime:ErrorHandler"));
    }
}
