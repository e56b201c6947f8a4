/*
 * Keeps dated backup folders, the generations, inside a destination folder. Write makes a new one
 * under a ".tmp" name, fills it through BackupCopier and renames it into place, so a half-made
 * backup never carries a generation name. List sorts generations newest first, and NewestSource
 * and DeleteOldest rely on that order. DeleteOldest and RemoveIncomplete also use the ".tmp"
 * suffix, so folders stranded by a stop are cleared later.
 */
#include "utilities/BackupGenerations.h"

#include "core/RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kPrefix = QStringLiteral("Backup ");
const QString kFormat = QStringLiteral("yyyy-MM-dd HH.mm.ss");
const QString kIncomplete = QStringLiteral(".tmp");

RuntimeError folderError(const QString& what, const QString& path) {
    return RuntimeError(75,
                        QStringLiteral("Path/File access error: %1 '%2': %3")
                            .arg(what, QDir::toNativeSeparators(path),
                                 QString::fromLocal8Bit(std::strerror(errno))),
                        QStringLiteral("BackupGenerations"));
}

// Flushes a folder's entries (new files, a rename) to disk; a folder that cannot be opened and an
// fsync failure are both passed over.
void syncFolder(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool renameFolder(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}
} // namespace

QString BackupGenerations::GenerationName(const QDateTime& when) {
    return kPrefix + when.toString(kFormat);
}

bool BackupGenerations::IsGenerationName(const QString& name) {
    static const QRegularExpression pattern(
        QStringLiteral("^Backup \\d{4}-\\d{2}-\\d{2} \\d{2}\\.\\d{2}\\.\\d{2}( \\(\\d+\\))?$"));
    return pattern.match(name).hasMatch();
}

QStringList BackupGenerations::List(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    names.removeIf([](const QString& name) { return !IsGenerationName(name); });
    // The names sort by date and time; a repeated second's " (n)" sorts after its first.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        // The first 26 characters are "Backup " (7) plus the 19-character time, so they order
        // newest first. Within one second a longer name comes first, so " (10)" precedes " (9)"
        // and the plain name comes last.
        if (a.left(26) != b.left(26))
            return a.left(26) > b.left(26);
        if (a.size() != b.size())
            return a.size() > b.size();
        return a > b;
    });
    QStringList paths;
    for (const QString& name : names)
        paths.append(QDir::toNativeSeparators(QDir(folder).filePath(name)));
    return paths;
}

QString BackupGenerations::NewestSource(const QString& destination) {
    const QStringList generations = List(destination);
    return generations.isEmpty() ? native(destination) : generations.first();
}

QString BackupGenerations::Write(const QStringList& files, const QString& destination,
                                 const QDateTime& now, const BackupCopier::Callbacks& callbacks) {
    const QDir dir(destination);
    if (!dir.exists()) {
        if (!QDir().mkpath(destination))
            throw folderError(QStringLiteral("cannot create"), destination);
        QFile::setPermissions(destination, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner);
    }
    const QString name = GenerationName(now);
    QString target = dir.filePath(name);
    // A name taken by a finished folder or by a ".tmp" one is passed over for " (2)", " (3)" and
    // so on.
    for (int n = 2; QFileInfo::exists(target) || QFileInfo::exists(target + kIncomplete); ++n)
        target = dir.filePath(name + QStringLiteral(" (%1)").arg(n));
    const QString partial = target + kIncomplete;
    if (::mkdir(QFile::encodeName(partial).constData(), S_IRWXU) != 0)
        throw folderError(QStringLiteral("cannot create"), partial);
    // A stopped or aborted copy removes the partial folder and returns an empty string instead of
    // throwing.
    if (!BackupCopier::BackupFiles(files, native(partial), callbacks)) {
        QDir(partial).removeRecursively();
        return QString();
    }
    // Syncing before and after the rename makes the copied entries, and then the rename itself,
    // durable.
    syncFolder(partial);
    if (!renameFolder(partial, target)) {
        const RuntimeError err = folderError(QStringLiteral("cannot rename"), partial);
        QDir(partial).removeRecursively();
        throw err;
    }
    syncFolder(destination);
    return native(target);
}

QStringList BackupGenerations::DeleteOldest(const QString& destination, int keep,
                                            QStringList* errors, const QString& spare) {
    QStringList deleted;
    QStringList generations = List(destination);
    // A listed spare is kept and counts as one of `keep`. Example: keep 3 with five generations
    // and no spare deletes the fourth and fifth newest; with the spare among them, the other four
    // keep their two newest. Without a spare the newest is kept even with keep 0.
    if (generations.removeAll(native(spare)) > 0)
        --keep;
    for (qsizetype i = std::max(keep, spare.isEmpty() ? 1 : 0); i < generations.size(); ++i) {
        const QString& generation = generations[i];
        // Renaming first turns the folder into a ".tmp" leftover, so a partly failed delete is no
        // longer listed as a generation and RemoveIncomplete can finish it. An old leftover of
        // that name goes first, and a failed rename is noted and skipped.
        const QString doomed = generation + kIncomplete;
        if (QFileInfo::exists(doomed))
            QDir(doomed).removeRecursively();
        if (!renameFolder(generation, doomed)) {
            if (errors)
                errors->append(QLatin1Char('\'') + generation + QStringLiteral("': ") +
                               QString::fromLocal8Bit(std::strerror(errno)));
            continue;
        }
        if (!QDir(doomed).removeRecursively() && errors)
            errors->append(QLatin1Char('\'') + doomed +
                           QStringLiteral("': some of its files could not be deleted"));
        deleted.append(generation);
    }
    syncFolder(destination);
    return deleted;
}

void BackupGenerations::RemoveIncomplete(const QString& destination) {
    const QDir dir(destination);
    // Only ".tmp" folders whose remaining name is a generation name are deleted; other folders in
    // the destination are left alone.
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (name.endsWith(kIncomplete) && IsGenerationName(name.chopped(kIncomplete.size())))
            QDir(dir.filePath(name)).removeRecursively();
}
