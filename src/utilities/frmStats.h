#pragma once

#include <QDialog>

class Database;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// Statistics of a reporting period: how many quotes were made, how many jobs reached each job
// status, the money received and two averages. Shown modally over the open quote
// database; the figures of the last calculation are kept in StatsSummaryTable.
class frmStats : public QDialog {
    Q_OBJECT
public:
    // `config` (may be null) gives the GST of jobs counted by their totals.
    explicit frmStats(Database& db, QWidget* parent = nullptr, Database* config = nullptr);

private:
    void dtpStartDate_Change();
    void dtpEndDate_Change();
    void cmdCalculate_Click();
    // The date in a box, or nothing after the invalid-date warning (an empty box is refused
    // too: it names no day to report on).
    std::optional<QDate> readDate(QLineEdit* box);

    Database& m_db;
    Database* m_config;
    QLineEdit* txtStartDate;
    QLineEdit* txtEndDate;
    QDateEdit* dtpStartDate;
    QDateEdit* dtpEndDate;
    QLabel* lblNumberDays;
    QLabel* lblQuotesCompleted;
    QLabel* lblJobsAuthorised;
    QLabel* lblJobsInvoiced;
    QLabel* lblJobsPaid;
    QLabel* lblCashIntake;
    QLabel* lblAvgQuotesPerDay;
    QLabel* lblAvgQuoteAmount;
    QPushButton* cmdCalculate;
    QPushButton* cmdClose;
};
