/*
 * Steps through the quotes whose Status lies between m_lo and m_hi inclusive, in QuoteID order.
 * Counting and stepping (first, last, next, previous, position) run direct SQL on the Quote table
 * with the two bounds bound first. Reading a row and condition searches go through the saved query
 * QuoteGivenStatusRange, given the same bounds as its parLoStatus and parHiStatus parameters.
 * Nothing is cached between calls, so each call sees the data as it is then.
 */
#include "quoteeditor/QuoteRangeList.h"

#include "database/Database.h"
#include "database/QueryDef.h"

namespace {
const QString kList = QStringLiteral("QuoteGivenStatusRange");
} // namespace

QuoteRangeList::QuoteRangeList(Database& db, int loStatus, int hiStatus)
    : m_db(db), m_lo(loStatus), m_hi(hiStatus) {}

qint64 QuoteRangeList::Count() {
    // The list's joins add no rows to its quotes.
    Recordset rs = m_db.OpenRecordset(
        QStringLiteral("SELECT Count(*) FROM Quote WHERE Status BETWEEN ? AND ?"),
        RecordsetType::ForwardOnly, {m_lo, m_hi});
    return rs.IsEOF() ? 0 : rs.Fields(0).Value().toLongLong();
}

QVariant QuoteRangeList::Top(const QString& condition, const QVariantList& values, bool forward) {
    // "+ 0" keeps the engine walking the quotes in number order, which stops at the first one
    // found, instead of sorting every quote of the status index for one.
    QString sql =
        QStringLiteral("SELECT TOP 1 QuoteID FROM Quote WHERE Status + 0 BETWEEN ? AND ?");
    // Extra values bind after the two bounds, in the order of the ? marks in the condition.
    if (!condition.isEmpty())
        sql += QStringLiteral(" AND ") + condition;
    sql += forward ? QStringLiteral(" ORDER BY QuoteID") : QStringLiteral(" ORDER BY QuoteID DESC");
    QVariantList bound = {m_lo, m_hi};
    bound += values;
    Recordset rs = m_db.OpenRecordset(sql, RecordsetType::ForwardOnly, bound);
    return rs.IsEOF() ? QVariant() : rs.Fields(0).Value();
}

QVariant QuoteRangeList::First() {
    return Top(QString(), {}, true);
}

QVariant QuoteRangeList::Last() {
    return Top(QString(), {}, false);
}

QVariant QuoteRangeList::Next(const QVariant& quoteId) {
    // A null id gives a null result without a query; stepping past either end of the range also
    // gives null.
    return quoteId.isNull() ? QVariant() : Top(QStringLiteral("QuoteID > ?"), {quoteId}, true);
}

QVariant QuoteRangeList::Previous(const QVariant& quoteId) {
    return quoteId.isNull() ? QVariant() : Top(QStringLiteral("QuoteID < ?"), {quoteId}, false);
}

qint64 QuoteRangeList::Position(const QVariant& quoteId) {
    // Each status named on its own lets the engine seek the status index to the quotes up to this
    // one, so the count reads only those instead of every quote of the range.
    QStringList marks;
    QVariantList values;
    // Example: statuses 2 to 4 give "Status IN (?, ?, ?)" bound to 2, 3, 4 and then the id; the
    // count includes the quote itself, so the range's first quote is position 1.
    for (int status = m_lo; status <= m_hi; ++status) {
        marks.append(QStringLiteral("?"));
        values.append(status);
    }
    // With m_lo above m_hi no status is listed and the position is 0.
    if (marks.isEmpty())
        return 0;
    values.append(quoteId);
    Recordset rs = m_db.OpenRecordset(QStringLiteral("SELECT Count(*) FROM Quote WHERE Status IN "
                                                     "(%1) AND QuoteID <= ?")
                                          .arg(marks.join(QStringLiteral(", "))),
                                      RecordsetType::ForwardOnly, values);
    return rs.IsEOF() ? 0 : rs.Fields(0).Value().toLongLong();
}

Recordset QuoteRangeList::Row(const QVariant& quoteId) {
    // The wrapping query declares the bounds because the saved list query reads parLoStatus and
    // parHiStatus, as Open also sets them.
    QueryDef q = m_db.CreateQueryDef(
        QString(), QStringLiteral("PARAMETERS parLoStatus Byte, parHiStatus Byte, parQuoteID Long; "
                                  "SELECT * FROM %1 WHERE QuoteID = [parQuoteID];")
                       .arg(kList));
    q.Parameters(QStringLiteral("parLoStatus")).SetValue(m_lo);
    q.Parameters(QStringLiteral("parHiStatus")).SetValue(m_hi);
    q.Parameters(QStringLiteral("parQuoteID")).SetValue(quoteId);
    return q.OpenRecordset(RecordsetType::Snapshot);
}

Recordset QuoteRangeList::Open() {
    QueryDef q = m_db.QueryDefs(kList);
    q.Parameters(QStringLiteral("parLoStatus")).SetValue(m_lo);
    q.Parameters(QStringLiteral("parHiStatus")).SetValue(m_hi);
    return q.OpenRecordset(RecordsetType::Snapshot);
}

QVariant QuoteRangeList::Match(const QString& condition, const QVariant& quoteId, bool forward) {
    Recordset list = Open();
    QVariantList values;
    // Parentheses keep an OR in the condition from binding with the id clause: "A OR B" becomes
    // "(A OR B) AND QuoteID > ?".
    QString filter = QLatin1Char('(') + condition + QLatin1Char(')');
    // A null id searches from the start of the range going forward, or from its end going back.
    if (!quoteId.isNull()) {
        filter += forward ? QStringLiteral(" AND QuoteID > ?") : QStringLiteral(" AND QuoteID < ?");
        values.append(quoteId);
    }
    list.SetFilter(filter, values);
    list.SetSort(forward ? QStringLiteral("QuoteID") : QStringLiteral("QuoteID DESC"));
    Recordset found = list.OpenRecordset(RecordsetType::Snapshot);
    // The list is closed once the filtered snapshot is open, and the id is read before that
    // snapshot is closed.
    list.Close();
    const QVariant id =
        found.IsEOF() ? QVariant() : found.Fields(QStringLiteral("QuoteID")).Value();
    found.Close();
    return id;
}

QVariant QuoteRangeList::FindFirst(const QString& condition) {
    return Match(condition, QVariant(), true);
}

QVariant QuoteRangeList::FindNext(const QString& condition, const QVariant& quoteId) {
    return Match(condition, quoteId, true);
}

QVariant QuoteRangeList::FindPrevious(const QString& condition, const QVariant& quoteId) {
    return Match(condition, quoteId, false);
}

qint64 QuoteRangeList::CountMatching(const QString& condition) {
    Recordset list = Open();
    list.SetFilter(condition);
    Recordset matches = list.OpenRecordset(RecordsetType::Snapshot);
    list.Close();
    qint64 count = 0;
    // Both BOF and EOF at once mean no rows and a count of 0; otherwise RecordCount is read after
    // MoveLast has reached the end.
    if (!(matches.IsBOF() && matches.IsEOF())) {
        matches.MoveLast();
        count = matches.RecordCount();
    }
    matches.Close();
    return count;
}
