/*
 * Keeps the configuration database current at start-up and checks its key settings.
 * UpdateConfigTable upgrades the store's structure and turns a thrown RuntimeError into a start-up
 * error report. PromptForKeyConfigValues checks the organisation, the business number and the GST
 * setting in that order, asks about each one left unset, and stops checking once the user answers
 * Cancel. CheckAndUpdateLastBackupDateTime stores the current time only after a backup has been
 * reported done.
 */
#include "shell/ConfigDatabase.h"

#include "core/Clock.h"
#include "core/RuntimeError.h"
#include "database/ConfigStore.h"
#include "database/Database.h"
#include "ui/ErrorReporter.h"
#include "ui/Prompter.h"

namespace {

// A field counts as unset when it holds no value and also when its text is empty, so a stored
// blank string raises the same question as a missing field.
bool IsEmptyOrNull(const ConfigStore& config, const QString& field) {
    const QVariant value = config.Value(field);
    return value.isNull() || value.toString().isEmpty();
}

const QString kBypassBusiness =
    QStringLiteral("Configure Business Details now (recommended)? Click Cancel to bypass further "
                   "checks.");
const QString kBypassGst = QStringLiteral(
    "Configure GST and Markups now (recommended)? Click Cancel to bypass further checks.");

// Asks one question; Yes opens the options on the tab. Each check reads the configuration
// again, so settings saved there count.
MsgAnswer AskAboutSetting(const OpenOptionsTab& openOptions, const QString& problem,
                          const QString& offer, int tab) {
    const MsgAnswer answer = MsgBox(problem + QStringLiteral("\r\n\r\n") + offer,
                                    MsgButtons::YesNoCancel, MsgIcon::Question);
    if (answer == MsgAnswer::Yes && openOptions)
        openOptions(tab);
    return answer;
}

} // namespace

bool UpdateConfigTable(Database& config) {
    // Only a RuntimeError from the upgrade becomes a false result; other exception types pass
    // through to the caller.
    try {
        ConfigStore(config).Upgrade();
        return true;
    } catch (const RuntimeError&) {
        ReportStartupError(QStringLiteral("Error modifying structure of the 'Config' database."),
                           QStringLiteral("Startup Error"), false);
        return false;
    }
}

void PromptForKeyConfigValues(const ConfigStore& config, const OpenOptionsTab& openOptions) {
    // Starts at OK so that only a Cancel answer to a question that was actually asked stops the
    // later checks; answering No moves on to the next check.
    MsgAnswer answer = MsgAnswer::OK;
    if (IsEmptyOrNull(config, QStringLiteral("Organisation")))
        answer = AskAboutSetting(
            openOptions,
            QStringLiteral("You do not have details set for your organisation. These are used on "
                           "Tavrin reports and will currently be printed blank."),
            kBypassBusiness, 0);
    // Runs after a Yes or No on the organisation question and reads the configuration afresh, so a
    // value saved in the options window counts.
    if (answer != MsgAnswer::Cancel && IsEmptyOrNull(config, QStringLiteral("ABN")))
        answer = AskAboutSetting(
            openOptions,
            QStringLiteral("You do not yet have an RBN (Registered Business Number) set. This is "
                           "used on Tavrin reports and will currently be printed blank."),
            kBypassBusiness, 0);
    // Any Gst() value that tests false counts as unset. Its answer is dropped because no check
    // follows it.
    if (answer != MsgAnswer::Cancel && !config.Gst())
        AskAboutSetting(openOptions,
                        QStringLiteral("You do not yet have a GST (Goods and Services Tax) "
                                       "percentage set. This is used in calculating taxation "
                                       "amounts and will currently be treated as 0%."),
                        kBypassGst, 1);
}

// When no backup was done, nothing is stored, so the saved time is that of the last reported
// backup. A failed save is reported as non-critical and the program carries on.
void CheckAndUpdateLastBackupDateTime(Database& config, bool backupDone) {
    if (!backupDone)
        return;
    try {
        ConfigStore(config).Save(QStringLiteral("LastBackupDateTime"), Clock::now());
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(QStringLiteral("frmQMain"), err,
                               QStringLiteral("CheckAndUpdateLastBackupDateTime:ErrorHandler"));
    }
}
