/*
 * Keeps and restores the local archive of the working database. For a database file,
 * CompressAndArchiveDatabase writes a compressed copy into the archive folder, reading an open
 * database through a temporary engine copy. DecompressAndRestoreArchiveDatabase expands the
 * archive beside the working file and then swaps it into place. For a server database both work
 * through a dump made and restored by the server's tools. UpdateLocalDatabaseArchive archives the
 * database and records the archive's name in the configuration; the restore menu command and its
 * enabled state read that name back. Results are LZ codes, negative on failure, or the dump's size
 * for a server database.
 */
#include "shell/LocalArchiveCommands.h"

#include "core/Clock.h"
#include "core/FileHelpers.h"
#include "core/InternalError.h"
#include "core/LocalArchive.h"
#include "core/ProgramFolder.h"
#include "database/ConfigStore.h"
#include "database/Connection.h"
#include "database/Database.h"
#include "database/Maintenance.h"
#include "database/ServerConnection.h"
#include "database/ServerMaintenance.h"
#include "ui/ErrorReporter.h"
#include "ui/Prompter.h"
#include "ui/ReportedDuration.h"
#include "ui/Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>
#include <climits>

namespace {
const QString kModule = QStringLiteral("frmQMain");
const QString kLastArchived = QStringLiteral("LastArchivedDatabaseName");

// Returns an empty string when no archive has been recorded yet.
QString lastArchivedDatabaseName(Database& config) {
    return ConfigStore(config).Text(kLastArchived);
}

// Copies source to target through ArchiveCopy and warns the user when the result is negative.
// shownSource replaces the source in the message when the real source is a temporary copy. The
// code is returned either way.
int warnedCopy(const QString& source, const QString& target, const QString& shownTarget,
               const QString& shownSource = QString()) {
    const int result = ArchiveCopy(source, target);
    if (result < 0)
        MsgBox(QStringLiteral("Error compressing Tavrin database '") +
                   (shownSource.isEmpty() ? source : shownSource) +
                   QStringLiteral("' to archive '") + shownTarget +
                   QStringLiteral("'. LZ library error code: ") + LzErrorName(result) +
                   QStringLiteral("."),
               MsgButtons::OK, MsgIcon::Warning);
    return result;
}

bool onServer(const QString& database) {
    return ServerConnection::isServerAddress(database);
}

// A server database's archive is its dump, made and restored by the server's tools.
int archiveSize(const QString& file) {
    // The dump's size is the success result. It is capped at INT_MAX so a large dump cannot wrap
    // to a negative value and be read as an error.
    return int(std::min<qint64>(QFileInfo(file).size(), INT_MAX));
}

// Reports an empty name as an internal error. True means it was reported and the caller must stop.
bool reportedEmptyName(const QString& database, const QString& procedure) {
    if (!database.isEmpty())
        return false;
    ReportInternalError(kModule, procedure,
                        QStringLiteral("target database name is an empty string"),
                        InternalError::FILENAME_IS_EMPTY_STRING);
    return true;
}

// An archive that holds the workshop's records is not replaced by a copy of a database that holds
// none (a file made anew in place of a lost one) unless the user says so.
bool mayReplaceArchive(const QString& database) {
    const QString archive = ArchiveFileName(database);
    // No question is needed when there is no archive yet, when the database has records, or when
    // the archive has none. For example, a database with 0 records and an archive with 12 records
    // leads to the question.
    if (!FileExists(archive) || CountWorkRecords(database) != 0 || CountWorkRecords(archive) <= 0)
        return true;
    const QString crlf2 = QStringLiteral("\r\n\r\n");
    return MsgBox(QStringLiteral("The database '") + database +
                      QStringLiteral("' holds no records, but its archive '") + archive +
                      QStringLiteral("' does.") + crlf2 +
                      QStringLiteral("Replace the archive with a copy of the empty database? "
                                     "Click No to keep the archive: Restore Last Known Working "
                                     "Database From Local Archive brings it back."),
                  MsgButtons::YesNo, MsgIcon::Warning, kProgramCaption, 2) == MsgAnswer::Yes;
}

// The dump archived last goes back to the server database it was made of: the last database
// opened (Config.DatabaseName), whose name it carries.
void restoreServerArchive(Database& config, const QString& archive) {
    // The recorded address must still be a server address whose dump path in the archive folder is
    // the same file as the recorded archive. Otherwise the user is told to open that database
    // first.
    const QString address = ConfigStore(config).Text(QStringLiteral("DatabaseName"));
    if (!onServer(address) ||
        QFileInfo(ServerDumpFileName(ArchiveFolder(), address)) != QFileInfo(archive)) {
        MsgBox(QStringLiteral("The archive '") + archive +
                   QStringLiteral("' is of a server database other than the last one opened. "
                                  "Open that server database once, then restore it."),
               MsgButtons::OK, MsgIcon::Warning);
        return;
    }
    const QString shown = ServerConnection::displayName(address);
    const QString crlf2 = QStringLiteral("\r\n\r\n");
    if (MsgBox(QStringLiteral("Warning: This function will OVERWRITE the server database '") +
                   shown + QStringLiteral("' with its archive '") + archive +
                   QStringLiteral("', last written on: ") + GetFileDateLastModified(archive) +
                   QStringLiteral(".") + crlf2 + QStringLiteral("This cannot be undone.") + crlf2 +
                   QStringLiteral("Proceed with restore?"),
               MsgButtons::YesNo, MsgIcon::Question, kProgramCaption, 2) != MsgAnswer::Yes)
        return;
    // The restore works from the address, which derives the same dump path again. A negative
    // result has already been reported inside that call.
    if (DecompressAndRestoreArchiveDatabase(address) >= 0)
        MsgBox(QStringLiteral("Database '") + shown +
                   QStringLiteral("' successfully restored from local archive."),
               MsgButtons::OK, MsgIcon::Information);
}
} // namespace

