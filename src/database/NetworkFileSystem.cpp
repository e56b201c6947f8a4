/*
 * Tells whether a path lies on a network file system from the type number statfs reports for the
 * path's real folder. A FUSE mount's type is also read from /proc/self/mounts, and only a few
 * remote FUSE types count as network. A test hook kept in a function-local static replaces the
 * whole check while it is set.
 */
#include "database/NetworkFileSystem.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <sys/vfs.h>

namespace {

std::function<QString(const QString&)>& testCheck() {
    static std::function<QString(const QString&)> check;
    return check;
}

// The type /proc/self/mounts gives the mount holding `path` (the longest mount point above it).
QString mountType(const QString& path) {
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    if (!mounts.open(QIODevice::ReadOnly))
        return QString();
    QString best, type;
    QTextStream in(&mounts);
    for (QString line = in.readLine(); !line.isNull(); line = in.readLine()) {
        // Fields are separated by spaces: the second is the mount point, with its spaces written
        // as \040, and the third is the type.
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() < 3)
            continue;
        QString point = parts.at(1);
        point.replace(QLatin1String("\\040"), QLatin1String(" "));
        const bool above = path == point || point == QLatin1String("/") ||
                           path.startsWith(point + QLatin1Char('/'));
        // `>=` lets a later line for the same point win, so the last mount stacked on a point
        // counts; for /mnt/a/b, with both / and /mnt/a listed, /mnt/a is chosen.
        if (above && point.size() >= best.size()) {
            best = point;
            type = parts.at(2);
        }
    }
    return type;
}

} // namespace

namespace NetworkFileSystem {

QString of(const QString& path) {
    if (testCheck())
        return testCheck()(path);
    const QFileInfo info(path);
    // An existing file is judged by its folder; a folder, or a path not yet made, is used as it
    // is. A path that cannot be resolved gives an empty canonical path, which counts as local.
    const QString folder =
        info.exists() && !info.isDir() ? info.absolutePath() : info.absoluteFilePath();
    const QString real = QFileInfo(folder).canonicalFilePath();
    struct statfs fs {};
    if (real.isEmpty() || statfs(QFile::encodeName(real).constData(), &fs) != 0)
        return QString();
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969UL: // NFS
        return QStringLiteral("nfs");
    case 0x517BUL: // SMB
        return QStringLiteral("smb");
    case 0xFF534D42UL: // CIFS
        return QStringLiteral("cifs");
    case 0xFE534D42UL: // SMB2
        return QStringLiteral("smb2");
    case 0x5346414FUL: // AFS
        return QStringLiteral("afs");
    case 0x00C36400UL: // Ceph
        return QStringLiteral("ceph");
    case 0x01021997UL: // 9P
        return QStringLiteral("9p");
    case 0x65735546UL: { // FUSE: network only for the file systems known to be remote
        const QString type = mountType(real);
        for (const char* remote : {"fuse.sshfs", "fuse.rclone", "fuse.s3fs", "fuse.gcsfuse"})
            if (type == QLatin1String(remote))
                return type.mid(5);
        return QString();
    }
    default:
        return QString();
    }
}

void setCheckForTesting(std::function<QString(const QString&)> check) {
    testCheck() = std::move(check);
}

} // namespace NetworkFileSystem
