#pragma once

#include <QString>

class QSettings;

// The backup manager's settings: per-user values (group "Settings": "ConfirmExit" as
// "True"/"False", "LastBackupLocation" and "BackupsToKeep", the number of generations a backup
// folder keeps) and the program configuration INI file (section
// "BackupManager": "ArchivePath", "BackupIncludeSystemFiles", "BackupIncludeHiddenFiles").
// Errors come back as text for the window to show.
class BackupMgrConfig {
public:
    static constexpr int kMaxBackupsToKeep = 999;

    struct ProgramConfiguration {
        QString ArchivePath;
        bool IncludeSystemFiles = false;
        bool IncludeHiddenFiles = false;
    };

    explicit BackupMgrConfig(QSettings& settings);

    // Empty when none is stored; `error` gets the failure's description.
    QString ReadLastBackupLocation(QString* error) const;
    // 10 when none is stored; from 1 to 999.
    int ReadBackupsToKeep() const;
    // Empty on success, else the failure's description.
    QString Save(bool confirmExit, const QString& lastBackupLocation, int backupsToKeep);

    // One value of an INI file (at most 255 characters, ending at the first NUL); the default
    // when the file, section or key is missing. A file that cannot be read gives an empty string
    // and the error's text in `error`.
    static QString ReadINIValue(const QString& file, const QString& section, const QString& key,
                                const QString& defaultValue, QString* error);
    // Sets one value, keeping the rest of the file as it is. A value holding a line break is
    // refused. Empty on success, else the error's text.
    static QString WriteINIValue(const QString& file, const QString& section, const QString& key,
                                 const QString& value);

    static QString SaveProgramConfiguration(const QString& file,
                                            const ProgramConfiguration& configuration);
    static ProgramConfiguration LoadProgramConfiguration(const QString& file, QString* error);

private:
    QSettings& m_settings;
};
