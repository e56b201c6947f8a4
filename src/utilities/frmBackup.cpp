/*
 * The Backup Manager dialog, which either backs up or restores a list of files. BackupMgrConfig
 * reads the settings, fills the list and switches the controls to one of the two modes. Each list
 * item carries its flag in kFlagRole, and list files and INI configurations are loaded and saved
 * through BackupListFile and the static ::BackupMgrConfig. cmdAction_Click expands the list with
 * BuildFileList, then either writes a new generation with BackupGenerations or restores through
 * BackupCopier; after a successful backup it deletes the oldest generations. Settings are saved
 * before a backup starts and again once in Unload.
 */
#include "utilities/frmBackup.h"

#include "core/Clock.h"
#include "core/FileHelpers.h"
#include "core/RuntimeError.h"
#include "shell/InterruptedWork.h"
#include "shell/frmConfirmExit.h"
#include "ui/AccessibleNames.h"
#include "ui/ProgressWindowSink.h"
#include "ui/Prompter.h"
#include "ui/frmProgress.h"
#include "utilities/BackupCopier.h"
#include "utilities/BackupFileSearch.h"
#include "utilities/BackupGenerations.h"
#include "utilities/BackupMgrConfig.h"
#include "utilities/BackupPattern.h"
#include "utilities/frmCurrentFileWindow.h"
#include "utilities/frmSelectPath.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
const QString kCaption = QStringLiteral("Backup Manager");
// Filters are written as "description|patterns" pairs, and qtFilter turns them into the form the
// prompter takes.
const QString kListFilter = QStringLiteral(".txt Files (*.txt)|*.txt|All Files (*.*)|*.*");
const QString kINIFilter = QStringLiteral(".INI Files (*.ini)|*.ini|All Files (*.*)|*.*");
// The item data that holds an entry's flag: 0 or 1 for backup entries (1 also searches
// sub-folders), 2 for restore entries.
constexpr int kFlagRole = Qt::UserRole;

QPushButton* button(QWidget* parent, const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // With auto-default off, Enter triggers cmdAction, the dialog's one default button, and not
    // whichever button has focus.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* lineEdit(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

QString withSeparator(const QString& folder) {
    // For example "C:\Backup" becomes "C:\Backup\", and a folder already ending in the native
    // separator stays as it is.
    return folder.endsWith(QDir::separator()) ? folder : folder + QDir::separator();
}

void warn(const QString& text) {
    MsgBox(text, MsgButtons::OK, MsgIcon::Warning, kCaption);
}

void inform(const QString& text) {
    MsgBox(text, MsgButtons::OK, MsgIcon::Information, kCaption);
}

// The dialogs' filters are written "description|patterns|..."; the prompter takes Qt's form.
QString qtFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out.append(parts[i].left(parts[i].indexOf(QLatin1Char('('))).trimmed() +
                   QStringLiteral(" (") + QString(parts[i + 1]).replace(';', ' ') +
                   QLatin1Char(')'));
    return out.join(QStringLiteral(";;"));
}
} // namespace

frmBackup::frmBackup(const Context& context, QWidget* parent)
    : QDialog(parent), m_context(context) {
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral("Backup Files"));
    buildControls();
    // BackupDone stays false until a backup or restore succeeds; reject asks the user to confirm
    // exit only while it is false.
    BackupDone = false;
    m_running = true;
    // An empty temporary folder falls back to the program folder. Failing to create it only warns,
    // and the dialog still opens.
    if (m_context.TempFolder.isEmpty())
        m_context.TempFolder = m_context.ProgramFolder;
    if (!QDir().mkpath(m_context.TempFolder))
        warn(QStringLiteral("Error: Unable to create the folder '") + m_context.TempFolder +
             QLatin1Char('\''));
    // The names are matched by object name, so they depend on the setObjectName calls in
    // buildControls.
    SetAccessibleNames(this, {{"lstBackupFiles", "Files and folders in the list"},
                              {"txtListFile", "Backup/Restore List File"},
                              {"chkRecurse", "Descend into sub-folders"},
                              {"cmbGeneration", "Backup generation to restore"},
                              {"spnBackupsToKeep", "Backups to keep"},
                              {"txtRestoreDestination", "Restore to folder"},
                              {"txtDestination", "Back up to folder"},
                              {"cmdNewFolder", "New backup folder"},
                              {"cmdNewFolderRestore", "New restore folder"},
                              {"cmdFolders", "Choose the backup folder"},
                              {"cmdFoldersRestore", "Choose the restore folder"},
                              {"cmdLoadList", "Load list file"},
                              {"cmdLoadINI", "Load configuration"},
                              {"cmdSaveList", "Save list file"},
                              {"cmdSaveINI", "Save configuration"},
                              {"cmdSaveListAs", "Save list file as"},
                              {"cmdSaveINIAs", "Save configuration as"},
                              {"cmdClear", "Clear the list"},
                              {"cmdClearConfig", "Clear the configuration"}});
}

frmBackup::~frmBackup() {
    // Unload runs its work only once, so closing through reject and then destroying the dialog
    // saves the settings a single time.
    Unload();
}

