/*
 * Expands a backup list entry by walking one folder in name order and keeping files whose names
 * BackupPattern accepts, descending into sub-folders only when asked. The recursive search fills
 * one shared Result. A cancellation or an unlistable folder at any depth ends every level, and
 * FindMatchingFiles then empties the list.
 */
#include "utilities/BackupFileSearch.h"

#include "utilities/BackupPattern.h"

#include <QDir>
#include <QFileInfo>

namespace {
// Searches one folder; false when the search must end (cancelled or failed).
bool search(const QString& folder, const QString& pattern, bool includeHidden, bool recurse,
            const BackupFileSearch::Visitor& visit, BackupFileSearch::Result& result) {
    const QDir dir(folder);
    if (!dir.exists() || !QFileInfo(folder).isReadable()) {
        result.Error = QStringLiteral("Path not found: '%1'").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        // A sub-folder is searched when it is reached in name order, so its files sit between the
        // parent's, and hidden folders are entered whatever includeHidden says.
        if (entry.isDir()) {
            if (recurse && !entry.isSymLink() &&
                !search(entry.absoluteFilePath(), pattern, includeHidden, recurse, visit, result))
                return false;
            continue;
        }
        // Hidden and system entries are all listed above, so this test alone decides on hidden
        // files.
        if (!includeHidden && name.startsWith(QLatin1Char('.')))
            continue;
        if (!BackupPattern::Matches(name, pattern))
            continue;
        const QString path = QDir::toNativeSeparators(entry.absoluteFilePath());
        result.files.append(path);
        if (visit && !visit(path)) {
            result.cancelled = true;
            return false;
        }
    }
    return true;
}
} // namespace

BackupFileSearch::Result BackupFileSearch::FindMatchingFiles(const QString& folder,
                                                             const QString& pattern,
                                                             bool includeHidden,
                                                             bool /*includeSystem*/, bool recurse,
                                                             const Visitor& visit) {
    Result result;
    if (!search(folder, pattern, includeHidden, recurse, visit, result))
        result.files.clear();
    return result;
}
