#pragma once

#include <QString>
#include <functional>

class ConfigStore;
class Database;

inline const QString kConfigDatabaseFileName = QStringLiteral("CONFIG.MDB");

// Brings the configuration up to date (ConfigStore::Upgrade). On failure it reports the start-up
// error that ends the program and returns false; nothing is changed then.
bool UpdateConfigTable(Database& config);

// Opens the options window on a tab (0 business details, 1 GST and markups) and returns once it
// is no longer the active window.
using OpenOptionsTab = std::function<void(int tab)>;

// After a quote database opened: asks about each key business setting that is not filled in and
// offers to open the options on its tab (none offered when `openOptions` is empty); Cancel skips
// the remaining checks.
void PromptForKeyConfigValues(const ConfigStore& config, const OpenOptionsTab& openOptions);

// When the backup manager reports that a backup was done, records now as the last backup time.
void CheckAndUpdateLastBackupDateTime(Database& config, bool backupDone);