void frmBackup::buildControls() {
    tabTab = new QTabWidget(this);
    tabTab->setObjectName(QStringLiteral("tabTab"));

    auto* main = new QWidget(tabTab);
    frmBackupFile = new QGroupBox(QStringLiteral("Backup File List"), main);
    frmBackupFile->setObjectName(QStringLiteral("frmBackupFile"));
    txtListFile = lineEdit(frmBackupFile, QStringLiteral("txtListFile"));
    // Both file name boxes take at most 255 characters (the same limit applies to txtININame).
    txtListFile->setMaxLength(255);
    lstBackupFiles = new QListWidget(frmBackupFile);
    lstBackupFiles->setObjectName(QStringLiteral("lstBackupFiles"));
    // Extended selection lets Delete remove several entries at once.
    lstBackupFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cmdSelectFile =
        button(frmBackupFile, QStringLiteral("cmdSelectFile"), QStringLiteral("Files..."));
    cmdAdd = button(frmBackupFile, QStringLiteral("cmdAdd"), QStringLiteral("Add"));
    cmdEdit = button(frmBackupFile, QStringLiteral("cmdEdit"), QStringLiteral("Edit"));
    cmdDelete = button(frmBackupFile, QStringLiteral("cmdDelete"), QStringLiteral("Delete"));
    cmdClear = button(frmBackupFile, QStringLiteral("cmdClear"), QStringLiteral("Clear"));
    cmdLoadList = button(frmBackupFile, QStringLiteral("cmdLoadList"), QStringLiteral("Load..."));
    cmdSaveList = button(frmBackupFile, QStringLiteral("cmdSaveList"), QStringLiteral("Save"));
    cmdSaveListAs =
        button(frmBackupFile, QStringLiteral("cmdSaveListAs"), QStringLiteral("Save As..."));
    chkRecurse = new QCheckBox(frmBackupFile);
    chkRecurse->setObjectName(QStringLiteral("chkRecurse"));
    auto* listGrid = new QGridLayout(frmBackupFile);
    listGrid->addWidget(new QLabel(QStringLiteral("Backup/Restore List File"), frmBackupFile), 0,
                        0);
    listGrid->addWidget(txtListFile, 0, 1, 1, 3);
    listGrid->addWidget(lstBackupFiles, 1, 0, 5, 3);
    listGrid->addWidget(cmdSelectFile, 1, 3);
    listGrid->addWidget(cmdAdd, 2, 3);
    listGrid->addWidget(cmdEdit, 3, 3);
    listGrid->addWidget(cmdDelete, 4, 3);
    listGrid->addWidget(cmdClear, 5, 3);
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(cmdLoadList);
    listButtons->addWidget(cmdSaveList);
    listButtons->addWidget(cmdSaveListAs);
    listGrid->addLayout(listButtons, 6, 0, 1, 4);
    listGrid->addWidget(new QLabel(QStringLiteral("Process sub-folders:"), frmBackupFile), 7, 0);
    listGrid->addWidget(chkRecurse, 7, 1, 1, 3);

    auto* backupFrame = new QGroupBox(QStringLiteral("Backup"), main);
    txtDestination = lineEdit(backupFrame, QStringLiteral("txtDestination"));
    cmdNewFolder = button(backupFrame, QStringLiteral("cmdNewFolder"), QStringLiteral("New"));
    cmdFolders = button(backupFrame, QStringLiteral("cmdFolders"), QStringLiteral("Folders..."));
    auto* backupGrid = new QGridLayout(backupFrame);
    backupGrid->addWidget(new QLabel(QStringLiteral("Location of Backup"), backupFrame), 0, 0);
    backupGrid->addWidget(txtDestination, 1, 0);
    backupGrid->addWidget(cmdNewFolder, 1, 1);
    backupGrid->addWidget(cmdFolders, 1, 2);

    frmRestoreOptions = new QGroupBox(QStringLiteral("Restore"), main);
    frmRestoreOptions->setObjectName(QStringLiteral("frmRestoreOptions"));
    cmbGeneration = new QComboBox(frmRestoreOptions);
    cmbGeneration->setObjectName(QStringLiteral("cmbGeneration"));
    txtRestoreDestination = lineEdit(frmRestoreOptions, QStringLiteral("txtRestoreDestination"));
    cmdNewFolderRestore =
        button(frmRestoreOptions, QStringLiteral("cmdNewFolderRestore"), QStringLiteral("New"));
    cmdFoldersRestore = button(frmRestoreOptions, QStringLiteral("cmdFoldersRestore"),
                               QStringLiteral("Folders..."));
    auto* restoreGrid = new QGridLayout(frmRestoreOptions);
    restoreGrid->addWidget(
        new QLabel(QStringLiteral("Restore from this Backup"), frmRestoreOptions), 0, 0);
    restoreGrid->addWidget(cmbGeneration, 1, 0, 1, 3);
    restoreGrid->addWidget(
        new QLabel(QStringLiteral("Restore Files to this Location"), frmRestoreOptions), 2, 0);
    restoreGrid->addWidget(txtRestoreDestination, 3, 0);
    restoreGrid->addWidget(cmdNewFolderRestore, 3, 1);
    restoreGrid->addWidget(cmdFoldersRestore, 3, 2);

    auto* configFrame = new QGroupBox(QStringLiteral("Program Configuration"), main);
    txtININame = lineEdit(configFrame, QStringLiteral("txtININame"));
    txtININame->setMaxLength(255);
    cmdLoadINI = button(configFrame, QStringLiteral("cmdLoadINI"), QStringLiteral("Load..."));
    cmdSaveINI = button(configFrame, QStringLiteral("cmdSaveINI"), QStringLiteral("Save"));
    cmdSaveINIAs =
        button(configFrame, QStringLiteral("cmdSaveINIAs"), QStringLiteral("Save As..."));
    cmdClearConfig = button(configFrame, QStringLiteral("cmdClearConfig"), QStringLiteral("Clear"));
    auto* configGrid = new QGridLayout(configFrame);
    configGrid->addWidget(new QLabel(QStringLiteral("Program Configuration File"), configFrame), 0,
                          0, 1, 4);
    configGrid->addWidget(txtININame, 1, 0, 1, 4);
    configGrid->addWidget(cmdLoadINI, 2, 0);
    configGrid->addWidget(cmdSaveINI, 2, 1);
    configGrid->addWidget(cmdSaveINIAs, 2, 2);
    configGrid->addWidget(cmdClearConfig, 2, 3);

    // The caption is set again by BackupMgrConfig, to "&Backup" or "&Restore".
    cmdAction = button(main, QStringLiteral("cmdAction"), QStringLiteral("&Backup"));
    cmdAction->setDefault(true);
    cmdAction->setToolTip(QStringLiteral("Perform backup/restore"));

    auto* mainLayout = new QGridLayout(main);
    mainLayout->addWidget(frmBackupFile, 0, 0, 3, 1);
    mainLayout->addWidget(backupFrame, 0, 1);
    mainLayout->addWidget(frmRestoreOptions, 1, 1);
    mainLayout->addWidget(configFrame, 2, 1);
    mainLayout->addWidget(cmdAction, 3, 1, Qt::AlignRight);
    tabTab->addTab(main, QStringLiteral("Backup"));

    auto* options = new QWidget(tabTab);
    auto* optionsFrame = new QGroupBox(QStringLiteral("Backup"), options);
    chkHiddenFiles = new QCheckBox(QStringLiteral("Include hidden files"), optionsFrame);
    chkHiddenFiles->setObjectName(QStringLiteral("chkHiddenFiles"));
    chkSystemFiles = new QCheckBox(QStringLiteral("Include system files"), optionsFrame);
    chkSystemFiles->setObjectName(QStringLiteral("chkSystemFiles"));
    spnBackupsToKeep = new QSpinBox(optionsFrame);
    spnBackupsToKeep->setObjectName(QStringLiteral("spnBackupsToKeep"));
    // The range matches the clamp in ReadBackupsToKeep. The value stays 10 until the settings are
    // read.
    spnBackupsToKeep->setRange(1, ::BackupMgrConfig::kMaxBackupsToKeep);
    spnBackupsToKeep->setValue(BackupGenerations::kDefaultKeep);
    spnBackupsToKeep->setToolTip(QStringLiteral("After a backup, older backups in the backup "
                                                "folder beyond this number are deleted"));
    auto* keepLabel = new QLabel(QStringLiteral("Backups to &keep:"), optionsFrame);
    keepLabel->setBuddy(spnBackupsToKeep);
    auto* keepRow = new QHBoxLayout;
    keepRow->addWidget(keepLabel);
    keepRow->addWidget(spnBackupsToKeep);
    keepRow->addStretch();
    auto* optionsLayout = new QVBoxLayout(optionsFrame);
    optionsLayout->addWidget(chkHiddenFiles);
    optionsLayout->addWidget(chkSystemFiles);
    optionsLayout->addLayout(keepRow);
    auto* optionsPage = new QVBoxLayout(options);
    optionsPage->addWidget(optionsFrame);
    optionsPage->addStretch();
    tabTab->addTab(options, QStringLiteral("Options"));

    auto* information = new QWidget(tabTab);
    lblBackupTip = new QLabel(information);
    lblBackupTip->setObjectName(QStringLiteral("lblBackupTip"));
    lblBackupTip->setWordWrap(true);
    // Plain text, so the tip is shown exactly as written and never as rich text.
    lblBackupTip->setTextFormat(Qt::PlainText);
    cmdMore =
        button(information, QStringLiteral("cmdMore"), QStringLiteral("More on Backup Manager..."));
    auto* informationLayout = new QVBoxLayout(information);
    informationLayout->addWidget(lblBackupTip);
    informationLayout->addStretch();
    informationLayout->addWidget(cmdMore, 0, Qt::AlignRight);
    tabTab->addTab(information, QStringLiteral("Information"));

    cmdClose = button(this, QStringLiteral("cmdClose"), QStringLiteral("&Close"));
    cmdClose->setToolTip(QStringLiteral("Close the Backup Manager"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabTab);
    layout->addWidget(cmdClose, 0, Qt::AlignRight);

    connect(cmdSelectFile, &QPushButton::clicked, this, &frmBackup::cmdSelectFile_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &frmBackup::cmdAdd_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &frmBackup::cmdEdit_Click);
    // A double-click edits the entry, the same as the Edit button.
    connect(lstBackupFiles, &QListWidget::itemDoubleClicked, this, &frmBackup::cmdEdit_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmBackup::cmdDelete_Click);
    connect(cmdClear, &QPushButton::clicked, this, &frmBackup::cmdClear_Click);
    // Moving to another entry refreshes the sub-folder check box for that entry.
    connect(lstBackupFiles, &QListWidget::currentRowChanged, this,
            &frmBackup::lstBackupFiles_Select);
    // `clicked` fires only on user clicks, so the setChecked call in lstBackupFiles_Select does
    // not write a flag back.
    connect(chkRecurse, &QCheckBox::clicked, this, &frmBackup::chkRecurse_Click);
    connect(cmdSaveList, &QPushButton::clicked, this, &frmBackup::cmdSaveList_Click);
    connect(cmdSaveListAs, &QPushButton::clicked, this, &frmBackup::cmdSaveListAs_Click);
    connect(cmdLoadList, &QPushButton::clicked, this, &frmBackup::cmdLoadList_Click);
    connect(cmdClearConfig, &QPushButton::clicked, this, &frmBackup::cmdClearConfig_Click);
    connect(cmdSaveINI, &QPushButton::clicked, this, &frmBackup::cmdSaveINI_Click);
    connect(cmdSaveINIAs, &QPushButton::clicked, this, &frmBackup::cmdSaveINIAs_Click);
    connect(cmdLoadINI, &QPushButton::clicked, this, &frmBackup::cmdLoadINI_Click);
    connect(cmdAction, &QPushButton::clicked, this, &frmBackup::cmdAction_Click);
    // QDialog's close goes through reject, so the Close button, Escape and the window's close box
    // all get the same exit check.
    connect(cmdClose, &QPushButton::clicked, this, &frmBackup::close);
    connect(cmdMore, &QPushButton::clicked, this, [] {
        inform(QStringLiteral("The Backup Manager copies the program's databases, or any list of "
                              "files, to a backup folder and copies them back."));
    });
    connect(cmdFolders, &QPushButton::clicked, this, [this] {
        // The folder picker without file selection. Cancelling returns an empty string, which
        // leaves the text as it is.
        const QString folder = chooseFolder(txtDestination->text(), false, nullptr);
        if (!folder.isEmpty())
            txtDestination->setText(folder);
    });
    connect(cmdFoldersRestore, &QPushButton::clicked, this, [this] {
        const QString folder = chooseFolder(txtRestoreDestination->text(), false, nullptr);
        if (!folder.isEmpty())
            txtRestoreDestination->setText(folder);
    });
    connect(cmdNewFolder, &QPushButton::clicked, this, [this] {
        const QString folder = PromptForNewFolder(txtDestination->text());
        if (!folder.isEmpty())
            txtDestination->setText(folder);
    });
    connect(cmdNewFolderRestore, &QPushButton::clicked, this, [this] {
        const QString folder = PromptForNewFolder(txtRestoreDestination->text());
        if (!folder.isEmpty())
            txtRestoreDestination->setText(folder);
    });
    // Every change to the backup folder re-lists the generations for restoring. In backup mode the
    // combo box is just cleared.
    connect(txtDestination, &QLineEdit::textChanged, this, &frmBackup::refreshGenerations);
}

void frmBackup::BackupMgrConfig(const QString& targetDir, const QString& backupFileList,
                                bool backupFlag) {
    QString error;
    QString lastBackupLocation;
    if (m_context.Settings) {
        ::BackupMgrConfig settings(*m_context.Settings);
        lastBackupLocation = settings.ReadLastBackupLocation(&error);
        // A user who ticked "Do not show this dialog in future" is not asked again.
        m_confirmExit = m_context.Settings
                            ->value(QStringLiteral("Settings/ConfirmExit"), QStringLiteral("True"))
                            .toString() != QStringLiteral("False");
        spnBackupsToKeep->setValue(settings.ReadBackupsToKeep());
    }
    // Without a QSettings, `error` stays empty, the last location stays empty and the keep count
    // keeps its default of 10.
    if (!error.isEmpty())
        warn(QStringLiteral("Error reading from registry (75): ") + error);

    AppPath = withSeparator(QDir::toNativeSeparators(m_context.ProgramFolder));
    // A stored location shorter than two characters, empty included, gives the program folder.
    txtDestination->setText(lastBackupLocation.size() < 2 ? AppPath : lastBackupLocation);

    BackupFileList = backupFileList;
    BackupFlag = backupFlag;
    frmBackupFile->setEnabled(true);
    lstBackupFiles->setEnabled(true);
    cmdSelectFile->setEnabled(true);
    // The check box stays disabled until a backup entry with wildcards is selected.
    chkRecurse->setEnabled(false);
    // New entries get 0 (named folder only) when backing up and 2 when restoring.
    m_defaultFlag = backupFlag ? 0 : 2;

    // For example "a.mdb;b.mdb;" adds two entries, because the empty piece after the last ";" is
    // skipped. "a;;b" adds an empty entry between them. An empty list string adds nothing.
    const QStringList pieces = backupFileList.split(QLatin1Char(';'));
    for (int i = 0; i < pieces.size(); ++i)
        if (i + 1 < pieces.size() || !pieces[i].isEmpty())
            addEntry(pieces[i], m_defaultFlag);

    tabTab->setCurrentIndex(0);
    QStringList tip;
    const QString caption = backupFlag ? QStringLiteral("Backup") : QStringLiteral("Restore");
    tabTab->setTabText(0, caption);
    cmdNewFolder->setEnabled(backupFlag);
    chkHiddenFiles->setEnabled(backupFlag);
    chkSystemFiles->setEnabled(backupFlag);
    spnBackupsToKeep->setEnabled(backupFlag);
    // The restore options work only in restore mode, and the backup-only controls above only in
    // backup mode.
    frmRestoreOptions->setEnabled(!backupFlag);
    if (backupFlag) {
        tip << QStringLiteral("1. Use the Backup File List 'Files...' and 'Add' buttons to add "
                              "files and\\or folders to backup.")
            << QStringLiteral("2. Select the archive to backup to, using the Archive 'Files...' "
                              "button or enter a new name.")
            << QStringLiteral("3. Click the 'Backup' button to begin.")
            << QStringLiteral("4. If backing up to multiple volumes, remember to label each disk "
                              "(#1, #2, ...) to keep them in order.");
    } else {
        // The restore target comes from the argument, or the program folder when it is empty.
        txtRestoreDestination->setText(targetDir.isEmpty() ? AppPath : targetDir);
        tip << QStringLiteral("1. Use the Restore File List 'Files...' and 'Add' buttons if "
                              "needed to add files to restore, e.g. *.* = all files.")
            << QStringLiteral("2. Select the archive to restore from, using the Archive "
                              "'Files...' button.")
            << QStringLiteral("3. Use the Archive 'Folders...' button to specify the folder to "
                              "restore to. If the Destination is left blank the path stored for "
                              "each file in the archive is used for that file.")
            << QStringLiteral("4. Click the 'Restore' button to begin.");
    }
    lblBackupTip->setText(tip.join(QLatin1Char('\n')) +
                          QStringLiteral("\n\nNote: backup and restore operations are case "
                                         "sensitive on paths and filenames."));
    frmBackupFile->setTitle(caption + QStringLiteral(" File List"));
    cmdAction->setText(QLatin1Char('&') + caption);
    resetRecurse();
    // The caption resetRecurse just set is kept as the neutral one.
    m_neutralRecurseCaption = chkRecurse->text();
    lstBackupFiles->setToolTip(QString());
    cmdAction->setEnabled(true);
    // The setText on txtDestination above already ran refreshGenerations before BackupFlag was
    // set; this call lists the generations for the mode just chosen.
    refreshGenerations();
}

void frmBackup::addEntry(const QString& path, int flag) {
    auto* item = new QListWidgetItem(path, lstBackupFiles);
    item->setData(kFlagRole, flag);
}

// Entries come in display order, each with the flag stored on its item.
QList<BackupListEntry> frmBackup::entries() const {
    QList<BackupListEntry> list;
    for (int row = 0; row < lstBackupFiles->count(); ++row)
        list.append({lstBackupFiles->item(row)->text(),
                     lstBackupFiles->item(row)->data(kFlagRole).toInt()});
    return list;
}

void frmBackup::resetRecurse() {
    chkRecurse->setChecked(false);
    chkRecurse->setText(
        QStringLiteral("(descend into sub-folders - list item does not contain '*' or '?')"));
    chkRecurse->setEnabled(false);
    lstBackupFiles->setToolTip(QString());
}

void frmBackup::refreshGenerations() {
    cmbGeneration->clear();
    if (BackupFlag)
        return;
    // An empty backup folder box means the program folder.
    const QString folder = txtDestination->text().isEmpty() ? AppPath : txtDestination->text();
    const QStringList generations = BackupGenerations::List(folder);
    // With no complete generation, the folder itself is offered, cleaned and with native
    // separators, so files backed up straight into it can still be restored.
    if (generations.isEmpty())
        cmbGeneration->addItem(QDir::toNativeSeparators(QDir::cleanPath(folder)));
    else
        cmbGeneration->addItems(generations);
}

// Returns an empty string when the picker is cancelled, and `files` is filled only when it is
// given and the picker was not cancelled. An empty start opens at the program folder.
QString frmBackup::chooseFolder(const QString& start, bool withFiles, QStringList* files) {
    frmSelectPath dialog(this);
    dialog.SetFileSelection(withFiles);
    dialog.SetFolder(start.isEmpty() ? AppPath : start);
    dialog.exec();
    if (dialog.Cancel)
        return QString();
    if (files)
        *files = dialog.SelectedFiles();
    return dialog.Folder();
}

QString frmBackup::PromptForNewFolder(const QString& startFolder) {
    // The proposal is the start folder, or the current folder when there is none, ending in a
    // separator so the user only types the new name.
    const QString proposal = withSeparator(
        startFolder.isEmpty() ? QDir::toNativeSeparators(QDir::currentPath()) : startFolder);
    const std::optional<QString> answer =
        Prompter::instance().input(QStringLiteral("Enter the name of the new folder:"),
                                   QStringLiteral("New Folder"), proposal);
    // Cancelling, an empty answer and an existing path all return an empty string without a
    // message.
    if (!answer || answer->isEmpty() || QFileInfo::exists(*answer))
        return QString();
    // mkpath also creates any missing parent folders.
    if (!QDir().mkpath(*answer)) {
        warn(QStringLiteral("Error creating folder: Permission denied"));
        return QString();
    }
    return *answer;
}

void frmBackup::cmdSelectFile_Click() {
    QStringList files;
    // The picker starts at the backup folder.
    const QString folder = chooseFolder(txtDestination->text(), true, &files);
    if (folder.isEmpty())
        return;
    // Choosing a folder with no files adds the whole folder as "folder\*.*".
    if (files.isEmpty())
        addEntry(withSeparator(folder) + QStringLiteral("*.*"), m_defaultFlag);
    for (const QString& file : files)
        addEntry(withSeparator(folder) + file, m_defaultFlag);
}

void frmBackup::cmdAdd_Click() {
    const std::optional<QString> answer = Prompter::instance().input(
        QStringLiteral("Enter filename to add to list (wildcards permitted):"), kCaption,
        QString());
    if (answer && !answer->isEmpty())
        addEntry(*answer, m_defaultFlag);
}

void frmBackup::cmdEdit_Click() {
    QListWidgetItem* item = lstBackupFiles->currentItem();
    if (!item)
        return;
    const std::optional<QString> answer = Prompter::instance().input(
        QStringLiteral("Edit filename (wildcards permitted):"), kCaption, item->text());
    if (answer && !answer->isEmpty()) {
        item->setText(*answer);
        // The recurse box is refreshed, since the edit may have added or removed wildcards. The
        // item's flag is kept as it was.
        lstBackupFiles_Select();
    }
}

void frmBackup::cmdDelete_Click() {
    // Deleting a QListWidgetItem removes it from the list.
    qDeleteAll(lstBackupFiles->selectedItems());
    resetRecurse();
}

void frmBackup::cmdClear_Click() {
    // Clearing the list also clears the list file name, so Save does nothing until a name is set
    // again.
    txtListFile->clear();
    lstBackupFiles->clear();
    resetRecurse();
}

void frmBackup::keyPressEvent(QKeyEvent* event) {
    // Delete removes entries only while the list has focus. Every other key goes to the dialog as
    // usual.
    if (event->key() == Qt::Key_Delete && lstBackupFiles->hasFocus()) {
        cmdDelete_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmBackup::lstBackupFiles_Select() {
    QListWidgetItem* item = lstBackupFiles->currentItem();
    // Only backup entries have the sub-folder choice, so restore mode ignores the selection.
    if (!BackupFlag || !item)
        return;
    lstBackupFiles->setToolTip(item->text());
    if (BackupPattern::HasWildcards(item->text())) {
        chkRecurse->setEnabled(true);
        // The box is ticked when the entry's flag is 1, and the caption names the entry's file
        // pattern and its folder.
        chkRecurse->setChecked(item->data(kFlagRole).toInt() == 1);
        chkRecurse->setText(QStringLiteral("Add files matching '") + GetFileName(item->text()) +
                            QStringLiteral("' in sub-folders of '") + GetFolderPart(item->text()) +
                            QLatin1Char('\''));
    } else {
        resetRecurse();
        lstBackupFiles->setToolTip(item->text());
    }
}

void frmBackup::chkRecurse_Click() {
    // Ticking sets the current entry's flag to 1, and unticking sets it to 0.
    if (QListWidgetItem* item = lstBackupFiles->currentItem())
        item->setData(kFlagRole, chkRecurse->isChecked() ? 1 : 0);
}

void frmBackup::cmdSaveList_Click() {
    // Without a list file name nothing is saved; Save As first picks a name and then comes here.
    if (txtListFile->text().isEmpty())
        return;
    const QString error = BackupListFile::Write(txtListFile->text(), entries());
    if (!error.isEmpty())
        warn(error);
}

void frmBackup::cmdSaveListAs_Click() {
    // Save As does nothing when the list is empty.
    if (lstBackupFiles->count() == 0)
        return;
    const QString file =
        Prompter::instance().saveFileName(QStringLiteral("Save"), AppPath, qtFilter(kListFilter));
    if (file.isEmpty())
        return;
    txtListFile->setText(file);
    cmdSaveList_Click();
}

void frmBackup::cmdLoadList_Click() {
    const QString file =
        Prompter::instance().openFileName(QStringLiteral("Open"), AppPath, qtFilter(kListFilter));
    if (file.isEmpty())
        return;
    // The mode's default flag goes to lines without ";". After each bad line the user chooses Yes
    // to go on reading.
    const BackupListFile::ReadResult read =
        BackupListFile::Read(file, m_defaultFlag, [](const QString& message) {
            return MsgBox(message, MsgButtons::YesNo, MsgIcon::Warning, kCaption, 2) ==
                   MsgAnswer::Yes;
        });
    if (!read.OpenError.isEmpty()) {
        warn(read.OpenError);
        return;
    }
    // Loaded entries are added after the current ones, duplicates included, even when the read
    // stopped early.
    for (const BackupListEntry& entry : read.entries)
        addEntry(entry.path, entry.flag);
    txtListFile->setText(file);
    bool information = false;
    const QString summary = BackupListFile::Summary(file, read, &information);
    if (!summary.isEmpty())
        MsgBox(summary, MsgButtons::OK, information ? MsgIcon::Information : MsgIcon::Warning,
               kCaption);
}

void frmBackup::cmdClearConfig_Click() {
    txtININame->clear();
    cmdClear_Click();
    chkHiddenFiles->setChecked(false);
    chkSystemFiles->setChecked(false);
}

void frmBackup::cmdSaveINI_Click() {
    const QString name = txtININame->text();
    if (name.isEmpty()) {
        inform(QStringLiteral("There is no .INI name specified. Operation aborted."));
        return;
    }
    QStringList missing;
    // Both the list file name and the backup folder are needed, and every missing one is reported
    // in a single message.
    if (txtListFile->text().isEmpty())
        missing << QStringLiteral("ListFileName required");
    if (txtDestination->text().isEmpty())
        missing << QStringLiteral("ArchivePath") + QStringLiteral(" required");
    if (!missing.isEmpty()) {
        QString text = QStringLiteral("Error saving configuration .INI '") + name +
                       QStringLiteral("'. Errors collection follows: ");
        for (const QString& item : missing)
            text += QStringLiteral("\n\n- ") + item;
        warn(text);
        return;
    }
    const QString error = ::BackupMgrConfig::SaveProgramConfiguration(
        name, {txtDestination->text(), chkSystemFiles->isChecked(), chkHiddenFiles->isChecked()});
    if (!error.isEmpty())
        warn(QStringLiteral("Error: ") + error);
}

void frmBackup::cmdSaveINIAs_Click() {
    const QString file =
        Prompter::instance().saveFileName(QStringLiteral("Save"), AppPath, qtFilter(kINIFilter));
    if (file.isEmpty())
        return;
    txtININame->setText(file);
    cmdSaveINI_Click();
}

void frmBackup::cmdLoadINI_Click() {
    const QString file =
        Prompter::instance().openFileName(QStringLiteral("Load"), AppPath, qtFilter(kINIFilter));
    if (file.isEmpty())
        return;
    // A name typed in the open dialog may not exist on disk.
    if (!QFileInfo::exists(file)) {
        inform(QStringLiteral(".INI not found. Operation aborted."));
        return;
    }
    QString error;
    const ::BackupMgrConfig::ProgramConfiguration configuration =
        ::BackupMgrConfig::LoadProgramConfiguration(file, &error);
    if (!error.isEmpty()) {
        warn(QStringLiteral("Error: ") + error);
        return;
    }
    txtININame->setText(file);
    chkSystemFiles->setChecked(configuration.IncludeSystemFiles);
    chkHiddenFiles->setChecked(configuration.IncludeHiddenFiles);
    // An empty ArchivePath keeps the current backup folder.
    if (!configuration.ArchivePath.isEmpty())
        txtDestination->setText(configuration.ArchivePath);
}

// Expands the list into the paths to copy and appends them to `files`. Returns false when the list
// is empty, when a search is cancelled, or when the user aborts after a pattern matched nothing.
bool frmBackup::BuildFileList(QStringList& files) {
    const QList<BackupListEntry> list = entries();
    if (list.isEmpty()) {
        inform(QStringLiteral("There are no files specified. Operation aborted."));
        return false;
    }
    const QDir base(AppPath);
    for (const BackupListEntry& entry : list) {
        // Restore entries, and backup entries without wildcards, are taken as one path each. A
        // backup entry is made absolute against the program folder, so "data\a.mdb" becomes the
        // program folder plus "data\a.mdb". A restore entry is passed on as written.
        if (!BackupFlag || !BackupPattern::HasWildcards(entry.path)) {
            files.append(BackupFlag ? QDir::toNativeSeparators(base.absoluteFilePath(entry.path))
                                    : entry.path);
            continue;
        }
        // The entry is split at its last native separator: "C:\Data\*.mdb" gives the folder
        // "C:\Data\" and the name "*.mdb". "*.mdb" gives the folder ".", which becomes the program
        // folder.
        const qsizetype cut = entry.path.lastIndexOf(QDir::separator());
        QString folder = cut < 0 ? QString() : entry.path.left(cut + 1);
        QString name = entry.path.mid(cut + 1);
        if (folder.isEmpty())
            folder = QStringLiteral(".");
        if (name.isEmpty())
            name = QStringLiteral("*.*");
        // Each wildcard entry gets its own window showing the paths searched. The callback returns
        // false once Cancel is pressed, which stops the search.
        frmCurrentFileWindow window(this);
        window.show();
        const BackupFileSearch::Result found = BackupFileSearch::FindMatchingFiles(
            base.absoluteFilePath(folder), name, chkHiddenFiles->isChecked(),
            chkSystemFiles->isChecked(), entry.flag == 1, [&window](const QString& path) {
                window.DisplayFilePath(path);
                return !window.IsCancelled();
            });
        if (found.cancelled)
            return false;
        // When nothing matches, answering No goes on with the next entry.
        if (found.files.isEmpty() &&
            MsgBox(QStringLiteral("No files found for path = '") + folder +
                       QStringLiteral("' and FileSpec = '") + name +
                       QStringLiteral("'. Abort operation?"),
                   MsgButtons::YesNo, MsgIcon::Warning, kCaption) == MsgAnswer::Yes)
            return false;
        files.append(found.files);
    }
    return true;
}

void frmBackup::cmdAction_Click() {
    // An empty backup folder box means the program folder.
    const QString archive = txtDestination->text().isEmpty() ? AppPath : txtDestination->text();
    QString restoreFolder;
    if (!BackupFlag) {
        restoreFolder =
            txtRestoreDestination->text().isEmpty() ? AppPath : txtRestoreDestination->text();
        // A missing restore folder is created only if the user agrees, and a created folder gets
        // owner-only permissions.
        if (!QFileInfo(restoreFolder).isDir()) {
            if (MsgBox(QStringLiteral("The directory '") + restoreFolder +
                           QStringLiteral("' does not exist. Create it?"),
                       MsgButtons::YesNo, MsgIcon::Question, kCaption) != MsgAnswer::Yes)
                return;
            if (!QDir().mkpath(restoreFolder) ||
                !QFile::setPermissions(restoreFolder, QFileDevice::ReadOwner |
                                                          QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner)) {
                MsgBox(QStringLiteral("Error creating directory (75): Path/File access error"),
                       MsgButtons::OK, MsgIcon::None, kProgramCaption);
                return;
            }
        }
    }

    QStringList files;
    if (!BuildFileList(files))
        return;

    ProgressWindowSink progress(this, true);
    progress.begin(BackupFlag ? QStringLiteral("Backing up file 1 of %1.").arg(files.size())
                              : QStringLiteral("Restoring file 1 of %1.").arg(files.size()),
                   int(files.size()), int(files.size()));
    BackupCopier::Callbacks callbacks;
    callbacks.progress = &progress;
    callbacks.status = [&progress](const QString& text) {
        if (progress.window())
            progress.window()->setStatusPanel1Text(text);
    };
    // Retry and Ignore map to the copier's decisions, and every other answer aborts.
    callbacks.onError = [](const QString& message) {
        switch (MsgBox(message, MsgButtons::AbortRetryIgnore, MsgIcon::Warning, kCaption)) {
        case MsgAnswer::Retry:
            return BackupCopier::Decision::Retry;
        case MsgAnswer::Ignore:
            return BackupCopier::Decision::Ignore;
        default:
            return BackupCopier::Decision::Abort;
        }
    };
    bool done = false;
    QString generation;
    if (BackupFlag) {
        // Recorded now, so that the next start tidies this folder should the backup be stopped.
        saveSettings();
        try {
            // Leftovers of a stopped earlier backup or deletion are removed before the new
            // generation is written.
            BackupGenerations::RemoveIncomplete(archive);
            generation = BackupGenerations::Write(files, archive, Clock::now(), callbacks);
            // An empty path means the copy was stopped or aborted, so there is no success message
            // and no deletion of old generations.
            done = !generation.isEmpty();
        } catch (const RuntimeError& err) {
            // The progress window is closed before the message box so it does not stay over the
            // message.
            progress.end();
            MsgBox(QStringLiteral("Error creating directory (%1): %2")
                       .arg(err.number())
                       .arg(err.description()),
                   MsgButtons::OK, MsgIcon::None, kProgramCaption);
            return;
        }
    } else {
        // With no generation shown, the restore reads the newest generation of the backup folder.
        // The restore journal is kept in the program folder.
        const QString source = cmbGeneration->currentText().isEmpty()
                                   ? BackupGenerations::NewestSource(archive)
                                   : cmbGeneration->currentText();
        done =
            BackupCopier::RestoreFiles(source, restoreFolder, files,
                                       QDir(AppPath).filePath(kRestoreJournalFileName), callbacks);
    }
    progress.end();
    if (!done)
        return;
    BackupDone = true;
    inform(BackupFlag ? QStringLiteral("Backup successful.")
                      : QStringLiteral("Restore successful."));
    // Old generations are deleted only after a successful backup, and the one just written is
    // always spared.
    if (BackupFlag)
        deleteOldGenerations(archive, generation);
    // The restore list is refreshed to show the new generation and drop the deleted ones.
    refreshGenerations();
}

void frmBackup::deleteOldGenerations(const QString& folder, const QString& written) {
    const int keep = spnBackupsToKeep->value();
    QStringList errors;
    // For example, keeping 3 of 5 generations deletes the 2 oldest and lists their folder names.
    const QStringList deleted = BackupGenerations::DeleteOldest(folder, keep, &errors, written);
    if (!deleted.isEmpty()) {
        QStringList names;
        for (const QString& generation : deleted)
            names.append(GetFileName(generation));
        inform(QStringLiteral("%1 older backup(s) deleted from '%2', keeping the newest %3:\n\n")
                   .arg(QString::number(deleted.size()),
                        QDir::toNativeSeparators(QDir::cleanPath(folder)), QString::number(keep)) +
               names.join(QLatin1Char('\n')));
    }
    // Each failure gets its own warning, in the form "'path': reason".
    for (const QString& error : errors)
        warn(QStringLiteral("Error deleting older backup ") + error);
}

void frmBackup::reject() {
    // The exit is confirmed only when the option is on and nothing has been backed up or restored
    // yet. "Do not confirm" turns the option off for later, and Unload saves that. Answering No
    // keeps the dialog open.
    if (m_confirmExit && !BackupDone) {
        frmConfirmExit confirm(this);
        confirm.exec();
        if (confirm.DoNotConfirm())
            m_confirmExit = false;
        if (confirm.YesNo == frmConfirmExit::kNo)
            return;
    }
    Unload();
    QDialog::reject();
}

void frmBackup::Unload() {
    // Guards against a second save when reject runs Unload and the destructor runs it again.
    if (m_unloaded)
        return;
    m_unloaded = true;
    saveSettings();
    m_running = false;
}

void frmBackup::saveSettings() {
    // Without a QSettings nothing is saved.
    if (!m_context.Settings)
        return;
    ::BackupMgrConfig settings(*m_context.Settings);
    const QString error =
        settings.Save(m_confirmExit, txtDestination->text(), spnBackupsToKeep->value());
    if (!error.isEmpty())
        MsgBox(QStringLiteral("Error writing to registry (75): ") + error, MsgButtons::OK,
               MsgIcon::Warning, kCaption);
}
