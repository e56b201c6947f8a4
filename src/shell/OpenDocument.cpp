/*
 * Opens a file through the prompter. When that fails, it reports error 53, with the path in native
 * separators, as a non-critical error.
 */
#include "shell/OpenDocument.h"

#include "core/RuntimeError.h"
#include "ui/ErrorReporter.h"
#include "ui/Prompter.h"

#include <QDir>

bool OpenDocument(const QString& path) {
    if (Prompter::instance().openDocument(path))
        return true;
    const QString module = QStringLiteral("modTavrinProcs");
    ReportNonCriticalError(
        module,
        RuntimeError(53, QStringLiteral("Unable to open '%1'.").arg(QDir::toNativeSeparators(path)),
                     module),
        QStringLiteral("OpenDocument:ErrorHandler"));
    return false;
}
