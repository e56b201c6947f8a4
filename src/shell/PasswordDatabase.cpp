/*
 * Creates and updates the password database. It builds the Passwd table's layout, writes a
 * delivered database holding only the administrator, widens the PID field of older files, and
 * stores a new password as a hash.
 */
#include "shell/PasswordDatabase.h"

#include "core/RuntimeError.h"
#include "database/Database.h"
#include "shell/LogonDefaults.h"
#include "shell/PasswordForm.h"

#include <QVariant>

namespace {
const QString kWidePidField = QStringLiteral("PIDWide");
} // namespace

void CreatePasswdTable(Database& db) {
    TableDef table = db.CreateTableDef(kPasswdTable);
    FieldDef uid = TableDef::CreateField(QStringLiteral("UID"), FieldType::Text, kUserNameLength);
    uid.Required = true;
    table.AppendField(uid);
    table.AppendField(
        TableDef::CreateField(QStringLiteral("PID"), FieldType::Text, kStoredPasswordLength));
    FieldDef id = TableDef::CreateField(QStringLiteral("PasswordID"), FieldType::Long);
    id.Attributes |= FieldDef::kAutoIncrement;
    table.AppendField(id);
    table.AppendField(TableDef::CreateField(QStringLiteral("Perms"), FieldType::Integer));
    // The index named PrimaryKey is over the auto-increment PasswordID, so UID alone does not
    // identify a row. StorePasswordHash therefore looks a user up by both fields.
    table.AppendIndex({QStringLiteral("PrimaryKey"), true, true, {QStringLiteral("PasswordID")}});
    db.AppendTableDef(table);
}

bool CreateDeliveredPasswordDatabase(const QString& path, QString* error) {
    LogonDefaults defaults = LogonDefaults::read();
    // Without a user name the request is refused before any database file is created.
    if (!defaults.isValid()) {
        *error = QStringLiteral("The logon settings file '%1' is missing or incomplete.")
                     .arg(kLogonDefaultsFileName);
        return false;
    }
    try {
        Database db = Database::Create(path);
        CreatePasswdTable(db);
        Recordset rs = db.OpenRecordset(kPasswdTable, RecordsetType::Table);
        rs.AddNew();
        rs.Fields(QStringLiteral("UID")).SetValue(defaults.UserName);
        rs.Fields(QStringLiteral("PID")).SetValue(MakePasswordHash(defaults.Password));
        rs.Fields(QStringLiteral("Perms")).SetValue(PasswordPerms::kHashed);
        rs.Update();
        rs.Close();
        db.Close();
        // The plain password is wiped on the success path and on the error path, after its hash is
        // stored.
        WipeText(defaults.Password);
        return true;
    } catch (const RuntimeError& err) {
        WipeText(defaults.Password);
        *error = err.description();
        return false;
    }
}

void WidenStoredPasswordField(Database& db) {
    TableDef table = db.TableDefs(kPasswdTable);
    // When the field is already wide enough nothing changes, so this can be called before every
    // password write.
    if (table.Field(QStringLiteral("PID")).Size >= kStoredPasswordLength)
        return;
    Transaction transaction = db.BeginTransaction();
    // The field's size is not changed in place. A wide field is added, every PID is copied into
    // it, the old field is dropped, and the new one takes its name, so each stored form is kept.
    table.AppendField(TableDef::CreateField(kWidePidField, FieldType::Text, kStoredPasswordLength));
    db.Execute(QStringLiteral("UPDATE Passwd SET PIDWide = PID"));
    table.DeleteField(QStringLiteral("PID"));
    table.RenameField(kWidePidField, QStringLiteral("PID"));
    transaction.Commit();
    db.Refresh();
}

void StorePasswordHash(Database& db, const QString& uid, qint32 passwordID,
                       const QString& password) {
    // The hash is made before any change, so a hashing failure leaves the table as it was.
    const QString hash = MakePasswordHash(password);
    WidenStoredPasswordField(db);
    Recordset user = db.OpenRecordset(kPasswdTable, RecordsetType::Dynaset);
    user.FindFirst(QStringLiteral("UID = ? AND PasswordID = ?"), {uid, passwordID});
    if (!user.NoMatch()) {
        user.Edit();
        user.Fields(QStringLiteral("PID")).SetValue(hash);
        user.Fields(QStringLiteral("Perms")).SetValue(PasswordPerms::kHashed);
        user.Update();
        return;
    }
    throw RuntimeError(3021, QStringLiteral("No current record."), kPasswdTable);
}
