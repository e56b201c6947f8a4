/*
 * Reads the open quotes for the job board. cards() builds one SQL statement from kCards and the
 * filter, binding each value in the same order its placeholder is appended, then checks the status
 * date in code and maps each row to a JobCard. figures() reads one card's lines and payments only
 * when asked, since totals cost a query per quote. The constructor looks up the GST, a Payment
 * table and a LostDate field once, and cards() and figures() branch on those flags.
 */
#include "quote/JobBoard.h"

#include "core/Clock.h"
#include "core/QuoteCodes.h"
#include "core/QuoteLine.h"
#include "core/QuoteTotals.h"
#include "database/Connection.h"
#include "database/Database.h"
#include "quote/QuoteDocument.h"
#include "quote/QuotePayments.h"

#include <cmath>

namespace {

// The status dates are read as whole days since 30 December 1899 (Int gives a number, not a date
// and time): the board needs only the day, and many rows are read.
const QString kCards = QStringLiteral(
    "SELECT Quote.QuoteID, Quote.Status, Int(Quote.Date), Int(Quote.AuthDate), "
    "Int(Quote.InvoiceDate), Int(Quote.PaidDate), Client.ContactFirstName, Client.ContactLastName, "
    "Vehicle.Plate, VehicleType.Make, VehicleType.Model, Vehicle.Insurer, Quote.EmployeeID, "
    "Quote.Discount, Quote.Excess FROM ((Quote LEFT JOIN Vehicle ON Vehicle.VehicleID = "
    "Quote.VehicleID) LEFT JOIN Client ON Client.ClientID = Vehicle.ClientID) "
    "LEFT JOIN VehicleType ON VehicleType.VehicleTypeID = Vehicle.VehicleTypeID "
    "WHERE Quote.Status BETWEEN 0 AND 3");

// Floors the day count, so a fractional value still lands on its own day; for example 2.0 gives 1
// January 1900.
QDate DayOf(double days) {
    return QDate(1899, 12, 30).addDays(qint64(std::floor(days)));
}

// Trims each part and then the result, so a missing first name gives "Smith" and not " Smith".
QString Joined(const QString& a, const QString& b) {
    return (a.trimmed() + QLatin1Char(' ') + b.trimmed()).trimmed();
}

} // namespace

JobBoard::JobBoard(Database& quotes, Database* config) : m_db(quotes) {
    m_gst = QuoteDocument(quotes, config).gstPercent();
    m_hasPayments = quotes.connection()->table(QStringLiteral("Payment")) != nullptr;
    const Connection::TableInfo* quote = quotes.connection()->table(QStringLiteral("Quote"));
    // The field is looked up only when the Quote table exists; without it, cards() adds no
    // LostDate condition.
    m_hasLost = quote && quote->field(QStringLiteral("LostDate"));
}

QList<JobCard> JobBoard::cards(const JobBoardFilter& filter) const {
    QString sql = kCards;
    QVariantList values;
    // A quote closed as lost is no longer open.
    if (m_hasLost)
        sql += QStringLiteral(" AND Quote.LostDate IS NULL");
    if (!filter.insurer.isEmpty()) {
        sql += QStringLiteral(" AND Vehicle.Insurer = ?");
        values.append(filter.insurer);
    }
    if (filter.employeeId != 0) {
        sql += QStringLiteral(" AND Quote.EmployeeID = ?");
        values.append(filter.employeeId);
    }
    // Other statuses pass unchanged. With paidDays 30, a paid quote needs a PaidDate from the
    // start of the day 30 days before today, and a paid quote with no PaidDate fails the
    // comparison.
    if (filter.paidDays > 0) {
        sql += QStringLiteral(" AND (Quote.Status <> 3 OR Quote.PaidDate >= ?)");
        values.append(Clock::today().addDays(-filter.paidDays).startOfDay());
    }
    sql += QStringLiteral(" ORDER BY Quote.Status, Quote.QuoteID");

    QList<JobCard> out;
    for (RowReader rows = m_db.ReadRows(sql, values); rows.next();) {
        JobCard card;
        card.status = int(rows.integer(1));
        // Columns 2 to 5 hold Date, AuthDate, InvoiceDate and PaidDate, so statuses 0 to 3 each
        // pick their own date; status 2 reads column 4, InvoiceDate.
        const int dateColumn = 2 + card.status;
        if (!rows.isNull(dateColumn))
            card.statusDate = DayOf(rows.real(dateColumn));
        const QDate day = card.statusDate;
        // The date range is checked here because the date column differs from row to row; when
        // either end is set, a card with no stamped date is left out.
        if ((filter.from.isValid() && (!day.isValid() || day < filter.from)) ||
            (filter.to.isValid() && (!day.isValid() || day > filter.to)))
            continue;
        card.quoteId = qint32(rows.integer(0));
        card.client = Joined(rows.text(6), rows.text(7));
        card.clientSortName = Joined(rows.text(7), rows.text(6));
        card.plate = rows.text(8);
        card.makeModel = Joined(rows.text(9), rows.text(10));
        card.insurer = rows.text(11);
        card.employeeId = qint32(rows.integer(12));
        card.discount = rows.currency(13);
        card.excess = rows.currency(14);
        out.append(card);
    }
    return out;
}

JobFigures JobBoard::figures(const JobCard& card) const {
    // Name and SectionPrintText are replaced by NULL rather than removed, so QuoteLineOf still
    // finds every column at its position while those two values are not fetched.
    QStringList columns = QuoteLineFields();
    for (const QString& unused : {QStringLiteral("Name"), QStringLiteral("SectionPrintText")})
        columns[columns.indexOf(unused)] = QStringLiteral("NULL");
    QList<QuoteLine> lines;
    for (RowReader rows =
             m_db.ReadRows(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                               QStringLiteral(" FROM QuoteDetail WHERE QuoteID = ?"),
                           {card.quoteId});
         rows.next();)
        lines.append(QuoteLineOf(rows));
    const QuoteTotals totals =
        QuoteTotals::calculate(lines, QuoteView::Estimate, {}, m_gst, card.discount, card.excess);
    JobFigures f;
    f.total = totals.grandTotal;
    // Without a Payment table, paid keeps its default, so the balance counts no payments.
    if (m_hasPayments)
        f.paid = QuotePayments(m_db, card.quoteId).paid();
    f.balance = QuotePayments::balance(totals, card.excess, f.paid);
    return f;
}

std::optional<int> JobBoard::age(const JobCard& card, const QDate& today) {
    if (!card.statusDate.isValid())
        return std::nullopt;
    // Positive when the status date is before today: stamped 10 March with today 14 March gives 4.
    return int(card.statusDate.daysTo(today));
}

QStringList JobBoard::insurers() const {
    QStringList out;
    // A NULL insurer also fails the <> '' comparison, so neither blank nor missing insurers are
    // listed.
    for (RowReader rows = m_db.ReadRows(
             QStringLiteral("SELECT DISTINCT Insurer FROM Vehicle WHERE Insurer <> '' "
                            "ORDER BY Insurer"));
         rows.next();)
        out.append(rows.text(0));
    return out;
}

QList<std::pair<qint32, QString>> JobBoard::employees() const {
    QList<std::pair<qint32, QString>> out;
    // EmployeeID breaks ties between employees with the same name.
    for (RowReader rows =
             m_db.ReadRows(QStringLiteral("SELECT EmployeeID, FirstName, LastName FROM Employee "
                                          "ORDER BY LastName, FirstName, EmployeeID"));
         rows.next();)
        out.append({qint32(rows.integer(0)), Joined(rows.text(1), rows.text(2))});
    return out;
}
