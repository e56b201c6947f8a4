/*
 * Chooses, holds and prepares the program folder. resolve picks a path from the arguments or the
 * environment, and setPath stores it where path and filePath read it. prepare creates the folder
 * and puts the delivered files into it. markStarted then removes the never-started mark, so the
 * seeding of data files lasts until that call. claimSoleUse takes an exclusive lock on a file in
 * the folder that the process holds for the rest of its life.
 */
#include "core/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString& folderPath() {
    // The path is empty until setPath is called; before that, filePath gives "/" followed by the
    // name.
    static QString value;
    return value;
}

// Written into a folder the delivered files are put in; gone after the first start-up.
const QString kNeverStartedMark = QStringLiteral(".never-started");

// Locked by each program running in the folder.
const QString kLockName = QStringLiteral(".tavrin.lock");

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
} // namespace

QString ProgramFolder::resolve(const QStringList& arguments) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // The first match wins. A "--home" that is the last argument is skipped. mid(7) drops the
        // "--home=" prefix, so "--home=/srv/t" gives "/srv/t".
        if (arguments[i] == QLatin1String("--home") && i + 1 < arguments.size())
            return QDir::cleanPath(QDir(arguments[i + 1]).absolutePath());
        if (arguments[i].startsWith(QLatin1String("--home=")))
            return QDir::cleanPath(QDir(arguments[i].mid(7)).absolutePath());
    }
    const QString fromEnvironment = qEnvironmentVariable("TAVRIN_HOME");
    if (!fromEnvironment.isEmpty())
        return QDir::cleanPath(QDir(fromEnvironment).absolutePath());
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void ProgramFolder::setPath(const QString& folder) {
    // The path is stored in Qt's '/' form, and path and filePath convert it to native separators
    // on the way out.
    folderPath() = QDir::cleanPath(folder);
}

QString ProgramFolder::path() {
    return QDir::toNativeSeparators(folderPath());
}

QString ProgramFolder::filePath(const QString& name) {
    return QDir::toNativeSeparators(folderPath() + QLatin1Char('/') + name);
}

bool ProgramFolder::prepare(const QList<DeliveredFile>& delivered, QString* error) {
    QDir dir(folderPath());
    bool fresh = !dir.exists();
    if (fresh) {
        // A new folder gets read, write and search for its owner only.
        if (!QDir().mkpath(folderPath()) ||
            !QFile::setPermissions(folderPath(), kOwnerOnly | QFileDevice::ExeOwner)) {
            *error = QStringLiteral("Unable to create the program folder '%1'.").arg(path());
            return false;
        }
    } else {
        // A folder that exists counts as new only when it holds no entries at all, hidden and
        // system files included.
        fresh = dir.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    const QString mark = dir.filePath(kNeverStartedMark);
    if (fresh) {
        QFile file(mark);
        // Opening the file write-only creates the empty mark; only whether it exists matters.
        if (!file.open(QIODevice::WriteOnly)) {
            *error = QStringLiteral("Unable to write in the program folder '%1'.").arg(path());
            return false;
        }
    }
    // The mark is checked on disk rather than through fresh, so a folder whose first start never
    // reached markStarted still gets its data files.
    const bool seed = QFileInfo::exists(mark);
    for (const DeliveredFile& file : delivered) {
        const QString target = dir.filePath(file.name);
        if (QFileInfo::exists(target)) {
            // An existing ownerOnly file with any permission bit beyond owner and user read-write
            // is set back to owner read-write.
            if (file.ownerOnly && (QFile::permissions(target) &
                                   ~(kOwnerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)))
                QFile::setPermissions(target, kOwnerOnly);
            continue;
        }
        // Once the folder has started, only parts of the program are written again.
        if (!seed && !file.partOfProgram)
            continue;
        const QString partial = target + QStringLiteral(".partial");
        // A temporary file left by an earlier failed attempt is removed first.
        QFile::remove(partial);
        QString reason;
        const bool written =
            file.create(partial, &reason) && QFile::setPermissions(partial, kOwnerOnly);
        // The error carries the reason given by create, which stays empty when only setPermissions
        // or the rename failed.
        if (!written || !QFile::rename(partial, target)) {
            QFile::remove(partial);
            *error = QStringLiteral("Unable to create '%1' in the program folder: %2")
                         .arg(QDir::toNativeSeparators(target), reason);
            return false;
        }
    }
    return true;
}

void ProgramFolder::markStarted() {
    QFile::remove(QDir(folderPath()).filePath(kNeverStartedMark));
}

bool ProgramFolder::claimSoleUse() {
    // The lock is the system's: it is held until the process ends, however it ends.
    static QSet<QString> held;
    const QString folder = QDir::cleanPath(folderPath());
    // A second call in the same process succeeds without opening the file again.
    if (held.contains(folder))
        return true;
    // On success the descriptor is kept open, since the lock lasts only as long as it does. The
    // lock file is readable and writable by its owner alone.
    const int fd = ::open(QFile::encodeName(QDir(folder).filePath(kLockName)).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    // The request does not block, so if another process holds the lock this returns false at once.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    held.insert(folder);
    return true;
}
