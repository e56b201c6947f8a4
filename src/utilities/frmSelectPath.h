#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// "Select Folder or  File(s)...": a drive (mounted volume) list, the folders of the current
// folder (double-click or Enter opens one, ".." goes up) and, when file selection is on, its
// files (several may be selected).
class frmSelectPath : public QDialog {
    Q_OBJECT
public:
    explicit frmSelectPath(QWidget* parent = nullptr);

    void SetFileSelection(bool enabled);
    void SetFolder(const QString& folder);

    QString Folder() const { return m_folder; }
    QStringList SelectedFiles() const;
    // True after Cancel (or closing).
    bool Cancel = true;

private:
    void showFolder(const QString& folder);
    void drvDrive_Change();
    void dirDirectory_Open();
    void filFileList_Change();

    QComboBox* drvDrive;
    QListWidget* dirDirectory;
    QListWidget* filFileList;
    QLineEdit* txtFilename;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QString m_folder;
};
