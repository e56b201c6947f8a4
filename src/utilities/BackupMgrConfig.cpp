/*
 * Keeps the backup manager's settings in two stores. Per-user values live in the QSettings passed
 * to the constructor, under the group "Settings"; program configuration values live in an INI file
 * handled through modINIProcessor and an INIMatrix. The QSettings readers check the status before
 * reading, and Save checks it after sync. The INI functions read the whole file, look up or change
 * one key, and for a change write the whole matrix back. SaveProgramConfiguration and
 * LoadProgramConfiguration repeat those per-key calls over the "BackupManager" section.
 */
#include "utilities/BackupMgrConfig.h"

#include "core/INIProcessor.h"
#include "utilities/BackupGenerations.h"

#include <QFileInfo>
#include <QSettings>
#include <algorithm>

namespace {
const QString kGroup = QStringLiteral("Settings");
const QString kSection = QStringLiteral("BackupManager");
constexpr int kMaxValueLength = 255;

// Callers use this only when the status is not NoError, so every status other than AccessError is
// reported as a damaged file.
QString statusText(QSettings::Status status) {
    return status == QSettings::AccessError ? QStringLiteral("Permission denied")
                                            : QStringLiteral("The settings file is damaged");
}
} // namespace

BackupMgrConfig::BackupMgrConfig(QSettings& settings) : m_settings(settings) {}

QString BackupMgrConfig::ReadLastBackupLocation(QString* error) const {
    // A settings file that failed to load gives an empty location, so the caller falls back to the
    // program folder.
    if (m_settings.status() != QSettings::NoError) {
        if (error)
            *error = statusText(m_settings.status());
        return QString();
    }
    return m_settings.value(kGroup + QStringLiteral("/LastBackupLocation")).toString();
}

int BackupMgrConfig::ReadBackupsToKeep() const {
    bool ok = false;
    const int keep = m_settings.value(kGroup + QStringLiteral("/BackupsToKeep")).toInt(&ok);
    // A stored value that is not a whole number gives the default of 10. A number is clamped to
    // the spin box's range: 0 or -5 become 1, and 5000 becomes 999.
    return ok ? std::clamp(keep, 1, kMaxBackupsToKeep) : BackupGenerations::kDefaultKeep;
}

QString BackupMgrConfig::Save(bool confirmExit, const QString& lastBackupLocation,
                              int backupsToKeep) {
    // The keys are written inside the group so they land at "Settings/BackupsToKeep" and so on,
    // the same paths the readers build from kGroup.
    m_settings.beginGroup(kGroup);
    m_settings.setValue(QStringLiteral("BackupsToKeep"), backupsToKeep);
    // Stored as the text "True" or "False", not as a bool. frmBackup treats anything but "False"
    // as on.
    m_settings.setValue(QStringLiteral("ConfirmExit"),
                        confirmExit ? QStringLiteral("True") : QStringLiteral("False"));
    m_settings.setValue(QStringLiteral("LastBackupLocation"), lastBackupLocation);
    m_settings.endGroup();
    // sync writes the values out now, so the status checked next reports this write's failure.
    m_settings.sync();
    return m_settings.status() == QSettings::NoError ? QString() : statusText(m_settings.status());
}

QString BackupMgrConfig::ReadINIValue(const QString& file, const QString& section,
                                      const QString& key, const QString& defaultValue,
                                      QString* error) {
    // A missing file is not an error: the default is returned, cut to 255 characters like a stored
    // value.
    if (!QFileInfo::exists(file))
        return defaultValue.left(kMaxValueLength);
    INIMatrix matrix;
    const INIResult read = modINIProcessor::ReadINIFile(matrix, file);
    if (!read.ok()) {
        if (error)
            *error = read.Description;
        // A read failure returns an empty string rather than the default. The error text is stored
        // only when a pointer is given.
        return QString();
    }
    const int index = matrix.FindSection(section);
    // The value is read only when both the section and the key are found; otherwise the default is
    // used.
    QString value = index >= 0 && matrix.FindKey(index, key) >= 0 ? matrix.GetValue(section, key)
                                                                  : defaultValue;
    // The value ends at its first NUL and is then cut to 255 characters. For example "C:\Back"
    // followed by a NUL and "up" gives "C:\Back".
    const qsizetype nul = value.indexOf(QChar(0));
    if (nul >= 0)
        value.truncate(nul);
    return value.left(kMaxValueLength);
}

QString BackupMgrConfig::WriteINIValue(const QString& file, const QString& section,
                                       const QString& key, const QString& value) {
    // Refused before the file is read, so the file is not touched.
    if (!INIMatrix::IsWritable(value))
        return QStringLiteral("The value of '%1' holds a line break and was not saved.").arg(key);
    INIMatrix matrix;
    // A missing file starts from an empty matrix, so the first write creates the file.
    if (QFileInfo::exists(file)) {
        const INIResult read = modINIProcessor::ReadINIFile(matrix, file);
        if (!read.ok())
            return read.Description;
    }
    matrix.AddSection(section);
    // A false result from SetValue is reported to the user as the section having no room for the
    // key.
    if (!matrix.SetValue(section, key, value))
        return QStringLiteral("There is no room for the key '%1' in the section '%2'.")
            .arg(key, section);
    const INIResult written = modINIProcessor::WriteINIFile(matrix, file);
    return written.ok() ? QString() : written.Description;
}

QString BackupMgrConfig::SaveProgramConfiguration(const QString& file,
                                                  const ProgramConfiguration& configuration) {
    // Each value is its own read, change and write of the file, and the first failure stops the
    // rest. A failure on a later key leaves the earlier keys already saved. Flags are stored as
    // "1" or "0".
    QString error =
        WriteINIValue(file, kSection, QStringLiteral("ArchivePath"), configuration.ArchivePath);
    if (error.isEmpty())
        error = WriteINIValue(file, kSection, QStringLiteral("BackupIncludeSystemFiles"),
                              configuration.IncludeSystemFiles ? QStringLiteral("1")
                                                               : QStringLiteral("0"));
    if (error.isEmpty())
        error = WriteINIValue(file, kSection, QStringLiteral("BackupIncludeHiddenFiles"),
                              configuration.IncludeHiddenFiles ? QStringLiteral("1")
                                                               : QStringLiteral("0"));
    return error;
}

BackupMgrConfig::ProgramConfiguration BackupMgrConfig::LoadProgramConfiguration(const QString& file,
                                                                                QString* error) {
    // All three reads share `error`, so a later failure overwrites an earlier one's text. A
    // missing file gives the defaults: both flags false and an empty path. Only exactly "1" turns
    // a flag on, so "true" or " 1" read as false.
    ProgramConfiguration configuration;
    const QString zero = QStringLiteral("0");
    configuration.IncludeSystemFiles =
        ReadINIValue(file, kSection, QStringLiteral("BackupIncludeSystemFiles"), zero, error) ==
        QStringLiteral("1");
    configuration.IncludeHiddenFiles =
        ReadINIValue(file, kSection, QStringLiteral("BackupIncludeHiddenFiles"), zero, error) ==
        QStringLiteral("1");
    configuration.ArchivePath =
        ReadINIValue(file, kSection, QStringLiteral("ArchivePath"), QString(), error);
    return configuration;
}
