#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The folder that holds the databases, the Archive folder, the report templates and the other
// delivered files.
class ProgramFolder {
public:
    // A file the program delivers: written by `create` into a new program folder.
    struct DeliveredFile {
        QString name;
        std::function<bool(const QString& path, QString* error)> create;
    };

    // The folder chosen by "--home DIR" in the arguments, else by TAVRIN_HOME, else the
    // per-user application data folder.
    static QString resolve(const QStringList& arguments);

    static void setPath(const QString& folder);
    static QString path();
    // The folder followed by the platform separator and the name.
    static QString filePath(const QString& name);

    // Creates the folder when missing and writes every delivered file that is not there yet.
    // A file is written under a temporary name and renamed, so a failure leaves no half file.
    static bool prepare(const QList<DeliveredFile>& delivered, QString* error);
};
