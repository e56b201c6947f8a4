/*
 * Reads and writes the logon settings file, an INI file with the user name and password under the
 * Logon group. read() looks only in the program folder, while createDelivered() writes to any path
 * it is given.
 */
#include "shell/LogonDefaults.h"

#include "core/ProgramFolder.h"

#include <QFileInfo>
#include <QSettings>

namespace {
const QString kUserKey = QStringLiteral("Logon/UserName");
const QString kPasswordKey = QStringLiteral("Logon/Password");
} // namespace

LogonDefaults LogonDefaults::read() {
    const QString path = ProgramFolder::filePath(kLogonDefaultsFileName);
    // A missing file gives empty defaults, which isValid() rejects. A file without a user name is
    // rejected the same way.
    if (!QFileInfo::exists(path))
        return {};
    QSettings file(path, QSettings::IniFormat);
    return {file.value(kUserKey).toString(), file.value(kPasswordKey).toString()};
}

bool LogonDefaults::createDelivered(const QString& path, QString* error) {
    {
        QSettings file(path, QSettings::IniFormat);
        file.setValue(kUserKey, QStringLiteral("super"));
        file.setValue(kPasswordKey, QStringLiteral("mopt"));
        // sync() writes the file now, so status() reports a failed write here rather than when the
        // settings object is destroyed.
        file.sync();
        if (file.status() == QSettings::NoError)
            return true;
    }
    *error = QStringLiteral("The logon settings could not be written.");
    return false;
}
