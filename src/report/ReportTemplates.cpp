/*
 * Lists the report templates built into the Qt resource folder :/reports. Each one is offered as a
 * file for a program folder, with a writer that copies the resource's bytes to the given path.
 */
#include "report/ReportTemplates.h"

#include <QDir>
#include <QFile>

namespace {
const QString kResourceFolder = QStringLiteral(":/reports");
}

QStringList ReportTemplates::names() {
    // Files only, sorted by name.
    return QDir(kResourceFolder).entryList(QDir::Files, QDir::Name);
}

QList<ProgramFolder::DeliveredFile> ReportTemplates::DeliveredFiles() {
    QList<ProgramFolder::DeliveredFile> files;
    for (const QString& name : names())
        files.append({name,
                      [name](const QString& path, QString* error) {
                          QFile source(kResourceFolder + QLatin1Char('/') + name);
                          QFile target(path);
                          // A copy counts as done only when all bytes of the resource are written;
                          // otherwise *error gets the target file's error text.
                          if (source.open(QIODevice::ReadOnly) &&
                              target.open(QIODevice::WriteOnly) &&
                              target.write(source.readAll()) == source.size())
                              return true;
                          *error = target.errorString();
                          return false;
                      },
                      false, true});
    return files;
}
