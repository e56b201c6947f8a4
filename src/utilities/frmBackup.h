#pragma once

#include "utilities/BackupListFile.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSettings;
class QSpinBox;
class QTabWidget;

// "Backup Files": the backup manager. Prepared by BackupMgrConfig for a backup (the files to
// save) or a restore (the names to bring back and the folder to put them in), then shown
// modally; BackupDone tells whether an operation completed. Backups go into a dated generation
// sub-folder of the backup folder (see BackupGenerations), of which the newest spnBackupsToKeep
// are kept; a restore reads the generation chosen in cmbGeneration, newest first, and replaces
// the files all together or not at all.
class frmBackup : public QDialog {
    Q_OBJECT
public:
    struct Context {
        QString ProgramFolder;
        // The folder for temporary files; the program folder when empty.
        QString TempFolder;
        // The per-user settings ("Settings"/"ConfirmExit", "Settings"/"LastBackupLocation").
        QSettings* Settings = nullptr;
    };

    frmBackup(const Context& context, QWidget* parent = nullptr);
    ~frmBackup() override;

    void BackupMgrConfig(const QString& targetDir, const QString& backupFileList, bool backupFlag);
    bool IsBackupMgrRunning() const { return m_running; }

    bool BackupFlag = true;
    QString BackupFileList;
    QString AppPath;
    bool BackupDone = false;

protected:
    // Closing: asks for confirmation when nothing was done, then saves the settings.
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void addEntry(const QString& path, int flag);
    QList<BackupListEntry> entries() const;
    void resetRecurse();
    void refreshGenerations();
    QString PromptForNewFolder(const QString& startFolder);
    QString chooseFolder(const QString& start, bool withFiles, QStringList* files);

    void cmdSelectFile_Click();
    void cmdAdd_Click();
    void cmdEdit_Click();
    void cmdDelete_Click();
    void cmdClear_Click();
    void lstBackupFiles_Select();
    void chkRecurse_Click();
    void cmdSaveList_Click();
    void cmdSaveListAs_Click();
    void cmdLoadList_Click();
    void cmdClearConfig_Click();
    void cmdSaveINI_Click();
    void cmdSaveINIAs_Click();
    void cmdLoadINI_Click();
    void cmdAction_Click();
    bool BuildFileList(QStringList& files);
    void deleteOldGenerations(const QString& folder, const QString& written);
    void saveSettings();
    void Unload();

    Context m_context;
    bool m_running = true;
    bool m_confirmExit = true;
    bool m_unloaded = false;
    int m_defaultFlag = 0;
    QString m_neutralRecurseCaption;

    QTabWidget* tabTab;
    QGroupBox* frmBackupFile;
    QLineEdit* txtListFile;
    QListWidget* lstBackupFiles;
    QPushButton* cmdSelectFile;
    QPushButton* cmdAdd;
    QPushButton* cmdEdit;
    QPushButton* cmdDelete;
    QPushButton* cmdClear;
    QPushButton* cmdLoadList;
    QPushButton* cmdSaveList;
    QPushButton* cmdSaveListAs;
    QCheckBox* chkRecurse;
    QLineEdit* txtDestination;
    QPushButton* cmdNewFolder;
    QPushButton* cmdFolders;
    QGroupBox* frmRestoreOptions;
    QComboBox* cmbGeneration;
    QLineEdit* txtRestoreDestination;
    QPushButton* cmdNewFolderRestore;
    QPushButton* cmdFoldersRestore;
    QLineEdit* txtININame;
    QPushButton* cmdLoadINI;
    QPushButton* cmdSaveINI;
    QPushButton* cmdSaveINIAs;
    QPushButton* cmdClearConfig;
    QPushButton* cmdAction;
    QCheckBox* chkHiddenFiles;
    QCheckBox* chkSystemFiles;
    QSpinBox* spnBackupsToKeep;
    QLabel* lblBackupTip;
    QPushButton* cmdMore;
    QPushButton* cmdClose;
};
