#include "shell/LocalArchiveCommands.h"

#include "core/Clock.h"
#include "core/Duration.h"
#include "core/ErrorReporter.h"
#include "core/FileHelpers.h"
#include "core/LocalArchive.h"
#include "core/ProgramFolder.h"
#include "core/Prompter.h"
#include "database/Database.h"
#include "shell/AppState.h"

namespace {
const QString kModule = QStringLiteral("frmQMain");
const QString kConfigTable = QStringLiteral("Config");
const QString kLastArchived = QStringLiteral("LastArchivedDatabaseName");

QString lastArchivedDatabaseName(Database& config) {
    Recordset rs = config.OpenRecordset(kConfigTable, RecordsetType::Table);
    return rs.IsEOF() ? QString() : rs.Fields(kLastArchived).Value().toString();
}
} // namespace

int UpdateLocalDatabaseArchive(const QString& database, Database& config) {
    try {
        const int result = CompressAndArchiveDatabase(database);
        if (result >= 0) {
            Recordset rs = config.OpenRecordset(kConfigTable, RecordsetType::Table);
            rs.Edit();
            rs.Fields(kLastArchived).SetValue(ArchiveFileName(database));
            rs.Update();
            rs.Close();
        }
        return result;
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(
            kModule, err,
            QStringLiteral("UpdateLocalDatabaseArchive:ErrorHandler: error archiving Tavrin "
                           "database '") +
                database + QStringLiteral("': ") + err.description() + QStringLiteral("."));
        return -1;
    }
}

bool GetRestoreLastWorkingDatabaseMenuItemEnabledState() {
    try {
        if (App().TavrinDB || !App().ConfigDB)
            return false;
        const QString archive = lastArchivedDatabaseName(*App().ConfigDB);
        return !archive.isEmpty() && FileExists(archive);
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(
            kModule, err,
            QStringLiteral("GetRestoreLastWorkingDatabaseMenuItemEnabledState:ErrorHandler"));
        return false;
    }
}

void mnuRestoreLastKnownWorkingDatabase_Click() {
    try {
        if (!App().ConfigDB)
            return;
        const QString archive = lastArchivedDatabaseName(*App().ConfigDB);
        if (archive.isEmpty() || !FileExists(archive))
            return;
        const QString database = ProgramFolder::filePath(GetBaseName(archive));
        if (FileExists(database)) {
            const QDateTime modified = FileLastModified(database);
            const QString age = modified.date() == Clock::today()
                                    ? QStringLiteral("(today)")
                                    : QStringLiteral("(") +
                                          CDateTimeRangeToDuration(modified, Clock::now()) +
                                          QStringLiteral(" ago)s");
            const QString crlf2 = QStringLiteral("\r\n\r\n");
            if (MsgBox(QStringLiteral("Warning: This function will OVERWRITE the database '") +
                           database + QStringLiteral("'.") + crlf2 +
                           QStringLiteral("This database was last modified on: ") +
                           GetFileDateLastModified(database) + QLatin1Char(' ') + age +
                           QStringLiteral(".") + crlf2 + QStringLiteral("This cannot be undone.") +
                           crlf2 + QStringLiteral("Proceed with restore?"),
                       MsgButtons::YesNo, MsgIcon::Question, kProgramCaption, 2) != MsgAnswer::Yes)
                return;
        }
        if (DecompressAndRestoreArchiveDatabase(database) >= 0)
            MsgBox(QStringLiteral("Database '") + database +
                       QStringLiteral("' successfully restored from local archive."),
                   MsgButtons::OK, MsgIcon::Information);
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(
            kModule, err, QStringLiteral("mnuRestoreLastKnownWorkingDatabase_Click:ErrorHandler"));
    }
}
