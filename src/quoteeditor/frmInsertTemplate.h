#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;
class RepairTemplateStore;

// "Insert Template": the repair templates, one a row with its number of lines. Enter, a double
// click or "&Insert" chooses the current one; Delete removes it after a question. Nothing is
// inserted here: the caller inserts what GetInterfaceData gives.
class frmInsertTemplate : public QDialog {
    Q_OBJECT
public:
    explicit frmInsertTemplate(QWidget* parent = nullptr);

    // The store the list shows and deletes from (kept by the caller while the dialog runs).
    // False, with the reason reported, when the templates cannot be read.
    bool SetInterfaceData(RepairTemplateStore* store);
    // The chosen template's id and name; false when the dialog was cancelled.
    bool GetInterfaceData(qint32& templateId, QString& name) const;

    QListWidget* lstTemplates;
    QPushButton* cmdInsert;
    QPushButton* cmdCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Refill(int row);
    void cmdInsert_Click();
    void DeleteCurrent();

    RepairTemplateStore* m_store = nullptr;
    qint32 m_chosen = 0;
    QString m_chosenName;
};
