/*
 * Runs maintenance on a server database: compaction with VACUUM, repair with REINDEX followed by
 * the amcheck checks, and dump and restore through the pg_dump and pg_restore child processes.
 * runTool finds each tool with toolPath and passes the password through the environment. It turns
 * a failed start, a crash or a nonzero exit into an EngineError that carries the tool's error
 * output. A dump is written to a hidden partial file beside the target and is renamed over it only
 * after the tool succeeds. A restore loads into a sibling database whose name comes from
 * derivedName, checks that it opens, then swaps the names in one transaction on a maintenance
 * connection and drops the database it replaced.
 */
#include "database/ServerMaintenance.h"

#include "core/FileHelpers.h"
#include "database/Connection.h"
#include "database/Database.h"
#include "database/EngineError.h"
#include "database/ServerConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

namespace {

// The newest installed server tool, or the one on the PATH.
QString toolPath(const QString& tool) {
    QDir lib(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toDouble() > b.toDouble(); });
    for (const QString& v : versions) {
        const QString path = lib.filePath(v + QStringLiteral("/bin/") + tool);
        if (QFileInfo(path).isExecutable())
            return path;
    }
    // Empty when no PATH directory holds the tool either, which runTool reports as a missing file.
    return QStandardPaths::findExecutable(tool);
}

QString passwordOf(const QString& address) {
    const QUrl url(address);
    if (!url.password().isEmpty())
        return url.password();
    return QUrlQuery(url).queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded);
}

// Runs a server tool on the address (without its password) and waits for it to end.
void runTool(const QString& tool, QStringList arguments, const QString& address,
             const QString& failure) {
    const QString program = toolPath(tool);
    if (program.isEmpty())
        throw EngineError::make(EngineError::kFileNotFound,
                                QStringLiteral("The server's tool %1 was not found; install the "
                                               "package postgresql-client.")
                                    .arg(tool));
    // A missing password fails the tool instead of waiting for it on the terminal.
    arguments.append(QStringLiteral("--no-password"));
    // The connection goes in as displayName's form of the address, while the password travels
    // separately in PGPASSWORD.
    arguments.append(QStringLiteral("--dbname=") + ServerConnection::displayName(address));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString password = passwordOf(address);
    // With no password, PGPASSWORD is left as inherited from the system environment, so an
    // existing variable or a ~/.pgpass file can still supply one.
    if (!password.isEmpty())
        environment.insert(QStringLiteral("PGPASSWORD"), password);
    QProcess process;
    process.setProcessEnvironment(environment);
    // Standard error is kept apart so that only it is read into the failure message below.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    // Starting may take up to 30 seconds, and if it fails the finish wait is skipped. The finish
    // wait itself has no limit (-1).
    const bool finished = process.waitForStarted(30000) && process.waitForFinished(-1);
    // A crash and a nonzero exit code both count as failure.
    if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return;
    QString output = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    // When the tool wrote nothing to standard error, for example because it never started,
    // QProcess's own error text is used.
    if (output.isEmpty())
        output = process.errorString();
    // Gives a message such as "The server database 'x' could not be saved to 'y'. (pg_dump: <error
    // output>)".
    throw EngineError::make(EngineError::kGeneral, failure + QStringLiteral(" (") + tool +
                                                       QStringLiteral(": ") + output +
                                                       QStringLiteral(")"));
}

QString shown(const QString& address) {
    return ServerConnection::displayName(address);
}

// The same server address naming another database.
QString withDatabase(const QString& address, const QString& name) {
    QUrl url(address);
    url.setPath(QLatin1Char('/') + name);
    return url.toString();
}

// A database name of at most the server's 63 bytes, ending in `suffix`.
QString derivedName(const QString& name, const QString& suffix) {
    // Characters are chopped from the end of the name until the name plus the suffix fits in 63
    // UTF-8 bytes, and the suffix is always kept whole. A 60-byte ASCII name with "_restoring" (10
    // bytes) loses 7 characters.
    QString base = name;
    while ((base + suffix).toUtf8().size() > 63)
        base.chop(1);
    return base + suffix;
}

// The name is a bound parameter, so it needs no quoting, and count(*) always yields exactly one
// row.
bool databaseExists(ServerConnection& admin, const QString& name) {
    ServerResult r =
        admin.exec(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = ?"), {name});
    r.next();
    return r.integer(0) > 0;
}

} // namespace

void CompactServerDatabase(const QString& address) {
    ServerConnection db(address);
    // Acts only on the database the address names.
    db.exec(QStringLiteral("VACUUM (ANALYZE)"));
}

