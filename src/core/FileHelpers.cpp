/*
 * File-system helpers that report failures as a RuntimeError carrying error number 53, 58 or 70
 * and the source "FileSystem". CopyFile writes to a fresh temporary name in the target's folder
 * and then renames it onto the target, so the target is only replaced by a finished copy. MoveFile
 * tries a rename first and falls back to CopyFile followed by removing the source. Paths are
 * returned with native separators; names are read through QFileInfo after converting back to '/'.
 */
#include "core/FileHelpers.h"

#include "core/RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr long kFileNotFound = 53;
constexpr long kFileAlreadyExists = 58;
constexpr long kPermissionDenied = 70;

QString absolute(const QString& path) {
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

QString withSeparator(const QString& folder) {
    const QString native = QDir::toNativeSeparators(folder);
    return native.endsWith(QDir::separator()) ? native : native + QDir::separator();
}

// Any number other than 53 or 58 gets the "Permission denied" text; for example, "File not found:
// cannot copy '/a/b.txt'".
RuntimeError fileError(long number, const QString& what, const QString& path) {
    static const char* const kTexts[] = {"File not found", "File already exists",
                                         "Permission denied"};
    const int index = number == kFileNotFound ? 0 : number == kFileAlreadyExists ? 1 : 2;
    return RuntimeError(
        number,
        QStringLiteral("%1: %2 '%3'")
            .arg(QLatin1String(kTexts[index]), what, QDir::toNativeSeparators(path)),
        QStringLiteral("FileSystem"));
}

// A name not taken by any file in `folder`.
QString freshName(const QString& folder) {
    // An empty folder means the current directory. A random number below 0x100000 is written as
    // five upper-case hex digits, so 0xAB gives "rad000AB.tmp"; the loop repeats until no file has
    // that name.
    const QDir dir(folder.isEmpty() ? QDir::currentPath() : folder);
    for (;;) {
        const QString hex = QString::number(QRandomGenerator::global()->bounded(0x100000), 16);
        const QString name =
            QStringLiteral("rad%1.tmp").arg(hex.toUpper().rightJustified(5, QLatin1Char('0')));
        if (!QFileInfo::exists(dir.filePath(name)))
            return name;
    }
}
} // namespace

// A directory gives false, like a missing path.
bool FileExists(const QString& path) {
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

QString GetTempFileName(const QString& folder) {
    const QString name = freshName(folder);
    // With an empty folder the bare name is returned, which is relative to the current directory.
    return folder.isEmpty() ? name : withSeparator(folder) + name;
}

// The result always ends in a separator. A path that ends in a separator is taken as a folder
// itself; otherwise the part up to the last separator is kept, so "/a/b/c.txt" gives "/a/b/".
// Relative paths are resolved against the current directory.
QString GetFolderPart(const QString& path) {
    if (path.isEmpty())
        return QString();
    const QString native = QDir::toNativeSeparators(path);
    if (native.endsWith(QDir::separator()))
        return withSeparator(absolute(native));
    const QString full = absolute(native);
    return full.left(full.lastIndexOf(QDir::separator()) + 1);
}

QString GetBaseName(const QString& path) {
    // Only the last suffix is dropped: "a.tar.gz" gives "a.tar", and GetExtensionName gives "gz".
    return QFileInfo(QDir::fromNativeSeparators(path)).completeBaseName();
}

QString GetExtensionName(const QString& path) {
    return QFileInfo(QDir::fromNativeSeparators(path)).suffix();
}

QString GetFileName(const QString& path) {
    return QFileInfo(QDir::fromNativeSeparators(path)).fileName();
}

QString GetShortPath(const QString& path) {
    return path;
}

void CopyFile(const QString& source, const QString& target) {
    if (!FileExists(source))
        throw fileError(kFileNotFound, QStringLiteral("cannot copy"), source);
    // The temporary file sits in the target's folder so that the final rename stays on one file
    // system.
    const QString partial = GetTempFileName(GetFolderPart(target));
    if (!QFile::copy(source, partial)) {
        QFile::remove(partial);
        throw fileError(kPermissionDenied, QStringLiteral("cannot write"), target);
    }
    // A copy of a read-only source would be read-only too; making it owner-writable lets it be
    // overwritten or deleted later.
    QFile::setPermissions(partial, QFile::permissions(partial) | QFileDevice::WriteOwner);
    // QFile::rename does not replace an existing file, so the old target is removed first.
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        QFile::remove(partial);
        throw fileError(kPermissionDenied, QStringLiteral("cannot overwrite"), target);
    }
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        throw fileError(kPermissionDenied, QStringLiteral("cannot write"), target);
    }
}

// O_EXCL makes the call fail when the file exists (EEXIST, reported as 58); any other failure is
// reported as 70. The file is created empty with mode 0600 and closed at once.
void CreateOwnerOnlyFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        throw fileError(errno == EEXIST ? kFileAlreadyExists : kPermissionDenied,
                        QStringLiteral("cannot create"), path);
    ::close(fd);
}

void MoveFile(const QString& source, const QString& target) {
    if (!FileExists(source))
        throw fileError(kFileNotFound, QStringLiteral("cannot move"), source);
    // A move never replaces an existing target.
    if (QFileInfo::exists(target))
        throw fileError(kFileAlreadyExists, QStringLiteral("cannot move to"), target);
    if (QFile::rename(source, target))
        return;
    // Another file system: copy, then remove the source.
    CopyFile(source, target);
    // When removing the source fails, the copy at the target stays in place.
    if (!QFile::remove(source))
        throw fileError(kPermissionDenied, QStringLiteral("cannot remove"), source);
}

QDateTime FileLastModified(const QString& path) {
    const QFileInfo info(path);
    return info.exists() ? info.lastModified() : QDateTime();
}

QString GetFileDateLastModified(const QString& path) {
    const QDateTime when = FileLastModified(path);
    return when.isValid() ? QLocale().toString(when, QLocale::ShortFormat) : QString();
}

// An empty or missing path counts as deleted. `firstFailure` is written only when the first
// removal fails and a pointer was given; a second attempt follows, and the result says whether the
// file is gone, so it can be true with a failure recorded.
bool TryDeleteFile(const QString& path, RuntimeError* firstFailure) {
    if (path.isEmpty())
        return true;
    const QString full = absolute(path);
    if (!FileExists(full))
        return true;
    {
        // With force: a read-only file is made writable first.
        QFile file(full);
        file.setPermissions(file.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser);
        if (!file.remove() && firstFailure)
            *firstFailure = fileError(kPermissionDenied, QStringLiteral("cannot delete"), full);
    }
    if (FileExists(full))
        QFile::remove(full);
    return !FileExists(full);
}

// Uses the folder and complete base name: "/data/a.b.mdb" gives "/data/a.b.LDB".
QString DatabaseLockFileName(const QString& databasePath) {
    const QFileInfo info(QDir::fromNativeSeparators(databasePath));
    return QDir::toNativeSeparators(info.absolutePath() + QLatin1Char('/') +
                                    info.completeBaseName() + QStringLiteral(".LDB"));
}
