#pragma once

#include "catalogue/MasterPartsList.h"

#include <QDialog>

class QAction;
class QPushButton;
class QTableWidget;

// "Standard Parts List": the names of the MASTER table. The user picks one with "C&opy", which
// puts it on the clipboard and keeps it as ChosenName() for the window that showed the list; he
// may also add, rename and delete names.
class frmPartsList : public QDialog {
    Q_OBJECT
public:
    // The list of the program folder, or of another MASTER file.
    explicit frmPartsList(QWidget* parent = nullptr, const QString& masterPath = QString());

    // The name last copied since the list was loaded; empty when none.
    const QString& ChosenName() const { return m_chosenName; }
    // Refills the grid from the table.
    void Requery();
    // Selects the grid's row holding the name; false when no row does.
    bool SeekName(const QString& name);
    QString SelectedName() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cmdCopy_Click();
    void cmdAdd_Click();
    void cmdEdit_Click();
    void cmdDelete_Click();
    void dbgPartsList_KeyPress(QChar typed);
    void enableCommands();

    MasterPartsList m_list;
    QString m_chosenName;

    QTableWidget* dbgPartsList;
    QPushButton* cmdCopy;
    QPushButton* cmdAdd;
    QPushButton* cmdEdit;
    QPushButton* cmdDelete;
    QPushButton* cmdCancel;
    QAction* mnuCopy;
};