ServerRepairReport RepairServerDatabase(const QString& address) {
    ServerRepairReport report;
    ServerConnection db(address);
    // The rebuild runs before the checks, so they see fresh indexes. A failure here throws rather
    // than being listed in the report.
    db.exec(QStringLiteral("REINDEX DATABASE %1")
                .arg(Connection::quoted(ServerConnection::databaseName(address))));
    try {
        // Any RuntimeError from this statement ends the repair with checked left false and no
        // problems listed.
        db.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS amcheck"));
    } catch (const RuntimeError&) {
        return report; // not installed on the server, or not this user's to install
    }
    report.checked = true;
    // verify_heapam yields one row per corruption it finds, so a sound table adds nothing. Only
    // ordinary tables (relkind 'r') in the current schema are checked.
    ServerResult tables = db.exec(QStringLiteral(
        "SELECT c.relname, v.blkno, v.msg FROM pg_class c JOIN pg_namespace n ON n.oid = "
        "c.relnamespace CROSS JOIN LATERAL verify_heapam(c.oid) v WHERE n.nspname = "
        "current_schema() AND c.relkind = 'r' ORDER BY c.relname, v.blkno"));
    while (tables.next())
        report.problems.append(QStringLiteral("Table '%1', block %2: %3")
                                   .arg(tables.stored(0).toString())
                                   .arg(tables.integer(1))
                                   .arg(tables.stored(2).toString()));
    ServerResult indexes = db.exec(QStringLiteral(
        "SELECT c.relname FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid JOIN pg_am a ON "
        "a.oid = c.relam JOIN pg_namespace n ON n.oid = c.relnamespace WHERE a.amname = 'btree' "
        "AND n.nspname = current_schema() ORDER BY c.relname"));
    // All index names are gathered first, and each index is then checked by a statement of its
    // own.
    QStringList names;
    while (indexes.next())
        names.append(indexes.stored(0).toString());
    for (const QString& index : names) {
        try {
            // quote_ident keeps mixed-case names resolving through to_regclass, and the second
            // argument true adds the heap-all-indexed check.
            db.exec(QStringLiteral("SELECT bt_index_check(to_regclass(quote_ident(?)), true)"),
                    {index});
        } catch (const RuntimeError& e) {
            // A failing index is listed, and the loop goes on with the next one.
            report.problems.append(QStringLiteral("Index '%1': %2").arg(index, e.description()));
        }
    }
    return report;
}

QString ServerDumpFileName(const QString& folder, const QString& address) {
    // For example, folder /backups and database shop give /backups/shop.DUMP.
    return QDir(folder).filePath(ServerConnection::databaseName(address) + QStringLiteral(".DUMP"));
}

void DumpServerDatabase(const QString& address, const QString& file) {
    const QFileInfo target(file);
    // For /b/shop.DUMP this gives /b/.shop.DUMP.partial, which lies in the same directory as the
    // target.
    const QString partial = target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                            QStringLiteral(".partial");
    // A partial file left over from an earlier run is removed, so CreateOwnerOnlyFile starts from
    // nothing.
    QFile::remove(partial);
    CreateOwnerOnlyFile(partial);
    try {
        runTool(QStringLiteral("pg_dump"),
                {QStringLiteral("--format=custom"), QStringLiteral("--no-owner"),
                 QStringLiteral("--file=") + partial},
                address,
                QStringLiteral("The server database '%1' could not be saved to '%2'.")
                    .arg(shown(address), QDir::toNativeSeparators(file)));
        // QFile::rename does not replace an existing file, so any earlier dump is removed first.
        QFile::remove(file);
        if (!QFile::rename(partial, file))
            throw EngineError::make(EngineError::kGeneral,
                                    QStringLiteral("The dump '%1' could not be written.")
                                        .arg(QDir::toNativeSeparators(file)));
    } catch (...) {
        // On any exception the partial file is deleted and the exception is rethrown unchanged.
        QFile::remove(partial);
        throw;
    }
}

void RestoreServerDatabase(const QString& file, const QString& address) {
    // Checked before anything on the server changes.
    if (!QFileInfo(file).isFile())
        throw EngineError::make(
            EngineError::kFileNotFound,
            QStringLiteral("Could not find file '%1'.").arg(QDir::toNativeSeparators(file)));
    const QString name = ServerConnection::databaseName(address);
    // For "shop" these are "shop_restoring" and "shop_replaced".
    const QString restoring = derivedName(name, QStringLiteral("_restoring"));
    const QString replaced = derivedName(name, QStringLiteral("_replaced"));
    const QString restoringAddress = withDatabase(address, restoring);
    // The work is done from the maintenance database, because the server will not create, rename
    // or drop the database a connection is using.
    ServerConnection admin(ServerConnection::maintenanceAddress(address));
    // Leftovers of an interrupted restore of this database are ours to remove.
    for (const QString& leftover : {restoring, replaced})
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(Connection::quoted(leftover)));
    // template0 with UTF8 gives an empty database, whatever template1 holds.
    admin.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0")
                   .arg(Connection::quoted(restoring)));
    try {
        // --single-transaction together with --exit-on-error makes the load all or nothing inside
        // the restoring database.
        runTool(QStringLiteral("pg_restore"),
                {QStringLiteral("--exit-on-error"), QStringLiteral("--single-transaction"),
                 QStringLiteral("--no-owner"), file},
                restoringAddress,
                QStringLiteral("The server database '%1' could not be restored from '%2'.")
                    .arg(shown(address), QDir::toNativeSeparators(file)));
        // The restored database must open as one of the program's.
        Database::Open(restoringAddress).Close();
        // Looked up before the transaction, so when the name is new the swap only renames the
        // restored database.
        const bool existed = databaseExists(admin, name);
        // Both renames share one transaction, so either the old database becomes the replaced one
        // and the new one takes the name, or neither happens.
        admin.control(QStringLiteral("BEGIN"));
        try {
            if (existed)
                admin.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2")
                               .arg(Connection::quoted(name), Connection::quoted(replaced)));
            admin.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2")
                           .arg(Connection::quoted(restoring), Connection::quoted(name)));
            admin.control(QStringLiteral("COMMIT"));
        } catch (...) {
            // Rolling back restores the original names before the outer handler drops the
            // restoring database.
            admin.control(QStringLiteral("ROLLBACK"));
            throw;
        }
    } catch (...) {
        try {
            // A cleanup error is swallowed so that the original exception is the one rethrown.
            admin.exec(
                QStringLiteral("DROP DATABASE IF EXISTS %1").arg(Connection::quoted(restoring)));
        } catch (const RuntimeError&) {
            // The first error is the one to report.
        }
        throw;
    }
    // Dropped only after the swap has committed. If this drop throws, the restore has still taken
    // effect, and the next restore's leftover cleanup removes the database.
    admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(Connection::quoted(replaced)));
}
