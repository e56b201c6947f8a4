/*
 * DeleteFile lets TryDeleteFile make the attempts, reports the first recorded failure as
 * non-critical, then warns the user with the file's full native path. OpenFile turns a
 * "description|patterns" filter string into the ";;" form Qt's file dialogs take and asks the
 * installed Prompter for an open or save name.
 */
#include "ui/FilePrompts.h"

#include "core/FileHelpers.h"
#include "core/RuntimeError.h"
#include "ui/ErrorReporter.h"
#include "ui/Prompter.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

bool DeleteFile(const QString& path) {
    RuntimeError firstFailure;
    if (TryDeleteFile(path, &firstFailure))
        return true;
    // Only a recorded failure is reported; the warning is shown either way.
    if (firstFailure.isSet())
        ReportNonCriticalError(QStringLiteral("modTavrinProcs"), firstFailure,
                               QStringLiteral("DeleteFile:FileDeleteErrorHandler"));
    MsgBox(QStringLiteral("Error: 2 x attempts at deletion of file '") +
               QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath())) +
               QStringLiteral("' have failed. Aborting."),
           MsgButtons::OKCancel, MsgIcon::Warning);
    return false;
}

QString OpenFile(const QString& title, const QString& filter, bool save,
                 const QString& initialFile) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are taken two at a time, so a trailing description with no patterns is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const qsizetype bracket = description.indexOf(QLatin1Char('('));
        // A parenthesised list already in the description is dropped because the patterns are
        // appended again; "DataBase Files (*.MDB)" becomes "DataBase Files", and a bracket at
        // position 0 leaves the description whole.
        if (bracket > 0)
            description = description.left(bracket).trimmed();
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            patterns << pattern;
            // A pattern with capitals is followed by its lower-case form, so "*.MDB" gives
            // "DataBase Files (*.MDB *.mdb)".
            if (pattern.toLower() != pattern)
                patterns << pattern.toLower();
        }
        filters << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    const QString qtFilter = filters.join(QStringLiteral(";;"));
    Prompter& prompter = Prompter::instance();
    return save ? prompter.saveFileName(title, initialFile, qtFilter)
                : prompter.openFileName(title, initialFile, qtFilter);
}
