#pragma once

#include <QString>

class Database;

// The password database PASSWD.MDB and its table Passwd (UID, PID, PasswordID, Perms).

inline const QString kPasswordDatabaseFileName = QStringLiteral("PASSWD.MDB");
inline const QString kPasswdTable = QStringLiteral("Passwd");
// The administrator, who alone manages the users.
inline const QString kSuperUser = QStringLiteral("super");
// The longest user name the logon and users windows take.
inline constexpr int kUserNameLength = 16;
// Room for a password hash in PID.
inline constexpr int kStoredPasswordLength = 255;

// Makes the Passwd table in an empty database.
void CreatePasswdTable(Database& db);

// Writes the delivered password database: the administrator with the password of the logon
// settings file, stored as a hash. Needs the logon settings file in the program folder.
bool CreateDeliveredPasswordDatabase(const QString& path, QString* error);

// Widens PID of an older password database so that it holds a hash; keeps the stored forms.
// Throws RuntimeError on failure.
void WidenStoredPasswordField(Database& db);

// Stores a new password for the user as a hash (Perms 2), widening PID first when needed.
// Throws RuntimeError on failure, including when the user is not found.
void StorePasswordHash(Database& db, const QString& uid, qint32 passwordID,
                       const QString& password);
