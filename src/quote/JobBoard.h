#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

class Database;

// One quote as the job board shows it.
struct JobCard {
    qint32 quoteId = 0;
    int status = 0;
    // The day of the status (Date, AuthDate, InvoiceDate or PaidDate); null when not stamped.
    QDate statusDate;
    QString client;         // "first last"
    QString clientSortName; // "last first", as lists of clients are ordered
    QString plate;
    QString makeModel;
    QString insurer;
    qint32 employeeId = 0;
    Currency discount;
    Currency excess;
};

// The money of one card, as the quote window shows it.
struct JobFigures {
    Currency total;   // the quote's total cost
    Currency paid;    // the payments recorded
    Currency balance; // what is still owed: the total plus the excess, less the payments
};

// Which quotes the board shows.
struct JobBoardFilter {
    QString insurer{};     // the vehicle's insurer, exactly; empty: every one
    qint32 employeeId = 0; // 0: every employee
    // The status date from and to, both days included; a null date leaves that end open.
    QDate from{};
    QDate to{};
    // Paid jobs only when paid this many days before today or later; 0: every paid job.
    int paidDays = 30;
};

// The quotes of the open quote database by job status, for the job board: what each card shows
// and the lists its filters offer. Reads only; values are bound, never pasted into SQL.
// Database failures throw RuntimeError.
class JobBoard {
public:
    static constexpr int kStatusCount = 4;

    // `config` (may be null) gives the GST when the quote database has no business details.
    JobBoard(Database& quotes, Database* config);

    // The quotes passing the filter, each status by quote number; quotes closed as lost are left
    // out. Today is Clock::today().
    QList<JobCard> cards(const JobBoardFilter& filter) const;
    // The total and balance the quote window shows for the card's quote. Without a Payment table
    // (an older database) nothing has been paid.
    JobFigures figures(const JobCard& card) const;
    // Whole days from the status date to `today`; nothing when the date is not stamped.
    static std::optional<int> age(const JobCard& card, const QDate& today);

    // The insurers named on vehicles, sorted, each once.
    QStringList insurers() const;
    // Every employee (EmployeeID, "first last") by name.
    QList<std::pair<qint32, QString>> employees() const;

private:
    Database& m_db;
    std::optional<float> m_gst;
    bool m_hasPayments = false;
    bool m_hasLost = false;
};
