#pragma once

#include "database/Recordset.h"
#include "quoteeditor/QuoteRangeList.h"

#include <QDialog>
#include <optional>

struct Session;
class QLabel;
class QLineEdit;
class QPushButton;
class frmQueryBuilder;

// frmEditQuote, the quote finder: pages through the quotes whose status lies in a range, shows each
// one's number, owner and vehicle, finds quotes by number, client, vehicle or date, and returns the
// chosen QuoteID.
class frmFindQuote : public QDialog {
    Q_OBJECT
public:
    struct Result {
        int CancelFlag = -1; // 0 when "&Open" accepted a quote
        qint32 QuoteID = 0;
    };

    explicit frmFindQuote(Session& session, QWidget* parent = nullptr);
    ~frmFindQuote() override;

    void SetInterfaceData(int LoStatus, int HiStatus, const QString& InfoText,
                          const QString& InfoField);
    Result GetInterfaceData() const { return m_result; }
    // Finds by the condition the query builder returns; the caller has filled its field list.
    void BuildAndInvokeQuery();
    // The query builder, made when first wanted.
    frmQueryBuilder* QueryBuilder();
    const QString& SearchCondition() const { return m_condition; }

    void cmdFindQuoteID_Click();
    void cmdFindClient_Click();
    void cmdFindVehicle_Click();
    void cmdFindDate_Click();
    void cmdFindNext_Click();
    void cmdFindPrev_Click();
    void cmdOpen_Click();
    void Navigate(int step); // 0 first, 1 previous, 2 next, 3 last

    QLineEdit* txtQuoteID;
    QLabel* lblInfoText;
    QLabel* lblInfoField;
    QLineEdit* txtLastName;
    QLineEdit* txtFirstName;
    QLineEdit* txtMake;
    QLineEdit* txtModel;
    QLineEdit* txtPlate;
    QLabel* lblPosition;
    QPushButton* cmdFindQuoteID;
    QPushButton* cmdFindDate;
    QPushButton* cmdFindClient;
    QPushButton* cmdFindVehicle;
    QPushButton* cmdOpen;
    QPushButton* cmdFindPrev;
    QPushButton* cmdFindNext;
    QPushButton* cmdCancel;

public slots:
    void reject() override;

private:
    // Makes the quote current and shows it.
    void MoveTo(const QVariant& quoteId);
    void Reposition();
    void FindFields(const QStringList& names);
    bool IsEmpty() const;

    // The list, moved through by key; the current quote's number and its row.
    std::optional<QuoteRangeList> m_range;
    qint64 m_count = 0;
    QVariant m_current;
    Recordset m_list;
    QString m_infoText;
    QString m_infoField;
    QString m_condition;
    Result m_result;
    Session& m_session;
    frmQueryBuilder* m_builder = nullptr;
};
