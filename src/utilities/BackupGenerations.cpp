#include "utilities/BackupGenerations.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
const QString kPrefix = QStringLiteral("Backup ");
const QString kFormat = QStringLiteral("yyyy-MM-dd HH.mm.ss");

bool sameFolder(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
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

QString BackupGenerations::BackupTarget(const QString& destination, const QString& programFolder,
                                        const QDateTime& now) {
    const QDir dir(destination);
    const bool holdsFiles = !dir.entryList(QDir::Files | QDir::Hidden).isEmpty();
    if (holdsFiles && List(destination).isEmpty() && !sameFolder(destination, programFolder))
        return QDir::toNativeSeparators(QDir::cleanPath(destination));
    const QString name = GenerationName(now);
    QString target = dir.filePath(name);
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = dir.filePath(name + QStringLiteral(" (%1)").arg(n));
    return QDir::toNativeSeparators(QDir::cleanPath(target));
}

QString BackupGenerations::NewestSource(const QString& destination) {
    const QStringList generations = List(destination);
    return generations.isEmpty() ? QDir::toNativeSeparators(QDir::cleanPath(destination))
                                 : generations.first();
}
