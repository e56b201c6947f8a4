#pragma once

#include <QString>
#include <functional>

class Database;
class Recordset;

inline const QString kConfigDatabaseFileName = QStringLiteral("CONFIG.MDB");
inline const QString kConfigTable = QStringLiteral("Config");

// Writes the delivered configuration database: the Config table with its older fields and one
// record with empty business details and an empty list of recent quotes.
bool CreateDeliveredConfigDatabase(const QString& path, QString* error);

// Creates the Config table with its record when missing and adds, in order, every field a newer
// release introduced, giving each new field its first value; the fields that hold paths become
// Memo so that any path fits. All of it in one transaction. On failure it reports the start-up
// error that ends the program and returns false; nothing is changed then.
bool UpdateConfigTable(Database& config);

// Opens the options window on a tab (0 business details, 1 GST and markups) and returns once it
// is no longer the active window.
using OpenOptionsTab = std::function<void(int tab)>;
// The options window registers itself here when the program starts.
void SetOpenOptionsTab(OpenOptionsTab open);
// Opens the options window on a tab through the registered opener; false when none is registered.
bool ShowOptionsTab(int tab);

// After a quote database opened: asks about each key business setting that is not filled in and
// offers to open the options on its tab; Cancel skips the remaining checks.
void PromptForKeyConfigValues(Recordset& config);

// When the backup manager reports that a backup was done, records now as the last backup time.
void CheckAndUpdateLastBackupDateTime(Database& config, bool backupDone);
