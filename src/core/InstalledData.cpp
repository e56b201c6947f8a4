/*
 * Finds the program's installed data folder relative to the executable and turns the files found
 * there into ProgramFolder::DeliveredFile entries whose create callback copies the installed file
 * to the path it is given. Only names that exist as regular files when deliveredFiles runs are
 * listed.
 */
#include "core/InstalledData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace InstalledData {

QString folder() {
    // cleanPath resolves the "..": a program in /opt/x/bin gives /opt/x/share/orlenta-tavrin.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../share/orlenta-tavrin"));
}

QStringList manualNames() {
    return {QStringLiteral("Tavrin4-2UM.PDF"), QStringLiteral("Tavrin4-2QS.PDF")};
}

QList<ProgramFolder::DeliveredFile> deliveredFiles(const QStringList& names) {
    QList<ProgramFolder::DeliveredFile> files;
    for (const QString& name : names) {
        const QString source = QDir(folder()).filePath(name);
        if (!QFileInfo(source).isFile())
            continue;
        ProgramFolder::DeliveredFile file;
        file.name = name;
        file.partOfProgram = true;
        // The source path is captured by value, so it outlives this call. The target is removed
        // first because QFile::copy does not overwrite an existing file. A source removed after
        // listing makes the copy fail and return false.
        file.create = [source](const QString& path, QString* error) {
            QFile::remove(path);
            if (QFile::copy(source, path) &&
                QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
                return true;
            *error = QStringLiteral("Unable to copy '%1'.").arg(QDir::toNativeSeparators(source));
            return false;
        };
        files.append(file);
    }
    return files;
}

} // namespace InstalledData