int CompressAndArchiveDatabase(const QString& database) {
    if (reportedEmptyName(database, QStringLiteral("CompressAndArchiveDatabase")))
        return LzError::Unknown;
    try {
        // mkpath also succeeds when the folder already exists. A failure is thrown so the handler
        // below reports it like the other errors.
        if (!QDir().mkpath(ArchiveFolder()))
            throw RuntimeError(76, QStringLiteral("Path not found: '") + ArchiveFolder() +
                                       QStringLiteral("'"));
        if (onServer(database)) {
            const QString dump = ServerDumpFileName(ArchiveFolder(), database);
            DumpServerDatabase(database, dump);
            return archiveSize(dump);
        }
        const QString source = QDir::toNativeSeparators(QFileInfo(database).absoluteFilePath());
        const QString archive = ArchiveFileName(database);
        // A database that is not open in this process is compressed straight from its file.
        if (!Connection::isOpenHere(source))
            return warnedCopy(source, archive, archive);
        // An open database is read through the engine: a file handle of our own on it would end
        // the engine's locks when closed.
        const QString copy = GetTempFileName(ArchiveFolder());
        // The temporary copy is removed on every way out of this block, including a thrown copy
        // error and a warned failure.
        const auto removeCopy = qScopeGuard([&copy] { QFile::remove(copy); });
        CopyOpenDatabase(source, copy);
        return warnedCopy(copy, archive, archive, source);
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err,
                               QStringLiteral("CompressAndArchiveDatabase:ErrorHandler"));
        return LzError::Unknown;
    }
}

int DecompressAndRestoreArchiveDatabase(const QString& database) {
    if (reportedEmptyName(database, QStringLiteral("DecompressAndRestoreArchiveDatabase")))
        return LzError::Unknown;
    if (onServer(database)) {
        try {
            const QString dump = ServerDumpFileName(ArchiveFolder(), database);
            RestoreServerDatabase(dump, database);
            return archiveSize(dump);
        } catch (const RuntimeError& err) {
            ReportNonCriticalError(
                kModule, err, QStringLiteral("DecompressAndRestoreArchiveDatabase:ErrorHandler"));
            return LzError::Unknown;
        }
    }
    // The working file's name comes from ArchiveDatabaseName, and the archive is read from
    // ArchiveFileName, both applied to the same argument.
    const QString target = ArchiveDatabaseName(database);
    QString copy;
    try {
        // The archive is copied beside the working copy, then takes its place in one step.
        copy = GetTempFileName(GetFolderPart(target));
        const int result = warnedCopy(ArchiveFileName(database), copy, target);
        // Only a successful expansion replaces the working file.
        if (result >= 0)
            ReplaceDatabaseFile(copy, target);
        return result;
    } catch (const RuntimeError& err) {
        // copy is still empty only when naming the temporary file threw, and then there is nothing
        // to remove.
        if (!copy.isEmpty())
            QFile::remove(copy);
        ReportNonCriticalError(kModule, err,
                               QStringLiteral("DecompressAndRestoreArchiveDatabase:ErrorHandler"));
        return LzError::Unknown;
    }
}

// Returns -1 when the user keeps an existing archive (file databases only). Otherwise it returns
// the archiving result, and the archive name is saved only when that result is zero or more.
int UpdateLocalDatabaseArchive(const QString& database, Database& config) {
    try {
        if (!onServer(database) && !mayReplaceArchive(database))
            return -1;
        const int result = CompressAndArchiveDatabase(database);
        if (result >= 0)
            ConfigStore(config).Save(
                kLastArchived, onServer(database) ? ServerDumpFileName(ArchiveFolder(), database)
                                                  : ArchiveFileName(database));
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

// Disabled while session.TavrinDB is set or the configuration is missing. Otherwise it is enabled
// only when the recorded archive still exists.
bool GetRestoreLastWorkingDatabaseMenuItemEnabledState(const Session& session) {
    try {
        if (session.TavrinDB || !session.ConfigDB)
            return false;
        const QString archive = lastArchivedDatabaseName(*session.ConfigDB);
        return !archive.isEmpty() && FileExists(archive);
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(
            kModule, err,
            QStringLiteral("GetRestoreLastWorkingDatabaseMenuItemEnabledState:ErrorHandler"));
        return false;
    }
}

void mnuRestoreLastKnownWorkingDatabase_Click(const Session& session) {
    try {
        if (!session.ConfigDB)
            return;
        const QString archive = lastArchivedDatabaseName(*session.ConfigDB);
        if (archive.isEmpty() || !FileExists(archive))
            return;
        // A .DUMP suffix marks a server dump, which goes back to the server rather than to a file.
        if (archive.endsWith(QStringLiteral(".DUMP"), Qt::CaseInsensitive)) {
            restoreServerArchive(*session.ConfigDB, archive);
            return;
        }
        const QString database = ArchiveDatabaseName(archive);
        // The overwrite warning, with the file's age, is shown only when a working file exists. A
        // missing file is restored without asking.
        if (FileExists(database)) {
            const QDateTime modified = FileLastModified(database);
            // The age shows '(today)' for a file modified today; otherwise it shows the span from
            // the modification time to now.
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
        // A negative result has already been warned about or reported inside the restore, so only
        // success gets a message here.
        if (DecompressAndRestoreArchiveDatabase(database) >= 0)
            MsgBox(QStringLiteral("Database '") + database +
                       QStringLiteral("' successfully restored from local archive."),
                   MsgButtons::OK, MsgIcon::Information);
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(
            kModule, err, QStringLiteral("mnuRestoreLastKnownWorkingDatabase_Click:ErrorHandler"));
    }
}
