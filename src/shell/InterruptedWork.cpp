#include "shell/InterruptedWork.h"

#include "core/RuntimeError.h"
#include "database/FileSetReplacement.h"

#include <QDir>
#include <QFile>

namespace {
// What the program writes under a temporary name before renaming it into place.
const QStringList kTemporaryCopies = {QStringLiteral("rad*.tmp"), QStringLiteral("*.partial")};
} // namespace

QStringList FinishInterruptedWork(const QString& programFolder) {
    QStringList problems;
    const QDir folder(programFolder);
    try {
        FileSetReplacement::FinishInterrupted(folder.filePath(kRestoreJournalFileName));
    } catch (const RuntimeError& err) {
        // The copies the journal still needs stay for the next try.
        problems.append(err.description());
        return problems;
    }
    for (const QDir& dir : {folder, QDir(folder.filePath(QStringLiteral("Archive")))}) {
        for (const QString& name : dir.entryList(kTemporaryCopies, QDir::Files | QDir::Hidden)) {
            if (!QFile::remove(dir.filePath(name)))
                problems.append(QStringLiteral("Permission denied: cannot delete '%1'")
                                    .arg(QDir::toNativeSeparators(dir.filePath(name))));
        }
    }
    return problems;
}
