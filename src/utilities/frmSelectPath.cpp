/*
 * Lets the user pick a folder, and optionally files in it, by walking mounted volumes and folder
 * lists. All browsing goes through showFolder. It makes m_folder the absolute native path, refills
 * both lists, clears the file box and selects the drive that holds the folder. The drive combo,
 * the folder list, SetFolder and the constructor all call showFolder. A caller sets the dialog up
 * with SetFolder and SetFileSelection, runs it, and then reads Cancel, Folder and SelectedFiles.
 */
#include "utilities/frmSelectPath.h"

#include "ui/AccessibleNames.h"
#include "ui/Prompter.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>

namespace {
const QString kCaption = QStringLiteral("Backup Manager");
}

frmSelectPath::frmSelectPath(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSelectPath"));
    setWindowTitle(QStringLiteral("Select Folder or  File(s)..."));
    drvDrive = new QComboBox(this);
    drvDrive->setObjectName(QStringLiteral("drvDrive"));
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady())
            roots.append(QDir::toNativeSeparators(volume.rootPath()));
    // Each ready volume gives its root once, in native form. The list is sorted, which lets
    // showFolder pick the longest matching root.
    roots.removeDuplicates();
    roots.sort();
    drvDrive->addItems(roots);
    dirDirectory = new QListWidget(this);
    dirDirectory->setObjectName(QStringLiteral("dirDirectory"));
    filFileList = new QListWidget(this);
    filFileList->setObjectName(QStringLiteral("filFileList"));
    // ExtendedSelection lets several files be chosen with Ctrl and Shift.
    filFileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    txtFilename = new QLineEdit(this);
    txtFilename->setObjectName(QStringLiteral("txtFilename"));
    // The box only displays the current selection; filFileList_Change rewrites it.
    txtFilename->setReadOnly(true);
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Drive"), this), 0, 0);
    grid->addWidget(drvDrive, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Folders"), this), 2, 0);
    grid->addWidget(dirDirectory, 3, 0);
    grid->addWidget(new QLabel(QStringLiteral("Files"), this), 2, 1);
    grid->addWidget(filFileList, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Currently selected files"), this), 4, 0, 1, 2);
    grid->addWidget(txtFilename, 5, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 6, 0, 1, 2);

    // activated fires only on a user's choice, not when showFolder sets the index, so showFolder's
    // own setCurrentIndex does not loop back here.
    connect(drvDrive, &QComboBox::activated, this, &frmSelectPath::drvDrive_Change);
    // itemActivated fires on a double-click or on Enter.
    connect(dirDirectory, &QListWidget::itemActivated, this, &frmSelectPath::dirDirectory_Open);
    connect(filFileList, &QListWidget::itemSelectionChanged, this,
            &frmSelectPath::filFileList_Change);
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        // Only OK clears Cancel; Cancel, Escape or closing the window leave it true.
        Cancel = false;
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        Cancel = true;
        reject();
    });
    // The dialog opens in the process's current folder until SetFolder moves it.
    showFolder(QDir::currentPath());
    SetAccessibleNames(this, {{"drvDrive", "Drive"},
                              {"dirDirectory", "Folders"},
                              {"filFileList", "Files"},
                              {"txtFilename", "File name"}});
}

void frmSelectPath::SetFileSelection(bool enabled) {
    filFileList->setEnabled(enabled);
    txtFilename->setEnabled(enabled);
    // Clearing the selection fires filFileList_Change, and SelectedFiles, now disabled, returns an
    // empty list, so the file box is emptied as well.
    if (!enabled)
        filFileList->clearSelection();
}

void frmSelectPath::SetFolder(const QString& folder) {
    // A path that is not an existing folder, an empty one included, falls back to the current
    // folder.
    showFolder(QFileInfo(folder).isDir() ? folder : QDir::currentPath());
}

QStringList frmSelectPath::SelectedFiles() const {
    QStringList files;
    // With file selection off the list is ignored, even if rows are still selected. Results are
    // bare file names in row order, not full paths.
    if (!filFileList->isEnabled())
        return files;
    for (int row = 0; row < filFileList->count(); ++row)
        if (filFileList->item(row)->isSelected())
            files.append(filFileList->item(row)->text());
    return files;
}

void frmSelectPath::showFolder(const QString& folder) {
    const QDir dir(folder);
    m_folder = QDir::toNativeSeparators(dir.absolutePath());
    setWindowFilePath(m_folder);
    dirDirectory->clear();
    // ".." is offered in every folder except a root, so going up stops at the volume root.
    if (!dir.isRoot())
        dirDirectory->addItem(QStringLiteral(".."));
    dirDirectory->addItems(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name));
    filFileList->clear();
    filFileList->addItems(dir.entryList(QDir::Files, QDir::Name));
    txtFilename->clear();
    // Later matches override earlier ones. All matching roots are prefixes of m_folder, and in the
    // sorted list a shorter prefix comes first, so the longest wins: with "/" and "/home", the
    // folder "/home/user" selects "/home". If nothing matches, the selection is left as it was.
    for (int i = 0; i < drvDrive->count(); ++i)
        if (m_folder.startsWith(drvDrive->itemText(i)))
            drvDrive->setCurrentIndex(i);
}

void frmSelectPath::drvDrive_Change() {
    const QString drive = drvDrive->currentText();
    // An unreadable drive is refused. Redrawing the current folder sets the combo back to the
    // drive of m_folder.
    if (!QDir(drive).isReadable()) {
        MsgBox(QStringLiteral("Can't select ") + drive + QStringLiteral(", Permission denied"),
               MsgButtons::OK, MsgIcon::Warning, kCaption);
        showFolder(m_folder);
        return;
    }
    showFolder(drive);
}

void frmSelectPath::dirDirectory_Open() {
    QListWidgetItem* item = dirDirectory->currentItem();
    if (!item)
        return;
    // cleanPath resolves "..": "/home/user" plus ".." becomes "/home".
    const QString path = QDir::cleanPath(QDir(m_folder).filePath(item->text()));
    if (!QDir(path).isReadable()) {
        MsgBox(QStringLiteral("Can't select ") + QDir::toNativeSeparators(path) +
                   QStringLiteral(", Permission denied"),
               MsgButtons::OK, MsgIcon::Warning, kCaption);
        // On refusal the dialog stays in the current folder with its lists unchanged.
        return;
    }
    showFolder(path);
}

void frmSelectPath::filFileList_Change() {
    // File names are joined with "; ", for example "a.txt; b.txt". The box is empty when nothing
    // is selected or file selection is off.
    txtFilename->setText(SelectedFiles().join(QStringLiteral("; ")));
}
