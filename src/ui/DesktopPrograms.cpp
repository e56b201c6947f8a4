/*
 * On Unix desktops other than macOS, asks xdg-mime for the default program of the file's MIME
 * type, and an empty answer means there is none. Each failure to ask (no tool, no type, no answer
 * within five seconds, a crash or a non-zero exit) and every other platform gives true.
 */
#include "ui/DesktopPrograms.h"

#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

bool DesktopHasProgramFor(const QString& path) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    const QString type = QMimeDatabase().mimeTypeForFile(path).name();
    if (query.isEmpty() || type.isEmpty())
        return true;
    QProcess process;
    process.start(query, {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!process.waitForFinished(5000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return true;
    return !process.readAllStandardOutput().trimmed().isEmpty();
#else
    Q_UNUSED(path);
    return true;
#endif
}
