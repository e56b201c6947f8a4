#pragma once

#include <QGroupBox>

class Database;
class QListWidget;
class QPushButton;

// "Lost Quote Reasons" on the options' Quoting tab: the reasons offered when a quote is closed as
// lost, with Add, Rename and Remove. Each change is stored at once, as the rate types are; a
// failure is reported and the list shows what is stored.
class LostReasonsBox : public QGroupBox {
    Q_OBJECT
public:
    explicit LostReasonsBox(QWidget* parent = nullptr);

    // The quote database whose list is shown (may be null: nothing to edit). Throws RuntimeError
    // when the list cannot be read.
    void SetDatabase(Database* quotes);

    QListWidget* lstLostReasons;
    QPushButton* cmdAddLostReason;
    QPushButton* cmdRenameLostReason;
    QPushButton* cmdRemoveLostReason;

private:
    void Refresh(qint32 select);
    void EnableButtons();
    qint32 CurrentId() const;
    // Asks for a reason until the list takes it; empty when the user gives none.
    QString AskName(const QString& prompt, const QString& current, qint32 id);
    void cmdAddLostReason_Click();
    void cmdRenameLostReason_Click();
    void cmdRemoveLostReason_Click();

    Database* m_db = nullptr;
};
