#pragma once

#include <QString>
#include <functional>

class QWidget;

class ProgressSink;
class RuntimeError;

// The engine work that compaction and repair rely on. The program uses the engine adapter's;
// tests replace single members to make a step fail.
struct MaintenanceOperations {
    std::function<void(const QString& source, const QString& destination)> compactDatabase;
    std::function<void(const QString& path)> repairDatabase;
    // Puts a closed database file in the place of another (the one swap every restore, compaction
    // and repair goes through).
    std::function<void(const QString& replacement, const QString& target)> replaceDatabaseFile;

    // The engine adapter's operations.
    static MaintenanceOperations engine();
};

// Restores a database file of that name from a backup into the program folder; true when done.
using BackupRestoreHandler = std::function<bool(const QString& fileName)>;

// Runs `work` with the connection string of the server database at `address` (the password, when
// one is needed, only in that string); false when the user gave up. Other errors are thrown.
using ServerAccess = std::function<bool(
    const QString& address, const std::function<void(const QString& connection)>& work)>;

// Compacts (VACUUM (ANALYZE)) or repairs (REINDEX and the server's integrity checks) a server
// database, connecting through `access`, and shows the outcome; failures are reported under the
// handler given. True on success.
bool CompactServerDB(const QString& address, const QString& handler, const ServerAccess& access);
bool RepairServerDB(const QString& address, const QString& handler, const ServerAccess& access);

// Compaction, repair and the recovery wizard of the session's database files: the Tools |
// Database Utilities commands and the steps opening a database takes when it fails.
class DatabaseMaintenance {
public:
    explicit DatabaseMaintenance(
        MaintenanceOperations operations = MaintenanceOperations::engine());

    MaintenanceOperations& Operations() { return m_operations; }

    // Until a handler is set, restoring from a backup is not offered.
    void SetBackupRestoreHandler(BackupRestoreHandler handler);

    // How compaction and repair reach a server database; until set, with its address as it is
    // (the password then comes from ~/.pgpass).
    void SetServerAccess(ServerAccess access);

    // Compacts a closed database file in place through a temporary copy beside it, deleting a
    // stale lock file first; the copy replaces the file in one step, so the original stays whole
    // until then. The failure is reported as critical (or as an internal error when a file is
    // missing after a step). True on success; on failure the error is copied to `failure` when
    // given. The progress display, when given, advances four times.
    bool CompactDB(const QString& databasePath, ProgressSink* progress = nullptr,
                   RuntimeError* failure = nullptr);

    // The recovery wizard on a database (empty: chosen later), its window over `parent`. True
    // when the target file exists afterwards. On a server database the server repairs it and its
    // dump (archived or from a backup) restores it; true when that succeeded.
    bool RunDatabaseRecoveryWizard(const QString& targetPath, QWidget* parent = nullptr);

    // The Tools | Database Utilities commands. When the last database opened is a server
    // database, compaction, repair and the recovery wizard first offer that one (No: a file is
    // chosen as before).
    void mnuCompactDBQMain_Click(const QString& lastDatabase = QString());
    void mnuRepairDBQMain_Click(const QString& lastDatabase = QString());
    void mnuDataBaseRecoveryWizardQMain_Click(QWidget* parent,
                                              const QString& lastDatabase = QString());

private:
    bool serverOption(int option, const QString& address);
    bool repairOption(QString& target);
    bool backupOption(const QString& target);

    MaintenanceOperations m_operations;
    BackupRestoreHandler m_backupRestore;
    ServerAccess m_serverAccess;
};

// The database file filter of the open-file dialogs.
extern const QString kDatabaseFileFilter;
